// The exit and About dialogs: their faces, the focus moves and results, the focus they give
// back to the main menu, the About picture, the pointer while they run (the leaderboard's
// too), and the screen put back on closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "mainscreen_setup.h"
#include "records/records.h"

namespace {

using screentests::count;
using screentests::region;

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        resetprogram();
        loadrecords();
        screentests::mainscreen(m);
    }
    // Keys one after another, then an optional click (press and release) at (x, y).
    void script(const std::vector<uint16_t>& keys, int x = -1, int y = -1) {
        for (uint16_t k : keys) m.host.after(200'000).key(k);
        if (x >= 0) m.host.after(200'000).mouse(x, y, 1).after(50'000).mouse(x, y, 0);
    }
    testing_support::machine m;
};

TEST_F(Dialogs, ExitDialogFace) {
    EXPECT_TRUE(testing_support::routineface(m.host, std::string("exitdialog-") + screentests::buildname(), 2'000'000,
                                             host::KEY_ESC, [] { exitdialog(); }));
}

TEST_F(Dialogs, ExitDialogRestsOnlyWhenTheRestButtonIsActivated) {
    using namespace host;
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        int x, y;
        uint8_t result;
    } cases[] = {
        {"Enter on the first button", {KEY_ENTER}, -1, -1, 0},
        {"Tab, Enter", {KEY_TAB, KEY_ENTER}, -1, -1, 1},
        {"Esc", {KEY_ESC}, -1, -1, 0},
        {"Esc with the rest button focused", {KEY_TAB, KEY_ESC}, -1, -1, 0},
        {"Tab wraps back to the first", {KEY_TAB, KEY_TAB, KEY_ENTER}, -1, -1, 0},
        {"Shift-Tab from the first goes to the last", {KEY_SHIFTTAB, KEY_ENTER}, -1, -1, 1},
        {"Down moves like Tab", {KEY_DOWN, KEY_ENTER}, -1, -1, 1},
        {"Right twice wraps", {KEY_RIGHT, KEY_RIGHT, KEY_ENTER}, -1, -1, 0},
        {"Up moves like Shift-Tab", {KEY_UP, KEY_ENTER}, -1, -1, 1},
        {"Left twice wraps", {KEY_LEFT, KEY_LEFT, KEY_ENTER}, -1, -1, 0},
        {"a click on the rest button", {}, 350, 260, 1},
        {"a click on the first button", {}, 345, 220, 0},
    };
    const auto screen = region(0, 0, 639, 479);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screenid = SCR_MAIN;
        focusindex = 2;
        script(c.keys, c.x, c.y);
        EXPECT_EQ(exitdialog(), c.result);
        EXPECT_EQ(screenid, c.result ? SCR_EXIT : SCR_MAIN);
        EXPECT_EQ(focusindex, c.result ? 1 : 2);
        EXPECT_EQ(region(0, 0, 639, 479), screen) << "the box was not put back";
    }
}

TEST_F(Dialogs, AboutDialogFace) {
    EXPECT_TRUE(testing_support::routineface(m.host, std::string("about-") + screentests::buildname(), 2'000'000,
                                             host::KEY_ESC, [] { aboutdialog(); }));
}

TEST_F(Dialogs, AboutDialogClosesOnItsButtonOrEscAndFocusesAbout) {
    using namespace host;
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        int x, y;
    } cases[] = {
        {"Enter", {KEY_ENTER}, -1, -1},
        {"Esc", {KEY_ESC}, -1, -1},
        {"a click on the button", {}, 355, 255},
        {"Tab and arrows run the button again", {KEY_TAB, KEY_SHIFTTAB, KEY_UP, KEY_RIGHT, KEY_ESC}, -1, -1},
    };
    const auto screen = region(0, 0, 639, 479);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screenid = SCR_MAIN;
        focusindex = 1;
        std::vector<uint8_t> open;
        for (uint16_t k : c.keys) {
            m.host.after(200'000).call([&] { open.push_back(screenid); });
            m.host.after(0).key(k);
        }
        if (c.x >= 0) script({}, c.x, c.y);
        aboutdialog();
        EXPECT_EQ(open, std::vector<uint8_t>(c.keys.size(), SCR_INFO));
        EXPECT_EQ(screenid, SCR_MAIN);
        EXPECT_EQ(focusindex, 1);
        EXPECT_EQ(region(0, 0, 639, 479), screen) << "the box was not put back";
    }
}

// Each dialog hides the pointer only while it draws: it is visible while the dialog waits
// for the player, and the dialog leaves the driver's show count as it found it.
TEST_F(Dialogs, PointerShowsWhileADialogRunsAndStaysAsItWas) {
    struct Case {
        const char* what;
        void (*open)();
    } cases[] = {
        {"exit", [] { exitdialog(); }},
        {"About", [] { aboutdialog(); }},
        {"leaderboard", [] { leaderboard(); }},
    };
    mouseshow();  // as after the name entry
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool during = false;
        m.host.after(200'000).call([&] { during = pc::pointer().visible; });
        m.host.after(0).key(host::KEY_ESC);
        c.open();
        EXPECT_TRUE(during);
        EXPECT_TRUE(pc::pointer().visible);
        mousehide();  // one hide more: the pointer shows again after exactly one show
        EXPECT_FALSE(pc::pointer().visible);
        mouseshow();
        EXPECT_TRUE(pc::pointer().visible);
    }
}

// "test1.pic" goes at (160, 185) over the texts already drawn there.
TEST_F(Dialogs, AboutPictureCoversTheTexts) {
    m.put("test1.pic", screentests::pictureblock(100, 30, GREEN));
    int picture = -1, beside = -1, below = -1;
    m.host.after(2'000'000).call([&] {
        picture = count(160, 185, 259, 214, GREEN);
        beside = pc::pixel(260, 200);
        below = pc::pixel(200, 215);
        pc::pushkey(host::KEY_ENTER);
    });
    aboutdialog();
    EXPECT_EQ(picture, 100 * 30);
    EXPECT_NE(beside, GREEN);
    EXPECT_NE(below, GREEN);
}

}  // namespace
