// The push button: its looks, press tracking and the results of runbutton.
#include "toolkit_fixture.h"

namespace {

using toolkittest::fillbox;
using toolkittest::grab;
using toolkittest::screen;
using namespace host;

constexpr auto BUKANLE = gb("不看了");
constexpr auto QUEDING = gb("确定");
constexpr auto JIXULIAN = gb("继续练");
constexpr auto XIUXI = gb("休息休息");

// Each test starts on a grey screen with the main menu's state and the button b, whose borders run
// from (100, 100) to (170, 130). runbutton does not return until something ends it, so input and
// checks are put in the host's script beforehand, at times counted from now().
class ButtonTest : public screen {
protected:
    button b{100, 100, 70, 30, BUKANLE, 0};
    void SetUp() override {
        screen::SetUp();
        fillbox(0, 0, 639, 479, LIGHTGRAY);
        screenid = SCR_MAIN;
        focusindex = 0;
    }
    // Inside the face, the left bevel shows which look is on screen.
    uint8_t lookmark() { return pc::pixel(b.x + 2, b.y + 10); }
    // These marks tell only the focused look from the pressed one. The check for the plain look
    // reads another pixel, at x + 1.
    static constexpr uint8_t FOCUSEDMARK = WHITE, PRESSEDMARK = LIGHTGRAY;
};

TEST_F(ButtonTest, ThreeLooks) {
    button plain{40, 40, 70, 30, BUKANLE, 0};
    button focused{140, 40, 70, 30, BUKANLE, 0};
    button pressed{240, 40, 70, 30, BUKANLE, 0};
    button wide{40, 100, 80, 33, QUEDING, 0};
    drawbutton(plain, LOOK_PLAIN);
    drawbutton(focused, LOOK_FOCUSED);
    drawbutton(pressed, LOOK_PRESSED);
    drawbutton(wide, LOOK_FOCUSED);
    EXPECT_TRUE(testing_support::screenmatches("toolkit-buttons"));
    // The 70 x 30 "不看了": dotted rectangle from (x + 9, y + 6) to (x + 60, y + 24).
    EXPECT_EQ(pc::pixel(149, 46), DARKGRAY);
    // The focused button stands at (140, 40), so its rectangle starts at (149, 46). The pixels
    // just above and just left of that corner must still be face.
    EXPECT_EQ(pc::pixel(149, 45), LIGHTGRAY);
    EXPECT_EQ(pc::pixel(148, 46), LIGHTGRAY);
    // The border leaves its corner pixels out.
    for (auto [x, y] : {std::pair{40, 40}, {110, 40}, {40, 70}, {110, 70}})
        EXPECT_EQ(pc::pixel(x, y), LIGHTGRAY);
    EXPECT_TRUE(pc::pointer().visible);
}

TEST_F(ButtonTest, EachLookCoversAnyOther) {
    const uint8_t looks[] = {LOOK_PLAIN, LOOK_FOCUSED, LOOK_PRESSED};
    for (uint8_t last : looks) {
        fillbox(0, 0, 300, 300, LIGHTGRAY);
        drawbutton(b, last);
        // The reference is the look drawn on bare grey. The grab includes x + width and y +
        // height, because the border lies on those pixels too.
        const auto alone = grab(b.x, b.y, b.x + b.width, b.y + b.height);
        for (uint8_t first : looks) {
            // Nothing is cleared between the rounds, so a pixel left by an earlier look would show
            // up in the comparison.
            drawbutton(b, first);
            drawbutton(b, last);
            EXPECT_EQ(grab(b.x, b.y, b.x + b.width, b.y + b.height), alone)
                << int(first) << " under " << int(last);
        }
    }
}

TEST_F(ButtonTest, CaptionWiderThanTheButtonIsCentredTruncatingTowardZero) {
    // Eight characters of 8 pixels make 64, and -43 / 2 gives -21 in C++, so the text starts at
    // 300 - 21 = 279. Rounding down would give 278.
    button narrow{300, 200, 21, 30, "ABCDEFGH", 0};  // (21 - 64) / 2 = -21, not -22
    drawbutton(narrow, LOOK_PLAIN);
    const auto drawn = grab(270, 200, 350, 230);
    fillbox(0, 0, 639, 479, LIGHTGRAY);
    drawbutton(narrow, LOOK_PLAIN);
    // Drawing the text over itself changes no pixel only if both copies start at the same place.
    // The grabbed area is wider than the button because the caption sticks out on both sides.
    drawtext(279, 207, BLACK, "ABCDEFGH");  // the same text again where it must be
    EXPECT_EQ(grab(270, 200, 350, 230), drawn);
}

TEST_F(ButtonTest, KeysGiveTheirResults) {
    struct Case {
        uint8_t screen;
        std::vector<uint16_t> keys;
        actioncode result;
    } cases[] = {
        {SCR_MAIN, {KEY_ENTER}, ACT_OK},
        {SCR_MAIN, {KEY_TAB}, ACT_NEXT},
        {SCR_MAIN, {KEY_SHIFTTAB}, ACT_PREV},
        {SCR_MAIN, {KEY_ESC}, ACT_ESCAPE},
        {SCR_MAIN, {KEY_DOWN}, ACT_NEXT},
        {SCR_EXIT, {KEY_LEFT}, ACT_PREV},
        {SCR_MAIN, {asciikey('a'), KEY_HOME, KEY_ENTER}, ACT_OK},  // unmapped keys are eaten
        {SCR_SELECT, {KEY_DOWN, KEY_ESC}, ACT_ESCAPE},            // arrows mean nothing there
    };
    for (const Case& c : cases) {
        screenid = c.screen;
        uint64_t t = now();
        // The keys come 20 ms apart, counted from a fresh now(), since the clock has moved on
        // during the case before.
        for (uint16_t k : c.keys) m.host.at(t += 20'000).key(k);
        const actioncode r = runbutton(b);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(b.result, c.result);
        EXPECT_EQ(pc::pixel(b.x + 1, b.y + 10), WHITE);  // back in the plain look
    }
}

TEST_F(ButtonTest, ClickReleasedInsideActivates) {
    std::vector<uint8_t> marks;
    const uint64_t t = now();
    m.host.at(t + 10'000).mouse(130, 115, 1);
    m.host.at(t + 50'000).call([&] { marks.push_back(lookmark()); });
    // The release is one pixel away from the press: a click needs only to end inside, not on the
    // same spot.
    m.host.at(t + 60'000).mouse(131, 116, 0);
    EXPECT_EQ(runbutton(b), ACT_OK);
    EXPECT_EQ(marks, std::vector<uint8_t>{PRESSEDMARK});
}

TEST_F(ButtonTest, SlidingOutAndBackTogglesTheLook) {
    std::vector<uint8_t> marks;
    auto mark = [&] { marks.push_back(lookmark()); };
    const uint64_t t = now();
    m.host.at(t + 10'000).mouse(130, 115, 1);
    m.host.at(t + 30'000).call(mark);
    // The right edge is 100 + 70 = 170 and edges count as outside, so 169 is the last column
    // inside.
    m.host.at(t + 40'000).mouse(170, 115, 1);  // on the right edge: outside
    m.host.at(t + 60'000).call(mark);
    m.host.at(t + 70'000).mouse(169, 115, 1);
    m.host.at(t + 90'000).call(mark);
    m.host.at(t + 100'000).mouse(169, 115, 0);
    EXPECT_EQ(runbutton(b), ACT_OK);
    EXPECT_EQ(marks, (std::vector<uint8_t>{PRESSEDMARK, FOCUSEDMARK, PRESSEDMARK}));
}

TEST_F(ButtonTest, ReleaseOutsideYieldsNothingForThatPress) {
    uint8_t after = 0;
    const uint64_t t = now();
    m.host.at(t + 10'000).mouse(130, 115, 1);
    m.host.at(t + 40'000).mouse(300, 300, 1);
    m.host.at(t + 60'000).mouse(300, 300, 0);
    m.host.at(t + 90'000).call([&] { after = lookmark(); });
    // A release outside does not end runbutton, so the test needs Esc to get out of it.
    m.host.at(t + 100'000).key(KEY_ESC);
    EXPECT_EQ(runbutton(b), ACT_ESCAPE);
    EXPECT_EQ(after, FOCUSEDMARK);  // still running, focused
    EXPECT_EQ(trackbutton(b), 0);   // no press now
}

TEST_F(ButtonTest, OnlyTheLeftButtonAlonePresses) {
    // The value is a bit mask with the left button as 1: 3 is left and right together, 2 right, 4
    // middle.
    for (uint16_t buttons : {3, 2, 4}) {
        const uint64_t t = now();
        m.host.at(t + 10'000).mouse(130, 115, buttons);
        m.host.at(t + 40'000).mouse(130, 115, 0);
        m.host.at(t + 60'000).key(KEY_ESC);
        EXPECT_EQ(runbutton(b), ACT_ESCAPE) << buttons;
    }
}

TEST_F(ButtonTest, TrackButtonTellsInsideFromOutside) {
    pc::setmouse(130, 115, 0);
    EXPECT_EQ(trackbutton(b), 0);
    pc::setmouse(100, 115, 1);  // on the left edge
    EXPECT_EQ(trackbutton(b), 0);
    const uint64_t t = now();
    // The button is still down from the left edge when the pointer moves inside, and that is
    // enough to count as a press.
    m.host.at(t + 5'000).mouse(130, 115, 1);
    m.host.at(t + 20'000).mouse(130, 115, 0);
    m.host.at(t + 25'000).mouse(130, 115, 1);
    m.host.at(t + 40'000).mouse(10, 10, 0);
    int first = 0;
    // 0 means no press yet, so the loop polls until the scripted one arrives. A finished press
    // gives 100 if released inside and 99 if outside.
    while ((first = trackbutton(b)) == 0) {
    }
    EXPECT_EQ(first, 100);
    EXPECT_EQ(mousestate.buttons, 0);
    int second = 0;
    while ((second = trackbutton(b)) == 0) {
    }
    EXPECT_EQ(second, 99);
}

TEST_F(ButtonTest, MouseInsideIsStrict) {
    // mouseinside judges the stored mousestate, so the test sets the fields directly without
    // moving the mouse.
    mousestate.x = 11;
    mousestate.y = 21;
    EXPECT_EQ(mouseinside(10, 20, 30, 40), 1);
    mousestate.x = 10;
    EXPECT_EQ(mouseinside(10, 20, 30, 40), 0);
    mousestate.x = 29;
    mousestate.y = 39;
    EXPECT_EQ(mouseinside(10, 20, 30, 40), 1);
    mousestate.y = 40;
    EXPECT_EQ(mouseinside(10, 20, 30, 40), 0);
    mousestate.x = -5;
    mousestate.y = 25;
    // Taken as unsigned 16-bit values, -10 and -5 would be above 30 and the test would fail.
    EXPECT_EQ(mouseinside(-10, 20, 30, 40), 1);  // signed
}

// One click on a widget without focus both moves the focus there and works it.
TEST_F(ButtonTest, PressOnAnUnfocusedButtonMovesFocusAndActivatesOnRelease) {
    // The lambda below captures nothing, so the buttons it names must be static.
    static button keep, rest;
    keep = {310, 205, 70, 30, JIXULIAN, 0};
    rest = {310, 245, 80, 30, XIUXI, 0};
    drawbutton(rest, LOOK_PLAIN);
    const uint64_t t = now();
    // (350, 260) lies in rest, which spans y 245 to 275, and below keep, which ends at 235 and has
    // the focus at first.
    m.host.at(t + 10'000).mouse(350, 260, 1);
    m.host.at(t + 80'000).mouse(351, 261, 0);
    const actioncode r = focusloop(SCR_EXIT, 2, [](int8_t i) {
        return runbutton(i == 0 ? keep : rest);
    });
    EXPECT_EQ(r, ACT_OK);
    EXPECT_EQ(focusindex, 1);
    // keep ends with ACT_HOVER when the press lands on the other button. focusloop then runs rest,
    // which takes up the same press while it is still held and gives ACT_OK on its release.
    EXPECT_EQ(keep.result, ACT_HOVER);
    EXPECT_EQ(rest.result, ACT_OK);
}

}  // namespace
