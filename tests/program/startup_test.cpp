// Start-up and shutdown of the whole program in each build: the stops with their statuses and
// messages, the order of pointer and tick handler, the softened greys, the main menu's focus.
#include <gtest/gtest.h>

#include <string>

#include "program_script.h"

namespace {

using namespace programtest;

// A PC whose Chinese system finds no glyphs to read.
const pc::poweronsettings NOCHINESESYSTEM{.unifont = "/nonexistent"};

TEST(StartUp, UcWithoutTheChineseSystemStopsWithStatus1BeforeAnythingElse) {
    if constexpr (HZBUILD) GTEST_SKIP() << "velmorin-hz needs no Chinese system";
    // With or without a practice file, the first check decides, before any file search.
    for (bool withtext : {false, true}) {
        SCOPED_TRACE(withtext);
        machine m(NOCHINESESYSTEM);
        resetprogram();
        if (withtext) m.put("a.qv", practicefile(LINE_A));
        EXPECT_EQ(m.run(velmorin), 1);
        EXPECT_EQ(m.host.output(), "Please run UCDOS first !\n");
        EXPECT_FALSE(m.host.graphicsshown());
        EXPECT_EQ(textcount, 0);
    }
}

TEST(StartUp, HzRunsWithoutTheChineseSystem) {
    if constexpr (!HZBUILD) GTEST_SKIP() << "velmorin-uc needs the Chinese system";
    machine m(NOCHINESESYSTEM);
    freshprogram(m);
    m.put("a.qv", practicefile(LINE_A));
    entername(m.host);
    m.host.after(300'000).call([] { EXPECT_EQ(screenid, SCR_MAIN); });
    rest(m.host);
    EXPECT_EQ(m.run(velmorin), 0);
    EXPECT_EQ(m.host.output(), "");
}

TEST(StartUp, UcWithoutPracticeFilesStopsWithStatus2BeforeTheGraphicsMode) {
    if constexpr (HZBUILD) GTEST_SKIP() << "velmorin-hz looks for practice files after the name";
    machine m;
    resetprogram();
    m.put("notes.txt", "no practice text here");
    EXPECT_EQ(m.run(velmorin), 2);
    EXPECT_EQ(m.host.output(), "Not found test file !\n");
    EXPECT_FALSE(m.host.graphicsshown());
}

TEST(StartUp, HzWithoutItsFontFileStopsWithStatus4BeforeTheGraphicsMode) {
    if constexpr (!HZBUILD) GTEST_SKIP() << "velmorin-uc has no font file";
    machine m;
    resetprogram();
    m.put("a.qv", practicefile(LINE_A));
    EXPECT_EQ(m.run(velmorin), 4);
    EXPECT_EQ(m.host.output(), "Not found hzk16 !\n");
    EXPECT_FALSE(m.host.graphicsshown());
}

TEST(StartUp, HzWithoutPracticeFilesReachesTheMenuAndStartsNoTest) {
    if constexpr (!HZBUILD) GTEST_SKIP() << "velmorin-uc stops with status 2";
    machine m;
    freshprogram(m);
    entername(m.host);
    m.host.after(300'000).call([] {
        EXPECT_EQ(textcount, 0);
        EXPECT_EQ(screenid, SCR_MAIN);
    });
    // "测试": the empty list, then Enter and "确定"; back on "测试" each time.
    m.host.after(100'000).key(host::KEY_ENTER).after(300'000).key(host::KEY_ENTER);
    m.host.after(300'000).call([] {
        EXPECT_EQ(screenid, SCR_MAIN);
        EXPECT_EQ(focusindex, 0);
        EXPECT_EQ(runstats.clockrunning, 0);
    });
    m.host.after(100'000).key(host::KEY_ENTER).after(300'000).key(host::KEY_TAB);
    m.host.after(100'000).key(host::KEY_ENTER);
    m.host.after(300'000).call([] {
        EXPECT_EQ(screenid, SCR_MAIN);
        EXPECT_EQ(focusindex, 0);
        EXPECT_EQ(textfile, nullptr);
    });
    rest(m.host);
    EXPECT_EQ(m.run(velmorin), 0);
}

// velmorin-uc lists the practice files before the graphics mode, velmorin-hz after the name:
// a file that appears during the name entry is listed by velmorin-hz only.
TEST(StartUp, ThePracticeFilesAreListedBeforeTheGraphicsOrAfterTheName) {
    machine m;
    freshprogram(m);
    m.put("b.qv", practicefile(LINE_B));
    m.host.at(300'000).call([&] {
        EXPECT_TRUE(pc::graphicsopen());
        m.put("a.qv", practicefile(LINE_A));
    });
    entername(m.host, 400'000);
    m.host.after(300'000).call([] {
        EXPECT_EQ(screenid, SCR_MAIN);
        EXPECT_EQ(textcount, HZBUILD ? 2 : 1);
    });
    rest(m.host);
    EXPECT_EQ(m.run(velmorin), 0);
}

