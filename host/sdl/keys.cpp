// SDL keys to host/core's: one table of scan codes, the modifiers and the key's symbol.
#include "host/sdl/keys.h"

namespace host {
namespace {

// Turns an SDL keyboard event into the host's own keyevent from two independent sources: the key's
// physical place, looked up by scan code in PLACES, and the character the layout puts on it, taken
// from SDL's key code. sdlkeyevent() joins both with the modifiers and the press or release, and
// nothing is kept between calls. On a French layout the key right of Tab thus gives key::q with
// the symbol 'a'.
struct sdlplace {
    SDL_Scancode scancode;
    host::key key;
};
// Each scan code has one row, so the order of rows does not matter. Keypad keys keep their own
// names whatever Num Lock says; its state travels in the modifiers instead. A key without a row,
// such as Pause, is reported as key::none.
constexpr sdlplace PLACES[] = {
    {SDL_SCANCODE_A, key::a}, {SDL_SCANCODE_B, key::b}, {SDL_SCANCODE_C, key::c},
    {SDL_SCANCODE_D, key::d}, {SDL_SCANCODE_E, key::e}, {SDL_SCANCODE_F, key::f},
    {SDL_SCANCODE_G, key::g}, {SDL_SCANCODE_H, key::h}, {SDL_SCANCODE_I, key::i},
    {SDL_SCANCODE_J, key::j}, {SDL_SCANCODE_K, key::k}, {SDL_SCANCODE_L, key::l},
    {SDL_SCANCODE_M, key::m}, {SDL_SCANCODE_N, key::n}, {SDL_SCANCODE_O, key::o},
    {SDL_SCANCODE_P, key::p}, {SDL_SCANCODE_Q, key::q}, {SDL_SCANCODE_R, key::r},
    {SDL_SCANCODE_S, key::s}, {SDL_SCANCODE_T, key::t}, {SDL_SCANCODE_U, key::u},
    {SDL_SCANCODE_V, key::v}, {SDL_SCANCODE_W, key::w}, {SDL_SCANCODE_X, key::x},
    {SDL_SCANCODE_Y, key::y}, {SDL_SCANCODE_Z, key::z},
    {SDL_SCANCODE_1, key::digit1}, {SDL_SCANCODE_2, key::digit2}, {SDL_SCANCODE_3, key::digit3},
    {SDL_SCANCODE_4, key::digit4}, {SDL_SCANCODE_5, key::digit5}, {SDL_SCANCODE_6, key::digit6},
    {SDL_SCANCODE_7, key::digit7}, {SDL_SCANCODE_8, key::digit8}, {SDL_SCANCODE_9, key::digit9},
    {SDL_SCANCODE_0, key::digit0},
    {SDL_SCANCODE_RETURN, key::enter}, {SDL_SCANCODE_ESCAPE, key::escape},
    {SDL_SCANCODE_BACKSPACE, key::backspace}, {SDL_SCANCODE_TAB, key::tab},
    {SDL_SCANCODE_SPACE, key::space}, {SDL_SCANCODE_MINUS, key::minus},
    {SDL_SCANCODE_EQUALS, key::equals}, {SDL_SCANCODE_LEFTBRACKET, key::leftbracket},
    {SDL_SCANCODE_RIGHTBRACKET, key::rightbracket}, {SDL_SCANCODE_BACKSLASH, key::backslash},
    {SDL_SCANCODE_NONUSHASH, key::backslash},  // the ISO key beside Enter sends the same code
    {SDL_SCANCODE_SEMICOLON, key::semicolon}, {SDL_SCANCODE_APOSTROPHE, key::apostrophe},
    {SDL_SCANCODE_GRAVE, key::grave}, {SDL_SCANCODE_COMMA, key::comma},
    {SDL_SCANCODE_PERIOD, key::period}, {SDL_SCANCODE_SLASH, key::slash},
    {SDL_SCANCODE_NONUSBACKSLASH, key::intlbackslash}, {SDL_SCANCODE_CAPSLOCK, key::capslock},
    {SDL_SCANCODE_F1, key::f1}, {SDL_SCANCODE_F2, key::f2}, {SDL_SCANCODE_F3, key::f3},
    {SDL_SCANCODE_F4, key::f4}, {SDL_SCANCODE_F5, key::f5}, {SDL_SCANCODE_F6, key::f6},
    {SDL_SCANCODE_F7, key::f7}, {SDL_SCANCODE_F8, key::f8}, {SDL_SCANCODE_F9, key::f9},
    {SDL_SCANCODE_F10, key::f10}, {SDL_SCANCODE_F11, key::f11}, {SDL_SCANCODE_F12, key::f12},
    {SDL_SCANCODE_SCROLLLOCK, key::scrolllock}, {SDL_SCANCODE_INSERT, key::insert},
    {SDL_SCANCODE_HOME, key::home}, {SDL_SCANCODE_PAGEUP, key::pageup},
    {SDL_SCANCODE_DELETE, key::del}, {SDL_SCANCODE_END, key::end},
    {SDL_SCANCODE_PAGEDOWN, key::pagedown}, {SDL_SCANCODE_RIGHT, key::right},
    {SDL_SCANCODE_LEFT, key::left}, {SDL_SCANCODE_DOWN, key::down}, {SDL_SCANCODE_UP, key::up},
    {SDL_SCANCODE_NUMLOCKCLEAR, key::numlock}, {SDL_SCANCODE_KP_DIVIDE, key::kpdivide},
    {SDL_SCANCODE_KP_MULTIPLY, key::kpmultiply}, {SDL_SCANCODE_KP_MINUS, key::kpminus},
    {SDL_SCANCODE_KP_PLUS, key::kpplus}, {SDL_SCANCODE_KP_ENTER, key::kpenter},
    {SDL_SCANCODE_KP_1, key::kp1}, {SDL_SCANCODE_KP_2, key::kp2}, {SDL_SCANCODE_KP_3, key::kp3},
    {SDL_SCANCODE_KP_4, key::kp4}, {SDL_SCANCODE_KP_5, key::kp5}, {SDL_SCANCODE_KP_6, key::kp6},
    {SDL_SCANCODE_KP_7, key::kp7}, {SDL_SCANCODE_KP_8, key::kp8}, {SDL_SCANCODE_KP_9, key::kp9},
    {SDL_SCANCODE_KP_0, key::kp0}, {SDL_SCANCODE_KP_PERIOD, key::kpperiod},
    {SDL_SCANCODE_LCTRL, key::leftctrl}, {SDL_SCANCODE_LSHIFT, key::leftshift},
    {SDL_SCANCODE_LALT, key::leftalt}, {SDL_SCANCODE_RCTRL, key::rightctrl},
    {SDL_SCANCODE_RSHIFT, key::rightshift}, {SDL_SCANCODE_RALT, key::rightalt},
};

}  // namespace

key sdlkey(SDL_Scancode scancode) {
    for (const sdlplace& p : PLACES)
        if (p.scancode == scancode) return p.key;
    // An ordinary result, not an error: sdlkeyevent() still builds the event, with its modifiers
    // and any symbol.
    return key::none;
}

// SDL's masks join the left and right keys, so either one sets the flag: right Shift alone is 2,
// and 2 & KMOD_SHIFT (3) is nonzero. Caps Lock is not carried over.
modifiers sdlmodifiers(uint16_t mod) {
    // The bool() casts are required, because braces refuse to narrow an integer to bool.
    return {.shift = bool(mod & KMOD_SHIFT), .ctrl = bool(mod & KMOD_CTRL), .alt = bool(mod & KMOD_ALT),
            .numlock = bool(mod & KMOD_NUM)};
}

keyevent sdlkeyevent(const SDL_KeyboardEvent& e) {
    // SDL's key codes below its scan code flag are the characters the layout puts on the key.
    const SDL_Keycode sym = e.keysym.sym;
    // The letter A gives 97, kept as 'a'; F1 has the flag set and gives 0, as does an unknown key,
    // whose code is 0. Shift does not alter the key code, so Shift+A still gives 'a'. Enter and
    // Escape have codes below the flag too, so their symbols are control characters rather than 0.
    const char32_t symbol = sym > 0 && !(sym & SDLK_SCANCODE_MASK) ? char32_t(sym) : 0;
    // The modifiers come from the event, not from SDL's current state, so an event that waited in
    // the queue keeps those it was made with. A type other than SDL_KEYDOWN counts as a release.
    // The values are positional and must follow the order of keyevent's fields.
    return {sdlkey(e.keysym.scancode), sdlmodifiers(e.keysym.mod), e.type == SDL_KEYDOWN, symbol};
}

}  // namespace host
