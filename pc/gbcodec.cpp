// GB2312 <-> UTF-8 texts, a character at a time through the codec's tables.
#include "pc/gbcodec.h"

#include "codec/gb2312.h"
#include "codec/utf8.h"

namespace pc {

// Converts all or nothing: one malformed sequence or one character without a GB2312 pair discards
// what was built so far, so a caller never gets a partial name. Empty input gives an empty string,
// not nullopt.
std::optional<std::string> utf8togb(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        const codec::utf8char c = codec::decodeutf8(utf8);
        if (!c.codepoint) return std::nullopt;
        if (*c.codepoint < 0x80) {
            out += char(*c.codepoint);
        } else if (const auto pair = codec::togb2312(*c.codepoint)) {
            out += char(pair->first);
            out += char(pair->second);
        } else {
            return std::nullopt;
        }
        // The view shrinks by the bytes just decoded, which is what ends the loop.
        utf8.remove_prefix(c.length);
    }
    return out;
}

std::optional<std::string> gbtoutf8(std::string_view gb) {
    std::string out;
    for (size_t i = 0; i < gb.size(); ++i) {
        const auto first = uint8_t(gb[i]);
        if (first < 0x80) {
            out += char(first);
            continue;
        }
        // A lead byte with nothing after it fails here, before the read of gb[++i] could pass the
        // end.
        if (i + 1 == gb.size()) return std::nullopt;
        // The ++i takes the second byte, and the loop's own ++i then steps to the next character:
        // 41 B0 A1 is read at i = 0, then 1 and 2, giving 41 E5 95 8A.
        const auto cp = codec::fromgb2312(first, uint8_t(gb[++i]));
        if (!cp) return std::nullopt;
        codec::appendutf8(out, *cp);
    }
    return out;
}

// Has no ASCII branch, unlike gbtoutf8, so single-byte characters are for the caller to handle
// first.
std::optional<char32_t> gbcodepoint(uint8_t first, uint8_t second) { return codec::fromgb2312(first, second); }

}  // namespace pc
