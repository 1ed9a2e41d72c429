// SDL's keys as host/core's events: each scan code's place, the modifier flags, the layout's
// symbol, and SDL key events through the translator to BIOS words.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include "host/sdl/keys.h"

namespace {

using host::key;
using host::keyentry;

SDL_KeyboardEvent sdlevent(SDL_Scancode scancode, SDL_Keycode symbol, uint16_t mod, bool down = true) {
    SDL_KeyboardEvent e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.keysym.scancode = scancode;
    e.keysym.sym = symbol;
    e.keysym.mod = mod;
    return e;
}

TEST(SdlKeys, ScanCodesMapToTheirPlaceOnThePcKeyboard) {
    const struct {
        SDL_Scancode scancode;
        host::key key;
    } cases[] = {
        {SDL_SCANCODE_A, key::a}, {SDL_SCANCODE_M, key::m}, {SDL_SCANCODE_Z, key::z},
        {SDL_SCANCODE_1, key::digit1}, {SDL_SCANCODE_9, key::digit9}, {SDL_SCANCODE_0, key::digit0},
        {SDL_SCANCODE_RETURN, key::enter}, {SDL_SCANCODE_KP_ENTER, key::kpenter},
        {SDL_SCANCODE_GRAVE, key::grave}, {SDL_SCANCODE_BACKSLASH, key::backslash},
        {SDL_SCANCODE_NONUSHASH, key::backslash}, {SDL_SCANCODE_NONUSBACKSLASH, key::intlbackslash},
        {SDL_SCANCODE_F1, key::f1}, {SDL_SCANCODE_F10, key::f10}, {SDL_SCANCODE_F12, key::f12},
        {SDL_SCANCODE_UP, key::up}, {SDL_SCANCODE_DELETE, key::del}, {SDL_SCANCODE_PAGEDOWN, key::pagedown},
        {SDL_SCANCODE_KP_1, key::kp1}, {SDL_SCANCODE_KP_5, key::kp5}, {SDL_SCANCODE_KP_0, key::kp0},
        {SDL_SCANCODE_KP_PERIOD, key::kpperiod}, {SDL_SCANCODE_KP_DIVIDE, key::kpdivide},
        {SDL_SCANCODE_LSHIFT, key::leftshift}, {SDL_SCANCODE_RALT, key::rightalt},
        {SDL_SCANCODE_F13, key::none}, {SDL_SCANCODE_AUDIOPLAY, key::none},
        {SDL_SCANCODE_PRINTSCREEN, key::none}, {SDL_SCANCODE_UNKNOWN, key::none},
    };
    for (const auto& c : cases) EXPECT_EQ(host::sdlkey(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
}

TEST(SdlKeys, EventsCarryModifiersSymbolAndDirection) {
    const host::keyevent e = host::sdlkeyevent(sdlevent(SDL_SCANCODE_Q, SDLK_a, KMOD_RCTRL | KMOD_LSHIFT | KMOD_NUM));
    EXPECT_EQ(e.key, key::q);
    EXPECT_TRUE(e.held.ctrl && e.held.shift && e.held.numlock && !e.held.alt);
    EXPECT_EQ(e.symbol, U'a');
    EXPECT_TRUE(e.down);
    EXPECT_FALSE(host::sdlkeyevent(sdlevent(SDL_SCANCODE_Q, SDLK_a, 0, false)).down);
    EXPECT_TRUE(host::sdlmodifiers(KMOD_RALT).alt);
    // A key code that is no character gives no symbol; a layout's own letter is kept.
    EXPECT_EQ(host::sdlkeyevent(sdlevent(SDL_SCANCODE_F1, SDLK_F1, 0)).symbol, 0u);
    EXPECT_EQ(host::sdlkeyevent(sdlevent(SDL_SCANCODE_A, 0x444, 0)).symbol, U'ф');
}

TEST(SdlKeys, KeyEventsGiveTheirBiosWordsThroughTheTranslator) {
    const struct {
        SDL_Scancode scancode;
        SDL_Keycode symbol;
        uint16_t modifiers;
        uint16_t word;  // 0: none, the key's character comes as text or the PC does not report it
    } cases[] = {
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 0x1C0D}, {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, 0x1C0D},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 0x011B}, {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 0x0E08},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL, 0x0E7F},
        {SDL_SCANCODE_TAB, SDLK_TAB, 0, 0x0F09}, {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT, 0x0F00},
        {SDL_SCANCODE_UP, SDLK_UP, 0, 0x4800}, {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 0x4B00},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 0x4D00}, {SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_SHIFT, 0x5000},
        {SDL_SCANCODE_HOME, SDLK_HOME, 0, 0x4700}, {SDL_SCANCODE_END, SDLK_END, 0, 0x4F00},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 0x4900}, {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, 0x5100},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, 0, 0x5200}, {SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 0x5300},
        {SDL_SCANCODE_F1, SDLK_F1, 0, 0x3B00}, {SDL_SCANCODE_F5, SDLK_F5, 0, 0x3F00},
        {SDL_SCANCODE_F10, SDLK_F10, 0, 0x4400},
        {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, 0x1E01}, {SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL, 0x2E03},
        {SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_SHIFT, 0x2C1A},
        // A French layout: SDL's key code is the letter the layout puts on the key; the PC
        // reports the key's own code.
        {SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, 0x1001}, {SDL_SCANCODE_A, SDLK_q, KMOD_LCTRL, 0x1E11},
        // The keypad without NumLock moves; with it (or with Shift and NumLock) the digits type.
        {SDL_SCANCODE_KP_8, SDLK_KP_8, 0, 0x4800}, {SDL_SCANCODE_KP_2, SDLK_KP_2, 0, 0x5000},
        {SDL_SCANCODE_KP_4, SDLK_KP_4, 0, 0x4B00}, {SDL_SCANCODE_KP_6, SDLK_KP_6, 0, 0x4D00},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, 0, 0x4700}, {SDL_SCANCODE_KP_3, SDLK_KP_3, 0, 0x5100},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, 0, 0x5200}, {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, 0x5300},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT, 0x4800},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, 0}, {SDL_SCANCODE_KP_5, SDLK_KP_5, 0, 0},
        // Keys whose characters come as text (a letter, shifted, space, with Ctrl but not a
        // letter, with Ctrl and Alt, of a Cyrillic layout), and keys a PC keyboard service does
        // not report.
        {SDL_SCANCODE_A, SDLK_a, 0, 0}, {SDL_SCANCODE_A, SDLK_a, KMOD_SHIFT, 0},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 0, 0}, {SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, 0},
        {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_LALT, 0}, {SDL_SCANCODE_A, 0x444, KMOD_LCTRL, 0},
        {SDL_SCANCODE_F11, SDLK_F11, 0, 0}, {SDL_SCANCODE_F12, SDLK_F12, 0, 0},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, 0}, {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0, 0},
        {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0, 0}, {SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, 0, 0},
        {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << SDL_GetScancodeName(c.scancode) << ", symbol " << c.symbol
                                          << ", modifiers " << std::hex << c.modifiers);
        host::translator t;
        const std::vector<keyentry> got = t.key(host::sdlkeyevent(sdlevent(c.scancode, c.symbol, c.modifiers)));
        const std::vector<keyentry> want = c.word ? std::vector<keyentry>{{c.word, 0, false}} : std::vector<keyentry>{};
        EXPECT_EQ(got, want);
    }
}

