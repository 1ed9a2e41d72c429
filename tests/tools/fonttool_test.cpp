// The fonts made from Unifont: the built BIOS font and hzk16 against Unifont's own glyphs, and
// the font tool on small fixtures and bad inputs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

// The hex digits of a code point's line in the font, "" when it has none.
std::string hexbits(const std::string& font, uint32_t code) {
    char key[16];
    std::snprintf(key, sizeof key, "\n%04X:", code);
    auto at = font.find(key);
    if (at == std::string::npos) return "";
    auto start = at + std::strlen(key);
    return font.substr(start, font.find_first_of("\r\n", start) - start);
}

// 16 rows of 8 or 16 pixels from hex digits.
std::vector<uint16_t> rowsof(const std::string& bits) {
    size_t per = bits.size() / 16;
    std::vector<uint16_t> rows;
    for (size_t r = 0; r < 16; ++r)
        rows.push_back(static_cast<uint16_t>(std::stoul(bits.substr(r * per, per), nullptr, 16)));
    return rows;
}

const std::string& unifont() {
    static const std::string font = "\n" + testing_support::readfile(VELMORIN_UNIFONT);
    return font;
}

int run(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The 4096 byte values of a generated BIOS font source.
std::vector<uint8_t> fontbytes(const std::string& source) {
    std::vector<uint8_t> bytes;
    auto body = source.substr(source.find('{'));
    std::regex hex("0x([0-9A-Fa-f]{2})");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), hex); it != std::sregex_iterator(); ++it)
        bytes.push_back(static_cast<uint8_t>(std::stoul((*it)[1].str(), nullptr, 16)));
    return bytes;
}

size_t record(int b1, int b2) { return static_cast<size_t>(((b1 - 0xA1) * 94 + (b2 - 0xA1)) * 32); }

class FontTool : public ::testing::Test {
protected:
    testing_support::scratchfolder scratch;
    const fs::path& dir = scratch.dir;
    int runtool(const fs::path& in) {
        return run(std::string(FONTTOOL) + " " + quoted(in) + " " + quoted(dir / "font.cpp") + " " +
                   quoted(dir / "hzk16") + " " + quoted(dir / "gb2312.hex") + " 2>" + quoted(dir / "stderr"));
    }
};

}  // namespace

TEST(BiosFont, CodePage437GlyphsComeFromUnifont) {
    struct { int code; uint32_t unicode; } cases[] = {
        {0x01, 0x263A}, {0x03, 0x2665}, {0x1F, 0x25BC}, {0x20, 0x20},   {0x41, 0x41},
        {0x7E, 0x7E},   {0x7F, 0x2302}, {0x80, 0xC7},   {0xB3, 0x2502}, {0xC5, 0x253C},
        {0xDB, 0x2588}, {0xE1, 0xDF},   {0xFE, 0x25A0}};
    for (auto c : cases) {
        auto rows = rowsof(hexbits(unifont(), c.unicode));
        ASSERT_EQ(rows.size(), 16u);
        for (int r = 0; r < 16; ++r)
            EXPECT_EQ(pc::biosfont[c.code * 16 + r], rows[r]) << "code " << c.code << " row " << r;
    }
}

TEST(BiosFont, CodeZeroIsBlankAndLettersHaveInk) {
    for (int r = 0; r < 16; ++r) EXPECT_EQ(pc::biosfont[r], 0) << r;
    // The vertical box line runs the full height, so stacked cells join up.
    for (int r = 0; r < 16; ++r) EXPECT_NE(pc::biosfont[0xB3 * 16 + r], 0) << r;
    int ink = 0;
    for (int r = 0; r < 16; ++r) ink += __builtin_popcount(pc::biosfont['A' * 16 + r]);
    EXPECT_GT(ink, 10);
}

TEST(Hzk16, FileHoldsNinetyFourRowsOfNinetyFourRecords) {
    EXPECT_EQ(fs::file_size(VELMORIN_HZK16), 94u * 94u * 32u);
}

namespace {

// Where an 8-wide glyph goes in its 16-wide record, written out pixel by pixel.
enum placement { KEPT, STRETCHED, CENTRED, RIGHTHALF, LEFTHALF };
uint16_t placedrow(uint16_t row, placement how) {
    if (how == KEPT) return row;
    std::string narrow, wide;
    for (int c = 7; c >= 0; --c) narrow += (row >> c & 1) ? '1' : '0';
    switch (how) {
    case STRETCHED:
        for (char p : narrow) wide += {p, p};
        break;
    case CENTRED: wide = "0000" + narrow + "0000"; break;
    case RIGHTHALF: wide = "00000000" + narrow; break;
    default: wide = narrow + "00000000"; break;
    }
    return static_cast<uint16_t>(std::stoul(wide, nullptr, 2));
}

}  // namespace

