// Desktop keys and text as the PC keyboard BIOS gives them: the words of the keys without
// text, the scan codes behind typed characters, and typed text as BIOS key entries.
#pragma once
#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

// The BIOS word of a key that types no text (Enter, Esc, arrows, F1-F10, Ctrl+letter and
// the keypad with NumLock off), or 0 when the key gives nothing by itself: its character,
// if it has one, arrives as text.
uint16_t keyword(SDL_Scancode scancode, SDL_Keycode symbol, uint16_t modifiers);

// The PC scan code of a physical key that types characters, 0 for any other key.
uint8_t textscan(SDL_Scancode scancode);

// The scan code of the key that types an ASCII character on a US PC keyboard, 0 if none.
uint8_t asciiscan(char c);

// One entry for the BIOS ring: a single word, or a GB2312 character's two words that are
// pushed together.
struct keyentry {
    uint16_t first = 0;
    uint16_t second = 0;
    bool pair = false;
    friend bool operator==(const keyentry&, const keyentry&) = default;
};

// Typed UTF-8 text as BIOS entries. An ASCII character is one word with its key's scan
// code: `scan` for the first character when the text came from that key (non-zero), the
// US keyboard's for the rest. Every other character becomes its GB2312 pair with scan code
// 0; characters without a GB2312 form, control codes and malformed UTF-8 are dropped.
std::vector<keyentry> textentries(std::string_view utf8, uint8_t scan);

}  // namespace host
