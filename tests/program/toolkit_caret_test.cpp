// The blinking caret: its shape in each build, the blink interval on the DOS clock, erasing.
#include <set>

#include "toolkit_fixture.h"

namespace {

using toolkittest::fillbox;

using Pixels = std::set<std::pair<int, int>>;

Pixels shape(int x, int y) {
    Pixels p;
    if constexpr (HZBUILD) {
        for (int k = 0; k <= 8; ++k) {
            p.insert({x + k, y + 15});
            p.insert({x + k, y + 16});
        }
    } else {
        for (int c : {x, x + 1})
            for (int r = 0; r <= 16; ++r) {
                p.insert({c, y + r});
                if (y - 200 + r >= 0) p.insert({c, y - 200 + r});
            }
    }
    return p;
}

class CaretTest : public toolkittest::screen {
protected:
    void SetUp() override {
        screen::SetUp();
        m.host.setstep(0);  // the clock moves only by the jumps of each test
        fillbox(0, 0, 639, 479, LIGHTGRAY);
    }
    // Moves the time of day to the given hundredths of the current second or the next.
    void at(int hundredths) {
        centiclock();
        int h = centitime % 100;
        m.host.jump(uint64_t((hundredths - h + 100) % 100) * 10'000);
    }
    // The pixels that are not LIGHTGRAY in the region the shapes can reach.
    Pixels marked(int x, int y) {
        Pixels p;
        for (int py = std::max(0, y - 210); py <= y + 20; ++py)
            for (int px = x - 5; px <= x + 12; ++px)
                if (pc::pixel(px, py) != LIGHTGRAY) p.insert({px, py});
        return p;
    }
};

TEST_F(CaretTest, ToggleShowsTheBuildsShapeAndTheNextRemovesIt) {
    at(50);
    caretblink(100, 300);  // 50 after lastblink 0
    EXPECT_EQ(lastblink, 50);
    EXPECT_EQ(marked(100, 300), shape(100, 300));
    for (auto [x, y] : shape(100, 300)) ASSERT_EQ(pc::pixel(x, y), BLACK);
    EXPECT_TRUE(pc::pointer().visible);
    at(71);
    caretblink(100, 300);
    EXPECT_TRUE(marked(100, 300).empty());
    // The write mode is back to copy: a line drawn twice is still there.
    setcolor(RED);
    line(0, 0, 20, 0);
    line(0, 0, 20, 0);
    EXPECT_EQ(pc::pixel(10, 0), RED);
}

TEST_F(CaretTest, BlinkIntervalUsesOnlyTheHundredths) {
    struct Step {
        int hundredths;   // time of day to move to (in the current or next second)
        int extraseconds;
        bool toggles;
    } steps[] = {
        {20, 0, false},  // 20 after 0: not yet
        {21, 0, true},   // 21: toggles
        {41, 0, false},
        {42, 0, true},
        {47, 1, false},  // 1.05 s later: the hundredths differ by 5
        {90, 0, true},
        {10, 0, false},  // across the second: 110 - 90 = 20
        {11, 0, true},   // 111 - 90
    };
    bool shown = false;
    int last = 0;
    for (const Step& s : steps) {
        at(s.hundredths);
        m.host.jump(uint64_t(s.extraseconds) * 1'000'000);
        caretblink(200, 300);
        if (s.toggles) {
            shown = !shown;
            last = s.hundredths;
        }
        EXPECT_EQ(!marked(200, 300).empty(), shown) << "at " << s.hundredths;
        EXPECT_EQ(lastblink, last);
    }
}

TEST_F(CaretTest, EraseLeavesNoCaretWhateverThePhase) {
    at(30);
    caretblink(120, 300);
    ASSERT_FALSE(marked(120, 300).empty());
    careterase(120, 300);
    EXPECT_TRUE(marked(120, 300).empty());
    careterase(120, 300);  // where no caret is
    EXPECT_TRUE(marked(120, 300).empty());
}

TEST_F(CaretTest, XorTurnsBlackGlyphPixelsGrey) {
    setcolor(BLACK);
    line(100, 290, 110, 320);  // something black under the shape
    const auto before = host::capturecolours();
    at(30);
    caretblink(100, 300);
    for (auto [x, y] : shape(100, 300))
        ASSERT_EQ(pc::pixel(x, y), before[y * 640 + x] == BLACK ? LIGHTGRAY : BLACK);
    at(60);
    caretblink(100, 300);
    EXPECT_EQ(host::capturecolours(), before);
}

TEST_F(CaretTest, UcModelRowPartIsPaintedByEraseAndClippedAboveTheScreen) {
    if constexpr (HZBUILD) GTEST_SKIP() << "velmorin-hz draws an underline only";
    fillbox(98, 100, 104, 116, BLACK);  // ink of the model character above the place
    careterase(100, 300);
    for (int y = 100; y <= 116; ++y) {  // painted over: line typing redraws the character
        EXPECT_EQ(pc::pixel(99, y), BLACK);
        EXPECT_EQ(pc::pixel(100, y), LIGHTGRAY);
        EXPECT_EQ(pc::pixel(101, y), LIGHTGRAY);
        EXPECT_EQ(pc::pixel(102, y), BLACK);
    }
    // The name entry's place: the upper pair lies above the screen and draws nothing.
    fillbox(0, 0, 639, 479, LIGHTGRAY);
    at(40);
    caretblink(300, 150);
    EXPECT_EQ(marked(300, 150), shape(300, 150));
}

}  // namespace
