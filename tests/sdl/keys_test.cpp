// The desktop's keys and text as BIOS key words: the key table, the keypad, text to GB2312.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include "host/sdl/keys.h"

namespace {

using host::keyentry;
using host::keyword;

struct keycase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode symbol;
    uint16_t modifiers;
    uint16_t word;
};

const keycase KEYS[] = {
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 0x1C0D},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, 0x1C0D},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 0x011B},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 0x0E08},
    {"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL, 0x0E7F},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, 0x0F09},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT, 0x0F00},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, 0x4800},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 0x4B00},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 0x4D00},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_SHIFT, 0x5000},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, 0x4700},
    {"End", SDL_SCANCODE_END, SDLK_END, 0, 0x4F00},
    {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 0x4900},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, 0x5100},
    {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, 0x5200},
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 0x5300},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, 0x3B00},
    {"F5", SDL_SCANCODE_F5, SDLK_F5, 0, 0x3F00},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, 0x4400},
    {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, 0x1E01},
    {"Ctrl+C", SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL, 0x2E03},
    {"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_SHIFT, 0x2C1A},
    // A French layout: the key in the Q position types a; the PC reports the key's own code.
    {"Ctrl+A on AZERTY", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, 0x1001},
    // The keypad without NumLock moves; with it (or with Shift and NumLock) the digits type.
    {"keypad 8, NumLock off", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, 0x4800},
    {"keypad 2, NumLock off", SDL_SCANCODE_KP_2, SDLK_KP_2, 0, 0x5000},
    {"keypad 4, NumLock off", SDL_SCANCODE_KP_4, SDLK_KP_4, 0, 0x4B00},
    {"keypad 6, NumLock off", SDL_SCANCODE_KP_6, SDLK_KP_6, 0, 0x4D00},
    {"keypad 7, NumLock off", SDL_SCANCODE_KP_7, SDLK_KP_7, 0, 0x4700},
    {"keypad 3, NumLock off", SDL_SCANCODE_KP_3, SDLK_KP_3, 0, 0x5100},
    {"keypad 0, NumLock off", SDL_SCANCODE_KP_0, SDLK_KP_0, 0, 0x5200},
    {"keypad ., NumLock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, 0x5300},
    {"keypad 8, Shift and NumLock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT, 0x4800},
    {"keypad 8, NumLock on: text", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, 0},
    {"keypad 5, NumLock off", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, 0},
    // Keys whose characters come as text, and keys a PC keyboard service does not report.
    {"letter", SDL_SCANCODE_A, SDLK_a, 0, 0},
    {"shifted letter", SDL_SCANCODE_A, SDLK_a, KMOD_SHIFT, 0},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, 0},
    {"Ctrl+digit", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, 0},
    {"Ctrl+Alt+letter", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_LALT, 0},
    {"F11", SDL_SCANCODE_F11, SDLK_F11, 0, 0},
    {"Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, 0},
    {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0, 0},
    {"Print Screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0, 0},
    {"media key", SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, 0, 0},
    {"unknown", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0, 0},
};

TEST(keytable, keyswithouttextgivetheirbiosword) {
    for (const keycase& k : KEYS)
        EXPECT_EQ(keyword(k.scancode, k.symbol, k.modifiers), k.word) << k.name;
}

TEST(keytable, textkeysreportthescancodeofthephysicalkey) {
    struct {
        SDL_Scancode scancode;
        uint8_t scan;
    } cases[] = {
        {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
        {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
        {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
        {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_KP_PLUS, 0x4E},
        {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_MULTIPLY, 0x37},
        // Keys that type nothing leave no scan code for a later text.
        {SDL_SCANCODE_LSHIFT, 0}, {SDL_SCANCODE_RETURN, 0}, {SDL_SCANCODE_UP, 0},
        {SDL_SCANCODE_F1, 0}, {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(host::textscan(c.scancode), c.scan) << SDL_GetScancodeName(c.scancode);
}

std::vector<keyentry> words(std::initializer_list<uint16_t> ws) {
    std::vector<keyentry> v;
    for (uint16_t w : ws) v.push_back({w, 0, false});
    return v;
}

TEST(typedtext, asciigetsthescancodeofitskey) {
    // With no key behind the text (an input method's commit), the US keyboard's codes.
    EXPECT_EQ(host::textentries("aZ1 ?~", 0), words({0x1E61, 0x2C5A, 0x0231, 0x3920, 0x353F, 0x297E}));
    // The key that typed it: the keypad's 8 with NumLock, a letter on another layout.
    EXPECT_EQ(host::textentries("8", 0x48), words({0x4838}));
    EXPECT_EQ(host::textentries("a", 0x10), words({0x1061}));
    // Only the first character came from that key.
    EXPECT_EQ(host::textentries("88", 0x48), words({0x4838, 0x0938}));
}

TEST(typedtext, chinesebecomesgb2312pairswithscancodezero) {
    struct {
        const char* text;
        std::vector<keyentry> entries;
    } cases[] = {
        {"的", {{0xB5, 0xC4, true}}},
        {"你好", {{0xC4, 0xE3, true}, {0xBA, 0xC3, true}}},
        // Full-width punctuation of an input method is GB2312 too.
        {"，。！？：；", {{0xA3, 0xAC, true}, {0xA1, 0xA3, true}, {0xA3, 0xA1, true},
                     {0xA3, 0xBF, true}, {0xA3, 0xBA, true}, {0xA3, 0xBB, true}}},
        {"“”《》、", {{0xA1, 0xB0, true}, {0xA1, 0xB1, true}, {0xA1, 0xB6, true}, {0xA1, 0xB7, true},
                   {0xA1, 0xA2, true}}},
        {"ＡＢ１", {{0xA3, 0xC1, true}, {0xA3, 0xC2, true}, {0xA3, 0xB1, true}}},
        // Mixed with ASCII, in order.
        {"a的b", {{0x1E61, 0, false}, {0xB5, 0xC4, true}, {0x3062, 0, false}}},
    };
    for (const auto& c : cases) EXPECT_EQ(host::textentries(c.text, 0), c.entries) << c.text;
    // The pair's words are the two bytes with scan code 0, as an input method gives them.
    const auto de = host::textentries("的", 0x20);
    ASSERT_EQ(de.size(), 1u);
    EXPECT_EQ(de[0].first, 0x00B5);
    EXPECT_EQ(de[0].second, 0x00C4);
}

TEST(typedtext, whatgb2312cannotholdisdroppedandtherestkept) {
    struct {
        const char* text;
        std::vector<keyentry> entries;
    } cases[] = {
        {"😀", {}},                                   // no GB2312 form
        {"€한", {}},
        {"a😀的", {{0x1E61, 0, false}, {0xB5, 0xC4, true}}},
        {"\xFF\xFE" "a", {{0x1E61, 0, false}}},       // bytes that are no UTF-8
        {"\xE7\x9A" "a", {{0x1E61, 0, false}}},       // a character cut short
        {"\xC0\xAF" "b", {{0x3062, 0, false}}},       // an overlong '/'
        {"\xED\xA0\x80" "b", {{0x3062, 0, false}}},   // a surrogate
        {"\t\r\x7F" "c", {{0x2E63, 0, false}}},       // control codes
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(host::textentries(c.text, 0), c.entries) << c.text;
}

}  // namespace
