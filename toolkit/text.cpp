// Text drawing: mixed single-byte and GB2312 strings, and 8 x 16 cells written straight into
// video memory through the VGA graphics controller.
#include "toolkit/toolkit.h"

uint16_t romfontsegment = 0;
uint16_t romfontoffset = 0;

namespace {
constexpr uint16_t VIDEOSEGMENT = 0xA000;
constexpr uint16_t GCPORT = 0x3CE;

void gcset(uint8_t index, uint8_t value) { outport(GCPORT, uint16_t(index | value << 8)); }

// A latch read, then the colour written: in write mode 2 only the masked pixels take it.
void plotbyte(uint16_t offset, uint8_t mask, uint8_t colour) {
    gcset(8, mask);
    (void)peekb(VIDEOSEGMENT, offset);
    pokeb(VIDEOSEGMENT, offset, colour);
}
}  // namespace

void findromfont() {
    regpack r;
    r.ax.x = 0x1130;
    r.bx.sethi(0x06);
    intcall(0x10, r);
    romfontsegment = r.es.x;
    romfontoffset = r.bp.x;
}

void drawcell(int16_t x, int16_t y, uint8_t colour, const uint8_t* cell) {
    // x div 8 and x mod 8 for the screen's columns; a stray negative x only wraps.
    const int s = x & 7;
    const int column = x >> 3;
    gcset(5, 0x02);
    for (int r = 0; r < 16; ++r) {
        const uint16_t o = uint16_t((y + r) * 80 + column);
        const uint8_t g = cell[r];
        if (s == 0) {
            plotbyte(o, g, colour);
        } else {
            plotbyte(o, uint8_t(g >> s), colour);
            plotbyte(uint16_t(o + 1), uint8_t((g << (8 - s)) & 0xFF), colour);
        }
    }
    gcset(8, 0xFF);
    gcset(5, 0x00);
    gcset(3, 0x00);
}

void drawtext(int16_t x, int16_t y, uint8_t colour, const char* text) {
    mousehide();
    int16_t pen = x;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p) {
        if ((p[0] & 0x80) && (p[1] & 0x80)) {
            drawhanzi(pen, y, colour, reinterpret_cast<const char*>(p));
            pen = int16_t(pen + 16);
            p += 2;
        } else {
            uint8_t cell[16];
            const uint16_t glyph = uint16_t(romfontoffset + p[0] * 16);
            for (int r = 0; r < 16; ++r) cell[r] = peekb(romfontsegment, uint16_t(glyph + r));
            drawcell(pen, int16_t(y + 1), colour, cell);
            pen = int16_t(pen + 8);
            p += 1;
        }
    }
    mouseshow();
}
