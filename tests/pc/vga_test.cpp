// The VGA device through its ports and the window at A000h, the palette, the video BIOS and
// real-mode memory at its edges.
#include <cstring>

#include "corehost.h"
#include "pc/memory.h"
#include "pc/vga.h"

namespace {

using Vga = coretest::powered;

void gc(uint8_t index, uint8_t value) { outport(0x3CE, uint16_t(value << 8 | index)); }

// Fills the screen with one colour through set/reset in write mode 0.
void fillscreen(uint8_t colour) {
    gc(pc::GC_SETRESET, colour);
    gc(pc::GC_ENABLESETRESET, 0x0F);
    for (uint16_t o = 0; o < pc::SCREEN_PLANEBYTES; ++o) pokeb(0xA000, o, 0);
    gc(pc::GC_ENABLESETRESET, 0);
}

// An 8 x 16 cell in write mode 2, the way the program writes its text: per row a bit mask,
// a read to load the latches and a write of the colour; two bytes when x is not on a byte.
void writecell(int x, int y, uint8_t colour, const uint8_t* cell) {
    gc(pc::GC_MODE, 0x02);
    int s = x % 8;
    for (int r = 0; r < 16; ++r) {
        uint16_t o = uint16_t((y + r) * 80 + x / 8);
        gc(pc::GC_BITMASK, uint8_t(cell[r] >> s));
        (void)peekb(0xA000, o);
        pokeb(0xA000, o, colour);
        if (s > 0) {
            gc(pc::GC_BITMASK, uint8_t(cell[r] << (8 - s)));
            (void)peekb(0xA000, uint16_t(o + 1));
            pokeb(0xA000, uint16_t(o + 1), colour);
        }
    }
    gc(pc::GC_BITMASK, 0xFF);
    gc(pc::GC_MODE, 0x00);
    gc(pc::GC_ROTATE, 0x00);
}

TEST_F(Vga, WriteModeTwoPutsInkAndKeepsBackground) {
    uint8_t cell[16];
    for (int r = 0; r < 16; ++r) cell[r] = uint8_t(0x81 | (1 << (r % 8)));  // edges and a diagonal
    for (int x : {16, 19, 623}) {
        SCOPED_TRACE(x);
        fillscreen(7);
        writecell(x, 100, 12, cell);
        for (int y = 99; y <= 116; ++y)
            for (int px = x - 9; px < x + 17; ++px) {
                int r = y - 100, k = px - x;
                bool ink = r >= 0 && r < 16 && k >= 0 && k < 8 && ((cell[r] >> (7 - k)) & 1);
                ASSERT_EQ(pc::pixel(px, y), ink ? 12 : 7) << px << "," << y;
            }
        // The controller is left in write mode 0 with a full mask.
        outportb(0x3CE, pc::GC_MODE);
        EXPECT_EQ(inportb(0x3CF), 0);
        outportb(0x3CE, pc::GC_BITMASK);
        EXPECT_EQ(inportb(0x3CF), 0xFF);
    }
}

TEST_F(Vga, ReadModeZeroLoadsLatchesAndReturnsSelectedMap) {
    pc::setpixel(0, 0, 0b1010);  // planes 1 and 3 have the leftmost bit
    pc::setpixel(7, 0, 0b0101);
    const uint8_t expected[4] = {0x01, 0x80, 0x01, 0x80};
    for (uint8_t map = 0; map < 4; ++map) {
        gc(pc::GC_READMAP, map);
        EXPECT_EQ(peekb(0xA000, 0), expected[map]) << int(map);
    }
    // Write mode 1 writes the latches back: a copy of byte 0 to byte 5 in one read and write.
    gc(pc::GC_MODE, 1);
    (void)peekb(0xA000, 0);
    pokeb(0xA000, 5, 0x00);
    gc(pc::GC_MODE, 0);
    EXPECT_EQ(pc::pixel(40, 0), 0b1010);
    EXPECT_EQ(pc::pixel(47, 0), 0b0101);
    EXPECT_EQ(pc::pixel(41, 0), 0);
}

TEST_F(Vga, ReadModeOneComparesColours) {
    pc::fillspan(0, 0, 7, 9);
    pc::setpixel(2, 0, 1);
    pc::setpixel(5, 0, 3);
    gc(pc::GC_MODE, 0x08);
    gc(pc::GC_COLOURCOMPARE, 9);
    gc(pc::GC_COLOURDONTCARE, 0x0F);
    EXPECT_EQ(peekb(0xA000, 0), 0b11011011);
    gc(pc::GC_COLOURDONTCARE, 0x01);  // only plane 0 counts: 1, 3 and 9 all match
    EXPECT_EQ(peekb(0xA000, 0), 0xFF);
}

TEST_F(Vga, WriteModeZeroRotatesAppliesFunctionAndMask) {
    struct step {
        uint8_t background, setreset, enable, rotate, mask, data;
        uint8_t planes[4];  // plane bytes after the write
    };
    const step cases[] = {
        // Plain replace: every plane takes the data.
        {0, 0, 0x00, 0x00, 0xFF, 0x3C, {0x3C, 0x3C, 0x3C, 0x3C}},
        // Rotate right by 4.
        {0, 0, 0x00, 0x04, 0xFF, 0x0F, {0xF0, 0xF0, 0xF0, 0xF0}},
        // Set/reset on planes 0 and 2 (colour 5 with all enabled).
        {0, 5, 0x0F, 0x00, 0xFF, 0x12, {0xFF, 0x00, 0xFF, 0x00}},
        // Set/reset only on plane 3, the others take the data.
        {0, 8, 0x08, 0x00, 0xFF, 0x81, {0x81, 0x81, 0x81, 0xFF}},
        // Bit mask keeps the latched background (colour 15) outside it.
        {15, 0, 0x00, 0x00, 0x0F, 0x00, {0xF0, 0xF0, 0xF0, 0xF0}},
        // AND, OR, XOR with the latches (background colour 15 / 15 / 15).
        {15, 0, 0x00, 0x08, 0xFF, 0x5A, {0x5A, 0x5A, 0x5A, 0x5A}},
        {0, 0, 0x00, 0x10, 0xFF, 0x5A, {0x5A, 0x5A, 0x5A, 0x5A}},
        {15, 0, 0x00, 0x18, 0xFF, 0x5A, {0xA5, 0xA5, 0xA5, 0xA5}},
        // XOR with set/reset colour 3 over background 15 under a mask.
        {15, 3, 0x0F, 0x18, 0xF0, 0x00, {0x0F, 0x0F, 0xFF, 0xFF}},
    };
    for (const step& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rotate " << int(c.rotate) << " data " << int(c.data));
        pc::fillspan(0, 0, 7, c.background);
        gc(pc::GC_SETRESET, c.setreset);
        gc(pc::GC_ENABLESETRESET, c.enable);
        gc(pc::GC_ROTATE, c.rotate);
        gc(pc::GC_BITMASK, c.mask);
        (void)peekb(0xA000, 0);
        pokeb(0xA000, 0, c.data);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::vga().planes[p][0], c.planes[p]) << "plane " << p;
    }
}

