// The whole program on the headless host, from its start values in a fresh directory: the
// road of one test from the name to "休息休息", ten minutes against the records, and twenty
// runs in a row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_script.h"

namespace {

using namespace programtest;
using host::headless;

// The same line as LINE_A but for its last character, so that the two files can be told
// apart while a run types either of them right.
const std::string LINE_A2 = LINE_A.substr(0, LINE_A.size() - 3) + "雪";

void expectcounts(headless& h, uint32_t correct, uint16_t wrong) {
    h.after(150'000).call([correct, wrong] {
        EXPECT_EQ(runstats.correct, correct);
        EXPECT_EQ(runstats.wrong, wrong);
    });
}

TEST(Program, TheRoadOfOneTest) {
    machine m;
    freshprogram(m);
    m.put("a.qv", practicefile(LINE_A));
    m.put("b.qv", practicefile(LINE_A2));
    m.put("test.dat", recordsfile(OLDRECORDS));
    const std::vector<std::string> listed = listedtexts();
    ASSERT_EQ(listed.size(), 2u);
    auto lineof = [&](int k) { return isfilea(listed[size_t(k)]) ? LINE_A : LINE_A2; };
    headless& h = m.host;
    uint32_t openfiles = 0;

    entername(h);
    h.after(300'000).call([&] {
        EXPECT_EQ(screenid, SCR_MAIN);
        EXPECT_EQ(focusindex, 0);
        openfiles = pc::openfiles();
    });

    // "测试", the second file by keys.
    h.after(100'000).key(host::KEY_ENTER).after(300'000).key(host::KEY_DOWN);
    h.after(100'000).key(host::KEY_ENTER);
    h.after(300'000).call([&] {
        EXPECT_EQ(std::string(linebuffer), gb2312(lineof(1)));
        EXPECT_EQ(pc::openfiles(), openfiles + 1);
        EXPECT_EQ(runstats.clockrunning, 1);
    });
    // Right, wrong, half-width and late-trail-byte entries, each taken back.
    const std::string first = gb2312("春");
    typetext(h, "春");
    expectcounts(h, 1, 0);
    h.after(10'000).key(host::KEY_BACKSPACE);
    expectcounts(h, 0, 0);
    typetext(h, "晓");
    expectcounts(h, 0, 1);
    h.after(10'000).key(host::KEY_BACKSPACE);
    expectcounts(h, 0, 0);
    typetext(h, "a");
    expectcounts(h, 0, 1);
    h.after(10'000).key(host::KEY_BACKSPACE);
    expectcounts(h, 0, 0);
    h.after(50'000).key(bytekey(uint8_t(first[0])));
    h.after(100'000).call([] {
        EXPECT_EQ(runstats.wrong, 1);
        EXPECT_EQ(typedline[1], 0);
    });
    h.after(10'000).key(bytekey(uint8_t(first[1])));
    expectcounts(h, 0, 2);
    h.after(10'000).key(host::KEY_BACKSPACE).after(100'000).key(host::KEY_BACKSPACE);
    expectcounts(h, 0, 0);
    // Esc, then "继续测试": the clock stops while the dialog is open and goes on after it.
    h.after(50'000).key(host::KEY_ESC);
    h.after(200'000).call([] {
        EXPECT_EQ(screenid, SCR_QUIT);
        EXPECT_EQ(runstats.clockrunning, 0);
    });
    h.after(10'000).key(host::KEY_ENTER);
    h.after(200'000).call([] { EXPECT_EQ(runstats.clockrunning, 1); });
    // Six lines: each finished line is followed by one four rows below, and the seventh
    // line's window has wrapped onto row 0.
    for (int k = 0; k < 6; ++k) typetext(h, lineof(1), 30'000);
    h.after(300'000).call([] {
        EXPECT_EQ(runstats.correct, 180u);
        EXPECT_EQ(runstats.wrong, 0u);
        EXPECT_FALSE(rowjudged(0));
        EXPECT_TRUE(rowhasmodel(0));
        for (int r = 1; r < 6; ++r) EXPECT_TRUE(rowjudged(r)) << r;
        EXPECT_GT(runstats.elapsed, 0);
        EXPECT_GT(runstats.speed, 0);
        EXPECT_EQ(runstats.accuracy, 100);
    });
    // Esc, "不玩了" well before ten minutes: no record, no leaderboard, back on "测试".
    quitrun(h);
    h.after(300'000).call([&] {
        EXPECT_EQ(screenid, SCR_MAIN);
        EXPECT_EQ(focusindex, 0);
        EXPECT_EQ(pc::openfiles(), openfiles);
        EXPECT_EQ(m.read("test.dat"), recordsfile(OLDRECORDS));
    });

    // "测试" again, the first file by a double click.
    h.after(100'000).key(host::KEY_ENTER);
    h.after(300'000).mouse(300, 170, 1).after(50'000).mouse(300, 170, 0);
    h.after(100'000).mouse(300, 170, 1).after(50'000).mouse(300, 170, 0);
    h.after(300'000).call([&] {
        EXPECT_EQ(std::string(linebuffer), gb2312(lineof(0)));
        EXPECT_EQ(runstats.correct, 0u);
    });
    typetext(h, "春眠");
    quitrun(h);
    // Leaving by "退出" and "休息休息".
    h.after(300'000).key(host::KEY_TAB).after(100'000).key(host::KEY_TAB);
    h.after(100'000).key(host::KEY_ENTER);
    h.after(300'000).call([] { EXPECT_EQ(screenid, SCR_EXIT); });
    h.after(10'000).key(host::KEY_TAB).after(100'000).key(host::KEY_ENTER);

    EXPECT_EQ(m.run(velmorin), 0);
    EXPECT_TRUE(h.scriptdone());
    EXPECT_EQ(runstats.correct, 2u);
    EXPECT_EQ(m.read("test.dat"), recordsfile(OLDRECORDS));
    EXPECT_FALSE(pc::graphicsopen());
    EXPECT_EQ(oldtickvector, nullptr);
}

TEST(Program, TenMinutesEarnAPlaceAndNineMinutes59DoNot) {
    const struct {
        uint16_t seconds;
        bool entered;
    } cases[] = {{599, false}, {600, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        machine m;
        readywithrecords(m);
        headless& h = m.host;
        starttest(h);
        // 35 right characters: at ten minutes 3 a minute, between places 1 and 2.
        typetext(h, LINE_A, 30'000);
        typetext(h, "春眠不觉晓", 30'000);
        escat(h, c.seconds);
        h.call([&] {
            EXPECT_EQ(screenid, SCR_QUIT);
            EXPECT_EQ(runstats.elapsed, c.seconds);
            EXPECT_EQ(runstats.correct, 35u);
            const int warning = countcolour(160, 200, 390, 217, HZBUILD ? LIGHTMAGENTA : LIGHTRED);
            EXPECT_EQ(warning > 0, !c.entered);
            EXPECT_EQ(std::string(timetext), c.seconds == 600 ? "10:0" : "9:59");
        });
        h.after(10'000).key(host::KEY_TAB).after(100'000).key(host::KEY_ENTER);
        h.after(300'000).call([&] {
            EXPECT_EQ(runstats.speed, 3);
            EXPECT_EQ(screenid == SCR_INFO, c.entered);  // the leaderboard
        });
        if (c.entered) h.after(10'000).key(host::KEY_ENTER);
        h.after(300'000).call([&] {
            EXPECT_EQ(screenid, SCR_MAIN);
            EXPECT_EQ(focusindex, 0);
        });
        rest(h);
        EXPECT_EQ(m.run(velmorin), 0);
        EXPECT_TRUE(h.scriptdone());
        const recordentry newrecords[3] = {OLDRECORDS[0], {"张三", 3, "26.12.22"}, OLDRECORDS[1]};
        EXPECT_EQ(m.read("test.dat"), recordsfile(c.entered ? newrecords : OLDRECORDS));
    }
}

TEST(Program, TwentyRunsInARowLeaveNoFileOpen) {
    machine m;
    freshprogram(m);
    m.put("a.qv", practicefile(LINE_A));
    headless& h = m.host;
    uint32_t openfiles = 0;
    entername(h);
    h.after(300'000).call([&] { openfiles = pc::openfiles(); });
    int runs = 0;
    for (int k = 0; k < 20; ++k) {
        h.after(100'000).key(host::KEY_ENTER).after(300'000).key(host::KEY_ENTER);
        h.after(300'000).call([&] {
            ++runs;
            EXPECT_EQ(pc::openfiles(), openfiles + 1);
        });
        typetext(h, "春眠");
        quitrun(h, 100'000);
        h.after(300'000).call([&] {
            EXPECT_EQ(screenid, SCR_MAIN);
            EXPECT_EQ(pc::openfiles(), openfiles);
        });
    }
    rest(h);
    EXPECT_EQ(m.run(velmorin), 0);
    EXPECT_EQ(runs, 20);
    EXPECT_EQ(runstats.correct, 2u);
    EXPECT_EQ(pc::openfiles(), openfiles);
}

TEST(Program, APracticeFileThatGivesNoTextStartsNoTest) {
    const struct {
        const char* what;
        bool removed;  // gone after start-up listed it
        std::string bytes;
    } cases[] = {
        {"no model text", false, "only ASCII\r\nhere\r\n"},
        {"empty", false, ""},
        {"cannot be opened", true, practicefile(LINE_A)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine m;
        freshprogram(m);
        m.put("a.qv", c.bytes);
        headless& h = m.host;
        entername(h);
        if (c.removed) h.after(200'000).call([&] { std::filesystem::remove(m.dir / "a.qv"); });
        uint32_t openfiles = 0;
        h.after(300'000).call([&] { openfiles = pc::openfiles(); });
        // "测试" and Enter on the file; then "测试" and "确定".
        h.after(10'000).key(host::KEY_ENTER).after(300'000).key(host::KEY_ENTER);
        h.after(300'000).call([&] {
            EXPECT_EQ(screenid, SCR_MAIN);
            EXPECT_EQ(focusindex, 0);
            EXPECT_EQ(runstats.clockrunning, 0);
            EXPECT_EQ(pc::openfiles(), openfiles);
            EXPECT_FALSE(rowhasmodel(0));
            EXPECT_TRUE(std::string(timetext).empty());
        });
        h.after(10'000).key(host::KEY_ENTER).after(300'000).key(host::KEY_TAB);
        h.after(100'000).key(host::KEY_ENTER);
        h.after(300'000).call([&] {
            EXPECT_EQ(screenid, SCR_MAIN);
            EXPECT_EQ(runstats.clockrunning, 0);
        });
        rest(h);
        EXPECT_EQ(m.run(velmorin), 0);
        EXPECT_TRUE(h.scriptdone());
    }
}

}  // namespace
