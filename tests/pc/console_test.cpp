// Standard output: to the host always, and in the graphics mode also on the screen at the
// text cursor in the BIOS font.
#include <gtest/gtest.h>

#include "pc/vga.h"
#include "support/harness.h"

namespace {

struct Console : ::testing::Test {
    testing_support::machine pc;

    void opengraphics() {
        int driver = DETECT, mode = 0;
        registerbgidriver(egavgadriver);
        initgraph(&driver, &mode, "");
    }
    // The cell at text column c, row r (0-based) as drawn: 15 where the glyph has ink, else 0.
    ::testing::AssertionResult cellshows(int c, int r, uint8_t code) {
        const uint8_t* glyph = &pc::biosfont[code * 16];
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                uint8_t want = glyph[y] & (0x80 >> x) ? 15 : 0;
                uint8_t got = pc::pixel(c * 8 + x, r * 16 + y);
                if (got != want)
                    return ::testing::AssertionFailure() << "'" << char(code) << "' at pixel (" << c * 8 + x
                                                         << ", " << r * 16 + y << ") is " << int(got);
            }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Console, TextModeWritesToTheHostOnly) {
    uint64_t before = pc::videochanges();
    dosputs("Please run UCDOS first !\n");
    dosputs("");
    dosputs(nullptr);
    EXPECT_EQ(pc.host.output(), "Please run UCDOS first !\n");
    EXPECT_EQ(pc::videochanges(), before);
}

TEST_F(Console, GraphicsModeShowsTextAtTheCursorOverBlackCells) {
    int ink = 0;
    for (int i = 0; i < 16; ++i) ink += pc::biosfont['1' * 16 + i] != 0;
    ASSERT_GT(ink, 0) << "the BIOS font is blank: the font tool has not made it";

    opengraphics();
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, 199, 63);
    dosgotoxy(1, 1);
    dosputs("12,");
    dosputs("34");
    EXPECT_EQ(pc.host.output(), "12,34");
    const char* shown = "12,34";
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(cellshows(i, 0, uint8_t(shown[i])));
    EXPECT_EQ(pc::pixel(40, 0), BLUE);   // the cell after the text is untouched
    EXPECT_EQ(pc::pixel(0, 16), BLUE);   // and so is the row below

    dosgotoxy(3, 2);
    dosputs("7\n8");
    EXPECT_TRUE(cellshows(2, 1, '7'));
    EXPECT_TRUE(cellshows(0, 2, '8'));
    EXPECT_EQ(pc::pixel(0, 16), BLUE);

    // Writing the same text at the same place again leaves the same picture.
    auto first = host::capturecolours();
    dosgotoxy(1, 1);
    dosputs("12,34");
    EXPECT_EQ(host::capturecolours(), first);
}

TEST_F(Console, LongLinesWrapAndRowsBelowTheScreenAreNotShown) {
    opengraphics();
    dosgotoxy(80, 30);
    dosputs("ab");
    EXPECT_TRUE(cellshows(79, 29, 'a'));
    EXPECT_EQ(pc.host.output(), "ab");  // the host gets all of it
    dosgotoxy(200, -3);  // clamped to the screen: column 80, row 1
    dosputs("c");
    EXPECT_TRUE(cellshows(79, 0, 'c'));
}

}  // namespace