TEST_F(Vga, WriteModeThreeMasksWithRotatedData) {
    pc::fillspan(0, 0, 7, 1);
    gc(pc::GC_MODE, 3);
    gc(pc::GC_SETRESET, 6);
    gc(pc::GC_BITMASK, 0xF0);
    (void)peekb(0xA000, 0);
    pokeb(0xA000, 0, 0x3C);  // effective mask 0x30
    const uint8_t colours[8] = {1, 1, 6, 6, 1, 1, 1, 1};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pc::pixel(x, 0), colours[x]) << x;
}

TEST_F(Vga, PortsReadBackAndWordWritesSetBoth) {
    outport(0x3CE, 0x5A08);
    EXPECT_EQ(inportb(0x3CE), 0x08);
    EXPECT_EQ(inportb(0x3CF), 0x5A);
    outportb(0x3CE, 0x06);
    EXPECT_EQ(inportb(0x3CF), 0x05);  // power-on miscellaneous register of the graphics mode
    outportb(0x3CE, 0x0C);            // no such register: ignored
    outportb(0x3CF, 0x77);
    EXPECT_EQ(inportb(0x3CF), 0xFF);
    outportb(0x3CE, 0x08);
    EXPECT_EQ(inportb(0x3CF), 0x5A);
}

TEST_F(Vga, WindowBeyondTheScreenIsSafe) {
    // The screen uses 38,400 bytes of each plane; the rest of the 64 KiB window still works.
    pokeb(0xA000, 0xFFFF, 0xA5);
    EXPECT_EQ(peekb(0xA000, 0xFFFF), 0xA5);
    pokeb(0xA000, 38400, 0x11);
    EXPECT_EQ(peekb(0xA000, 38400), 0x11);
    EXPECT_EQ(pc::pixel(639, 479), 0);
    // The window is reached by any segment:offset that lands in it.
    pokeb(0x9FFF, 0x0010, 0xFF);
    EXPECT_EQ(pc::pixel(0, 0), 15);
}

