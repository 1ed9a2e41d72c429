// The GB18030 tables made by textimport/gb18030table: two-byte codes by position, four-byte
// codes of the plane as runs searched by index, the rest of Unicode by its formula.
#include "textimport/gb18030.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "codec/gb2312.h"

namespace textimport {
namespace {

// One row of 190 trail positions for each lead byte 81h-FEh; a 0 marks a code without a character,
// which decodegb18030() turns into a bad byte.
constexpr char32_t TWOBYTE[126 * 190] = {
#include "gb18030two.inc"
};

// Indexes from index to index + count - 1 map to code points that rise in step from codepoint. The
// runs must stand in rising order of index, or the binary search in fourbyte() fails.
struct fourbyterun {
    uint32_t index;
    uint32_t codepoint;
    uint32_t count;
};
constexpr fourbyterun FOURBYTE[] = {
#include "gb18030four.inc"
};

constexpr uint32_t SUPPLEMENTARY = 15 * 12600;  // the index of 90 30 81 30, which is U+10000

bool between(uint8_t b, uint8_t low, uint8_t high) { return b >= low && b <= high; }

std::optional<char32_t> fourbyte(uint32_t index) {
    if (index >= SUPPLEMENTARY) {
        if (index - SUPPLEMENTARY > 0x10FFFF - 0x10000) return std::nullopt;
        return char32_t(0x10000 + (index - SUPPLEMENTARY));
    }
    // The last run that starts at or before index is the only one that can hold it; an index in
    // the gap behind that run fails the count test.
    const auto after = std::upper_bound(std::begin(FOURBYTE), std::end(FOURBYTE), index,
                                        [](uint32_t i, const fourbyterun& run) { return i < run.index; });
    if (after == std::begin(FOURBYTE)) return std::nullopt;
    const fourbyterun& run = *std::prev(after);
    if (index - run.index >= run.count) return std::nullopt;
    return char32_t(run.codepoint + (index - run.index));
}

}  // namespace

gbchar decodegb18030(std::string_view text) {
    const auto lead = uint8_t(text[0]);
    if (lead < 0x80) return {lead, 1, gbset::one};
    // Length 1 lets a caller that steps by length try again at the very next byte.
    const gbchar bad{std::nullopt, 1, gbset::gb18030};
    if (lead == 0x80 || lead == 0xFF || text.size() < 2) return bad;
    const auto second = uint8_t(text[1]);
    if (between(second, 0x30, 0x39)) {
        if (text.size() < 4) return bad;
        const auto third = uint8_t(text[2]), fourth = uint8_t(text[3]);
        if (!between(third, 0x81, 0xFE) || !between(fourth, 0x30, 0x39)) return bad;
        // The bytes count as digits of base 126, 10, 126 and 10: 90 30 81 30 gives (15 * 10 * 126
        // + 0) * 10 = 189000, which is SUPPLEMENTARY.
        const uint32_t index = ((uint32_t(lead - 0x81) * 10 + (second - 0x30)) * 126 + (third - 0x81)) * 10 +
                               (fourth - 0x30);
        const auto cp = fourbyte(index);
        if (!cp) return bad;
        return {cp, 4, gbset::gb18030};
    }
    if (!between(second, 0x40, 0xFE) || second == 0x7F) return bad;
    // Trails above 7Fh move down by one to close its hole: 7Eh is position 62, and 80h is 64 - 1 =
    // 63.
    const char32_t cp = TWOBYTE[(lead - 0x81) * 190 + (second - 0x40) - (second > 0x7F ? 1 : 0)];
    if (cp == 0) return bad;
    return {cp, 2, codec::fromgb2312(lead, second) ? gbset::gb2312 : gbset::gbk};
}

}  // namespace textimport
