// Shared set-up of the toolkit's tests: a fresh PC in the graphics mode with the build's glyph
// source ready and the mouse driver reset, plus small helpers for fixtures and pixels.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "pc/pc.h"
#include "shell/shell.h"
#include "support/harness.h"
#include "toolkit/build.h"
#include "toolkit/gbtext.h"
#include "toolkit/toolkit.h"

namespace toolkittest {

inline bool setupfont(testing_support::machine& m) {
#ifdef VELMORIN_HZ
    m.puthzk16();
    return fontsetup("hzk16");
#else
    (void)m;
    return fontsetup();
#endif
}

inline void opengraphics() {
    registerbgidriver(egavgadriver);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
}

inline void fillbox(int x1, int y1, int x2, int y2, int colour) {
    setfillstyle(SOLID_FILL, colour);
    bar(x1, y1, x2, y2);
}

// Colour numbers of a rectangle, row by row, inclusive.
inline std::vector<uint8_t> grab(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) out.push_back(pc::pixel(x, y));
    return out;
}

// A background where every pixel's neighbours differ: a latch or mask fault shows at once.
inline void stripes(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) putpixel(x, y, (x + 3 * y) % 16);
}
inline uint8_t stripecolour(int x, int y) { return uint8_t((x + 3 * y) % 16); }

class screen : public ::testing::Test {
protected:
    testing_support::machine m;

    void SetUp() override {
        resetprogram();
        ASSERT_TRUE(setupfont(m));
        opengraphics();
        mouseinit();
        mouseshow();
    }
    // Virtual time now, for scripts that start from here.
    uint64_t now() { return m.host.micros(); }
    // The next virtual time at which the time of day starts a new hundredth (the default
    // wall clock starts on a whole second).
    uint64_t nexthundredth() { return (now() / 10'000 + 1) * 10'000; }
};

}  // namespace toolkittest
