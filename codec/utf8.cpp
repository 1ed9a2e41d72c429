// UTF-8 by hand: the browser build has no iconv, and one strict reader serves every caller.
#include "codec/utf8.h"

#include <cstdint>

namespace codec {

utf8char decodeutf8(std::string_view text) {
    const auto lead = uint8_t(text[0]);
    if (lead < 0x80) return {lead, 1};
    const size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || length > text.size()) return {std::nullopt, 1};
    char32_t cp = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto b = uint8_t(text[i]);
        if ((b & 0xC0) != 0x80) return {std::nullopt, 1};
        cp = cp << 6 | (b & 0x3F);
    }
    // The shortest form only, and no surrogate or value past Unicode's end.
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {std::nullopt, 1};
    return {cp, length};
}

void appendutf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace codec
