// The blinking caret: toggled in exclusive-or so that no blink phase needs to be kept.
#include "toolkit/build.h"
#include "toolkit/toolkit.h"

uint16_t lastblink = 0;

namespace {
void caretshape(int16_t x, int16_t y) {
    if constexpr (HZBUILD) {
        // An underline at the place.
        line(x, y + 15, x + 8, y + 15);
        line(x, y + 16, x + 8, y + 16);
    } else {
        // A bar at the place and one on the model row above it.
        line(x, y, x, y + 16);
        line(x + 1, y, x + 1, y + 16);
        line(x, y - 200, x, y - 184);
        line(x + 1, y - 200, x + 1, y - 184);
    }
}
}  // namespace

void caretblink(int16_t x, int16_t y) {
    regpack r;
    r.ax.x = 0x2C00;
    intcall(0x21, r);
    const uint16_t h = r.dx.lo();
    // Only the hundredths are compared: the interval is measured within one second.
    const uint16_t later = h < lastblink ? uint16_t(h + 100) : h;
    if (later - lastblink <= 20) return;
    lastblink = h;
    setcolor(LIGHTGRAY);
    mousehide();
    setwritemode(XOR_PUT);
    caretshape(x, y);
    setwritemode(COPY_PUT);
    mouseshow();
}

void careterase(int16_t x, int16_t y) {
    setcolor(LIGHTGRAY);
    caretshape(x, y);
}