TEST_F(Vga, PowerOnPaletteAndDac) {
    struct colour {
        uint8_t number;
        uint8_t dac;
        uint8_t r, g, b;
        uint32_t rgb;
    };
    const colour colours[] = {
        {0, 0, 0, 0, 0, 0x000000},     {1, 1, 0, 0, 42, 0x0000AA},
        {2, 2, 0, 42, 0, 0x00AA00},    {3, 3, 0, 42, 42, 0x00AAAA},
        {4, 4, 42, 0, 0, 0xAA0000},    {5, 5, 42, 0, 42, 0xAA00AA},
        {6, 20, 42, 21, 0, 0xAA5500},  {7, 7, 42, 42, 42, 0xAAAAAA},
        {8, 56, 21, 21, 21, 0x555555}, {9, 57, 21, 21, 63, 0x5555FF},
        {10, 58, 21, 63, 21, 0x55FF55}, {11, 59, 21, 63, 63, 0x55FFFF},
        {12, 60, 63, 21, 21, 0xFF5555}, {13, 61, 63, 21, 63, 0xFF55FF},
        {14, 62, 63, 63, 21, 0xFFFF55}, {15, 63, 63, 63, 63, 0xFFFFFF},
    };
    uint32_t shown[16];
    pc::currentcolours(shown);
    for (const colour& c : colours) {
        SCOPED_TRACE(int(c.number));
        EXPECT_EQ(pc::vga().attribute[c.number], c.dac);
        EXPECT_EQ(pc::vga().dac[c.dac][0], c.r);
        EXPECT_EQ(pc::vga().dac[c.dac][1], c.g);
        EXPECT_EQ(pc::vga().dac[c.dac][2], c.b);
        EXPECT_EQ(pc::rgb(c.number), c.rgb);
        EXPECT_EQ(shown[c.number], c.rgb);
    }
    // A few of the 64 EGA-compatible entries no colour of the mode uses.
    EXPECT_EQ(pc::vga().dac[9][2], 63);  // 001001: blue 42 + 21
    EXPECT_EQ(pc::vga().dac[9][0], 0);
    EXPECT_EQ(pc::vga().dac[38][0], 63);  // 100110: red 42+21, green 42
    EXPECT_EQ(pc::vga().dac[38][1], 42);
    EXPECT_EQ(pc::vga().dac[38][2], 0);
}

