// The leaderboard: its face with the three places, the keys and clicks that close it, the
// focus it gives back, its picture under the bevels, and its saved box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mainscreen_setup.h"
#include "records/records.h"

namespace {

using screentests::count;
using screentests::region;
using testing_support::gb2312;

// Fills two places completely and leaves the third without a name. Zeroing the table first makes
// that name an empty string.
class Leaderboard : public ::testing::Test {
protected:
    void SetUp() override {
        resetprogram();
        hiscoretable = {};
        std::strcpy(hiscoretable.names[0], gb2312("王小明").c_str());
        std::strcpy(hiscoretable.names[1], "Li Lei");
        hiscoretable.speeds[0] = 88;
        hiscoretable.speeds[1] = 76;
        hiscoretable.speeds[2] = 30;
        std::strcpy(hiscoretable.dates[0], "26.12.20");
        std::strcpy(hiscoretable.dates[1], "26.11.02");
        std::strcpy(hiscoretable.dates[2], "98.08.08");  // place 3 has no name
        screentests::mainscreen(m);
        screenid = SCR_MAIN;
        focusindex = 3;  // opened from the main menu's "龙虎榜"
    }
    testing_support::machine m;
};

TEST_F(Leaderboard, FaceWithThePlacesInTheBuildsColours) {
    EXPECT_TRUE(testing_support::routineface(m.host, std::string("leaderboard-") + screentests::buildname(), 2'000'000,
                                             host::KEY_ESC, [] { leaderboard(); }));
}

TEST_F(Leaderboard, ClosesOnEnterEscAndAClickOnlyAndGivesTheFocusBack) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        bool click;
    } cases[] = {
        {"Enter", {host::KEY_ENTER}, false},
        {"Esc", {host::KEY_ESC}, false},
        {"a click on OK!", {}, true},
        {"Tab and arrows run the button again", {host::KEY_TAB, host::KEY_SHIFTTAB, host::KEY_UP, host::KEY_DOWN,
                                                  host::KEY_LEFT, host::KEY_RIGHT, host::KEY_ENTER}, false},
    };
    // Taken once, before the first case, so every case must restore the very same screen.
    const auto screen = region(0, 0, 639, 479);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screenid = SCR_MAIN;
        focusindex = 3;
        std::vector<uint8_t> open;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            // Notes the screen just before each key. All seven entries being SCR_INFO shows that
            // Tab, Shift+Tab and the four arrows left the dialog open for Enter.
            m.host.after(200'000).call([&] { open.push_back(screenid); });
            m.host.after(0).key(c.keys[i]);
        }
        if (c.click) m.host.after(200'000).mouse(340, 315, 1).after(50'000).mouse(340, 315, 0);
        leaderboard();
        EXPECT_EQ(open, std::vector<uint8_t>(c.keys.size(), SCR_INFO));
        EXPECT_EQ(screenid, SCR_MAIN);
        EXPECT_EQ(focusindex, 3);
        EXPECT_EQ(region(0, 0, 639, 479), screen) << "the box was not put back";
    }
}

// The picture goes on the face before the bevels: where it reaches the edge the bevels win.
TEST_F(Leaderboard, PictureLiesUnderTheBevels) {
    m.put("test2.pic", screentests::pictureblock(300, 20, MAGENTA));
    // No pixel has the colour -1, so the checks fail if the step never runs.
    int atface = -1, innerright = -1, outerright = -1, beyond = -1;
    // The pixels are read while the dialog is open, because leaderboard() returns only after it
    // has put the screen back. The step pushes the Enter that closes it.
    m.host.after(2'000'000).call([&] {
        atface = pc::pixel(300, 180);
        innerright = pc::pixel(414, 180);
        outerright = pc::pixel(415, 180);
        beyond = pc::pixel(450, 180);
        pc::pushkey(host::KEY_ENTER);
    });
    leaderboard();
    EXPECT_EQ(atface, MAGENTA);
    EXPECT_EQ(innerright, BLACK);
    EXPECT_EQ(outerright, BLACK);
    // Column 450 lies right of the box, whose edge is at 415: the picture is drawn past it uncut.
    EXPECT_EQ(beyond, MAGENTA);
}

// Fields from the records file need not end within their 9 bytes: they are shown cut there.
TEST_F(Leaderboard, UnterminatedDateIsCutAtItsField) {
    // Fills all 9 bytes and leaves no terminator; strcpy would write a tenth byte.
    std::memcpy(hiscoretable.dates[0], "12345678X", 9);
    // The strip starts one column right of the box, where a date read beyond its field would
    // spill.
    const auto outside = region(416, 228, 500, 250);
    std::vector<uint8_t> during;
    int inkofdate = 0;
    m.host.after(2'000'000).call([&] {
        during = region(416, 228, 500, 250);
        // Makes sure that the date is drawn at all, or the strip would stay unchanged for the
        // wrong reason.
        inkofdate = count(330, 230, 405, 247, HZBUILD ? LIGHTMAGENTA : BLUE);
        pc::pushkey(host::KEY_ENTER);
    });
    leaderboard();
    EXPECT_EQ(during, outside);
    EXPECT_GT(inkofdate, 0);
}

// Hands the machine to the function below, since run() is given a function without arguments.
testing_support::machine* running = nullptr;

void leaderboardwithoutmemory() {
    screentests::opengraphics(*running);
    // Armed after the graphics are open, so that the refused block is the one leaderboard() asks
    // for.
    pc::failallocation(0);
    leaderboard();
}

TEST(LeaderboardMemory, NoMemoryForTheBoxEndsWithStatusThree) {
    testing_support::machine m;
    resetprogram();
    running = &m;
    EXPECT_EQ(m.run(leaderboardwithoutmemory), 3);
    running = nullptr;
}

}  // namespace
