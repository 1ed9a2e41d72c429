// Mouse, keyboard, focus and clock services on the headless PC.
#include "toolkit_fixture.h"

namespace {

using toolkittest::screen;
using namespace host;

using InputTest = screen;

TEST_F(InputTest, KeyActionDependsOnScanCodeAndScreen) {
    struct Case {
        uint16_t key;
        actioncode elsewhere;  // on SCR_MAIN, SCR_QUIT, SCR_EXIT and SCR_INFO
        actioncode onselect;
    } cases[] = {
        {KEY_TAB, ACT_NEXT, ACT_NEXT},
        {KEY_SHIFTTAB, ACT_PREV, ACT_PREV},
        {0x0F01, ACT_NEXT, ACT_NEXT},  // any character on the Tab key but 0 is Tab
        {KEY_ESC, ACT_ESCAPE, ACT_ESCAPE},
        {KEY_UP, ACT_PREV, ACT_NONE},
        {KEY_LEFT, ACT_PREV, ACT_NONE},
        {KEY_DOWN, ACT_NEXT, ACT_NONE},
        {KEY_RIGHT, ACT_NEXT, ACT_NONE},
        {0x4838, ACT_PREV, ACT_NONE},  // keypad 8 with NumLock: still the Up key
        {0x5032, ACT_NEXT, ACT_NONE},  // keypad 2
        {0x4B34, ACT_PREV, ACT_NONE},  // keypad 4
        {0x4D36, ACT_NEXT, ACT_NONE},  // keypad 6
        {KEY_ENTER, ACT_NONE, ACT_NONE},
        {KEY_HOME, ACT_NONE, ACT_NONE},
        {asciikey('a'), ACT_NONE, ACT_NONE},
        {0x0009, ACT_NONE, ACT_NONE},  // a Tab character without the Tab key's scan code
        {0, ACT_NONE, ACT_NONE},
    };
    for (uint8_t s : {SCR_MAIN, SCR_SELECT, SCR_QUIT, SCR_EXIT, SCR_INFO}) {
        screenid = s;
        for (const Case& c : cases) {
            keystate = c.key;
            EXPECT_EQ(keyaction(), s == SCR_SELECT ? c.onselect : c.elsewhere)
                << "screen " << int(s) << " key " << std::hex << c.key;
        }
    }
}

TEST_F(InputTest, PollKeyTakesEachKeyOnceAndForgetsIt) {
    pc::pushkey(KEY_TAB);
    pollkey();
    EXPECT_EQ(keystate, KEY_TAB);
    EXPECT_EQ(keyascii(), 0x09);
    EXPECT_EQ(keyscan(), 0x0F);
    pollkey();
    EXPECT_EQ(keystate, 0);  // no old key lingers
    EXPECT_EQ(keyaction(), ACT_NONE);

    // A waiting word of 0 is taken out all the same: the key behind it comes next.
    pc::pushkey(0);
    pc::pushkey(KEY_ESC);
    pollkey();
    EXPECT_EQ(keystate, 0);
    pollkey();
    EXPECT_EQ(keystate, KEY_ESC);

    pc::pushkeypair(0x0000 | 0xB2, 0x0000 | 0xE2);  // a GB2312 character: two keys
    pollkey();
    EXPECT_EQ(keyascii(), 0xB2);
    pollkey();
    EXPECT_EQ(keyascii(), 0xE2);
}

TEST_F(InputTest, PollMouseReadsDriverAndShowsPositionForRightButtonAlone) {
    ASSERT_NE(mousestate.present, 0);
    pc::setmouse(123, 45, 1);
    pollmouse();
    EXPECT_EQ(mousestate.x, 123);
    EXPECT_EQ(mousestate.y, 45);
    EXPECT_EQ(mousestate.buttons, 1);
    EXPECT_EQ(m.host.output(), "");

    pc::setmouse(123, 45, 3);  // left and right together: nothing shown
    pollmouse();
    EXPECT_EQ(mousestate.buttons, 3);
    EXPECT_EQ(m.host.output(), "");

    pc::setmouse(639, 479, 2);  // right alone: on every poll
    pollmouse();
    EXPECT_EQ(m.host.output(), "639,479");
    pc::setmouse(0, 7, 2);
    pollmouse();
    EXPECT_EQ(m.host.output(), "639,4790,7");

    pc::setmouse(10, 10, 4);  // middle alone
    pollmouse();
    EXPECT_EQ(m.host.output(), "639,4790,7");
}

TEST_F(InputTest, WithoutMouseEveryPressTestIsSilent) {
    pc::setmousepresent(false);
    mouseinit();
    EXPECT_EQ(mousestate.present, 0);
    mousestate.x = 77;
    mousestate.y = 88;
    pc::setmouse(575, 100, 1);
    pollmouse();
    EXPECT_EQ(mousestate.buttons, 0);
    EXPECT_EQ(mousestate.x, 77);
    EXPECT_EQ(mousestate.y, 88);
    screenid = SCR_MAIN;
    focusindex = 0;
    EXPECT_EQ(hoverfocus(), ACT_NONE);
    EXPECT_EQ(focusindex, 0);
    mousehide();
    mouseshow();
    pc::pushkey(KEY_TAB);
    pollkey();
    EXPECT_EQ(keyaction(), ACT_NEXT);  // the keyboard is unaffected
}

TEST_F(InputTest, ShowAndHideNest) {
    ASSERT_TRUE(pc::pointer().visible);
    mousehide();
    mousehide();
    EXPECT_FALSE(pc::pointer().visible);
    mouseshow();
    EXPECT_FALSE(pc::pointer().visible);
    mouseshow();
    EXPECT_TRUE(pc::pointer().visible);
}

// Every region, by its corners: just inside moves the focus there, on an edge nothing does.
TEST_F(InputTest, HoverFocusFindsEachRegionStrictlyInside) {
    struct Region {
        uint8_t screen;
        int8_t index;
        int x1, y1, x2, y2;
    } regions[] = {
        {SCR_MAIN, 0, 535, 50, 615, 80},    {SCR_MAIN, 1, 535, 85, 615, 115},
        {SCR_MAIN, 2, 535, 120, 615, 150},  {SCR_MAIN, 3, 535, 155, 615, 185},
        {SCR_SELECT, 0, 280, 160, 410, 310}, {SCR_SELECT, 1, 165, 265, 245, 300},
        {SCR_QUIT, 0, 185, 240, 265, 270},  {SCR_QUIT, 1, 285, 240, 355, 270},
        {SCR_EXIT, 0, 310, 205, 380, 235},  {SCR_EXIT, 1, 310, 245, 390, 275},
        {SCR_INFO, 0, 310, 300, 380, 320},
    };
    for (const Region& r : regions) {
        const int8_t other = r.index == 0 ? 1 : 0;  // SCR_INFO keeps the main menu's focus
        struct Probe {
            int x, y;
            bool inside;
        } probes[] = {
            {r.x1 + 1, r.y1 + 1, true}, {r.x2 - 1, r.y2 - 1, true},
            {r.x1, r.y1 + 1, false},    {r.x2, r.y2 - 1, false},
            {r.x1 + 1, r.y1, false},    {r.x2 - 1, r.y2, false},
        };
        for (const Probe& p : probes) {
            screenid = r.screen;
            focusindex = other;
            pc::setmouse(p.x, p.y, 1);
            const actioncode a = hoverfocus();
            EXPECT_EQ(a, p.inside ? ACT_HOVER : ACT_NONE)
                << "screen " << int(r.screen) << " region " << int(r.index) << " at " << p.x
                << "," << p.y;
            EXPECT_EQ(focusindex, p.inside ? r.index : other);
        }
    }
}

TEST_F(InputTest, HoverFocusIgnoresTheFocusedRegionAndOtherButtons) {
    screenid = SCR_MAIN;
    struct Case {
        int8_t focus;
        int x, y;
        uint16_t buttons;
        actioncode result;
        int8_t focusafter;
    } cases[] = {
        {0, 575, 65, 1, ACT_NONE, 0},   // the focused widget's own region
        {0, 575, 100, 1, ACT_HOVER, 1},
        {0, 575, 100, 3, ACT_NONE, 0},  // left with right is no left press
        {0, 575, 100, 2, ACT_NONE, 0},
        {0, 575, 100, 0, ACT_NONE, 0},
        {2, 575, 170, 1, ACT_HOVER, 3},
        {1, 300, 300, 1, ACT_NONE, 1},  // nowhere near a region
    };
    for (const Case& c : cases) {
        focusindex = c.focus;
        pc::setmouse(c.x, c.y, c.buttons);
        EXPECT_EQ(hoverfocus(), c.result) << c.x << "," << c.y << " buttons " << c.buttons;
        EXPECT_EQ(focusindex, c.focusafter);
    }
}

TEST_F(InputTest, CentiClockCountsHundredthsSinceMidnight) {
    m.host.setstep(0);  // the clock stands still between the jumps below
    const uint64_t t = now();
    ASSERT_LT(t, 500'000u);
    pc::wallclock w;
    w.hour = 12;
    w.minute = 34;
    w.second = 56;
    m.host.setwallstart(w);  // the time of day at virtual time 0
    m.host.jump(780'000 - t);  // now 12:34:56.78
    centiclock();
    EXPECT_EQ(centitime, 12 * 360000 + 34 * 6000 + 56 * 100 + 78);

    w.hour = 23;
    w.minute = 59;
    w.second = 59;
    m.host.setwallstart(w);
    m.host.jump(210'000);  // now 23:59:59.99
    centiclock();
    const int32_t before = centitime;
    EXPECT_EQ(before, 8639999);
    m.host.jump(10'000);
    centiclock();
    EXPECT_EQ(centitime, 0);  // midnight: back to 0
    EXPECT_LT(centitime - before, 0);
}

}  // namespace
