// Host-neutral keys and text into BIOS key entries: the key table, the keypad, the scan code
// that text takes from its key, composition, and text to GB2312.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/bar.h"
#include "host/core/translator.h"

namespace {

using host::key;
using host::keyentry;
using host::keyevent;
using host::modifiers;

constexpr modifiers NONE{}, SHIFT{.shift = true}, CTRL{.ctrl = true}, NUM{.numlock = true};

std::vector<keyentry> words(std::initializer_list<uint16_t> ws) {
    std::vector<keyentry> v;
    for (uint16_t w : ws) v.push_back({w, 0, false});
    return v;
}

TEST(KeyTable, KeysWithoutTextGiveTheirBiosWord) {
    const struct {
        const char* name;
        host::key key;
        modifiers held;
        char32_t symbol;
        uint16_t word;
    } cases[] = {
        {"Enter", key::enter, NONE, 0, 0x1C0D},
        {"keypad Enter", key::kpenter, NUM, 0, 0x1C0D},
        {"Esc", key::escape, NONE, 0, 0x011B},
        {"Backspace", key::backspace, NONE, 0, 0x0E08},
        {"Ctrl+Backspace", key::backspace, CTRL, 0, 0x0E7F},
        {"Tab", key::tab, NONE, 0, 0x0F09},
        {"Shift+Tab", key::tab, SHIFT, 0, 0x0F00},
        {"Up", key::up, NONE, 0, 0x4800},
        {"Left", key::left, NONE, 0, 0x4B00},
        {"Right", key::right, NONE, 0, 0x4D00},
        {"Shift+Down", key::down, SHIFT, 0, 0x5000},
        {"Home", key::home, NONE, 0, 0x4700},
        {"End", key::end, NONE, 0, 0x4F00},
        {"PgUp", key::pageup, NONE, 0, 0x4900},
        {"PgDn", key::pagedown, NONE, 0, 0x5100},
        {"Insert", key::insert, NONE, 0, 0x5200},
        {"Delete", key::del, NONE, 0, 0x5300},
        {"F1", key::f1, NONE, 0, 0x3B00},
        {"F5", key::f5, NONE, 0, 0x3F00},
        {"F10", key::f10, NONE, 0, 0x4400},
        {"Ctrl+A", key::a, CTRL, 'a', 0x1E01},
        {"Ctrl+C, no symbol: the US one", key::c, CTRL, 0, 0x2E03},
        {"Ctrl+Shift+Z", key::z, {.shift = true, .ctrl = true}, 'z', 0x2C1A},
        {"Ctrl+A, symbol in capitals", key::a, CTRL, 'A', 0x1E01},
        // A French layout: the key in the Q place types a; the PC reports the key's own code.
        {"Ctrl+A on AZERTY", key::q, CTRL, 'a', 0x1001},
        {"Ctrl+letter on a key without text", key::none, CTRL, 'a', 0x1E01},
        // The keypad without NumLock moves; with it (or with Shift and NumLock) the digits type.
        {"keypad 8, NumLock off", key::kp8, NONE, 0, 0x4800},
        {"keypad 2, NumLock off", key::kp2, NONE, 0, 0x5000},
        {"keypad 4, NumLock off", key::kp4, NONE, 0, 0x4B00},
        {"keypad 6, NumLock off", key::kp6, NONE, 0, 0x4D00},
        {"keypad 7, NumLock off", key::kp7, NONE, 0, 0x4700},
        {"keypad 9, NumLock off", key::kp9, NONE, 0, 0x4900},
        {"keypad 1, NumLock off", key::kp1, NONE, 0, 0x4F00},
        {"keypad 3, NumLock off", key::kp3, NONE, 0, 0x5100},
        {"keypad 0, NumLock off", key::kp0, NONE, 0, 0x5200},
        {"keypad ., NumLock off", key::kpperiod, NONE, 0, 0x5300},
        {"keypad 8, Shift and NumLock", key::kp8, {.shift = true, .numlock = true}, 0, 0x4800},
        {"keypad 8, NumLock on: text", key::kp8, NUM, 0, 0},
        {"keypad 8, Shift without NumLock: text", key::kp8, SHIFT, 0, 0},
        {"keypad 5, NumLock off", key::kp5, NONE, 0, 0},
        // Keys whose characters come as text, and keys a PC keyboard service does not report.
        {"letter", key::a, NONE, 'a', 0},
        {"shifted letter", key::a, SHIFT, 'a', 0},
        {"space", key::space, NONE, ' ', 0},
        {"keypad +", key::kpplus, NUM, '+', 0},
        {"Ctrl+digit", key::digit1, CTRL, '1', 0},
        {"Ctrl+Alt+letter", key::a, {.ctrl = true, .alt = true}, 'a', 0},
        {"Ctrl+letter of another script", key::a, CTRL, U'ф', 0},
        {"F11", key::f11, NONE, 0, 0},
        {"Shift", key::leftshift, SHIFT, 0, 0},
        {"Caps Lock", key::capslock, NONE, 0, 0},
        {"a key the PC lacks", key::none, NONE, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(host::biosword(c.key, c.held, c.symbol), c.word) << c.name;
}

TEST(KeyTable, TextKeysReportTheScanCodeOfThePhysicalKey) {
    const struct {
        host::key key;
        uint8_t scan;
    } cases[] = {
        {key::a, 0x1E}, {key::q, 0x10}, {key::m, 0x32}, {key::z, 0x2C}, {key::digit1, 0x02},
        {key::digit0, 0x0B}, {key::space, 0x39}, {key::slash, 0x35}, {key::grave, 0x29},
        {key::backslash, 0x2B}, {key::intlbackslash, 0x56}, {key::kp7, 0x47}, {key::kp8, 0x48},
        {key::kp9, 0x49}, {key::kp4, 0x4B}, {key::kp5, 0x4C}, {key::kp6, 0x4D}, {key::kp1, 0x4F},
        {key::kp2, 0x50}, {key::kp3, 0x51}, {key::kp0, 0x52}, {key::kpperiod, 0x53},
        {key::kpplus, 0x4E}, {key::kpminus, 0x4A}, {key::kpmultiply, 0x37}, {key::kpdivide, 0x35},
        // Keys that type nothing leave no scan code for a later text.
        {key::leftshift, 0}, {key::enter, 0}, {key::kpenter, 0}, {key::up, 0}, {key::f1, 0},
        {key::tab, 0}, {key::none, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(host::textscan(c.key), c.scan) << uint16_t(c.key);
}

keyevent down(host::key k, modifiers held = {}) { return {k, held, true, 0}; }
keyevent up(host::key k, modifiers held = {}) { return {k, held, false, 0}; }

TEST(Translator, TextTakesTheScanCodeOfTheKeyThatTypedIt) {
    host::translator t;
    EXPECT_EQ(t.key(down(key::kp8, NUM)), words({}));
    EXPECT_EQ(t.text("8"), words({0x4838}));
    // The next text has no key behind it: an input method's commit.
    EXPECT_EQ(t.text("8"), words({0x0938}));
    // A letter on another layout keeps its key's code.
    t.key(down(key::q));
    EXPECT_EQ(t.text("a"), words({0x1061}));
}

TEST(Translator, AnyKeyEventInBetweenForgetsTheScanCode) {
    const struct {
        const char* name;
        std::vector<keyevent> between;
    } cases[] = {
        {"its release", {up(key::q)}},
        {"a modifier", {down(key::leftshift, SHIFT)}},
        {"a key with a word", {down(key::enter)}},
        {"a key the PC lacks", {down(key::none)}},
    };
    for (const auto& c : cases) {
        host::translator t;
        t.key(down(key::q));
        for (const keyevent& e : c.between) t.key(e);
        EXPECT_EQ(t.text("a"), words({0x1E61})) << c.name;
    }
}

TEST(Translator, KeysWithWordsGiveThemOnTheWayDownOnly) {
    host::translator t;
    EXPECT_EQ(t.key(down(key::tab, SHIFT)), words({0x0F00}));
    EXPECT_EQ(t.key(up(key::tab, SHIFT)), words({}));
    EXPECT_EQ(t.key({key::c, CTRL, true, 'c'}), words({0x2E03}));
}

TEST(Translator, WhileComposingTheKeysAreTheInputMethods) {
    host::translator t;
    t.key(down(key::d));
    t.compositionstart();
    EXPECT_EQ(t.key(down(key::e)), words({}));
    EXPECT_EQ(t.key(down(key::enter)), words({}));  // Enter that commits the composition
    t.compositionend();
    // The commit has no key behind it, even when its last key was a letter.
    EXPECT_EQ(t.text("de的"), (std::vector<keyentry>{{0x2064, 0, false}, {0x1265, 0, false}, {0xB5, 0xC4, true}}));
    EXPECT_EQ(t.key(down(key::enter)), words({0x1C0D}));
    // Text that arrives while composing is a commit too.
    t.key(down(key::a));
    t.compositionstart();
    EXPECT_EQ(t.text("x"), words({0x2D78}));
}

TEST(TypedText, AsciiGetsTheScanCodeOfItsKey) {
    // With no key behind the text (an input method's commit), the US keyboard's codes.
    EXPECT_EQ(host::textentries("aZ1 ?~", 0), words({0x1E61, 0x2C5A, 0x0231, 0x3920, 0x353F, 0x297E}));
    EXPECT_EQ(host::textentries("8", 0x48), words({0x4838}));
    // Only the first character came from that key.
    EXPECT_EQ(host::textentries("88", 0x48), words({0x4838, 0x0938}));
}

TEST(TypedText, ChineseBecomesGb2312PairsWithScanCodeZero) {
    const struct {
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
        // glibc's own mappings of the dash and the middle dot.
        {"―・", {{0xA1, 0xAA, true}, {0xA1, 0xA4, true}}},
        // Mixed with ASCII, in order.
        {"a的b", {{0x1E61, 0, false}, {0xB5, 0xC4, true}, {0x3062, 0, false}}},
    };
    for (const auto& c : cases) EXPECT_EQ(host::textentries(c.text, 0), c.entries) << c.text;
    // The pair's words are the two bytes with scan code 0, whatever key was behind the text.
    EXPECT_EQ(host::textentries("的", 0x20), (std::vector<keyentry>{{0x00B5, 0x00C4, true}}));
}

TEST(TypedText, WhatGb2312CannotHoldIsDroppedAndTheRestKept) {
    const struct {
        const char* text;
        std::vector<keyentry> entries;
    } cases[] = {
        {"😀", {}},  // no GB2312 form
        {"€한—·", {}},
        {"a😀的", {{0x1E61, 0, false}, {0xB5, 0xC4, true}}},
        {"\xFF\xFE" "a", {{0x1E61, 0, false}}},      // bytes that are no UTF-8
        {"\xE7\x9A" "a", {{0x1E61, 0, false}}},      // a character cut short
        {"\xE7\x9A", {}},                            // ... at the end
        {"\xC0\xAF" "b", {{0x3062, 0, false}}},      // an overlong '/'
        {"\xE0\x80\xAF" "b", {{0x3062, 0, false}}},  // another
        {"\xED\xA0\x80" "b", {{0x3062, 0, false}}},  // a surrogate
        {"\xF4\x90\x80\x80" "b", {{0x3062, 0, false}}},  // past U+10FFFF
        {"\t\r\x7F" "c", {{0x2E63, 0, false}}},      // control codes
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(host::textentries(c.text, 0), c.entries) << c.text;
}

// What a US desktop sends for one press (down, its character as text, up) through the
// translator is the word the tests' named keys stand for.
TEST(UsKeyboard, APressGivesTheWordItsKeystrokeStandsFor) {
    const modifiers sets[] = {NONE, SHIFT, CTRL, NUM, {.shift = true, .numlock = true}, {.alt = true}};
    for (uint16_t code = 0; code <= 0xE053; ++code) {
        const auto k = key(code);  // most codes are no key, and must give nothing either way
        for (const modifiers& held : sets) {
            host::translator t;
            std::vector<keyentry> got = t.key(down(k, held));
            if (const char c = host::ustext(k, held)) {
                const auto typed = t.text(std::string(1, c));
                got.insert(got.end(), typed.begin(), typed.end());
            }
            const auto released = t.key(up(k, held));
            got.insert(got.end(), released.begin(), released.end());
            const uint16_t word = host::usword(k, held);
            EXPECT_EQ(got, word ? words({word}) : words({})) << "key " << std::hex << code;
        }
    }
}

}  // namespace

// The band's figures of a running test: presses a second and a character, to two places, and
// "-" where the count says nothing or there is nothing to divide by.
TEST(Figures, KeystrokeFiguresAsTheBandShowsThem) {
    const struct {
        pc::runfigures run;
        const char* text;
    } cases[] = {
        {{false, false, 100, 40, 30, pc::textsource::pinyin, false}, ""},
        {{true, true, 100, 40, 30, pc::textsource::pinyin, false}, "击键 3.33  码长 2.50"},
        {{true, false, 2, 3, 3, pc::textsource::wubi, false}, "击键 0.67  码长 0.67"},
        {{true, true, 7, 0, 0, pc::textsource::pinyin, false}, "击键 -  码长 -"},
        {{true, true, 100, 40, 30, pc::textsource::desktop, true}, "击键 -  码长 -"},
        {{true, true, 0, 5, 9, pc::textsource::browser, false}, "击键 0.00  码长 0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(host::figuretext(c.run), c.text);
}