TEST(Hzk16, RecordsHoldTheUnifontGlyphsInGb2312Order) {
    std::string hzk = testing_support::readfile(VELMORIN_HZK16);
    ASSERT_EQ(hzk.size(), 94u * 94u * 32u);
    struct { int b1, b2; uint32_t unicode; placement how; } cases[] = {
        {0xB0, 0xA1, 0x554A, KEPT},       // 啊, first of level one
        {0xA3, 0xAC, 0xFF0C, KEPT},       // full-width comma
        {0xB0, 0xA2, 0x963F, KEPT},       // 阿, the next record
        {0xD7, 0xF9, 0x5EA7, KEPT},       // 座, last of level one
        {0xF7, 0xFE, 0x9F44, KEPT},       // 齄, the last character
        {0xA3, 0xC1, 0xFF21, KEPT},       // full-width A, 16 wide in Unifont
        {0xA1, 0xA4, 0x30FB, KEPT},       // the middle dot, 16 wide too
        // The rest are 8 wide in Unifont.
        {0xA1, 0xAA, 0x2015, STRETCHED},  // the horizontal bar of 成功――
        {0xA1, 0xAD, 0x2026, STRETCHED},  // ……
        {0xA9, 0xA6, 0x2502, STRETCHED},  // box drawing
        {0xA9, 0xB0, 0x250C, STRETCHED},
        {0xA1, 0xEB, 0x2030, CENTRED},    // ‰
        {0xA1, 0xC1, 0x00D7, CENTRED},    // ×
        {0xA6, 0xD8, 0x03C9, CENTRED},    // ω
        {0xA8, 0xBA, 0x00EA, CENTRED},    // pinyin e with circumflex
        {0xA1, 0xB0, 0x201C, RIGHTHALF},  // opening quotes lean on what follows
        {0xA1, 0xAF, 0x2019, LEFTHALF},   // closing ones on what precedes
    };
    for (auto c : cases) {
        std::string bits = hexbits(unifont(), c.unicode);
        ASSERT_EQ(bits.size(), c.how == KEPT ? 64u : 32u) << std::hex << c.unicode << " changed width in Unifont";
        auto rows = rowsof(bits);
        size_t at = record(c.b1, c.b2);
        for (int r = 0; r < 16; ++r) {
            uint16_t want = placedrow(rows[r], c.how);
            EXPECT_EQ(static_cast<uint8_t>(hzk[at + 2 * r]), want >> 8) << std::hex << c.unicode << " row " << r;
            EXPECT_EQ(static_cast<uint8_t>(hzk[at + 2 * r + 1]), want & 0xFF) << std::hex << c.unicode << " row " << r;
        }
    }
    // The bar's ink runs edge to edge, so ―― is one continuous stroke.
    bool full = false;
    for (int r = 0; r < 16; ++r)
        full |= hzk[record(0xA1, 0xAA) + 2 * r] == '\xFF' && hzk[record(0xA1, 0xAA) + 2 * r + 1] == '\xFF';
    EXPECT_TRUE(full);
}

TEST(Hzk16, UnassignedPlacesAreZero) {
    std::string hzk = testing_support::readfile(VELMORIN_HZK16);
    ASSERT_EQ(hzk.size(), 94u * 94u * 32u);
    auto blank = [&](int b1, int b2) {
        for (size_t i = 0; i < 32; ++i)
            if (hzk[record(b1, b2) + i] != 0) return false;
        return true;
    };
    for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
        for (int b1 : {0xAA, 0xAF, 0xF8, 0xFE}) EXPECT_TRUE(blank(b1, b2)) << std::hex << b1 << b2;
    }
    for (int b2 = 0xFA; b2 <= 0xFE; ++b2) EXPECT_TRUE(blank(0xD7, b2)) << std::hex << b2;
    EXPECT_FALSE(blank(0xB0, 0xA1));
}

