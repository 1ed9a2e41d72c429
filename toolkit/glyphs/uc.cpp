// The glyph source of velmorin-uc: the resident Chinese system hands out each 16 x 16 glyph,
// and it is plotted pixel by pixel.
#include "toolkit/toolkit.h"

bool fontsetup() {
    findromfont();
    regpack r;  // the install check wants AX alone
    r.ax.x = 0xDB00;
    intcall(0x2F, r);
    return r.bx.x == 0x5450;
}

glyphrecord fetchglyph(uint8_t first, uint8_t second) {
    regpack r;
    r.dx.sethi(first);
    r.dx.setlo(second);
    intcall(0x7F, r);
    glyphrecord g;
    const uint16_t segment = r.dx.x;  // the system's buffer: copy it out before the next call
    for (int i = 0; i < 32; ++i) g.bytes[i] = peekb(segment, uint16_t(i));
    return g;
}

void drawhanzi(int16_t x, int16_t y, uint8_t colour, const char* pair) {
    const glyphrecord g = fetchglyph(uint8_t(pair[0]), uint8_t(pair[1]));
    for (int r = 0; r < 16; ++r) {
        for (int k = 0; k < 8; ++k)
            if (g.bytes[2 * r] & (0x80 >> k)) putpixel(x + k, y + r, colour);
        for (int k = 0; k < 8; ++k)
            if (g.bytes[2 * r + 1] & (0x80 >> k)) putpixel(x + 8 + k, y + r, colour);
    }
}
