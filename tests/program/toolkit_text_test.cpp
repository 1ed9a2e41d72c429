// Text drawing: ROM cells written through the graphics controller, Chinese glyphs from each
// build's source, the "hzk16" record rule and its short file.
#include <fstream>

#include "toolkit_fixture.h"

namespace {

using toolkittest::screen;
using toolkittest::stripecolour;
using toolkittest::stripes;

// The 16 x 16 glyph as the build's source holds it, read without the program's help.
glyphrecord sourceglyph(uint8_t b1, uint8_t b2) {
    glyphrecord g = {};
    if constexpr (HZBUILD) {
        std::ifstream f(VELMORIN_HZK16, std::ios::binary);
        const long number = ((b1 - 0xA1) & 0x7F) * 94 + ((b2 - 0xA1) & 0x7F);
        f.seekg(number * 32);
        f.read(reinterpret_cast<char*>(g.bytes), 32);
    } else {
        regpack r;
        r.dx.x = uint16_t(b1 << 8 | b2);
        intcall(0x7F, r);
        for (int i = 0; i < 32; ++i) g.bytes[i] = peekb(r.dx.x, uint16_t(i));
    }
    return g;
}

// A graphics controller register read back through its ports (3CEh index, 3CFh data).
uint8_t gcregister(uint8_t index) {
    outportb(0x3CE, index);
    return inportb(0x3CF);
}

bool glyphink(const glyphrecord& g, int col, int row) {
    return g.bytes[2 * row + col / 8] & (0x80 >> (col % 8));
}
bool romink(uint8_t code, int col, int row) {
    return pc::biosfont[code * 16 + row] & (0x80 >> col);
}

// Every pixel of the box is either ink of the expected colour or the untouched background.
template <class Ink>
void expectdrawn(int x1, int y1, int x2, int y2, uint8_t colour, Ink ink) {
    int wrong = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const uint8_t want = ink(x, y) ? colour : stripecolour(x, y);
            if (pc::pixel(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(pc::pixel(x, y))
                              << ", expected " << int(want);
        }
}

using TextTest = screen;

TEST_F(TextTest, FontSetupFindsTheBiosFont) {
    for (int code : {0, int('A'), int(':'), 0xB2, 255})
        for (int row = 0; row < 16; ++row)
            ASSERT_EQ(peekb(romfontsegment, uint16_t(romfontoffset + code * 16 + row)),
                      pc::biosfont[code * 16 + row]);
}

TEST_F(TextTest, MixedTextPutsGlyphsSideBySideTransparently) {
    const auto text = gb("对:");
    stripes(90, 40, 140, 75);
    drawtext(100, 50, YELLOW, text);
    const glyphrecord dui = sourceglyph(0xB6, 0xD4);
    // The hanzi's top-left at (x, y), the colon's ROM glyph at (x + 16, y + 1).
    expectdrawn(90, 40, 140, 75, YELLOW, [&](int x, int y) {
        if (x >= 100 && x < 116 && y >= 50 && y < 66) return glyphink(dui, x - 100, y - 50);
        if (x >= 116 && x < 124 && y >= 51 && y < 67) return romink(':', x - 116, y - 51);
        return false;
    });
    EXPECT_TRUE(pc::pointer().visible);  // hidden and shown once

    // The pen ends at x + 24: text drawn after the pair and colon lands there.
    stripes(90, 40, 140, 75);
    drawtext(100, 50, YELLOW, gb("对:A"));
    expectdrawn(124, 40, 140, 75, YELLOW, [&](int x, int y) {
        return x < 132 && y >= 51 && y < 67 && romink('A', x - 124, y - 51);
    });
}

TEST_F(TextTest, LoneHighBytesAreRomGlyphsOfTheirOwn) {
    struct Case {
        const char* text;
        std::vector<uint8_t> codes;  // one 8-pixel ROM glyph each
    } cases[] = {
        {"\xB2" "A", {0xB2, 'A'}},
        {"A\xB2", {'A', 0xB2}},
        {"\x01\x7F\x80 ", {0x01, 0x7F, 0x80, ' '}},
        {"", {}},
    };
    for (const Case& c : cases) {
        stripes(0, 100, 80, 130);
        drawtext(8, 110, LIGHTRED, c.text);
        expectdrawn(0, 100, 80, 130, LIGHTRED, [&](int x, int y) {
            const int k = (x - 8) / 8;
            if (x < 8 || k >= int(c.codes.size()) || y < 111 || y >= 127) return false;
            return romink(c.codes[k], (x - 8) % 8, y - 111);
        });
    }
}

TEST_F(TextTest, CellsAtEveryBitOffsetTouchOnlyTheirInk) {
    const uint8_t cell[16] = {0xFF, 0x81, 0x80, 0x01, 0xAA, 0x55, 0x0F, 0xF0,
                              0x3C, 0xC3, 0x18, 0x00, 0xFF, 0x00, 0x01, 0x80};
    for (int s = 0; s < 8; ++s) {
        const int x = 200 + s;
        stripes(190, 200, 230, 230);
        drawcell(int16_t(x), 210, uint8_t(s + 1), cell);
        expectdrawn(190, 200, 230, 230, uint8_t(s + 1), [&](int px, int py) {
            return px >= x && px < x + 8 && py >= 210 && py < 226 &&
                   (cell[py - 210] & (0x80 >> (px - x)));
        });
        // The controller is left in write mode 0 with a full mask and register 3 at 0.
        EXPECT_EQ(gcregister(5), 0x00);  // mode
        EXPECT_EQ(gcregister(8), 0xFF);  // bit mask
        EXPECT_EQ(gcregister(3), 0x00);  // rotate and function
    }
}

TEST_F(TextTest, DrawingTheSameTextTwiceChangesNothingMore) {
    stripes(0, 0, 200, 40);
    drawtext(10, 10, BLUE, gb("测试 Velmorin"));
    const auto once = toolkittest::grab(0, 0, 200, 40);
    drawtext(10, 10, BLUE, gb("测试 Velmorin"));
    EXPECT_EQ(toolkittest::grab(0, 0, 200, 40), once);
    // Drawn again in the background colour of a plain surface, the text is gone.
    toolkittest::fillbox(0, 0, 200, 40, LIGHTGRAY);
    drawtext(10, 10, BLUE, gb("测试 Velmorin"));
    drawtext(10, 10, LIGHTGRAY, gb("测试 Velmorin"));
    for (uint8_t p : toolkittest::grab(0, 0, 200, 40)) ASSERT_EQ(p, LIGHTGRAY);
}

TEST_F(TextTest, PairsOutsideGb2312AreStillOneWideCharacter) {
    // The second byte 80h: one 16-pixel character whatever the source makes of it.
    stripes(0, 300, 100, 330);
    drawtext(10, 310, WHITE, "\xB0\x80" "A");
    const glyphrecord g = sourceglyph(0xB0, 0x80);
    expectdrawn(0, 300, 100, 330, WHITE, [&](int x, int y) {
        if (x >= 10 && x < 26 && y >= 310 && y < 326) return glyphink(g, x - 10, y - 310);
        return x >= 26 && x < 34 && y >= 311 && y < 327 && romink('A', x - 26, y - 311);
    });
}

TEST(GlyphSource, UcAsksTheChineseSystemWithTheTwoBytes) {
    if constexpr (HZBUILD) GTEST_SKIP() << "velmorin-hz reads hzk16";
    testing_support::machine m;
    resetprogram();
    ASSERT_TRUE(toolkittest::setupfont(m));
    auto bytes = [](const glyphrecord& g) { return std::vector<uint8_t>(g.bytes, g.bytes + 32); };
    for (auto [b1, b2] : {std::pair{0xB6, 0xD4}, {0xD4, 0xB6}, {0xA1, 0xA1}, {0xF7, 0xFE}})
        EXPECT_EQ(bytes(fetchglyph(uint8_t(b1), uint8_t(b2))),
                  bytes(sourceglyph(uint8_t(b1), uint8_t(b2))));
    EXPECT_NE(bytes(fetchglyph(0xB6, 0xD4)), bytes(fetchglyph(0xD4, 0xB6)));
}

TEST(GlyphSource, UcRefusesWithoutTheChineseSystem) {
    if constexpr (HZBUILD) GTEST_SKIP() << "velmorin-hz needs no Chinese system";
    testing_support::machine m;
    resetprogram();
    m.poweron({.unifont = (m.dir / "missing.hex").string()});
    EXPECT_FALSE(toolkittest::setupfont(m));
}

#ifdef VELMORIN_HZ

// A font file whose record n starts with the bytes of n, so every record names itself.
std::string numberedfont(int records) {
    std::string f;
    for (int n = 0; n < records; ++n) {
        f += char(n >> 8);
        f += char(n & 0xFF);
        for (int i = 2; i < 32; ++i) f += char(0xA5 ^ i);
    }
    return f;
}

TEST(GlyphSource, HzFindsRecordsByTheMod128Rule) {
    testing_support::machine m;
    resetprogram();
    m.put("hzk16", numberedfont(9100));
    ASSERT_TRUE(fontsetup("hzk16"));
    ASSERT_NE(hzkfile, nullptr);
    struct Case {
        uint8_t b1, b2;
        int record;  // -1: past the end of the file, blank
    } cases[] = {
        {0xA1, 0xA1, 0},          {0xA1, 0xFE, 93},    {0xA2, 0xA1, 94},
        {0xB0, 0xA1, 15 * 94},    {0xF7, 0xFE, 86 * 94 + 93},
        {0xA1, 0x80, 95},         {0xA1, 0xA0, 127},   // into the next row's first records
        {0xA1, 0xFF, 94},         {0xFF, 0xA1, 94 * 94},
        {0x80, 0x80, 95 * 94 + 95}, {0xA0, 0xA1, -1}, // 127 * 94 lies past this file
        {0xA1, 0xA1, 0},          // and a record inside it is found again afterwards
    };
    for (const Case& c : cases) {
        const glyphrecord g = fetchglyph(c.b1, c.b2);
        if (c.record < 0) {
            for (uint8_t b : g.bytes) EXPECT_EQ(b, 0);
        } else {
            EXPECT_EQ(g.bytes[0] << 8 | g.bytes[1], c.record)
                << std::hex << int(c.b1) << " " << int(c.b2);
            EXPECT_EQ(g.bytes[31], 0xA5 ^ 31);
        }
    }
}

TEST(GlyphSource, HzDrawsOnlyWhatWasReadFromAShortFile) {
    testing_support::machine m;
    resetprogram();
    std::string font(32, char(0xFF));  // record 0 all ink
    font += std::string(8, char(0xFF));  // record 1: only its first four rows
    m.put("hzk16", font);
    ASSERT_TRUE(fontsetup("hzk16"));
    toolkittest::opengraphics();

    const glyphrecord part = fetchglyph(0xA1, 0xA2);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(part.bytes[i], i < 8 ? 0xFF : 0) << i;

    stripes(0, 0, 60, 30);
    drawtext(10, 5, WHITE, "\xA1\xA2\xA1\xA3");  // record 1, then record 2 wholly past the end
    expectdrawn(0, 0, 60, 30, WHITE,
                [](int x, int y) { return x >= 10 && x < 26 && y >= 5 && y < 9; });
}

TEST(GlyphSource, HzFailsWithoutItsFontFile) {
    testing_support::machine m;
    resetprogram();
    EXPECT_FALSE(fontsetup("hzk16"));
    EXPECT_EQ(hzkfile, nullptr);
    EXPECT_EQ(romfontsegment, 0);  // left unset
    EXPECT_EQ(romfontoffset, 0);
}

#endif

}  // namespace
