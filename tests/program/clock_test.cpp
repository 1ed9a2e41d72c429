// The test clock: 18 or 19 ticks a second, its text in the side panel, chaining, pausing, and
// the typing test's start values.
#include <gtest/gtest.h>

#include <string>

#include "program_script.h"

namespace {

using namespace programtest;

void ticks(int n) {
    for (int k = 0; k < n; ++k) clocktick();
}

// What the clock field shows, against the text drawn alone on a cleared field.
void expectclockshows(const std::string& text) {
    const auto shown = region(536, 255, 614, 272);
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(536, 255, 614, 272);
    drawtext(int16_t(536 + (78 - 8 * int(text.size())) / 2), 255, LIGHTRED, text.c_str());
    EXPECT_EQ(shown, region(536, 255, 614, 272)) << "clock text " << text;
}

TEST(Clock, CountsSecondsOf18Or19TicksAndShowsMinutesAndSeconds) {
    machine m;
    resetprogram();
    preparescreen(m);
    runstats.clockrunning = 1;
    const struct {
        int ticks;          // in all, from the start
        uint16_t elapsed;
        const char* text;
    } cases[] = {
        {18, 0, ""},         // the first second of a minute takes 19 ticks
        {19, 1, "0:1"},
        {36, 1, "0:1"},
        {37, 2, "0:2"},
        {91, 5, "0:5"},      // 19 + 4 x 18
        {110, 6, "0:6"},
        {1074, 59, "0:59"},  // 11 x 91 + 19 + 3 x 18
        {1092, 60, "1:0"},
        {1111, 61, "1:1"},
        {65520, 3600, "60:0"},
    };
    int done = 0;
    for (const auto& c : cases) {
        ticks(c.ticks - done);
        done = c.ticks;
        EXPECT_EQ(runstats.elapsed, c.elapsed) << c.ticks << " ticks";
        EXPECT_STREQ(timetext, c.text);
        expectclockshows(c.text);
    }
    EXPECT_EQ(secondofminute, 0);
    EXPECT_EQ(tickcount, 0);
}

TEST(Clock, ErasesTheOldTextExactly) {
    machine m;
    resetprogram();
    preparescreen(m);
    runstats.clockrunning = 1;
    runstats.elapsed = 599;  // from "9:59" (4 characters) to "10:0" (4 characters)
    ticks(19);
    EXPECT_STREQ(timetext, "10:0");
    ticks(18 * 4 + 19 * 1);
    EXPECT_STREQ(timetext, "10:5");
    expectclockshows("10:5");
    runstats.elapsed = 9;  // a shorter text replaces a longer one
    ticks(18);
    EXPECT_STREQ(timetext, "0:10");
    expectclockshows("0:10");
}

int chained = 0;
void countingvector() { ++chained; }

TEST(Clock, ChainsOnEveryTickAndCountsOnlyWhileRunning) {
    machine m;
    resetprogram();
    preparescreen(m);
    chained = 0;
    oldtickvector = countingvector;
    ticks(40);
    EXPECT_EQ(chained, 40);
    EXPECT_EQ(tickcount, 0);
    EXPECT_EQ(runstats.elapsed, 0);
    runstats.clockrunning = 2;  // only 1 counts
    ticks(40);
    EXPECT_EQ(runstats.elapsed, 0);

    // Paused in the middle of a second, the clock resumes from its tick count.
    runstats.clockrunning = 1;
    ticks(10);
    runstats.clockrunning = 0;
    ticks(100);
    EXPECT_EQ(tickcount, 10);
    runstats.clockrunning = 1;
    ticks(8);
    EXPECT_EQ(runstats.elapsed, 0);
    ticks(1);
    EXPECT_EQ(runstats.elapsed, 1);
    EXPECT_EQ(chained, 40 + 40 + 10 + 100 + 9);
    oldtickvector = nullptr;
}

TEST(Clock, InstalledItCountsEveryTickThatFellDueWhileTheProgramWasBusy) {
    machine m;
    resetprogram();
    preparescreen(m);
    oldtickvector = getvect(0x1C);
    setvect(0x1C, clocktick);
    runstats.clockrunning = 1;
    m.host.at(0).clockjump(60'000'000);  // one minute passes without a safe point
    regpack r;
    r.ax.x = 0x2C00;
    intcall(0x21, r);  // a safe point: the minute's ticks are delivered here
    r.ax.x = 0x2C00;
    intcall(0x21, r);
    EXPECT_GE(runstats.elapsed, 60);
    EXPECT_LE(runstats.elapsed, 61);
    setvect(0x1C, oldtickvector);
    oldtickvector = nullptr;
}

TEST(Clock, ResetPutsTheTypingTestBackToItsStartValues) {
    machine m;
    resetprogram();
    runstats = {5, 6, 7, 8, 9, 1};
    tickcount = 3;
    secondofminute = 44;
    timetext[0] = '1';
    typedline[4] = 'x';
    oldtickvector = countingvector;
    resetprogram();
    EXPECT_EQ(runstats.correct, 0u);
    EXPECT_EQ(runstats.wrong, 0u);
    EXPECT_EQ(runstats.elapsed, 0u);
    EXPECT_EQ(runstats.speed, 0);
    EXPECT_EQ(runstats.accuracy, 0);
    EXPECT_EQ(runstats.clockrunning, 0);
    EXPECT_EQ(tickcount, 0);
    EXPECT_EQ(secondofminute, 0);
    EXPECT_EQ(timetext[0], 0);
    EXPECT_EQ(typedline[4], 0);
    EXPECT_EQ(oldtickvector, nullptr);
}

}  // namespace
