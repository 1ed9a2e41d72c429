// The glyph source of velmorin-hz: 16 x 16 glyphs read from the font file "hzk16" and
// written as two cells.
#include "toolkit/toolkit.h"

dosfile* hzkfile = nullptr;

bool fontsetup(const char* fontfile) {
    hzkfile = dosopen(fontfile, "rb");
    if (!hzkfile) return false;
    findromfont();
    return true;
}

// Bytes past the end of the file, or a seek that fails, stay blank: never draw what was not read.
glyphrecord fetchglyph(uint8_t first, uint8_t second) {
    glyphrecord g = {};
    const uint16_t record =
        uint16_t((uint8_t(first - 0xA1) & 0x7F) * 94 + (uint8_t(second - 0xA1) & 0x7F));
    const int32_t offset = int32_t(record) * 32;
    if (hzkfile && dosseek(hzkfile, offset, DOS_SEEK_SET) == 0) {
        uint8_t got[32] = {};
        const size_t n = dosread(got, 1, sizeof got, hzkfile);
        for (size_t i = 0; i < n && i < sizeof got; ++i) g.bytes[i] = got[i];
    }
    return g;
}

void drawhanzi(int16_t x, int16_t y, uint8_t colour, const char* pair) {
    const glyphrecord g = fetchglyph(uint8_t(pair[0]), uint8_t(pair[1]));
    uint8_t left[16], right[16];
    for (int r = 0; r < 16; ++r) {
        left[r] = g.bytes[2 * r];
        right[r] = g.bytes[2 * r + 1];
    }
    drawcell(x, y, colour, left);
    drawcell(int16_t(x + 8), y, colour, right);
}