TEST_F(Vga, VideoBiosSetsOneDacRegister) {
    uint64_t before = pc::videochanges();
    regpack r;
    r.ax.x = 0x1010;
    r.bx.x = 56;
    r.dx.sethi(32);
    r.cx.sethi(33);
    r.cx.setlo(34);
    intcall(0x10, r);
    EXPECT_EQ(pc::vga().dac[56][0], 32);
    EXPECT_EQ(pc::vga().dac[56][1], 33);
    EXPECT_EQ(pc::vga().dac[56][2], 34);
    EXPECT_EQ(pc::rgb(8), 0x82868Au);  // 32, 33, 34 of 63, rounded to 8 bits
    EXPECT_GT(pc::videochanges(), before);
    EXPECT_EQ(pc::rgb(7), 0xAAAAAAu);  // nothing else moved
    // Another request leaves the DAC alone.
    r.ax.x = 0x1011;
    r.dx.sethi(0);
    intcall(0x10, r);
    EXPECT_EQ(pc::vga().dac[56][0], 32);
}

TEST_F(Vga, VideoBiosFontAddressHoldsTheFont) {
    regpack r;
    r.ax.x = 0x1130;
    r.bx.x = 0x0600;
    intcall(0x10, r);
    uint16_t segment = r.es.x, offset = r.bp.x;
    for (int i = 0; i < 256 * 16; ++i)
        ASSERT_EQ(peekb(segment, uint16_t(offset + i)), pc::biosfont[i]) << i;
    // The font lies in ROM: the program cannot spoil it.
    uint8_t first = peekb(segment, offset);
    pokeb(segment, offset, uint8_t(~first));
    EXPECT_EQ(peekb(segment, offset), first);
    // A request for another font answers nothing.
    regpack other;
    other.ax.x = 0x1130;
    other.bx.x = 0x0300;
    other.es.x = 0x1234;
    intcall(0x10, other);
    EXPECT_EQ(other.es.x, 0x1234);
}

TEST_F(Vga, SegmentOffsetWrapsAtOneMegabyte) {
    struct alias {
        uint16_t segment, offset, othersegment, otheroffset;
    };
    const alias aliases[] = {
        {0xFFFF, 0x0010, 0x0000, 0x0000},  // just past the first MiB wraps to 0
        {0xFFFF, 0xFFFF, 0x0000, 0xFFEF},  // the highest address there is
        {0x1234, 0x0005, 0x1000, 0x2345},
        {0xF000, 0xFFFF, 0xFFFF, 0x000F},  // the last byte below 1 MiB
    };
    uint8_t value = 1;
    for (const alias& a : aliases) {
        SCOPED_TRACE(::testing::Message() << std::hex << a.segment << ":" << a.offset);
        pokeb(a.segment, a.offset, value);
        EXPECT_EQ(peekb(a.othersegment, a.otheroffset), value);
        ++value;
    }
    // Services see the same bytes, also wrapping.
    uint8_t bytes[4] = {9, 8, 7, 6};
    pc::copytomemory(pc::MEMORY_BYTES - 2, bytes, 4);
    EXPECT_EQ(peekb(0xFFFF, 0x000E), 9);
    EXPECT_EQ(peekb(0x0000, 0x0001), 6);
    uint8_t back[4] = {};
    pc::copyfrommemory(pc::MEMORY_BYTES - 2, back, 4);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
}

TEST_F(Vga, PowerOnClearsMemoryAndVideo) {
    pokeb(0x2000, 0x0000, 0x55);
    pc::setpixel(10, 10, 3);
    outport(0x3CE, 0x0205);
    pc::poweron(host);
    EXPECT_EQ(peekb(0x2000, 0x0000), 0);
    EXPECT_EQ(pc::pixel(10, 10), 0);
    outportb(0x3CE, pc::GC_MODE);
    EXPECT_EQ(inportb(0x3CF), 0);
}

TEST_F(Vga, VideoChangesCountChangesOnly) {
    uint64_t before = pc::videochanges();
    pc::setpixel(3, 3, 0);  // already 0
    EXPECT_EQ(pc::videochanges(), before);
    pokeb(0xA000, 100, 0xFF);
    EXPECT_GT(pc::videochanges(), before);
}

}  // namespace
