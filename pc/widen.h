// How an 8-pixel-wide Unifont glyph fills a 16 x 16 GB2312 cell: one rule for the Chinese
// system's glyph service and for the font file made at build time.
#pragma once
#include <cstdint>

namespace pc {

// One row of the narrow glyph of code point cp (bit 7 leftmost) as a 16-pixel row (bit 15
// leftmost). Every GB2312 character is full width, so nothing is left in the left half alone:
// dashes, the ellipsis and box drawing are stretched (each column doubled) so that their
// strokes run across the cell and join the next one; quotation marks lean on the text they
// enclose, as in a Chinese font; everything else is centred.
constexpr uint16_t widenrow(char32_t cp, uint8_t row) {
    if (cp == 0x2014 || cp == 0x2015 || cp == 0x2026 || (cp >= 0x2500 && cp <= 0x257F)) {
        uint16_t out = 0;
        for (int c = 0; c < 8; ++c)
            if (row >> c & 1) out = uint16_t(out | 3u << 2 * c);
        return out;
    }
    if (cp == 0x2018 || cp == 0x201C) return row;                  // opening: the right half
    if (cp == 0x2019 || cp == 0x201D) return uint16_t(row << 8);   // closing: the left half
    return uint16_t(row << 4);
}

}  // namespace pc
