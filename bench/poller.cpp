// The polling routine: a caret from the time of day, mouse polls and keys echoed as text,
// written against the platform's calls alone, as the program is.
#include "bench/poller.h"

#include "platform/platform.h"

namespace {

constexpr int LEFT = 40, TOP = 60, LINEHEIGHT = 20, RIGHT = 600, BOTTOM = 440;
constexpr int BLINK = 50;  // hundredths of a second per caret phase

struct writer {
    uint16_t fontsegment = 0, fontoffset = 0;
    bool chinese = false;
    int x = LEFT, y = TOP;
    uint8_t first = 0;  // first byte of a GB2312 pair waiting for its second
};

void mouse(uint16_t service) {
    regpack r;
    r.ax.x = service;
    intcall(0x33, r);
}

int32_t centiclock() {
    regpack r;
    r.ax.sethi(0x2C);
    intcall(0x21, r);
    return r.cx.hi() * 360000 + r.cx.lo() * 6000 + r.dx.hi() * 100 + r.dx.lo();
}

// One glyph, ink only: `width` 8 or 16 pixels, rows of width / 8 bytes read from far memory.
void glyph(int x, int y, uint16_t segment, uint16_t offset, int width) {
    const int bytes = width / 8;
    for (int row = 0; row < 16; ++row)
        for (int b = 0; b < bytes; ++b) {
            const uint8_t bits = peekb(segment, uint16_t(offset + row * bytes + b));
            for (int k = 0; k < 8; ++k)
                if (bits & (0x80 >> k)) putpixel(x + b * 8 + k, y + row, BLACK);
        }
}

void newline(writer& w) {
    w.x = LEFT;
    w.y += LINEHEIGHT;
    if (w.y + 16 > BOTTOM) {
        w.y = TOP;
        setfillstyle(SOLID_FILL, WHITE);
        bar(LEFT - 4, TOP - 4, RIGHT + 4, BOTTOM);
    }
}

void caret(const writer& w) {
    setwritemode(XOR_PUT);
    setcolor(BLUE);
    line(w.x, w.y, w.x, w.y + 15);
    setwritemode(COPY_PUT);
}

void echo(writer& w, uint16_t key) {
    const uint8_t ascii = uint8_t(key & 0xFF), scan = uint8_t(key >> 8);
    if (w.first) {
        const uint8_t first = w.first;
        w.first = 0;
        if (ascii >= 0xA1) {
            if (w.x + 16 > RIGHT) newline(w);
            regpack r;
            r.dx.sethi(first);
            r.dx.setlo(ascii);
            if (w.chinese) {
                intcall(0x7F, r);
                glyph(w.x, w.y, r.dx.x, 0, 16);
            }
            w.x += 16;
            return;
        }
    }
    if (ascii >= 0xA1) {
        w.first = ascii;
    } else if (ascii == 0x0D) {
        newline(w);
    } else if (scan == 0x0E) {
        if (w.x > LEFT) {
            w.x -= 8;
            setfillstyle(SOLID_FILL, WHITE);
            bar(w.x, w.y, w.x + 7, w.y + 16);
        }
    } else if (ascii >= 0x20) {
        if (w.x + 8 > RIGHT) newline(w);
        glyph(w.x, w.y + 1, w.fontsegment, uint16_t(w.fontoffset + ascii * 16), 8);
        w.x += 8;
    }
}

}  // namespace

void poller() {
    writer w;
    regpack r;
    r.ax.x = 0x1130;
    r.bx.sethi(0x06);
    intcall(0x10, r);
    w.fontsegment = r.es.x;
    w.fontoffset = r.bp.x;
    r = regpack{};
    r.ax.x = 0xDB00;
    intcall(0x2F, r);
    w.chinese = r.bx.x == 0x5450;

    int driver = DETECT, mode = 0;
    registerbgidriver(egavgadriver);
    initgraph(&driver, &mode, "");
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(0, 0, 639, 479);
    setfillstyle(SOLID_FILL, WHITE);
    bar(LEFT - 4, TOP - 4, RIGHT + 4, BOTTOM);
    mouse(0);
    mouse(1);

    bool shown = false;
    int32_t changed = centiclock();
    for (;;) {
        const int32_t now = centiclock();
        if (now - changed >= BLINK || now < changed) {
            changed = now;
            mouse(2);
            caret(w);
            mouse(1);
            shown = !shown;
        }
        mouse(3);
        const uint16_t key = takekey();
        if (key == 0) continue;
        if (key >> 8 == 0x01) break;
        // The caret shows at its new place at once, and blinks on from there.
        mouse(2);
        if (shown) caret(w);
        echo(w, key);
        caret(w);
        mouse(1);
        shown = true;
        changed = centiclock();
    }
    closegraph();
}