TEST(SdlKeys, TextAfterAKeyTakesThatKeysScanCode) {
    const struct {
        SDL_Scancode scancode;
        uint16_t modifiers;
        uint8_t scan;  // of the text "x" that follows; 0: the US keyboard's x
    } cases[] = {
        {SDL_SCANCODE_A, 0, 0x1E},         {SDL_SCANCODE_Q, 0, 0x10},
        {SDL_SCANCODE_SLASH, 0, 0x35},     {SDL_SCANCODE_NONUSHASH, 0, 0x2B},
        {SDL_SCANCODE_KP_8, KMOD_NUM, 0x48}, {SDL_SCANCODE_KP_MULTIPLY, 0, 0x37},
        {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 0}, {SDL_SCANCODE_RETURN, 0, 0},
        {SDL_SCANCODE_KP_8, 0, 0},         {SDL_SCANCODE_F1, 0, 0},
    };
    for (const auto& c : cases) {
        host::translator t;
        t.key(host::sdlkeyevent(sdlevent(c.scancode, SDLK_UNKNOWN, c.modifiers)));
        const uint8_t scan = c.scan ? c.scan : 0x2D;
        EXPECT_EQ(t.text("x"), (std::vector<keyentry>{{uint16_t(scan << 8 | 'x'), 0, false}}))
            << SDL_GetScancodeName(c.scancode);
    }
}

}  // namespace
