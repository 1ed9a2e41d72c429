// The Chinese system: its installation check and glyphs taken from Unifont, and staying
// away when the font cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

using record = std::array<uint8_t, 32>;

constexpr auto& resident = testing_support::chineseresident;
constexpr auto& glyph = testing_support::chineseglyph;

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

struct ChineseSystem : ::testing::Test {
    testing_support::machine pc;
};

TEST_F(ChineseSystem, ResidentWithUnifontAndGivesItsGlyphs) {
    ASSERT_TRUE(resident()) << "cannot read " << VELMORIN_UNIFONT;
    // 的 is B5C4 in GB2312 and U+7684: the record is its 16 x 16 Unifont bitmap as it stands.
    std::string line = unifontline("7684");
    ASSERT_EQ(line.size(), 64u);
    EXPECT_EQ(hex(glyph(0xB5, 0xC4)), line);
    // Another character in another row, to see the mapping is not by position.
    EXPECT_EQ(hex(glyph(0xB0, 0xA1)), unifontline("554A"));  // 啊
}

// The 16 rows of a record, one character a pixel.
std::vector<std::string> pixels(const record& r) {
    std::vector<std::string> rows;
    for (int i = 0; i < 16; ++i) {
        std::string row;
        for (int c = 0; c < 16; ++c) row += (r[size_t(2 * i + c / 8)] >> (7 - c % 8) & 1) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

enum placement { STRETCHED, CENTRED, RIGHTHALF, LEFTHALF };

// What a narrow Unifont line becomes in a full-width cell, worked out pixel by pixel.
std::vector<std::string> placed(const std::string& line, placement how) {
    std::vector<std::string> rows;
    for (int i = 0; i < 16; ++i) {
        unsigned byte = unsigned(std::stoul(line.substr(size_t(2 * i), 2), nullptr, 16));
        std::string narrow, row;
        for (int c = 0; c < 8; ++c) narrow += (byte >> (7 - c) & 1) ? '#' : '.';
        switch (how) {
        case STRETCHED:
            for (char p : narrow) row += {p, p};
            break;
        case CENTRED: row = "...." + narrow + "...."; break;
        case RIGHTHALF: row = "........" + narrow; break;
        case LEFTHALF: row = narrow + "........"; break;
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(ChineseSystem, NarrowGlyphsFillTheirFullWidthCell) {
    ASSERT_TRUE(resident());
    struct { uint8_t first, second; const char* code; placement how; } cases[] = {
        {0xA1, 0xAA, "2015", STRETCHED},  // the bar of 成功――
        {0xA1, 0xAD, "2026", STRETCHED},  // ……
        {0xA9, 0xA4, "2500", STRETCHED},  // box drawing
        {0xA9, 0xE0, "253C", STRETCHED},
        {0xA1, 0xA7, "00A8", CENTRED},    // diaeresis
        {0xA1, 0xE3, "00B0", CENTRED},    // degree sign
        {0xA1, 0xAC, "2016", CENTRED},    // ‖ is two strokes, not a rule
        {0xA2, 0xF1, "2160", CENTRED},    // Roman numeral one
        {0xA6, 0xC1, "03B1", CENTRED},    // alpha
        {0xA7, 0xA1, "0410", CENTRED},    // Cyrillic A
        {0xA8, 0xA1, "0101", CENTRED},    // pinyin a with macron
        {0xA1, 0xB0, "201C", RIGHTHALF},  // opening quotes lean on what follows
        {0xA1, 0xAE, "2018", RIGHTHALF},
        {0xA1, 0xB1, "201D", LEFTHALF},   // closing ones on what precedes
    };
    for (auto c : cases) {
        std::string line = unifontline(c.code);
        ASSERT_EQ(line.size(), 32u) << c.code << " is no longer narrow in Unifont";
        EXPECT_EQ(pixels(glyph(c.first, c.second)), placed(line, c.how)) << c.code;
    }
    // The bar and the box line run from edge to edge, so two of them make one stroke.
    for (uint16_t code : {0xA1AA, 0xA9A4}) {
        auto rows = pixels(glyph(uint8_t(code >> 8), uint8_t(code)));
        EXPECT_NE(std::find(rows.begin(), rows.end(), std::string(16, '#')), rows.end()) << std::hex << code;
    }
    // Glyphs Unifont draws 16 wide are kept as they stand: the middle dot and the full-width A.
    EXPECT_EQ(hex(glyph(0xA1, 0xA4)), unifontline("30FB"));
    EXPECT_EQ(hex(glyph(0xA3, 0xC1)), unifontline("FF21"));
}

// The font file made at build time and the service give the same glyph for every pair.
TEST_F(ChineseSystem, AgreesWithTheBuiltFontFile) {
    ASSERT_TRUE(resident());
    std::ifstream in(VELMORIN_HZK16, std::ios::binary);
    std::string hzk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(hzk.size(), 94u * 94u * 32u) << VELMORIN_HZK16;
    int differing = 0;
    for (int first = 0xA1; first <= 0xFE; ++first)
        for (int second = 0xA1; second <= 0xFE; ++second) {
            record fromfile;
            std::copy_n(hzk.begin() + ((first - 0xA1) * 94 + (second - 0xA1)) * 32, 32, fromfile.begin());
            if (glyph(uint8_t(first), uint8_t(second)) != fromfile && ++differing <= 5)
                ADD_FAILURE() << std::hex << first << second << " differs from hzk16";
        }
    EXPECT_EQ(differing, 0);
}

TEST_F(ChineseSystem, PairsWithoutACharacterGiveBlankRecords) {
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

TEST_F(ChineseSystem, NotResidentWithoutAReadableFont) {
    pc.put("garbage.hex", "not a font\n7684:XYZ\n:00\n12345678:00\n\xFF\xFE\n");
    pc.put("short.hex", "7684:1040104020407E7C42844284430442447E24422442044204420442047E04\n");
    for (std::string path : {(pc.dir / "missing.hex").string(), (pc.dir / "garbage.hex").string(),
                             (pc.dir / "short.hex").string(), pc.dir.string(), std::string()}) {
        pc.poweron({.unifont = path});
        EXPECT_FALSE(resident()) << path;
        regpack r;
        r.dx.x = 0xB5C4;
        intcall(0x7F, r);
        EXPECT_EQ(r.dx.x, 0xB5C4) << path;  // no service answers
    }
    pc.poweron();
    EXPECT_TRUE(resident());
}

// A font that is no ordinary file (a FIFO nobody writes would block a plain open for good)
// leaves the system not resident at once, as a missing font does.
TEST(Chinese, AFontThatIsNoOrdinaryFileLeavesItNotResidentAtOnce) {
    using special = testing_support::machine::special;
    testing_support::machine pc;
    for (special kind :
         {special::fifo, special::socket, special::linktozero, special::linktonull}) {
        SCOPED_TRACE(testing_support::describe(kind));
        pc.putspecial("unifont.hex", kind);
        {
            testing_support::deadline guard(std::chrono::seconds(10), "loading the font");
            pc.poweron({.unifont = (pc.dir / "unifont.hex").string()});
            EXPECT_FALSE(resident());
        }
        // The same path, an ordinary file now: read at once.
        std::filesystem::remove(pc.dir / "unifont.hex");
        std::filesystem::create_symlink(VELMORIN_UNIFONT, pc.dir / "unifont.hex");
        pc.poweron({.unifont = (pc.dir / "unifont.hex").string()});
        EXPECT_TRUE(resident());
    }
}

TEST_F(ChineseSystem, LinesThatDoNotParseAreSkipped) {
    std::string good = "7684:1040104020407E7C42844284430442447E2442244204420442047E0442280010";
    pc.put("mixed.hex", "junk\r\n554A:ZZ\n" + good + "\r\n\n00A8:0000\n554a:" + std::string(63, '1') + "\n");
    pc.poweron({.unifont = (pc.dir / "mixed.hex").string()});
    ASSERT_TRUE(resident());
    EXPECT_EQ(hex(glyph(0xB5, 0xC4)), good.substr(5));
    EXPECT_EQ(glyph(0xB0, 0xA1), record{});
    EXPECT_EQ(glyph(0xA1, 0xA7), record{});

    // A rewritten file is read again.
    pc.put("mixed.hex", "554A:" + std::string(64, 'F') + "\n");
    pc.poweron({.unifont = (pc.dir / "mixed.hex").string()});
    EXPECT_EQ(glyph(0xB5, 0xC4), record{});
    record full;
    full.fill(0xFF);
    EXPECT_EQ(glyph(0xB0, 0xA1), full);
}

}  // namespace
