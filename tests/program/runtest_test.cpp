// A test run: four model lines, the nine-row window that wraps, statistics after each line,
// the practice file open for the run only, and files that give no run.
#include <gtest/gtest.h>

#include <string>

#include "program_script.h"

namespace {

using namespace programtest;

struct PracticeRun : ProgramScreen {
    // The practice file as start-up would list it.
    const char* practice(const std::string& bytes) {
        m.put("a.qv", bytes);
        findtexts("*.qv");
        EXPECT_EQ(textcount, 1);
        return textcount ? textnames[0] : "";
    }
};

TEST_F(PracticeRun, FourLinesAheadInANineRowWindowThatWraps) {
    const char* name = practice(practicefile(LINE_A));
    const uint8_t speedcolour = HZBUILD ? LIGHTRED : BLUE;
    m.host.at(300'000).call([&] {
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(rowhasmodel(r)) << r;
        for (int r = 4; r < 9; ++r) EXPECT_FALSE(rowhasmodel(r)) << r;
        EXPECT_EQ(runstats.clockrunning, 1);
        EXPECT_EQ(pc::openfiles(), openbefore + 1);
        EXPECT_EQ(countcolour(536, 230, 614, 246, speedcolour), 0);
    });
    typetext(m.host, LINE_A, 30'000);
    m.host.after(200'000).call([&] {
        EXPECT_TRUE(rowjudged(0));
        EXPECT_TRUE(rowtyped(0));
        EXPECT_TRUE(rowhasmodel(4));  // the line four below the finished one
        EXPECT_FALSE(rowhasmodel(5));
        EXPECT_GT(countcolour(536, 230, 614, 246, speedcolour), 0);  // statistics after the line
        EXPECT_EQ(runstats.correct, 30u);
    });
    for (int k = 0; k < 5; ++k) typetext(m.host, LINE_A, 30'000);
    m.host.after(200'000).call([&] {
        // Six lines done: the seventh is typed in row 6, and row 0, the oldest, holds a fresh
        // line, while rows 1 to 5 keep their judged lines with the typing under them.
        EXPECT_FALSE(rowjudged(0));
        EXPECT_FALSE(rowtyped(0));
        EXPECT_TRUE(rowhasmodel(0));
        for (int r = 1; r < 6; ++r) {
            EXPECT_TRUE(rowjudged(r)) << r;
            EXPECT_TRUE(rowtyped(r)) << r;
        }
        for (int r = 6; r < 9; ++r) {
            EXPECT_FALSE(rowjudged(r)) << r;
            EXPECT_TRUE(rowhasmodel(r)) << r;
        }
        EXPECT_EQ(runstats.correct, 180u);
    });
    for (int k = 0; k < 3; ++k) typetext(m.host, LINE_A, 30'000);
    typetext(m.host, "春眠");
    m.host.after(200'000).call([&] {
        // The tenth line is typed in row 0 again.
        EXPECT_GT(modelink(0, 0, LIGHTBLUE), 0);
        EXPECT_GT(modelink(0, 1, LIGHTBLUE), 0);
        EXPECT_EQ(modelink(0, 2, LIGHTBLUE), 0);
        EXPECT_GT(typedink(0, 0, BLACK), 0);
        EXPECT_FALSE(rowjudged(3));  // refilled after the ninth line, typed in row 8
        EXPECT_TRUE(rowjudged(4));
        EXPECT_EQ(runstats.correct, 272u);
        EXPECT_EQ(runstats.wrong, 0u);
    });
    quitrun(m.host);
    runstats.clockrunning = 0;
    EXPECT_EQ(runtest(name), 1);
    EXPECT_EQ(runstats.clockrunning, 0);
    EXPECT_EQ(textfile, nullptr);
    EXPECT_EQ(pc::openfiles(), openbefore);
}

TEST_F(PracticeRun, APracticeTextShorterThanFourLinesFillsAllFour) {
    const char* name = practice(gb2312("春眠不觉晓\n处处闻啼鸟\n"));
    m.host.at(300'000).call([] {
        for (int r = 0; r < 4; ++r) EXPECT_GT(modelink(r, 29, BLACK), 0) << r;
        EXPECT_EQ(std::string(linebuffer).size(), 60u);
    });
    quitrun(m.host);
    EXPECT_EQ(runtest(name), 1);
}

TEST_F(PracticeRun, ARunClearsItsCountsButKeepsTheClockPhase) {
    const char* name = practice(practicefile(LINE_B));
    runstats = {9, 3, 50, 11, 22, 0};
    tickcount = 5;
    secondofminute = 7;
    m.host.at(50'000).call([] {
        EXPECT_EQ(runstats.correct, 0u);
        EXPECT_EQ(runstats.wrong, 0u);
        EXPECT_EQ(runstats.elapsed, 0u);
        EXPECT_EQ(runstats.clockrunning, 1);
        EXPECT_EQ(tickcount, 5);
        EXPECT_EQ(secondofminute, 7);
    });
    quitrun(m.host);
    EXPECT_EQ(runtest(name), 1);
}

TEST_F(PracticeRun, AFileThatLosesItsTextDuringTheRunEndsIt) {
    m.put("a.qv", practicefile(LINE_A));
    mouseshow();
    // The file is emptied on disk while the first line is typed. The stream still holds what
    // it had read ahead, but by the sixth line at the latest it wraps and finds nothing.
    m.host.at(300'000).call([&] {
        EXPECT_FALSE(pc::pointer().visible);
        m.put("a.qv", "");
    });
    for (int k = 0; k < 6; ++k) typetext(m.host, LINE_A, 30'000);
    EXPECT_EQ(runtest("a.qv"), 0);
    EXPECT_EQ(runstats.clockrunning, 0);
    EXPECT_GE(runstats.correct, 30u);
    EXPECT_EQ(runstats.correct % 30, 0u);  // it ended at a line's end
    EXPECT_EQ(textfile, nullptr);
    EXPECT_EQ(pc::openfiles(), openbefore);
    EXPECT_TRUE(pc::pointer().visible);
}

TEST_F(PracticeRun, AFileThatGivesNoTextGivesNoRun) {
    const struct {
        const char* what;
        const char* file;  // nullptr: no file at all
        std::string bytes;
    } cases[] = {
        {"missing", nullptr, ""},
        {"empty", "empty.qv", ""},
        {"ASCII only", "ascii.qv", "hello world\r\nsecond line\r\n"},
        {"bytes below A0h only", "low.qv", "\x80\x9F\x41\n\x9F\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file) m.put(c.file, c.bytes);
        const uint64_t drawn = pc::videochanges();
        runstats.clockrunning = 0;
        EXPECT_EQ(runtest(c.file ? c.file : "none.qv"), 0);
        EXPECT_EQ(runstats.clockrunning, 0);
        EXPECT_EQ(textfile, nullptr);
        EXPECT_EQ(pc::openfiles(), openbefore);
        EXPECT_EQ(pc::videochanges(), drawn);
    }
}

}  // namespace
