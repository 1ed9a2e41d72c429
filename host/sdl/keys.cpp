// Desktop keys and text as BIOS key words: the key table, scan codes, text through iconv.
#include "host/sdl/keys.h"

#include <iconv.h>

#include <string>

namespace host {
namespace {

// The US PC keyboard: each key's scan code with the characters it types without and with
// Shift.
struct asciikey {
    uint8_t scan;
    char plain, shifted;
};
constexpr asciikey US[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'}, {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'}, {0x39, ' ', ' '},
};

// The keypad as the BIOS sees it without NumLock: the navigation word of each key.
uint16_t keypadmove(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_KP_7: return 0x4700;
    case SDL_SCANCODE_KP_8: return 0x4800;
    case SDL_SCANCODE_KP_9: return 0x4900;
    case SDL_SCANCODE_KP_4: return 0x4B00;
    case SDL_SCANCODE_KP_6: return 0x4D00;
    case SDL_SCANCODE_KP_1: return 0x4F00;
    case SDL_SCANCODE_KP_2: return 0x5000;
    case SDL_SCANCODE_KP_3: return 0x5100;
    case SDL_SCANCODE_KP_0: return 0x5200;
    case SDL_SCANCODE_KP_PERIOD: return 0x5300;
    default: return 0;  // the keypad's 5 moves nothing
    }
}

// The keypad's digit keys by their scan codes, 5 included.
uint8_t keypadscan(SDL_Scancode scancode) {
    return scancode == SDL_SCANCODE_KP_5 ? 0x4C : uint8_t(keypadmove(scancode) >> 8);
}

bool keypaddigit(SDL_Scancode scancode) {
    return (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) ||
           scancode == SDL_SCANCODE_KP_PERIOD;
}

// One UTF-8 sequence at the start of `text`: its length, or 0 when it is malformed.
size_t sequencelength(std::string_view text) {
    const auto lead = uint8_t(text[0]);
    size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((uint8_t(text[i]) & 0xC0) != 0x80) return 0;
    return length;
}

// The GB2312 pair of one UTF-8 character, or false when it has none.
bool gb2312(iconv_t cd, std::string_view character, uint8_t pair[2]) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string in(character);
    char* inp = in.data();
    size_t inleft = in.size();
    char out[8];
    char* outp = out;
    size_t outleft = sizeof out;
    const bool whole = iconv(cd, &inp, &inleft, &outp, &outleft) != size_t(-1) && inleft == 0;
    if (!whole || outp - out != 2) return false;
    pair[0] = uint8_t(out[0]);
    pair[1] = uint8_t(out[1]);
    return pair[0] >= 0xA1 && pair[1] >= 0xA1;
}

}  // namespace

uint16_t keyword(SDL_Scancode scancode, SDL_Keycode symbol, uint16_t modifiers) {
    const bool ctrl = modifiers & KMOD_CTRL;
    const bool shift = modifiers & KMOD_SHIFT;
    const bool alt = modifiers & KMOD_ALT;
    switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return 0x1C0D;
    case SDL_SCANCODE_ESCAPE: return 0x011B;
    case SDL_SCANCODE_BACKSPACE: return ctrl ? 0x0E7F : 0x0E08;
    case SDL_SCANCODE_TAB: return shift ? 0x0F00 : 0x0F09;
    case SDL_SCANCODE_UP: return 0x4800;
    case SDL_SCANCODE_LEFT: return 0x4B00;
    case SDL_SCANCODE_RIGHT: return 0x4D00;
    case SDL_SCANCODE_DOWN: return 0x5000;
    case SDL_SCANCODE_HOME: return 0x4700;
    case SDL_SCANCODE_END: return 0x4F00;
    case SDL_SCANCODE_PAGEUP: return 0x4900;
    case SDL_SCANCODE_PAGEDOWN: return 0x5100;
    case SDL_SCANCODE_INSERT: return 0x5200;
    case SDL_SCANCODE_DELETE: return 0x5300;
    default: break;
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return uint16_t((0x3B + (scancode - SDL_SCANCODE_F1)) << 8);
    // Shift reverses NumLock on the keypad, as on a PC; with digits it types text.
    if (keypaddigit(scancode)) return bool(modifiers & KMOD_NUM) != shift ? 0 : keypadmove(scancode);
    if (ctrl && !alt && symbol >= SDLK_a && symbol <= SDLK_z) {
        uint8_t scan = textscan(scancode);
        if (scan == 0) scan = asciiscan(char(symbol));
        return uint16_t(scan << 8 | (symbol - SDLK_a + 1));
    }
    return 0;
}

uint8_t textscan(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return asciiscan(char('a' + (scancode - SDL_SCANCODE_A)));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return uint8_t(0x02 + (scancode - SDL_SCANCODE_1));
    switch (scancode) {
    case SDL_SCANCODE_0: return 0x0B;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return 0x2B;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_KP_DIVIDE: return 0x35;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    default: return keypaddigit(scancode) ? keypadscan(scancode) : 0;
    }
}

uint8_t asciiscan(char c) {
    for (const auto& key : US)
        if (key.plain == c || key.shifted == c) return key.scan;
    return 0;
}

std::vector<keyentry> textentries(std::string_view utf8, uint8_t scan) {
    std::vector<keyentry> entries;
    iconv_t cd = iconv_open("GB2312", "UTF-8");
    bool first = true;
    while (!utf8.empty()) {
        const auto lead = uint8_t(utf8[0]);
        if (lead < 0x80) {
            if (lead >= 0x20 && lead < 0x7F) {
                const uint8_t s = first && scan ? scan : asciiscan(char(lead));
                entries.push_back({uint16_t(s << 8 | lead), 0, false});
            }
            utf8.remove_prefix(1);
        } else {
            size_t length = sequencelength(utf8);
            uint8_t pair[2];
            if (length == 0)
                length = 1;  // a stray byte: skip it alone and go on
            else if (cd != iconv_t(-1) && gb2312(cd, utf8.substr(0, length), pair))
                entries.push_back({pair[0], pair[1], true});
            utf8.remove_prefix(length);
        }
        first = false;
    }
    if (cd != iconv_t(-1)) iconv_close(cd);
    return entries;
}

}  // namespace host
