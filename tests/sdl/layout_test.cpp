// The picture's place in the window and window points mapped back to screen pixels.
#include <gtest/gtest.h>

#include "host/core/layout.h"

namespace {

using host::fitpicture;
using host::toscreen;

TEST(Layout, ThePictureFitsAtAWholeScaleAndIsCentred) {
    struct {
        int w, h;
        host::viewport v;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {320, 60, 1280, 960}},    // fullscreen on a wide display: bars all round
        {1000, 800, {180, 160, 640, 480}},     // not yet twice: once, with a border
        {1400, 2000, {60, 520, 1280, 960}},    // tall window: bars above and below
        {320, 480, {0, 120, 320, 240}},        // smaller than the screen: shrinks, keeps aspect
        {640, 100, {253, 0, 133, 100}},
        {0, 0, {0, 0, 1, 1}},                  // a window with no area yet does no harm
    };
    for (const auto& c : cases) {
        const host::viewport v = fitpicture(c.w, c.h);
        EXPECT_EQ(v.x, c.v.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.v.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.w, c.v.w) << c.w << "x" << c.h;
        EXPECT_EQ(v.h, c.v.h) << c.w << "x" << c.h;
    }
}

TEST(Layout, WindowPointsMapToScreenPixelsAndHoldToTheEdges) {
    const host::viewport twice = fitpicture(1400, 1200);  // 1280 x 960 at (60, 120)
    struct {
        int wx, wy, x, y;
    } cases[] = {
        {60, 120, 0, 0},
        {61, 121, 0, 0},          // both window pixels of a screen pixel
        {62, 122, 1, 1},
        {60 + 200, 120 + 100, 100, 50},
        {60 + 1279, 120 + 959, 639, 479},
        {0, 0, 0, 0},             // on the border: the nearest edge
        {59, 500, 0, 190},
        {1399, 1199, 639, 479},
        {1340, 119, 639, 0},
        {-40, -7, 0, 0},          // outside the window while a button is held
        {5000, 5000, 639, 479},
    };
    for (const auto& c : cases) {
        const host::screenpoint p = toscreen(twice, c.wx, c.wy);
        EXPECT_EQ(p.x, c.x) << c.wx << "," << c.wy;
        EXPECT_EQ(p.y, c.y) << c.wx << "," << c.wy;
    }
    // Shrunk to half: every second window pixel.
    const host::viewport half = fitpicture(320, 240);
    EXPECT_EQ(toscreen(half, 160, 120).x, 320);
    EXPECT_EQ(toscreen(half, 319, 239).y, 478);
}

TEST(Layout, ANewWindowTakesTheLargestWholeScaleThatFitsTheDisplay) {
    EXPECT_EQ(host::startscale(1920, 1080), 2);
    EXPECT_EQ(host::startscale(1920, 1050), 2);
    EXPECT_EQ(host::startscale(2560, 1440), 2);
    EXPECT_EQ(host::startscale(3840, 2160), 4);
    EXPECT_EQ(host::startscale(1024, 768), 1);
    EXPECT_EQ(host::startscale(800, 400), 1);  // never below 1
}

}  // namespace
