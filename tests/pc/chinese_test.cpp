// The Chinese system: its installation check and glyphs taken from Unifont, and staying
// away when the font cannot be read.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "support/harness.h"

namespace {

using record = std::array<uint8_t, 32>;

bool resident() {
    regpack r;
    r.ax.x = 0xDB00;
    r.bx.x = 0x1111;
    intcall(0x2F, r);
    EXPECT_TRUE(r.bx.x == 0x5450 || r.bx.x == 0x1111);
    return r.bx.x == 0x5450;
}

record glyph(uint8_t first, uint8_t second) {
    regpack r;
    r.dx.sethi(first);
    r.dx.setlo(second);
    intcall(0x7F, r);
    record out;
    for (int i = 0; i < 32; ++i) out[size_t(i)] = peekb(r.dx.x, uint16_t(i));
    return out;
}

// The bitmap of one code point as its line in the Unifont file gives it.
std::string unifontline(const std::string& code) {
    std::ifstream in(VELMORIN_UNIFONT);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(code + ":", 0) == 0) return line.substr(code.size() + 1);
    return {};
}

std::string hex(const record& r, size_t bytes = 32) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < bytes; ++i) s += {digits[r[i] >> 4], digits[r[i] & 15]};
    return s;
}

struct chinese : ::testing::Test {
    testing_support::machine pc;
};

TEST_F(chinese, residentWithUnifontAndGivesItsGlyphs) {
    ASSERT_TRUE(resident()) << "cannot read " << VELMORIN_UNIFONT;
    // 的 is B5C4 in GB2312 and U+7684: the record is its 16 x 16 Unifont bitmap as it stands.
    std::string line = unifontline("7684");
    ASSERT_EQ(line.size(), 64u);
    EXPECT_EQ(hex(glyph(0xB5, 0xC4)), line);
    // Another character in another row, to see the mapping is not by position.
    EXPECT_EQ(hex(glyph(0xB0, 0xA1)), unifontline("554A"));  // 啊
}

TEST_F(chinese, narrowGlyphsGoToTheLeftHalf) {
    // A1A7 is the diaeresis U+00A8, 8 pixels wide in Unifont.
    std::string line = unifontline("00A8");
    ASSERT_EQ(line.size(), 32u);
    record r = glyph(0xA1, 0xA7);
    std::string left, right;
    for (int i = 0; i < 16; ++i) {
        left += hex(record{r[size_t(2 * i)]}, 1);
        right += hex(record{r[size_t(2 * i + 1)]}, 1);
    }
    EXPECT_EQ(left, line);
    EXPECT_EQ(right, std::string(32, '0'));
}

TEST_F(chinese, pairsWithoutACharacterGiveBlankRecords) {
    ASSERT_TRUE(resident());
    const record blank{};
    struct { uint8_t first, second; } cases[] = {
        {0xA2, 0xA1},  // an empty place in GB2312
        {0xF8, 0xA1},  // past the last row of characters
        {0x80, 0xA1}, {0xB0, 0x20}, {0xFF, 0xFF}, {0x00, 0x00},
    };
    for (auto c : cases) {
        glyph(0xB5, 0xC4);  // leave something in the record first
        EXPECT_EQ(glyph(c.first, c.second), blank) << std::hex << int(c.first) << int(c.second);
    }
}

TEST_F(chinese, notResidentWithoutAReadableFont) {
    pc.put("garbage.hex", "not a font\n7684:XYZ\n:00\n12345678:00\n\xFF\xFE\n");
    pc.put("short.hex", "7684:1040104020407E7C42844284430442447E24422442044204420442047E04\n");
    for (std::string path : {(pc.dir / "missing.hex").string(), (pc.dir / "garbage.hex").string(),
                             (pc.dir / "short.hex").string(), pc.dir.string(), std::string()}) {
        pc::setunifont(path);
        EXPECT_FALSE(resident()) << path;
        regpack r;
        r.dx.x = 0xB5C4;
        intcall(0x7F, r);
        EXPECT_EQ(r.dx.x, 0xB5C4) << path;  // no service answers
        pc::poweron(pc.host);
        EXPECT_FALSE(resident()) << path << " after power-on";
    }
    pc::setunifont(VELMORIN_UNIFONT);  // takes effect at once
    EXPECT_TRUE(resident());
}

TEST_F(chinese, linesThatDoNotParseAreSkipped) {
    std::string good = "7684:1040104020407E7C42844284430442447E2442244204420442047E0442280010";
    pc.put("mixed.hex", "junk\r\n554A:ZZ\n" + good + "\r\n\n00A8:0000\n554a:" + std::string(63, '1') + "\n");
    pc::setunifont((pc.dir / "mixed.hex").string());
    ASSERT_TRUE(resident());
    EXPECT_EQ(hex(glyph(0xB5, 0xC4)), good.substr(5));
    EXPECT_EQ(glyph(0xB0, 0xA1), record{});
    EXPECT_EQ(glyph(0xA1, 0xA7), record{});

    // A rewritten file is read again.
    pc.put("mixed.hex", "554A:" + std::string(64, 'F') + "\n");
    pc::setunifont((pc.dir / "mixed.hex").string());
    EXPECT_EQ(glyph(0xB5, 0xC4), record{});
    record full;
    full.fill(0xFF);
    EXPECT_EQ(glyph(0xB0, 0xA1), full);
}

}  // namespace
