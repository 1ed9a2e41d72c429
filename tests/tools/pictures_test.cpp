// The pictures that ship with the game: built from their PNG sources, and small enough to
// leave the texts and buttons of their dialogs uncovered, since a picture replaces its
// whole rectangle.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "support/harness.h"

namespace {

}  // namespace

TEST(ShippedPictures, FitBesideTheirDialogsTexts) {
    // Top-left corner, and the first column and row the picture must not reach: the About
    // dialog's name at x 220 and blue lines at y 240; the leaderboard's face edge at x 414
    // and first record row at y 230 (single-byte glyphs sit one lower).
    struct { const char* name; int x, y, right, bottom; } cases[] = {
        {"test1.pic", 160, 185, 219, 239},
        {"test2.pic", 200, 175, 414, 230},
    };
    for (auto c : cases) {
        std::string pic = testing_support::readfile(std::string(PICTURES) + "/" + c.name);
        ASSERT_GE(pic.size(), 4u) << c.name;
        auto word = [&](size_t at) { return static_cast<uint8_t>(pic[at]) | static_cast<uint8_t>(pic[at + 1]) << 8; };
        int width = word(0) + 1, height = word(2) + 1;
        EXPECT_EQ(pic.size(), 6u + static_cast<size_t>(height) * 4 * ((width + 7) / 8)) << c.name;
        EXPECT_LE(c.x + width, c.right) << c.name;
        EXPECT_LE(c.y + height, c.bottom) << c.name;
        EXPECT_GE(width * height, 40 * 30) << c.name << " is hardly a picture";
    }
}
