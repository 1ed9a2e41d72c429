// The graphics library on the VGA planes: lines, rectangles, bars, pixels, image blocks and
// their clipping, and the mode it opens.
#include <set>
#include <utility>
#include <vector>

#include "corehost.h"
#include "pc/graphics.h"
#include "pc/vga.h"

namespace {

using points = std::set<std::pair<int, int>>;

// Every pixel of the screen that is not the background colour.
points inked(uint8_t background = 0) {
    points found;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (pc::pixel(x, y) != background) found.insert({x, y});
    return found;
}

class Graphics : public coretest::powered {
protected:
    void SetUp() override {
        powered::SetUp();
        int driver = DETECT, mode = 0;
        registerbgidriver(egavgadriver);
        initgraph(&driver, &mode, "");
    }
};

TEST_F(Graphics, InitgraphOpensTheModeWithFreshState) {
    int driver = DETECT, mode = 0;
    setcolor(3);
    setwritemode(XOR_PUT);
    setlinestyle(USERBIT_LINE, 0x1234, 1);
    setfillstyle(EMPTY_FILL, 2);
    pc::setpixel(5, 5, 9);
    regpack r;
    r.ax.x = 0x1010;
    r.bx.x = 7;
    intcall(0x10, r);
    initgraph(&driver, &mode, "");
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHI);
    EXPECT_TRUE(pc::graphicsopen());
    EXPECT_EQ(host.opened, 1);  // opened once by SetUp; again while open tells nothing new
    EXPECT_EQ(pc::pixel(5, 5), 0);
    EXPECT_EQ(pc::rgb(7), 0xAAAAAAu);
    const pc::graphicsstate& s = pc::graphics();
    EXPECT_EQ(s.colour, 15);
    EXPECT_EQ(s.fillpattern, SOLID_FILL);
    EXPECT_EQ(s.fillcolour, 15);
    EXPECT_EQ(s.linestyle, SOLID_LINE);
    EXPECT_EQ(s.writemode, COPY_PUT);
    closegraph();
    EXPECT_FALSE(pc::graphicsopen());
    EXPECT_EQ(host.closed, 1);
    EXPECT_GE(registerbgidriver(egavgadriver), 0);
}

