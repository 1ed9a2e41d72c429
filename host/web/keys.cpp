// The DOM's key codes, one table by the key's place, and the keys the browser keeps.
#include "host/web/keys.h"

namespace host::web {
namespace {

// Turns the page's key code strings and modifier bits into host key events, and settles whether
// the browser or the game gets each one. domkeyevent() looks the code up in a constant table
// through domkey() and joins the key to its modifiers, symbol and direction. browserkeeps() judges
// that event, and gametakes() builds on its answer. Both also need the flags the event was made
// from. No state is kept between calls.
struct domplace {
    std::string_view code;
    host::key key;
};
// Codes name a place on the keyboard, not the character a layout puts there: "KeyQ" is key::q even
// where that key types another letter.
constexpr domplace PLACES[] = {
    {"KeyA", key::a}, {"KeyB", key::b}, {"KeyC", key::c}, {"KeyD", key::d}, {"KeyE", key::e},
    {"KeyF", key::f}, {"KeyG", key::g}, {"KeyH", key::h}, {"KeyI", key::i}, {"KeyJ", key::j},
    {"KeyK", key::k}, {"KeyL", key::l}, {"KeyM", key::m}, {"KeyN", key::n}, {"KeyO", key::o},
    {"KeyP", key::p}, {"KeyQ", key::q}, {"KeyR", key::r}, {"KeyS", key::s}, {"KeyT", key::t},
    {"KeyU", key::u}, {"KeyV", key::v}, {"KeyW", key::w}, {"KeyX", key::x}, {"KeyY", key::y},
    {"KeyZ", key::z},
    {"Digit1", key::digit1}, {"Digit2", key::digit2}, {"Digit3", key::digit3},
    {"Digit4", key::digit4}, {"Digit5", key::digit5}, {"Digit6", key::digit6},
    {"Digit7", key::digit7}, {"Digit8", key::digit8}, {"Digit9", key::digit9},
    {"Digit0", key::digit0},
    {"Enter", key::enter}, {"Escape", key::escape}, {"Backspace", key::backspace},
    {"Tab", key::tab}, {"Space", key::space}, {"Minus", key::minus}, {"Equal", key::equals},
    {"BracketLeft", key::leftbracket}, {"BracketRight", key::rightbracket},
    {"Backslash", key::backslash}, {"Semicolon", key::semicolon}, {"Quote", key::apostrophe},
    {"Backquote", key::grave}, {"Comma", key::comma}, {"Period", key::period},
    {"Slash", key::slash}, {"IntlBackslash", key::intlbackslash}, {"CapsLock", key::capslock},
    {"F1", key::f1}, {"F2", key::f2}, {"F3", key::f3}, {"F4", key::f4}, {"F5", key::f5},
    {"F6", key::f6}, {"F7", key::f7}, {"F8", key::f8}, {"F9", key::f9}, {"F10", key::f10},
    {"F11", key::f11}, {"F12", key::f12}, {"ScrollLock", key::scrolllock},
    {"Insert", key::insert}, {"Home", key::home}, {"PageUp", key::pageup}, {"Delete", key::del},
    {"End", key::end}, {"PageDown", key::pagedown}, {"ArrowRight", key::right},
    {"ArrowLeft", key::left}, {"ArrowDown", key::down}, {"ArrowUp", key::up},
    {"NumLock", key::numlock}, {"NumpadDivide", key::kpdivide},
    {"NumpadMultiply", key::kpmultiply}, {"NumpadSubtract", key::kpminus},
    {"NumpadAdd", key::kpplus}, {"NumpadEnter", key::kpenter}, {"Numpad1", key::kp1},
    {"Numpad2", key::kp2}, {"Numpad3", key::kp3}, {"Numpad4", key::kp4}, {"Numpad5", key::kp5},
    {"Numpad6", key::kp6}, {"Numpad7", key::kp7}, {"Numpad8", key::kp8}, {"Numpad9", key::kp9},
    {"Numpad0", key::kp0}, {"NumpadDecimal", key::kpperiod},
    {"ControlLeft", key::leftctrl}, {"ShiftLeft", key::leftshift}, {"AltLeft", key::leftalt},
    {"ControlRight", key::rightctrl}, {"ShiftRight", key::rightshift}, {"AltRight", key::rightalt},
};

}  // namespace

host::key domkey(std::string_view code) {
    // The match is exact and case-sensitive. No code is listed twice, so the order of the table
    // does not matter.
    for (const domplace& p : PLACES)
        if (p.code == code) return p.key;
    return key::none;
}

// An unknown code still makes an event, with key::none and its symbol. Flags 3, for example, set
// shift (1) and ctrl (2).
keyevent domkeyevent(std::string_view code, char32_t symbol, unsigned flags, bool down) {
    const modifiers held{.shift = bool(flags & DOM_SHIFT), .ctrl = bool(flags & DOM_CTRL),
                         .alt = bool(flags & DOM_ALT), .numlock = bool(flags & DOM_NUMLOCK)};
    return {domkey(code), held, down, symbol};
}

bool browserkeeps(const keyevent& e, unsigned flags) {
    // Meta has no place in the event's modifiers, so it must be read from the flags.
    if (flags & DOM_META) return true;
    // These three stay with the browser whatever modifiers are held.
    switch (e.key) {
    case key::f5:
    case key::f11:
    case key::f12: return true;
    default: break;
    }
    // Without Ctrl the keys below, such as Tab and PageUp, are not the browser's.
    if (!e.held.ctrl) return false;
    // Shift is not looked at, so Ctrl+Shift+T is kept like Ctrl+T, while Ctrl+C falls through to
    // false.
    switch (e.key) {
    case key::w:
    case key::t:
    case key::n:
    case key::q:
    case key::r:
    case key::l:
    case key::tab:
    case key::pageup:
    case key::pagedown: return true;
    default: return false;
    }
}

bool gametakes(const keyevent& e, unsigned flags) {
    // The browser's claim comes first: F5 gives false here whatever biosword() would return.
    return !browserkeeps(e, flags) && biosword(e.key, e.held, e.symbol) != 0;
}

}  // namespace host::web
