// The list box: its looks, keys, the scroll bar with auto-repeat, page clicks and thumb drag,
// row clicks and double clicks, on the virtual clock.
#include <string>

#include "toolkit_fixture.h"

namespace {

using toolkittest::fillbox;
using toolkittest::grab;
using namespace host;

// As the selection dialog sets it up.
constexpr int16_t LX = 280, LY = 160, LW = 130, LH = 148;
constexpr int SCROLLX = LX + LW - 16;  // the scroll column's left edge

class ListTest : public toolkittest::screen {
protected:
    std::vector<std::string> names;
    std::vector<char*> items;

    void SetUp() override {
        screen::SetUp();
        m.host.setstep(100);  // fine steps, so that a redraw costs less than a hundredth
        fillbox(0, 0, 639, 479, LIGHTGRAY);
        screenid = SCR_SELECT;
        focusindex = 0;
    }
    void setup(int count, int16_t selected = 0, int16_t top = 0) {
        names.clear();
        for (int i = 0; i < count; ++i)
            names.push_back(i % 3 == 1 ? std::string(gb("打字")) + std::to_string(i) + ".qv"
                                       : "TEXT" + std::to_string(i) + ".QV");
        items.clear();
        for (auto& n : names) items.push_back(n.data());
        listbox = {LX, LY, LW, LH, 8, int16_t(count - 1), top, selected, 0,
                   count ? items.data() : nullptr};
    }
    void draw() {
        drawlistframe();
        drawlistitems();
    }
    // The thumb's top edge is the first black row of the track's middle column.
    int thumbtop() {
        for (int y = LY + 17; y <= LY + LH - 17; ++y)
            if (pc::pixel(SCROLLX + 8, y) == BLACK) return y;
        return -1;
    }
    int rowy(int i) { return LY + 2 + 18 * i + 8; }  // the middle of visible row i
    // Pressed arrow buttons have a dark top-left edge where raised ones are white.
    bool uppressed() { return pc::pixel(SCROLLX + 1, LY + 8) == DARKGRAY; }
    bool downpressed() { return pc::pixel(SCROLLX + 1, LY + LH - 8) == DARKGRAY; }
};

TEST_F(ListTest, DisabledLookWithASelection) {
    setup(5, 2);
    draw();
    EXPECT_TRUE(testing_support::screenmatches("toolkit-list-disabled"));
    EXPECT_EQ(thumbtop(), -1);                        // no thumb, white track
    EXPECT_EQ(pc::pixel(SCROLLX + 8, LY + 60), WHITE);
    EXPECT_EQ(pc::pixel(SCROLLX + 8, LY + 4), DARKGRAY);  // the arrow glyphs are grey
    EXPECT_TRUE(pc::pointer().visible);
}

TEST_F(ListTest, ScrollableLookAndTabOut) {
    setup(20, 10, 5);
    draw();
    EXPECT_TRUE(testing_support::screenmatches("toolkit-list-scrollable"));
    EXPECT_EQ(pc::pixel(SCROLLX + 8, LY + 4), BLACK);
    EXPECT_EQ(pc::pixel(SCROLLX + 8, LY + 60), LIGHTGRAY);

    m.host.at(now() + 10'000).key(KEY_TAB);
    EXPECT_EQ(runlist(), ACT_NEXT);
    EXPECT_TRUE(testing_support::screenmatches("toolkit-list-tabout"));
    const int b = LY + 1 + 18 * 5;  // the selected row's outline is gone, the bar stays
    for (int x = LX + 4; x <= LX + LW - 20; ++x) ASSERT_EQ(pc::pixel(x, b), WHITE) << x;
    EXPECT_EQ(pc::pixel(LX + 6, b + 2), BLUE);
}

TEST_F(ListTest, OutlineStaysForEveryOtherResult) {
    setup(20, 3);
    draw();
    const int b = LY + 1 + 18 * 3;
    const auto drawn = grab(LX + 4, b, LX + LW - 20, b);
    for (uint16_t k : {KEY_ESC, KEY_ENTER}) {
        m.host.at(now() + 10'000).key(k);
        EXPECT_GT(runlist(), 0);
        EXPECT_EQ(grab(LX + 4, b, LX + LW - 20, b), drawn);
    }
    m.host.at(now() + 10'000).key(KEY_SHIFTTAB);
    EXPECT_EQ(runlist(), ACT_PREV);
    EXPECT_NE(grab(LX + 4, b, LX + LW - 20, b), drawn);
}

TEST_F(ListTest, ThumbFollowsTheSelection) {
    struct Case {
        int count, selected;
        int top;  // thumb's top edge relative to the list's y
    } cases[] = {
        {10, 0, 17},  {10, 1, 27},  {10, 9, 115},  // 11 per cent of 98, truncated, plus 17
        {20, 19, LH - 33}, {101, 50, 17 + 49},
    };
    for (const Case& c : cases) {
        fillbox(0, 0, 639, 479, LIGHTGRAY);
        setup(c.count, int16_t(c.selected), int16_t(c.selected < 8 ? 0 : c.selected - 7));
        draw();
        EXPECT_EQ(thumbtop(), LY + c.top) << c.count << " items, item " << c.selected;
    }
}

TEST_F(ListTest, KeysMoveTheSelectionAndReportListKey) {
    struct Case {
        int count;
        int16_t selected, top;
        uint16_t key;
        actioncode result;
        int16_t selectedafter, topafter;
    } cases[] = {
        {20, 10, 5, KEY_HOME, ACT_LISTKEY, 0, 0},  {20, 0, 0, KEY_END, ACT_LISTKEY, 19, 12},
        {1001, 500, 493, KEY_HOME, ACT_LISTKEY, 0, 0}, {1001, 500, 493, KEY_END, ACT_LISTKEY, 1000, 993},
        {20, 0, 0, KEY_PGDN, ACT_LISTKEY, 7, 0},   {20, 7, 0, KEY_PGDN, ACT_LISTKEY, 14, 7},
        {20, 19, 12, KEY_PGDN, ACT_LISTKEY, 19, 12},  // nothing moves, still reported
        {20, 14, 7, KEY_PGUP, ACT_LISTKEY, 7, 7},  {20, 3, 0, KEY_PGUP, ACT_LISTKEY, 0, 0},
        {20, 0, 0, KEY_UP, ACT_LISTKEY, 0, 0},     {20, 7, 0, KEY_DOWN, ACT_LISTKEY, 8, 1},
        {20, 8, 1, KEY_UP, ACT_LISTKEY, 7, 1},     {20, 8, 8, KEY_LEFT, ACT_LISTKEY, 7, 7},
        {20, 8, 8, KEY_RIGHT, ACT_LISTKEY, 9, 8},
        {20, 4, 0, 0x5032, ACT_LISTKEY, 5, 0},  // keypad 2: by scan code alone
        {20, 4, 0, 0x4737, ACT_LISTKEY, 0, 0},  // keypad 7 is Home
        {20, 4, 0, KEY_ENTER, ACT_OK, 4, 0},       {20, 4, 0, KEY_TAB, ACT_NEXT, 4, 0},
        {20, 4, 0, KEY_ESC, ACT_ESCAPE, 4, 0},     {5, 4, 0, KEY_DOWN, ACT_LISTKEY, 4, 0},
    };
    for (const Case& c : cases) {
        setup(c.count, c.selected, c.top);
        m.host.at(now() + 10'000).key(asciikey('x'));  // ignored
        m.host.at(now() + 20'000).key(c.key);
        EXPECT_EQ(runlist(), c.result) << std::hex << c.key << std::dec << " from " << c.selected;
        EXPECT_EQ(listbox.selected, c.selectedafter);
        EXPECT_EQ(listbox.top, c.topafter);
    }
}

TEST_F(ListTest, ArrowKeysMoveTheFocusOnOtherScreens) {
    screenid = SCR_MAIN;
    setup(20, 4);
    m.host.at(now() + 10'000).key(KEY_DOWN);
    EXPECT_EQ(runlist(), ACT_NEXT);
    EXPECT_EQ(listbox.selected, 4);
}

TEST_F(ListTest, EmptyListNeverIndexesItsItems) {
    setup(0);  // last = -1 and no item array at all
    ASSERT_EQ(listbox.items, nullptr);
    draw();
    EXPECT_EQ(thumbtop(), -1);
    m.host.at(now() + 10'000).key(KEY_DOWN);
    EXPECT_EQ(runlist(), ACT_LISTKEY);
    EXPECT_EQ(listbox.selected, -1);  // clamped to 0, then to last
    const uint64_t t = now();
    m.host.at(t + 10'000).mouse(LX + 20, rowy(0), 1);
    m.host.at(t + 30'000).mouse(LX + 20, rowy(0), 0);
    m.host.at(t + 40'000).mouse(LX + 20, rowy(0), 1);
    m.host.at(t + 50'000).mouse(LX + 20, LY - 20, 1);  // dragged above the list: scrolls
    m.host.at(t + 60'000).mouse(LX + 20, LY - 20, 0);
    m.host.at(t + 80'000).key(KEY_END);
    m.host.at(t + 100'000).key(KEY_ENTER);
    EXPECT_EQ(runlist(), ACT_LISTKEY);
    EXPECT_EQ(runlist(), ACT_OK);
    EXPECT_EQ(listbox.selected, -1);
    for (int y = LY + 1; y < LY + LH; ++y)
        for (int x = LX + 1; x <= LX + LW - 17; ++x) ASSERT_EQ(pc::pixel(x, y), WHITE);
}

TEST_F(ListTest, NoRedrawSkipsTheDrawingUntilTheNextMove) {
    setup(20, 3);
    listbox.noredraw = 1;
    const auto before = host::capturecolours();
    draw();
    EXPECT_EQ(host::capturecolours(), before);
    listmove(0);  // no change, yet the flag is cleared
    EXPECT_EQ(listbox.noredraw, 0);
    EXPECT_EQ(host::capturecolours(), before);
    draw();
    EXPECT_NE(host::capturecolours(), before);
}

TEST_F(ListTest, MovingWithinThePageRedrawsLikeAFreshList) {
    setup(20, 3);
    draw();
    listmove(2);
    listmove(-4);
    listmove(9);  // scrolls
    const auto moved = host::capturecolours();
    fillbox(0, 0, 639, 479, LIGHTGRAY);
    setup(20, 10, 3);
    draw();
    EXPECT_EQ(host::capturecolours(), moved);
}

TEST_F(ListTest, PressOutsideTheFrame) {
    setup(20);
    struct Case {
        int x, y;
        uint16_t buttons;
        actioncode result;
    } cases[] = {
        {LX - 1, LY + 10, 1, ACT_OUTSIDE}, {LX + LW + 1, LY + 10, 1, ACT_OUTSIDE},
        {LX + 10, LY - 1, 1, ACT_OUTSIDE}, {LX + 10, LY + LH + 1, 1, ACT_OUTSIDE},
        {LX, LY, 1, ACT_NONE},             {LX + LW, LY + LH, 1, ACT_NONE},
        {LX - 1, LY + 10, 2, ACT_NONE},    {LX - 1, LY + 10, 3, ACT_NONE},
    };
    for (const Case& c : cases) {
        pc::setmouse(c.x, c.y, c.buttons);
        EXPECT_EQ(listoutside(), c.result) << c.x << "," << c.y;
    }
}

// ---- the scroll bar --------------------------------------------------------------------------

TEST_F(ListTest, HeldDownArrowRepeatsAfterHalfASecond) {
    setup(30);
    draw();
    std::vector<int16_t> seen;
    std::vector<bool> pressed;
    auto sample = [&] {
        seen.push_back(listbox.selected);
        pressed.push_back(downpressed());
    };
    const uint64_t t = nexthundredth();
    m.host.at(t + 100'000).mouse(SCROLLX + 8, LY + LH - 8, 1);
    m.host.at(t + 580'000).call(sample);  // one step at the press
    m.host.at(t + 605'000).call(sample);  // the second after 50 centiseconds
    m.host.at(t + 700'000).mouse(SCROLLX + 8, LY + LH - 8, 0);
    EXPECT_EQ(runlist(), ACT_LISTBAR);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 2);
    // Then one step per advance of the clock until the release at 70 centiseconds.
    EXPECT_GE(listbox.selected, 10);
    EXPECT_LE(listbox.selected, 12);
    EXPECT_EQ(pressed, (std::vector<bool>{true, true}));
    EXPECT_FALSE(downpressed());  // raised again
}

TEST_F(ListTest, ShortPressOnAnArrowGivesOneStep) {
    setup(30, 10, 5);
    draw();
    bool held = false;
    const uint64_t t = now();
    m.host.at(t + 10'000).mouse(SCROLLX + 8, LY + 8, 1);
    m.host.at(t + 300'000).call([&] { held = uppressed(); });
    m.host.at(t + 490'000).mouse(SCROLLX + 8, LY + 8, 0);
    EXPECT_EQ(runlist(), ACT_LISTBAR);
    EXPECT_EQ(listbox.selected, 9);
    EXPECT_TRUE(held);
    EXPECT_FALSE(uppressed());
}

TEST_F(ListTest, PageClicksMoveOncePerPress) {
    setup(30, 10, 5);
    draw();
    const int thumb = thumbtop();
    const uint64_t t = now();
    m.host.at(t + 10'000).mouse(SCROLLX + 8, thumb + 40, 1);  // below the thumb
    m.host.at(t + 2'000'000).mouse(SCROLLX + 8, thumb + 40, 0);
    EXPECT_EQ(runlist(), ACT_LISTBAR);
    EXPECT_EQ(listbox.selected, 17);
    m.host.at(now() + 10'000).mouse(SCROLLX + 8, LY + 20, 1);  // above it
    m.host.at(now() + 1'000'000).mouse(SCROLLX + 8, LY + 20, 0);
    EXPECT_EQ(runlist(), ACT_LISTBAR);
    EXPECT_EQ(listbox.selected, 10);
}

TEST_F(ListTest, ThumbDragMovesOneItemPerVerticalChange) {
    setup(30);  // travel 98 pixels: a drag step of 98 / 29 = 3
    draw();
    ASSERT_EQ(thumbtop(), LY + 17);
    std::vector<int16_t> seen;
    auto sample = [&] { seen.push_back(listbox.selected); };
    const uint64_t t = now();
    m.host.at(t + 10'000).mouse(SCROLLX + 8, LY + 19, 1);  // on the thumb, within a step
    m.host.at(t + 500'000).call(sample);                   // held still: nothing
    m.host.at(t + 510'000).mouse(SCROLLX + 8, LY + 140, 1);  // far below: one item
    m.host.at(t + 600'000).call(sample);
    m.host.at(t + 610'000).mouse(10, LY + 141, 1);  // sideways off the bar: still dragging
    m.host.at(t + 700'000).call(sample);
    m.host.at(t + 710'000).mouse(10, LY + 142, 1);
    m.host.at(t + 800'000).call(sample);
    m.host.at(t + 810'000).mouse(10, LY + 21, 1);  // back to the thumb: within a step
    m.host.at(t + 900'000).call(sample);
    m.host.at(t + 910'000).mouse(10, LY + 22, 0);
    EXPECT_EQ(runlist(), ACT_LISTBAR);
    // Item 3's thumb is at 17 + (300 / 29) * 98 / 100 = 26: the pointer at 21 is more than
    // a step above it, so that change moves up by one.
    EXPECT_EQ(seen, (std::vector<int16_t>{0, 1, 2, 3, 2}));
}

TEST_F(ListTest, DisabledScrollBarIgnoresTheMouse) {
    setup(8);
    draw();
    const auto before = host::capturecolours();
    pc::setmouse(SCROLLX + 8, LY + LH - 8, 1);
    EXPECT_EQ(listscroll(), ACT_NONE);
    EXPECT_EQ(host::capturecolours(), before);
    EXPECT_EQ(listbox.selected, 0);
}

// ---- row clicks ------------------------------------------------------------------------------

TEST_F(ListTest, ClickPicksARowAndReleaseBelowTheLastItemPicksNothing) {
    setup(5);
    draw();
    uint64_t t = now();
    m.host.at(t + 10'000).mouse(LX + 20, rowy(3), 1);
    m.host.at(t + 30'000).mouse(LX + 20, rowy(3), 0);
    EXPECT_EQ(runlist(), ACT_PICK);
    EXPECT_EQ(listbox.selected, 3);
    EXPECT_EQ(clickindex, 3);

    pc::setmouse(LX + 20, rowy(6), 1);  // below the fifth item, inside the row area
    t = now();
    m.host.at(t + 20'000).mouse(LX + 20, rowy(6), 0);
    EXPECT_EQ(listclick(), ACT_NONE);
    EXPECT_EQ(listbox.selected, 3);

    pc::setmouse(LX + 20, LY + 1 + 18, 1);  // the pixel line between rows 0 and 1
    t = now();
    m.host.at(t + 20'000).mouse(LX + 20, LY + 1 + 18, 0);
    EXPECT_EQ(listclick(), ACT_NONE);
}

TEST_F(ListTest, DoubleClickNeedsTheSameItemWithinSixtyHundredths) {
    setup(10);
    draw();
    // Releases at the given times (ms, 3 ms into a hundredth), each after a 20 ms press.
    auto click = [&](uint64_t releasems, int row) {
        const uint64_t at = releasems * 1000 + 3000;
        m.host.at(at - 20'000).mouse(LX + 20, rowy(row), 1);
        m.host.at(at).mouse(LX + 20, rowy(row), 0);
        return runlist();
    };
    const uint64_t base = (now() / 10'000 + 10) * 10;  // a round ms value ahead
    EXPECT_EQ(click(base, 2), ACT_PICK);
    EXPECT_EQ(click(base + 590, 2), ACT_OK);   // 59 hundredths
    EXPECT_EQ(click(base + 900, 2), ACT_OK);   // a third quick one: again
    EXPECT_EQ(click(base + 1500, 2), ACT_PICK);  // 60 hundredths
    EXPECT_EQ(click(base + 1700, 4), ACT_PICK);  // another item
    EXPECT_EQ(click(base + 1800, 2), ACT_PICK);
    EXPECT_EQ(clickindex, 2);
}

TEST_F(ListTest, NoDoubleClickAcrossMidnight) {
    pc::wallclock w;
    w.hour = 23;
    w.minute = 59;
    w.second = 59;
    w.hundredths = 70;
    m.host.setwallstart(w);  // midnight falls 300 ms after power-on
    setup(10);
    draw();
    const uint64_t t = now();
    ASSERT_LT(t, 200'000u);
    m.host.at(220'000).mouse(LX + 20, rowy(1), 1);
    m.host.at(250'000).mouse(LX + 20, rowy(1), 0);
    EXPECT_EQ(runlist(), ACT_PICK);
    m.host.at(320'000).mouse(LX + 20, rowy(1), 1);
    m.host.at(340'000).mouse(LX + 20, rowy(1), 0);
    EXPECT_EQ(runlist(), ACT_PICK);
    EXPECT_LT(clicktime, 10);
}

TEST_F(ListTest, DraggingAlongAndAboveTheRows) {
    setup(30, 12, 10);
    draw();
    std::vector<int16_t> seen;
    const uint64_t t = now();
    m.host.at(t + 10'000).mouse(LX + 20, rowy(0), 1);
    m.host.at(t + 40'000).mouse(LX + 20, rowy(4), 1);
    m.host.at(t + 60'000).call([&] { seen.push_back(listbox.selected); });
    m.host.at(t + 70'000).mouse(LX + 20, LY - 5, 1);  // above the list: scrolls every pass
    m.host.at(t + 200'000).call([&] { seen.push_back(listbox.top); });
    m.host.at(t + 210'000).mouse(LX + 20, LY - 5, 0);
    EXPECT_EQ(runlist(), ACT_PICK);  // the last row under the pointer counts
    EXPECT_EQ(seen, (std::vector<int16_t>{14, 0}));
    EXPECT_EQ(listbox.selected, 0);
    EXPECT_EQ(clickindex, 4);  // top 0 plus the row last hit
}

}  // namespace
