// The GB2312 tables made by tools/gbtable: code points sorted for a binary search one way,
// the 94 x 94 positions in order the other.
#include "codec/gb2312.h"

#include <algorithm>
#include <iterator>

#include "codec/utf8.h"

namespace codec {
namespace {

struct encoding {
    uint32_t unicode;
    uint16_t gb;
};
// Entries must ascend by unicode, because togb2312 finds them by binary search; one out of order
// could hide others.
constexpr encoding ENCODE[] = {
#include "gbtable.inc"
};
// A zero marks a position without a character, which fromgb2312 turns into nullopt.
constexpr char32_t DECODE[94 * 94] = {
#include "gbdecode.inc"
};

}  // namespace

std::optional<gbpair> togb2312(char32_t codepoint) {
    const auto at = std::lower_bound(std::begin(ENCODE), std::end(ENCODE), codepoint,
                                     [](const encoding& e, char32_t cp) { return e.unicode < cp; });
    // The search stops at the first entry not below the code point, so an absent one lands on a
    // larger neighbour or on the end; both are ruled out here.
    if (at == std::end(ENCODE) || at->unicode != codepoint) return std::nullopt;
    return gbpair{uint8_t(at->gb >> 8), uint8_t(at->gb)};
}

std::optional<char32_t> fromgb2312(uint8_t first, uint8_t second) {
    if (first < 0xA1 || first > 0xFE || second < 0xA1 || second > 0xFE) return std::nullopt;
    // The range check above keeps the index within 0 to 8835; B0h A1h gives 15 * 94 + 0 = 1410.
    const char32_t cp = DECODE[(first - 0xA1) * 94 + (second - 0xA1)];
    if (cp == 0) return std::nullopt;
    return cp;
}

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
        // A lead byte with nothing after it fails the whole text, and this test keeps gb[++i] in
        // bounds.
        if (i + 1 == gb.size()) return std::nullopt;
        const auto cp = codec::fromgb2312(first, uint8_t(gb[++i]));
        if (!cp) return std::nullopt;
        codec::appendutf8(out, *cp);
    }
    return out;
}

}  // namespace codec
