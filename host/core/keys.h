// The PC keyboard as every host describes it: keys by their place on a US keyboard, the
// modifiers held, and what a key gives the BIOS by itself. Constant expressions, so that tests
// can build their key words from the same table.
#pragma once
#include <cstdint>

namespace host {

// A key by its place on a US PC keyboard, valued by its scan code; E0xxh for the keys a PC
// sends with the E0h prefix (the grey block, keypad Enter and /, the right Ctrl and Alt).
enum class key : uint16_t {
    none = 0,  // a key the keyboard BIOS never reports (media keys, F13 and on, ...)
    escape = 0x01,
    digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9, digit0,
    minus = 0x0C, equals, backspace, tab,
    q = 0x10, w, e, r, t, y, u, i, o, p, leftbracket, rightbracket, enter, leftctrl,
    a = 0x1E, s, d, f, g, h, j, k, l, semicolon, apostrophe, grave, leftshift, backslash,
    z = 0x2C, x, c, v, b, n, m, comma, period, slash, rightshift, kpmultiply, leftalt, space, capslock,
    f1 = 0x3B, f2, f3, f4, f5, f6, f7, f8, f9, f10, numlock, scrolllock,
    kp7 = 0x47, kp8, kp9, kpminus, kp4, kp5, kp6, kpplus, kp1, kp2, kp3, kp0, kpperiod,
    intlbackslash = 0x56,  // the 102nd key, beside the left Shift
    f11 = 0x57, f12,
    kpenter = 0xE01C, rightctrl = 0xE01D, kpdivide = 0xE035, rightalt = 0xE038,
    home = 0xE047, up, pageup, left = 0xE04B, right = 0xE04D, end = 0xE04F, down, pagedown, insert, del,
};

struct modifiers {
    bool shift = false, ctrl = false, alt = false, numlock = false;
};

namespace keyboard {

constexpr uint8_t scanof(key k) { return uint8_t(uint16_t(k)); }
constexpr bool extended(key k) { return uint16_t(k) >> 8 == 0xE0; }

// The US layout's keys that type characters: scan code, character without and with Shift.
struct typingkey {
    uint8_t scan;
    char plain, shifted;
};
inline constexpr typingkey US[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'}, {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'}, {0x39, ' ', ' '}, {0x56, '\\', '|'},
};

constexpr const typingkey* typingkeyof(key k) {
    if (extended(k)) return nullptr;
    for (const typingkey& u : US)
        if (u.scan == scanof(k)) return &u;
    return nullptr;
}

// The keypad's keys that move without NumLock (its 5 moves nothing) and type with it.
constexpr bool keypaddigit(key k) {
    return (k >= key::kp7 && k <= key::kpperiod && k != key::kpminus && k != key::kpplus);
}

}  // namespace keyboard

// The PC scan code of a key that types characters, 0 for any other key.
constexpr uint8_t textscan(key k) {
    using namespace keyboard;
    if (typingkeyof(k) || keypaddigit(k)) return scanof(k);
    switch (k) {
    case key::kpmultiply:
    case key::kpminus:
    case key::kpplus:
    case key::kpdivide: return scanof(k);
    default: return 0;
    }
}

// The scan code of the key that types an ASCII character on a US keyboard, 0 if none.
constexpr uint8_t asciiscan(char c) {
    for (const auto& u : keyboard::US)
        if (u.plain == c || u.shifted == c) return u.scan;
    return 0;
}

// The character a key types on a US keyboard with these modifiers, 0 if none (with Ctrl or
// Alt held, none): the keypad's digits only with NumLock, which Shift reverses as on a PC.
constexpr char ustext(key k, modifiers held) {
    using namespace keyboard;
    if (held.ctrl || held.alt) return 0;
    if (const typingkey* u = typingkeyof(k)) return held.shift ? u->shifted : u->plain;
    switch (k) {
    case key::kpmultiply: return '*';
    case key::kpminus: return '-';
    case key::kpplus: return '+';
    case key::kpdivide: return '/';
    default: break;
    }
    if (!keypaddigit(k) || held.numlock == held.shift) return 0;
    constexpr char digits[] = "789-456+1230.";
    return digits[scanof(k) - scanof(key::kp7)];
}

// The BIOS word of a key that types no text (Enter, Esc, arrows, F1-F10, Ctrl+letter and the
// keypad without NumLock), or 0 when the key gives nothing by itself: its character, if it has
// one, comes as text. `symbol` is the character the host's layout puts on the key, for
// Ctrl+letter on layouts other than US; 0 takes the US keyboard's.
constexpr uint16_t biosword(key k, modifiers held, char32_t symbol = 0) {
    using namespace keyboard;
    switch (k) {
    case key::enter:
    case key::kpenter: return 0x1C0D;
    case key::escape: return 0x011B;
    case key::backspace: return held.ctrl ? 0x0E7F : 0x0E08;
    case key::tab: return held.shift ? 0x0F00 : 0x0F09;
    default: break;
    }
    if (extended(k) && k >= key::home) return uint16_t(scanof(k) << 8);  // the grey block
    if (k >= key::f1 && k <= key::f10) return uint16_t(scanof(k) << 8);
    if (keypaddigit(k)) return held.numlock != held.shift || k == key::kp5 ? 0 : uint16_t(scanof(k) << 8);
    if (held.ctrl && !held.alt) {
        char32_t letter = symbol ? symbol : char32_t(ustext(k, {}));
        if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
        if (letter >= 'a' && letter <= 'z') {
            uint8_t scan = textscan(k);
            if (scan == 0) scan = asciiscan(char(letter));
            return uint16_t(scan << 8 | (letter - 'a' + 1));
        }
    }
    return 0;
}

// The key that types a control character on a PC keyboard (Enter, Tab, Backspace, Esc), none
// for any other character.
constexpr key controlkey(char c) {
    switch (c) {
    case '\r':
    case '\n': return key::enter;
    case '\t': return key::tab;
    case '\b': return key::backspace;
    case '\x1B': return key::escape;
    default: return key::none;
    }
}

// The word a key pressed with these modifiers gives on a US keyboard: its BIOS word, or the
// word of the character it types; 0 when it gives nothing.
constexpr uint16_t usword(key k, modifiers held) {
    if (const uint16_t word = biosword(k, held)) return word;
    const char c = ustext(k, held);
    return c ? uint16_t(textscan(k) << 8 | uint8_t(c)) : 0;
}

}  // namespace host