TEST_F(Graphics, LineHasEveryPixelWithBothEnds) {
    struct segment {
        int x1, y1, x2, y2;
        points expected;
    };
    const segment segments[] = {
        {10, 10, 10, 10, {{10, 10}}},
        {3, 5, 7, 5, {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}},
        {7, 5, 3, 5, {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}},
        {2, 8, 2, 4, {{2, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {6, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {20, 0, 18, 6, {{20, 0}, {20, 1}, {19, 2}, {19, 3}, {19, 4}, {18, 5}, {18, 6}}},
    };
    for (const segment& s : segments) {
        SCOPED_TRACE(::testing::Message() << s.x1 << "," << s.y1 << "-" << s.x2 << "," << s.y2);
        setfillstyle(SOLID_FILL, BLACK);
        bar(0, 0, 639, 479);
        setcolor(RED);
        line(s.x1, s.y1, s.x2, s.y2);
        EXPECT_EQ(inked(), s.expected);
        EXPECT_EQ(pc::pixel(s.x1, s.y1), RED);
    }
}

TEST_F(Graphics, LineIsClippedToTheScreen) {
    setcolor(WHITE);
    line(-100, 240, 800, 240);
    points expected;
    for (int x = 0; x < 640; ++x) expected.insert({x, 240});
    EXPECT_EQ(inked(), expected);
    // Far off the screen in every direction: nothing, and nothing outside the planes.
    setcolor(BLACK);
    line(-100, 240, 800, 240);
    setcolor(YELLOW);
    line(700, 0, 700, 479);
    line(0, 480, 639, 480);
    line(0, -1, 639, -1);
    line(32767, -32768, -32768, 32767);  // x + y = -1 all along
    EXPECT_TRUE(inked().empty());
    // A diagonal through the corner keeps exactly its pixels on the screen.
    line(-30000, -30000, 30000, 30000);
    expected.clear();
    for (int i = 0; i < 480; ++i) expected.insert({i, i});
    EXPECT_EQ(inked(), expected);
}

TEST_F(Graphics, XorLineTwiceLeavesNothing) {
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(0, 0, 639, 479);
    setcolor(LIGHTGRAY);
    setwritemode(XOR_PUT);
    line(100, 100, 137, 112);
    EXPECT_EQ(pc::pixel(100, 100), BLACK);  // 7 ^ 7
    EXPECT_EQ(pc::pixel(137, 112), BLACK);
    line(100, 100, 137, 112);
    EXPECT_TRUE(inked(LIGHTGRAY).empty());
    // Over black, exclusive-or in colour 7 shows colour 7.
    pc::setpixel(120, 200, BLACK);
    line(120, 200, 120, 200);
    EXPECT_EQ(pc::pixel(120, 200), LIGHTGRAY);
}

TEST_F(Graphics, XorRectangleDrawsEachPixelOnce) {
    struct box {
        int x1, y1, x2, y2;
        size_t pixels;
    };
    const box boxes[] = {
        {10, 20, 15, 24, 18}, {15, 24, 10, 20, 18},  // corners in either order
        {10, 20, 15, 20, 6},                          // one row
        {10, 20, 10, 24, 5},                          // one column
        {10, 20, 11, 21, 4},                          // two by two
        {10, 20, 10, 20, 1},                          // one pixel
        {-3, -3, 2, 2, 5},                            // mostly off the screen
    };
    setcolor(LIGHTBLUE);
    setwritemode(XOR_PUT);
    for (const box& b : boxes) {
        SCOPED_TRACE(::testing::Message() << b.x1 << "," << b.y1 << "-" << b.x2 << "," << b.y2);
        rectangle(b.x1, b.y1, b.x2, b.y2);
        points once = inked();
        EXPECT_EQ(once.size(), b.pixels);
        for (auto [x, y] : once) EXPECT_EQ(pc::pixel(x, y), LIGHTBLUE) << x << "," << y;
        rectangle(b.x1, b.y1, b.x2, b.y2);
        EXPECT_TRUE(inked().empty());
    }
}

TEST_F(Graphics, CopyRectangleIsTheOutline) {
    setcolor(GREEN);
    rectangle(4, 6, 9, 9);
    points expected;
    for (int x = 4; x <= 9; ++x) expected.insert({x, 6}), expected.insert({x, 9});
    for (int y = 7; y <= 8; ++y) expected.insert({4, y}), expected.insert({9, y});
    EXPECT_EQ(inked(), expected);
}

TEST_F(Graphics, UserPatternStepsOneBitPerPixelFromBit15) {
    setfillstyle(SOLID_FILL, RED);
    bar(0, 0, 40, 40);
    setcolor(WHITE);
    setlinestyle(USERBIT_LINE, 0xAAAA, NORM_WIDTH);
    line(0, 0, 20, 0);
    for (int x = 0; x <= 20; ++x) EXPECT_EQ(pc::pixel(x, 0), x % 2 == 0 ? WHITE : RED) << x;
    // The pattern repeats every 16 pixels and follows the line's direction.
    setlinestyle(USERBIT_LINE, 0xF000, NORM_WIDTH);
    line(30, 2, 30, 39);
    for (int y = 2; y <= 39; ++y) EXPECT_EQ(pc::pixel(30, y), (y - 2) % 16 < 4 ? WHITE : RED) << y;
    line(20, 5, 0, 5);
    for (int x = 0; x <= 20; ++x) EXPECT_EQ(pc::pixel(x, 5), (20 - x) % 16 < 4 ? WHITE : RED) << x;
    // Back to solid: the pattern argument does not matter.
    setlinestyle(SOLID_LINE, 1, NORM_WIDTH);
    line(0, 7, 20, 7);
    for (int x = 0; x <= 20; ++x) EXPECT_EQ(pc::pixel(x, 7), WHITE) << x;
}

TEST_F(Graphics, DottedXorRectangleDrawnTwiceLeavesNothing) {
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(0, 0, 639, 479);
    setcolor(DARKGRAY);
    setlinestyle(USERBIT_LINE, 0xAAAA, NORM_WIDTH);
    setwritemode(XOR_PUT);
    rectangle(50, 60, 101, 78);
    EXPECT_EQ(pc::pixel(50, 60), LIGHTGRAY ^ DARKGRAY);
    EXPECT_EQ(pc::pixel(51, 60), LIGHTGRAY);
    EXPECT_EQ(pc::pixel(50, 61), LIGHTGRAY);  // the sides keep the pattern's phase
    EXPECT_EQ(pc::pixel(50, 62), LIGHTGRAY ^ DARKGRAY);
    rectangle(50, 60, 101, 78);
    EXPECT_TRUE(inked(LIGHTGRAY).empty());
}

TEST_F(Graphics, BarFillsBothCornersInAnyOrderWithoutOutline) {
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, CYAN);
    for (auto [x1, y1, x2, y2] : {std::tuple{5, 7, 8, 9}, {8, 9, 5, 7}, {8, 7, 5, 9}}) {
        setfillstyle(SOLID_FILL, BLACK);
        bar(0, 0, 639, 479);
        setfillstyle(SOLID_FILL, CYAN);
        bar(x1, y1, x2, y2);
        points expected;
        for (int y = 7; y <= 9; ++y)
            for (int x = 5; x <= 8; ++x) expected.insert({x, y});
        EXPECT_EQ(inked(), expected);
        for (auto [x, y] : expected) EXPECT_EQ(pc::pixel(x, y), CYAN);
    }
    // Clipped at every edge; the whole screen at once.
    bar(-50, -50, 700, 500);
    EXPECT_EQ(pc::pixel(0, 0), CYAN);
    EXPECT_EQ(pc::pixel(639, 479), CYAN);
    bar(-32768, -32768, 32767, 32767);
    // An empty fill is the background.
    setfillstyle(EMPTY_FILL, RED);
    bar(600, 470, 700, 500);
    EXPECT_EQ(pc::pixel(600, 470), BLACK);
    EXPECT_EQ(pc::pixel(599, 470), CYAN);
}

TEST_F(Graphics, BarFillsPartialBytesExactly) {
    // Edges inside bytes and spans within one byte.
    for (auto [x1, x2] : {std::pair{3, 5}, {7, 8}, {1, 22}, {8, 15}, {630, 639}}) {
        setfillstyle(SOLID_FILL, BLACK);
        bar(0, 0, 639, 10);
        setfillstyle(SOLID_FILL, MAGENTA);
        bar(x1, 2, x2, 2);
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(pc::pixel(x, 2), x >= x1 && x <= x2 ? MAGENTA : BLACK)
                << x1 << ".." << x2 << " " << x;
    }
}

TEST_F(Graphics, PutpixelIsClipped) {
    putpixel(639, 479, 14);
    putpixel(0, 0, 0x1F);  // only the low four bits are a colour
    putpixel(640, 0, 1);
    putpixel(-1, 0, 1);
    putpixel(0, 480, 1);
    putpixel(0, -1, 1);
    putpixel(100000, 100000, 1);
    EXPECT_EQ(inked(), (points{{639, 479}, {0, 0}}));
    EXPECT_EQ(pc::pixel(639, 479), 14);
    EXPECT_EQ(pc::pixel(0, 0), 15);
}

TEST_F(Graphics, ImagesizeCountsHeaderAndPlaneRows) {
    struct box {
        int x1, y1, x2, y2;
        unsigned size;
    };
    for (const box& b : {box{0, 0, 0, 0, 10}, box{0, 0, 7, 0, 10}, box{0, 0, 8, 0, 14},
                         box{10, 10, 29, 14, 6 + 5 * 4 * 3}, box{29, 14, 10, 10, 6 + 5 * 4 * 3},
                         box{0, 0, 639, 479, 6 + 480 * 4 * 80}})
        EXPECT_EQ(imagesize(b.x1, b.y1, b.x2, b.y2), b.size);
}

TEST_F(Graphics, GetimageWritesTheBlockLayout) {
    // A 10 x 2 block at an x off the byte grid: row 0 holds colours 0..9, row 1 colour 15
    // at its first and last pixels.
    for (int i = 0; i < 10; ++i) putpixel(13 + i, 40, i);
    putpixel(13, 41, 15);
    putpixel(22, 41, 15);
    putpixel(12, 40, 15);  // just outside the block
    putpixel(23, 41, 15);
    std::vector<uint8_t> block(imagesize(13, 40, 22, 41), 0xEE);
    ASSERT_EQ(block.size(), 6u + 2 * 4 * 2);
    getimage(13, 40, 22, 41, block.data());
    const std::vector<uint8_t> expected = {
        9, 0, 1, 0,
        // row 0: colours 0..9; plane 3 is set for 8 and 9, plane 2 for 4-7, ...
        0x00, 0xC0, 0x0F, 0x00, 0x33, 0x00, 0x55, 0x40,
        // row 1: pixels 0 and 9 in every plane
        0x80, 0x40, 0x80, 0x40, 0x80, 0x40, 0x80, 0x40,
        0xEE, 0xEE};  // the two bytes imagesize adds are not written
    EXPECT_EQ(block, expected);
}

TEST_F(Graphics, PutimageRestoresWhatGetimageSaved) {
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 19; ++x) putpixel(101 + x, 50 + y, (x * 3 + y) % 16);
    std::vector<uint8_t> block(imagesize(101, 50, 119, 70));
    getimage(101, 50, 119, 70, block.data());
    setfillstyle(SOLID_FILL, YELLOW);
    bar(300, 300, 340, 340);
    putimage(305, 307, block.data(), COPY_PUT);
    for (int y = 300; y <= 340; ++y)
        for (int x = 300; x <= 340; ++x) {
            bool inside = x >= 305 && x < 324 && y >= 307 && y < 328;
            int want = inside ? ((x - 305) * 3 + (y - 307)) % 16 : YELLOW;
            ASSERT_EQ(pc::pixel(x, y), want)
                << x << "," << y;
        }
}

TEST_F(Graphics, PutimageClipping) {
    // A 4 x 3 block of colour 12.
    setfillstyle(SOLID_FILL, LIGHTRED);
    bar(0, 0, 3, 2);
    std::vector<uint8_t> block(imagesize(0, 0, 3, 2));
    getimage(0, 0, 3, 2, block.data());
    setfillstyle(SOLID_FILL, BLACK);
    bar(0, 0, 639, 479);
    struct place {
        int x, y;
        size_t pixels;
    };
    const place places[] = {
        {-1, 10, 0},   // left of the screen: nothing at all
        {10, -1, 0},   // above it: nothing at all
        {637, 10, 0},  // reaching past the right edge: nothing at all
        {636, 10, 12}, // ending on the last column
        {10, 477, 12}, // ending on the last row
        {10, 478, 8},  // the rows below the bottom are cut off
        {10, 479, 4},
        {10, 480, 0},
        {10, 30000, 0},
    };
    for (const place& p : places) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
        putimage(p.x, p.y, block.data(), COPY_PUT);
        points drawn = inked();
        EXPECT_EQ(drawn.size(), p.pixels);
        for (auto [x, y] : drawn) {
            EXPECT_TRUE(x >= p.x && x < p.x + 4 && y >= p.y && y < p.y + 3) << x << "," << y;
            EXPECT_EQ(pc::pixel(x, y), LIGHTRED);
        }
        bar(0, 0, 639, 479);
    }
}

TEST_F(Graphics, PutimageReplacesEveryPixelOfItsRectangle) {
    // A block with zero pixels copied over a coloured area turns them black; the bits beyond
    // the width are ignored even when set.
    std::vector<uint8_t> block = {2, 0, 0, 0, 0xFF, 0x00, 0x00, 0x00};  // 3 x 1: plane 3 all set
    setfillstyle(SOLID_FILL, GREEN);
    bar(0, 0, 10, 0);
    putimage(2, 0, block.data(), COPY_PUT);
    const uint8_t expected[11] = {2, 2, 8, 8, 8, 2, 2, 2, 2, 2, 2};
    for (int x = 0; x <= 10; ++x) EXPECT_EQ(pc::pixel(x, 0), expected[x]) << x;
    block = {2, 0, 0, 0, 0x00, 0x00, 0x00, 0x00};
    putimage(2, 0, block.data(), COPY_PUT);
    for (int x = 2; x <= 4; ++x) EXPECT_EQ(pc::pixel(x, 0), BLACK) << x;
}

TEST_F(Graphics, LibraryLeavesTheControllerAlone) {
    outport(0x3CE, 0x0205);
    outport(0x3CE, 0x3C08);
    setcolor(WHITE);
    line(0, 0, 639, 479);
    bar(10, 10, 20, 20);
    rectangle(30, 30, 40, 40);
    std::vector<uint8_t> block(imagesize(0, 0, 15, 15));
    getimage(0, 0, 15, 15, block.data());
    putimage(100, 100, block.data(), COPY_PUT);
    outportb(0x3CE, 5);
    EXPECT_EQ(inportb(0x3CF), 2);
    outportb(0x3CE, 8);
    EXPECT_EQ(inportb(0x3CF), 0x3C);
}

// Drawing with the library and through the ports on one screen gives exactly the pixels
// both should, as the program's text over its surfaces does.
TEST_F(Graphics, LibraryAndPortsTogether) {
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(0, 0, 639, 479);
    setcolor(BLACK);
    rectangle(8, 8, 31, 40);
    // A cell of colour 1 at (12, 16) in write mode 2: rows alternate 0xF0 and 0x0F.
    outport(0x3CE, 0x0205);
    for (int r = 0; r < 16; ++r) {
        uint8_t g = r % 2 ? 0x0F : 0xF0;
        uint16_t o = uint16_t((16 + r) * 80 + 1);
        outport(0x3CE, uint16_t((g >> 4) << 8 | 8));
        (void)peekb(0xA000, o);
        pokeb(0xA000, o, BLUE);
        outport(0x3CE, uint16_t(uint8_t(g << 4) << 8 | 8));
        (void)peekb(0xA000, uint16_t(o + 1));
        pokeb(0xA000, uint16_t(o + 1), BLUE);
    }
    outport(0x3CE, 0xFF08);
    outport(0x3CE, 0x0005);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t want = LIGHTGRAY;
            if ((x == 8 || x == 31) && y >= 8 && y <= 40) want = BLACK;
            if ((y == 8 || y == 40) && x >= 8 && x <= 31) want = BLACK;
            int r = y - 16, k = x - 12;
            if (r >= 0 && r < 16 && k >= 0 && k < 8 && (((r % 2 ? 0x0F : 0xF0) >> (7 - k)) & 1))
                want = BLUE;
            ASSERT_EQ(pc::pixel(x, y), want) << x << "," << y;
        }
}

}  // namespace
