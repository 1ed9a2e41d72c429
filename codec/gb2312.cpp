// The GB2312 tables made by tools/gbtable: code points sorted for a binary search one way,
// the 94 x 94 positions in order the other.
#include "codec/gb2312.h"

#include <algorithm>
#include <iterator>

namespace codec {
namespace {

struct encoding {
    uint32_t unicode;
    uint16_t gb;
};
constexpr encoding ENCODE[] = {
#include "gbtable.inc"
};
constexpr char32_t DECODE[94 * 94] = {
#include "gbdecode.inc"
};

}  // namespace

std::optional<gbpair> togb2312(char32_t codepoint) {
    const auto at = std::lower_bound(std::begin(ENCODE), std::end(ENCODE), codepoint,
                                     [](const encoding& e, char32_t cp) { return e.unicode < cp; });
    if (at == std::end(ENCODE) || at->unicode != codepoint) return std::nullopt;
    return gbpair{uint8_t(at->gb >> 8), uint8_t(at->gb)};
}

std::optional<char32_t> fromgb2312(uint8_t first, uint8_t second) {
    if (first < 0xA1 || first > 0xFE || second < 0xA1 || second > 0xFE) return std::nullopt;
    const char32_t cp = DECODE[(first - 0xA1) * 94 + (second - 0xA1)];
    if (cp == 0) return std::nullopt;
    return cp;
}

}  // namespace codec
