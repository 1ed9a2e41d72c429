// Speed and accuracy in the side panel, and the quit dialog: its warning, pausing the clock,
// going on, quitting and handing the run to the records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "program_script.h"

namespace {

using namespace programtest;

// Runs showstats and quitdialog on a simulated machine, then compares the global run state and the
// screen's pixels with expected values. The dialog tests queue their keys, clicks and mid-dialog
// checks on m.host before calling quitdialog, because that call returns only once a button has
// been chosen. Whatever must hold while the dialog is open is therefore checked in a queued
// callback, and the outcome after the return. The colours depend on the build, which HZBUILD
// selects.
const uint8_t SPEEDCOLOUR = HZBUILD ? LIGHTRED : BLUE;
const uint8_t ACCURACYCOLOUR = HZBUILD ? LIGHTRED : LIGHTGREEN;
const uint8_t WARNCOLOUR = HZBUILD ? LIGHTMAGENTA : LIGHTRED;
const uint8_t ASKCOLOUR = HZBUILD ? YELLOW : BLUE;

// The panel strip at y shows exactly this text (drawn again by paneltext, nothing changes).
void expectpanel(int16_t y, const std::string& text, uint8_t colour) {
    // Captured before paneltext draws, otherwise the strip would be compared with itself.
    const auto shown = region(536, y, 614, y + 16);
    paneltext(y, text.c_str(), colour);
    EXPECT_EQ(shown, region(536, y, 614, y + 16)) << "panel text at " << y;
}

TEST(ShowStats, SpeedAndAccuracyFromTheCounts) {
    machine m;
    resetprogram();
    preparescreen(m);
    const struct {
        uint32_t correct;
        uint16_t wrong, elapsed;
        // Both are truncated: 2 right and 1 wrong give 200 / 3 = 66, and one error in 100001 gives
        // 99 rather than 100.
        int16_t speed, accuracy;
    } cases[] = {
        {7, 0, 61, 6, 100},  // 420 / 61, truncated
        {2, 1, 0, 0, 66},    // no second yet: speed 0
        {0, 0, 0, 0, 0},     // nothing typed: accuracy 0
        {0, 5, 10, 0, 0},
        {300, 0, 600, 30, 100},
        {100000, 1, 1, int16_t(6000000 & 0xFFFF), 99},  // the speed keeps its low 16 bits
    };
    // Puts other pixels into the strip where the accuracy goes, so the first case does not start
    // from a blank one.
    drawtext(540, 330, LIGHTGREEN, gb2312(" 正确率").c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.correct);
        runstats.correct = c.correct;
        runstats.wrong = c.wrong;
        runstats.elapsed = c.elapsed;
        showstats();
        EXPECT_EQ(runstats.speed, c.speed);
        EXPECT_EQ(runstats.accuracy, c.accuracy);
        // Printed unsigned: the last case holds -29312 as int16_t, but the panel must read 36224.
        expectpanel(230, std::to_string(uint16_t(c.speed)) + gb2312("字/分"), SPEEDCOLOUR);
        expectpanel(330, std::to_string(c.accuracy) + gb2312("％"), ACCURACYCOLOUR);
    }
}

// As when a running test opens the quit dialog: the pointer hidden, the clock running.
void preparequit(machine& m) {
    resetprogram();
    preparescreen(m);
    mouseinit();
    mouseshow();
    mousehide();
    runstats.clockrunning = 1;
    m.host.at(100'000);
}

struct QuitDialogInARun : ::testing::Test {
    machine m;
    void SetUp() override { preparequit(m); }
};

TEST_F(QuitDialogInARun, WarnsOnlyWhileTheRunIsShorterThanTenMinutes) {
    const struct {
        uint16_t elapsed;
        bool warning;
    } cases[] = {{0, true}, {599, true}, {600, false}, {65535, false}};
    // 599 and 600 sit on either side of the ten-minute limit in seconds; 65535 is the largest
    // value the field can hold.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        runstats.elapsed = c.elapsed;
        m.host.after(100'000).call([&] {
            // The question's colour shows that the dialog is drawn, so a missing warning colour
            // cannot simply mean an empty screen.
            EXPECT_GT(countcolour(180, 170, 380, 186, ASKCOLOUR), 0);
            EXPECT_EQ(countcolour(160, 200, 390, 217, WARNCOLOUR) > 0, c.warning);
        });
        // Queued behind the check above, so the dialog is still open when the pixels are counted.
        m.host.after(10'000).key(host::KEY_ESC);  // on "继续测试": the run goes on
        EXPECT_EQ(quitdialog(), 0);
        EXPECT_EQ(runstats.clockrunning, 1);
    }
}