TEST_F(FontTool, SkipsLinesItCannotParse) {
    std::ofstream(dir / "small.hex")
        << "0041:00000000182424427E424242420000FF\n"   // 'A'
        << "garbage\n"
        << "\n"
        << "0042:0000000018242442ZE424242420000FF\n"    // not hex
        << "0043:00000000182424427E424242420000F\n"     // 31 digits
        << "00441:\n"
        << "0045:000000001824244\r\n"
        << "0046:0102030405060708090A0B0C0D0E0F10\r\n"  // 'F', DOS line end
        << "2502:80010000000000000000000000000000000000000000000000000000000000C0\n"  // wide │
        << "554A:00000EFCEA08AA08AAE8AAA8ACA8AAA8AAA8AAA8EAE8AAA80C08080808280810\n"
        << "2015:000000000000000000FF000000000000\n";
    ASSERT_EQ(runtool(dir / "small.hex"), 0) << testing_support::readfile(dir / "stderr");

    auto bios = fontbytes(testing_support::readfile(dir / "font.cpp"));
    ASSERT_EQ(bios.size(), 4096u);
    auto expect = [&](int code, const std::vector<uint8_t>& rows) {
        for (int r = 0; r < 16; ++r) EXPECT_EQ(bios[code * 16 + r], rows[r]) << "code " << code << " row " << r;
    };
    std::vector<uint8_t> blank(16, 0);
    expect('A', {0, 0, 0, 0, 0x18, 0x24, 0x24, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x42, 0, 0, 0xFF});
    expect('B', blank);
    expect('C', blank);
    expect('E', blank);
    expect('F', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // A wide glyph is squeezed to 8 columns, a column pair giving ink when either has it.
    std::vector<uint8_t> squeezed(16, 0);
    squeezed[0] = 0x81;
    squeezed[15] = 0x08;
    expect(0xB3, squeezed);

    std::string hzk = testing_support::readfile(dir / "hzk16");
    ASSERT_EQ(hzk.size(), 94u * 94u * 32u);
    const char* ah = "\x00\x00\x0E\xFC\xEA\x08\xAA\x08\xAA\xE8\xAA\xA8\xAC\xA8\xAA\xA8"
                     "\xAA\xA8\xAA\xA8\xEA\xE8\xAA\xA8\x0C\x08\x08\x08\x08\x28\x08\x10";
    EXPECT_EQ(hzk.substr(record(0xB0, 0xA1), 32), std::string(ah, 32));
    std::string bar(32, '\0');  // 8 wide, stretched across the cell
    bar[18] = bar[19] = '\xFF';
    EXPECT_EQ(hzk.substr(record(0xA1, 0xAA), 32), bar);
    std::string box(32, '\0');  // GB2312 has the box line too, at A9A6h, kept 16 wide
    box[0] = '\x80';
    box[1] = '\x01';
    box[31] = '\xC0';
    EXPECT_EQ(hzk.substr(record(0xA9, 0xA6), 32), box);
    // The browser's Chinese system gets Unifont's lines of the characters GB2312 has, as they
    // were, in code point order: not 'A'..'F' (ASCII), nor U+2502 (GB2312's box line is U+2502
    // too, so it stays).
    EXPECT_EQ(testing_support::readfile(dir / "gb2312.hex"),
              "2015:000000000000000000FF000000000000\n"
              "2502:80010000000000000000000000000000000000000000000000000000000000C0\n"
              "554A:00000EFCEA08AA08AAE8AAA8ACA8AAA8AAA8AAA8EAE8AAA80C08080808280810\n");
    // Nothing but those three records.
    for (size_t at : {record(0xB0, 0xA1), record(0xA1, 0xAA), record(0xA9, 0xA6)})
        hzk.replace(at, 32, 32, '\0');
    EXPECT_EQ(hzk.find_first_not_of('\0'), std::string::npos);
}

TEST_F(FontTool, FailsOnInputItCannotUse) {
    std::ofstream(dir / "empty.hex") << "no glyphs here\n";
    for (auto in : {dir / "missing.hex", dir / "empty.hex", dir}) {
        EXPECT_NE(runtool(in), 0) << in;
        EXPECT_FALSE(testing_support::readfile(dir / "stderr").empty()) << in;
        EXPECT_FALSE(fs::exists(dir / "font.cpp")) << in;
        EXPECT_FALSE(fs::exists(dir / "hzk16")) << in;
        EXPECT_FALSE(fs::exists(dir / "gb2312.hex")) << in;
    }
    EXPECT_EQ(run(std::string(FONTTOOL) + " 2>/dev/null"), 2);
}

TEST_F(FontTool, FailsWhenItCannotWrite) {
    std::ofstream(dir / "small.hex") << "0041:00000000182424427E424242420000FF\n";
    int status = run(std::string(FONTTOOL) + " " + quoted(dir / "small.hex") + " " +
                     quoted(dir / "font.cpp") + " " + quoted(dir / "nodir" / "hzk16") + " " +
                     quoted(dir / "gb2312.hex") + " 2>/dev/null");
    EXPECT_NE(status, 0);
    EXPECT_FALSE(fs::exists(dir / "font.cpp"));  // no half-made pair left behind
}
