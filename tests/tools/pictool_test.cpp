// The picture tool: PNG to picture file and back, the block's byte layout, and the pictures
// it refuses.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/png.h"

namespace fs = std::filesystem;

namespace {

using testing_support::image;

// The screen colours as the program shows them (DAC value * 255 / 63, rounded).
const uint32_t SOFT[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xC2C2C2,
    0x828282, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xE3E3E3};

bool savepng(const fs::path& path, const image& p) { return testing_support::savepng(path.string(), p); }

// An unreadable PNG becomes an empty image, so a failed conversion shows up as unequal sizes and
// pixels.
image loadpng(const fs::path& path) { return testing_support::loadpng(path.string()).value_or(image{}); }

// The numbers index SOFT, so each must be 0 to 15, and they run row by row from the top. Nothing
// compares their count with the size: a caller must pass width * height of them.
image fromcolours(int width, int height, const std::vector<int>& numbers) {
    image p{width, height, {}};
    for (int n : numbers) p.rgb.push_back(SOFT[n]);
    return p;
}

class PicTool : public ::testing::Test {
protected:
    // Must stay declared before dir, since members are initialised in declaration order and dir
    // refers into it.
    testing_support::scratchfolder scratch;
    const fs::path& dir = scratch.dir;
    // Runs the tool through the shell and returns its exit status, or -1 when the shell did not
    // exit normally. The paths stand in single quotes, so they may hold spaces but no single
    // quote. Each run overwrites the stderr file, so errors() tells of the latest run only.
    int run(const std::string& mode, const fs::path& in, const fs::path& out) {
        std::string command = std::string(PICTOOL) + " " + mode + " '" + in.string() + "' '" +
                              out.string() + "' 2>'" + (dir / "stderr").string() + "'";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string errors() { return testing_support::readfile(dir / "stderr"); }
};

}  // namespace

TEST_F(PicTool, RoundTripKeepsEveryPixel) {
    // An odd width, so rows end inside a byte; every colour in every column position.
    image p{21, 7, {}};
    // In row 0 the colour number steps by 5, which shares no factor with 16, so the first 16
    // pixels show all 16 colours: 0, 5, 10, 15, 4 and so on. Later rows start elsewhere and step
    // differently.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.rgb.push_back(SOFT[(x * 5 + y * 3 + x * y) % 16]);
    ASSERT_TRUE(savepng(dir / "in.png", p));
    ASSERT_EQ(run("topic", dir / "in.png", dir / "pic"), 0) << errors();
    // Four header bytes and two trailing ones, then 7 rows of 4 planes; 21 pixels need (21 + 7) /
    // 8 = 3 bytes a plane, 90 bytes in all.
    EXPECT_EQ(fs::file_size(dir / "pic"), 6u + 7u * 4u * 3u);
    ASSERT_EQ(run("topng", dir / "pic", dir / "out.png"), 0) << errors();
    image back = loadpng(dir / "out.png");
    EXPECT_EQ(back.width, p.width);
    EXPECT_EQ(back.height, p.height);
    EXPECT_EQ(back.rgb, p.rgb);
}

TEST_F(PicTool, TinyPictureLayoutByteForByte) {
    // Row 0: WHITE, BLUE, LIGHTRED; row 1: BLACK, LIGHTGRAY, LIGHTGREEN.
    ASSERT_TRUE(savepng(dir / "in.png", fromcolours(3, 2, {15, 1, 12, 0, 7, 10})));
    ASSERT_EQ(run("topic", dir / "in.png", dir / "pic"), 0) << errors();
    // Each plane takes one bit of the colour numbers, the leftmost pixel in the top bit. Row 0 is
    // 15, 1, 12, or 1111, 0001, 1100: plane 3 reads 1, 0, 1, which is A0h, and plane 0 reads 1, 1,
    // 0, which is C0h. Unused low bits are zero.
    const unsigned char expected[] = {
        0x02, 0x00, 0x01, 0x00,  // width - 1, height - 1
        0xA0, 0xA0, 0x80, 0xC0,  // row 0: planes 3, 2, 1, 0
        0x20, 0x40, 0x60, 0x40,  // row 1
        0x00, 0x00};             // the two bytes the block size counts beyond the rows
    // The length is given because the expected bytes contain zeros, which would end a plain C
    // string.
    EXPECT_EQ(testing_support::readfile(dir / "pic"), std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST_F(PicTool, WideHeaderIsLittleEndian) {
    std::vector<int> numbers(300 * 2, 4);
    ASSERT_TRUE(savepng(dir / "in.png", fromcolours(300, 2, numbers)));
    ASSERT_EQ(run("topic", dir / "in.png", dir / "pic"), 0) << errors();
    std::string pic = testing_support::readfile(dir / "pic");
    // 300 pixels take 38 bytes a plane, the last one partly used.
    ASSERT_EQ(pic.size(), 6u + 2u * 4u * 38u);
    // 300 - 1 is 012Bh, stored low byte first as 2B 01; the height gives 01 00.
    EXPECT_EQ(pic.substr(0, 4), std::string("\x2B\x01\x01\x00", 4));
    // RED is plane 2 alone; the last byte of a plane row has 300 - 296 = 4 pixels.
    EXPECT_EQ(static_cast<uint8_t>(pic[4 + 38 + 36]), 0xFF);
    // The index skips the header and the 38 bytes of plane 3, which comes first. The four pixels
    // left over fill the upper half of the byte.
    EXPECT_EQ(static_cast<uint8_t>(pic[4 + 38 + 37]), 0xF0);
    // The last byte of plane 3, which colour 4 (0100) leaves clear.
    EXPECT_EQ(static_cast<uint8_t>(pic[4 + 37]), 0x00);
}

TEST_F(PicTool, PlainGreysAreTakenAsTheSoftenedOnes) {
    // The even greys AAAAAA, 555555 and FFFFFF must end as colours 7, 8 and 15, whose SOFT values
    // are C2C2C2, 828282 and E3E3E3. Comparing both picture files checks the mapping without
    // spelling out any bytes.
    image plain{3, 1, {0xAAAAAA, 0x555555, 0xFFFFFF}};
    ASSERT_TRUE(savepng(dir / "plain.png", plain));
    ASSERT_TRUE(savepng(dir / "soft.png", fromcolours(3, 1, {7, 8, 15})));
    ASSERT_EQ(run("topic", dir / "plain.png", dir / "plain.pic"), 0) << errors();
    ASSERT_EQ(run("topic", dir / "soft.png", dir / "soft.pic"), 0) << errors();
    EXPECT_EQ(testing_support::readfile(dir / "plain.pic"), testing_support::readfile(dir / "soft.pic"));
}

TEST_F(PicTool, ForeignColourIsRefusedNamingThePixel) {
    image p = fromcolours(4, 3, std::vector<int>(12, 7));
    // Row 1, column 2 of a picture 4 wide; the message is expected to name the column first, as
    // (2, 1).
    p.rgb[1 * 4 + 2] = 0xC2C2C3;  // one step off LIGHTGRAY
    ASSERT_TRUE(savepng(dir / "in.png", p));
    EXPECT_NE(run("topic", dir / "in.png", dir / "pic"), 0);
    EXPECT_NE(errors().find("(2, 1)"), std::string::npos) << errors();
    EXPECT_FALSE(fs::exists(dir / "pic"));
}

TEST_F(PicTool, TransparentPixelIsRefused) {
    png_image png;
    // libpng's simplified interface wants the structure zeroed before the version is set.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = 2;
    png.height = 1;
    png.format = PNG_FORMAT_RGBA;
    // Both pixels are black, which the palette has, so only the second one's alpha of 0 can cause
    // the refusal.
    const uint8_t pixels[] = {0, 0, 0, 255, 0, 0, 0, 0};
    ASSERT_TRUE(png_image_write_to_file(&png, (dir / "in.png").c_str(), 0, pixels, 0, nullptr));
    EXPECT_NE(run("topic", dir / "in.png", dir / "pic"), 0);
    EXPECT_NE(errors().find("(1, 0)"), std::string::npos) << errors();
}

TEST_F(PicTool, PictureOf64KiBOrMoreIsRefused) {
    // 8 pixels wide: 4 bytes a row, so 16382 rows make 65534 bytes and 16383 rows 65538.
    struct { int height; bool fits; } cases[] = {{16382, true}, {16383, false}};
    for (auto c : cases) {
        ASSERT_TRUE(savepng(dir / "in.png", fromcolours(8, c.height, std::vector<int>(8 * c.height, 1))));
        // Without this the file from the fitting case would still be there when the refused case
        // is checked.
        fs::remove(dir / "pic");
        EXPECT_EQ(run("topic", dir / "in.png", dir / "pic") == 0, c.fits) << c.height;
        EXPECT_EQ(fs::exists(dir / "pic"), c.fits) << c.height;
    }
}

TEST_F(PicTool, BadInputsAreRefused) {
    ASSERT_TRUE(savepng(dir / "in.png", fromcolours(3, 2, {15, 1, 12, 0, 7, 10})));
    ASSERT_EQ(run("topic", dir / "in.png", dir / "good.pic"), 0) << errors();
    std::string good = testing_support::readfile(dir / "good.pic");
    // The good file has 14 bytes: header 4, rows 8, trailer 2. Cutting it to 11 loses the last
    // plane byte of row 1, and cutting it to 3 breaks the header itself.
    std::ofstream(dir / "short.pic", std::ios::binary) << good.substr(0, 11);
    std::ofstream(dir / "header.pic", std::ios::binary) << good.substr(0, 3);
    std::ofstream(dir / "big.pic", std::ios::binary) << std::string(65536, '\0');
    std::ofstream(dir / "text.png") << "not a PNG";

    EXPECT_NE(run("topic", dir / "missing.png", dir / "out"), 0);
    EXPECT_NE(run("topic", dir / "text.png", dir / "out"), 0);
    for (auto name : {"missing.pic", "short.pic", "header.pic", "big.pic"})
        EXPECT_NE(run("topng", dir / name, dir / "out"), 0) << name;
    // The refused runs above all name the same output, so this one check covers them all.
    EXPECT_FALSE(fs::exists(dir / "out"));
    // An unknown mode has an exit status of its own, where the other refusals need only be
    // nonzero.
    EXPECT_EQ(run("tojpeg", dir / "in.png", dir / "out"), 2);

    // Without the two trailing bytes the rows are all there still.
    std::ofstream(dir / "rows.pic", std::ios::binary) << good.substr(0, 12);
    ASSERT_EQ(run("topng", dir / "rows.pic", dir / "rows.png"), 0) << errors();
    EXPECT_EQ(loadpng(dir / "rows.png").rgb, fromcolours(3, 2, {15, 1, 12, 0, 7, 10}).rgb);
}