TEST_F(QuitDialogInARun, GoingOnPutsTheScreenBackWithThePointerStillHidden) {
    // Lies under the dialog, so a background that is not restored shows up as a difference.
    drawtext(200, 200, BLACK, gb2312("春眠不觉晓").c_str());
    const auto before = host::capturecolours();
    m.host.after(100'000).call([] {
        EXPECT_EQ(screenid, SCR_QUIT);
        EXPECT_EQ(focusindex, 0);
        EXPECT_TRUE(pc::pointer().visible);
        EXPECT_EQ(runstats.clockrunning, 0);
    });
    m.host.after(10'000).key(host::KEY_ENTER);
    EXPECT_EQ(quitdialog(), 0);
    EXPECT_EQ(runstats.clockrunning, 1);
    EXPECT_FALSE(pc::pointer().visible);
    EXPECT_TRUE(host::capturecolours() == before);
}

TEST_F(QuitDialogInARun, TheClockStandsStillWhileTheDialogIsOpen) {
    oldtickvector = getvect(0x1C);
    // With the tick handler installed, the frozen time is tested against real ticks, not against a
    // clock that nothing drives.
    setvect(0x1C, clocktick);
    runstats.elapsed = 42;
    tickcount = 7;
    std::strcpy(timetext, "0:42");
    drawtext(559, 255, LIGHTRED, timetext);
    std::vector<uint8_t> clockfield;
    // Taken once the dialog is open, as the reference for the comparison after the jump.
    m.host.after(50'000).call([&] { clockfield = region(536, 255, 614, 272); });
    // Five seconds are about 91 timer ticks, enough to change both counters and the drawn time if
    // the clock were not paused.
    m.host.after(10'000).clockjump(5'000'000);
    m.host.after(100'000).call([&] {
        EXPECT_EQ(runstats.elapsed, 42);
        EXPECT_EQ(tickcount, 7);
        EXPECT_EQ(region(536, 255, 614, 272), clockfield);
    });
    m.host.after(10'000).key(host::KEY_ENTER);
    EXPECT_EQ(quitdialog(), 0);
    // Going on, the clock resumes from its tick count: 12 more ticks complete second 43.
    regpack r;
    // The DOS time calls let virtual time pass; the bound of 2000 turns a clock that never resumes
    // into a failure instead of an endless loop.
    for (int k = 0; k < 2000 && runstats.elapsed == 42; ++k) {
        r.ax.x = 0x2C00;
        intcall(0x21, r);
    }
    EXPECT_EQ(runstats.elapsed, 43);
    // Reached even when an EXPECT above fails, so clocktick does not stay installed after the
    // test.
    setvect(0x1C, oldtickvector);
    oldtickvector = nullptr;
}

// Esc presses the focused button just as Enter does, so after Tab it quits the run instead of
// cancelling the dialog.
TEST(QuitDialog, TheFocusedButtonDecides) {
    const struct {
        const char* what;
        void (*script)(host::headless&);
        uint8_t result;
    } cases[] = {
        {"Enter on 继续测试", [](host::headless& h) { h.after(100'000).key(host::KEY_ENTER); }, 0},
        {"Esc on 继续测试", [](host::headless& h) { h.after(100'000).key(host::KEY_ESC); }, 0},
        {"Tab, Enter on 不玩了",
         [](host::headless& h) { h.after(100'000).key(host::KEY_TAB).after(50'000).key(host::KEY_ENTER); }, 1},
        {"Tab, Esc on 不玩了",
         [](host::headless& h) { h.after(100'000).key(host::KEY_TAB).after(50'000).key(host::KEY_ESC); }, 1},
        {"Shift-Tab wraps to 不玩了",
         [](host::headless& h) { h.after(100'000).key(host::KEY_SHIFTTAB).after(50'000).key(host::KEY_ENTER); }, 1},
        {"Tab twice wraps back to 继续测试",
         [](host::headless& h) {
             h.after(100'000).key(host::KEY_TAB).after(50'000).key(host::KEY_TAB);
             h.after(50'000).key(host::KEY_ENTER);
         },
         0},
        {"Right moves to 不玩了",
         [](host::headless& h) { h.after(100'000).key(host::KEY_RIGHT).after(50'000).key(host::KEY_ENTER); }, 1},
        {"a click on 不玩了",
         [](host::headless& h) { h.after(100'000).mouse(320, 255, 1).after(50'000).mouse(320, 255, 0); }, 1},
        {"a click on 继续测试",
         [](host::headless& h) { h.after(100'000).mouse(220, 255, 1).after(50'000).mouse(220, 255, 0); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new machine for each case keeps one script's events and screen out of the next.
        machine m;
        preparequit(m);
        runstats.correct = 7;
        runstats.elapsed = 61;
        c.script(m.host);
        EXPECT_EQ(quitdialog(), c.result);
        // Quitting leaves the clock stopped and the pointer shown; going on restores the running
        // clock and the hidden pointer.
        EXPECT_EQ(runstats.clockrunning, c.result == 1 ? 0 : 1);
        EXPECT_EQ(pc::pointer().visible, c.result == 1);
        if (c.result == 1) {
            EXPECT_EQ(runstats.speed, 6);  // the final statistics are shown
            expectpanel(230, "6" + gb2312("字/分"), SPEEDCOLOUR);
        }
    }
}

TEST(QuitDialog, QuittingOffersTheRunToTheRecords) {
    const struct {
        uint16_t elapsed;
        bool entered;
    } cases[] = {{599, false}, {600, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        machine m;
        preparequit(m);
        loadrecords();
        std::strcpy(playername, gb2312("张三").c_str());
        // At 599 seconds the speed also truncates to 40 (24000 / 599), so only the elapsed time
        // separates the two cases.
        runstats.correct = 400;  // 40 characters a minute at ten minutes: a new best
        runstats.elapsed = c.elapsed;
        m.host.after(100'000).key(host::KEY_TAB).after(50'000).key(host::KEY_ENTER);
        bool boardopen = false;
        if (c.entered) {
            // Sampled while the leaderboard is open, since screenid is SCR_MAIN again by the time
            // quitdialog returns.
            m.host.after(200'000).call([&] { boardopen = screenid == SCR_INFO; });
            m.host.after(10'000).key(host::KEY_ENTER);  // closes the leaderboard
        }
        EXPECT_EQ(quitdialog(), 1);
        EXPECT_EQ(boardopen, c.entered);
        // The leaderboard gives the main screen back on closing; without it the quit
        // dialog's screen stays set.
        EXPECT_EQ(screenid, c.entered ? SCR_MAIN : SCR_QUIT);
        EXPECT_EQ(m.exists("test.dat"), c.entered);
        if (c.entered) {
            hiscorerecord saved;
            const std::string bytes = m.read("test.dat");
            // ASSERT stops here on a wrong size, before memcpy could read past the end of the
            // string.
            ASSERT_EQ(bytes.size(), sizeof saved);
            std::memcpy(&saved, bytes.data(), sizeof saved);
            EXPECT_EQ(std::string(saved.names[0]), gb2312("张三"));
            const uint16_t best = saved.speeds[0];  // a copy: the packed field is unaligned
            EXPECT_EQ(best, 40);
        }
    }
}

}  // namespace