TEST(StartUp, ThePointerAndTheClockComeAfterTheNameAndGoAfterTheGraphics) {
    machine m;
    freshprogram(m);
    m.put("a.qv", practicefile(LINE_A));
    m.host.at(300'000).call([] {
        EXPECT_TRUE(pc::graphicsopen());
        EXPECT_FALSE(pc::pointer().visible);  // the name entry runs without a pointer
        EXPECT_NE(getvect(0x1C), clocktick);
        EXPECT_EQ(oldtickvector, nullptr);
    });
    entername(m.host, 400'000);
    m.host.after(300'000).call([] {
        EXPECT_TRUE(pc::pointer().visible);
        EXPECT_EQ(getvect(0x1C), clocktick);
        EXPECT_NE(oldtickvector, nullptr);
        EXPECT_EQ(runstats.clockrunning, 0);
        EXPECT_EQ(std::string(playername), gb2312("张三"));
    });
    rest(m.host);
    EXPECT_EQ(m.run(velmorin), 0);
    EXPECT_FALSE(pc::graphicsopen());
    EXPECT_NE(getvect(0x1C), clocktick);
    EXPECT_EQ(oldtickvector, nullptr);
    EXPECT_EQ(m.host.output(), "");
    EXPECT_FALSE(m.exists("test.dat"));  // nothing is written at shutdown
}

TEST(StartUp, TheThreeGreysAreSoftened) {
    machine m;
    freshprogram(m);
    m.put("a.qv", practicefile(LINE_A));
    entername(m.host);
    m.host.after(300'000).call([] {
        const struct {
            uint8_t colour;
            int level;  // of 63
        } greys[] = {{DARKGRAY, 32}, {LIGHTGRAY, 48}, {WHITE, 56}};
        for (const auto& g : greys) {
            const uint32_t rgb = pc::rgb(g.colour);
            const int r = int(rgb >> 16), gr = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
            EXPECT_EQ(r, gr);
            EXPECT_EQ(r, b);
            EXPECT_NEAR(r, g.level * 255 / 63, 4) << int(g.colour);
        }
    });
    rest(m.host);
    EXPECT_EQ(m.run(velmorin), 0);
}

TEST(MainMenu, KeysMoveTheFocusAroundAndDialogsGiveItBack) {
    machine m;
    freshprogram(m);
    m.put("a.qv", practicefile(LINE_A));
    entername(m.host);
    const uint64_t gap = 200'000;
    auto expectfocus = [&](int8_t focus) {
        m.host.after(gap).call([focus] {
            EXPECT_EQ(screenid, SCR_MAIN);
            EXPECT_EQ(focusindex, focus);
        });
    };
    expectfocus(0);
    const struct {
        uint16_t key;
        int8_t focus;
    } moves[] = {
        {host::KEY_TAB, 1},      {host::KEY_TAB, 2},  {host::KEY_TAB, 3},
        {host::KEY_TAB, 0},      {host::KEY_SHIFTTAB, 3}, {host::KEY_RIGHT, 0},
        {host::KEY_LEFT, 3},     {host::KEY_DOWN, 0}, {host::KEY_UP, 3},
        {host::KEY_SHIFTTAB, 2}, {host::KEY_UP, 1},
    };
    for (const auto& mv : moves) {
        m.host.after(gap).key(mv.key);
        expectfocus(mv.focus);
    }
    // On "关于": the About dialog, closed by Esc, gives the focus back to "关于".
    m.host.after(gap).key(host::KEY_ENTER).after(gap).key(host::KEY_ESC);
    expectfocus(1);
    // Esc on any button opens the exit dialog; leaving it by Esc puts the focus on "退出".
    m.host.after(gap).key(host::KEY_ESC).after(gap).call([] { EXPECT_EQ(screenid, SCR_EXIT); });
    m.host.after(gap).key(host::KEY_ESC);
    expectfocus(2);
    // "退出", then "继续练": the same.
    m.host.after(gap).key(host::KEY_ENTER).after(gap).key(host::KEY_ENTER);
    expectfocus(2);
    // "龙虎榜" and its "OK!".
    m.host.after(gap).key(host::KEY_TAB).after(gap).key(host::KEY_ENTER);
    m.host.after(gap).call([] { EXPECT_EQ(screenid, SCR_INFO); });
    m.host.after(gap).key(host::KEY_ENTER);
    expectfocus(3);
    // "测试" and Esc in the selection dialog.
    m.host.after(gap).key(host::KEY_TAB).after(gap).key(host::KEY_ENTER);
    m.host.after(gap).call([] { EXPECT_EQ(screenid, SCR_SELECT); });
    m.host.after(gap).key(host::KEY_ESC);
    expectfocus(0);
    // A click on "退出" moves the focus there and opens the exit dialog; "休息休息" by a click.
    m.host.after(gap).mouse(575, 135, 1).after(50'000).mouse(575, 135, 0);
    m.host.after(gap).call([] { EXPECT_EQ(screenid, SCR_EXIT); });
    m.host.after(gap).mouse(350, 260, 1).after(50'000).mouse(350, 260, 0);
    EXPECT_EQ(m.run(velmorin), 0);
    EXPECT_TRUE(m.host.scriptdone());
}

TEST(MainMenu, DispatchOpensNothingForOtherIndices) {
    machine m;
    resetprogram();
    const uint64_t before = pc::videochanges();
    EXPECT_EQ(menudispatch(4), 0);
    EXPECT_EQ(menudispatch(255), 0);
    EXPECT_EQ(pc::videochanges(), before);
}

TEST(StartUp, ADialogWithoutMemoryEndsTheProgramWithStatus3) {
    machine m;
    freshprogram(m);
    m.put("a.qv", practicefile(LINE_A));
    entername(m.host);
    m.host.after(300'000).call([] { pc::failallocation(0); });
    m.host.after(10'000).key(host::KEY_TAB).after(100'000).key(host::KEY_ENTER);  // "关于"
    EXPECT_EQ(m.run(velmorin), 3);
    EXPECT_NE(getvect(0x1C), clocktick);
    EXPECT_EQ(m.host.output(), "");
    pc::failallocation(-1);
}

}  // namespace
