// Shared pieces of the typing and whole-program tests: practice lines, a prepared screen,
// scripts that type text and work the menus, and small screen probes.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "records/records.h"
#include "shell/shell.h"
#include "support/harness.h"
#include "toolkit/build.h"
#include "toolkit/toolkit.h"
#include "typing/typing.h"

namespace programtest {

using testing_support::gb2312;
using testing_support::machine;

// Two model lines of exactly 30 characters (60 GB2312 bytes).
inline const std::string LINE_A = "春眠不觉晓处处闻啼鸟夜来风雨声花落知多少床前明月光疑是地上霜";
inline const std::string LINE_B = "白日依山尽黄河入海流欲穷千里目更上一层楼千山鸟飞绝万径人踪灭";

// A practice file whose lines are all the same, so that every run, wherever its random start
// falls, has that line as each of its model lines.
inline std::string practicefile(const std::string& line, int lines = 5) {
    std::string text;
    for (int k = 0; k < lines; ++k) text += line + "\r\n";
    return gb2312(text);
}

// The characters of a UTF-8 text, one string each.
inline std::vector<std::string> characters(const std::string& utf8) {
    std::vector<std::string> out;
    for (size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        out.push_back(utf8.substr(i, len));
        i += len;
    }
    return out;
}

// Types a text one character at a time, `gap` microseconds apart, as an input method does:
// each Chinese character's two bytes arrive together.
inline void typetext(host::headless& h, const std::string& utf8, uint64_t gap = 40'000) {
    for (const auto& c : characters(utf8)) h.after(gap).text(c);
}

// The key word of one byte as an input method delivers it: no scan code.
inline uint16_t bytekey(uint8_t b) { return b; }

// The glyph source and the font file of this build, ready for drawing on a fresh machine.
inline void preparefont(machine& m) {
    if constexpr (HZBUILD) m.puthzk16();
#ifdef VELMORIN_HZ
    ASSERT_TRUE(fontsetup("hzk16"));
#else
    ASSERT_TRUE(fontsetup());
#endif
}

// The graphics mode with the build's font, and the light-grey window of the main screen.
inline void preparescreen(machine& m) {
    preparefont(m);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(10, 10, 630, 450);
}

// A reset program on the prepared screen with the mouse driver ready, and how many files were
// open then: what a test opens must be closed again.
struct ProgramScreen : ::testing::Test {
    machine m;
    uint32_t openbefore = 0;
    void SetUp() override {
        resetprogram();
        preparescreen(m);
        mouseinit();
        openbefore = pc::openfiles();
    }
};

// Pixels of one colour in a rectangle, both corners included.
inline int countcolour(int x1, int y1, int x2, int y2, uint8_t colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += pc::pixel(x, y) == colour;
    return n;
}

// The colour numbers of a rectangle, row by row.
inline std::vector<uint8_t> region(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) out.push_back(pc::pixel(x, y));
    return out;
}

// Whether the five-cell field at (x, y) shows exactly `text`: compared with the same text
// drawn on a cleared strip below the window, where the program never draws.
inline bool fieldshows(int x, int y, const char* text, uint8_t colour) {
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(100, 458, 140, 474);
    drawtext(100, 458, colour, text);
    return region(x, y, x + 40, y + 16) == region(100, 458, 140, 474);
}

// Model character k of row r, and the typed cell under it.
inline int modelink(int r, int k, uint8_t colour) {
    return countcolour(33 + 16 * k, 50 + 20 * r, 48 + 16 * k, 66 + 20 * r, colour);
}
inline int typedink(int r, int k, uint8_t colour) {
    return countcolour(33 + 16 * k, 250 + 20 * r, 48 + 16 * k, 266 + 20 * r, colour);
}

// What row r of the window holds: model text, characters judged right, typed text (more ink
// than the caret alone leaves).
inline bool rowhasmodel(int r) { return countcolour(33, 50 + 20 * r, 520, 66 + 20 * r, BLACK) > 0; }
inline bool rowjudged(int r) { return countcolour(33, 50 + 20 * r, 520, 66 + 20 * r, LIGHTBLUE) > 0; }
inline bool rowtyped(int r) { return countcolour(33, 250 + 20 * r, 520, 266 + 20 * r, BLACK) > 40; }

// The name entry of start-up: "张三" and Enter.
inline void entername(host::headless& h, uint64_t at = 50'000) {
    h.at(at).text("张三").after(30'000).key(host::KEY_ENTER);
}

// From the main menu's "测试" at rest: the exit dialog by Esc, then "休息休息".
inline void rest(host::headless& h, uint64_t gap = 200'000) {
    h.after(gap).key(host::KEY_ESC).after(gap).key(host::KEY_TAB).after(gap).key(host::KEY_ENTER);
}

// Ends a run from its typing: Esc, then "不玩了".
inline void quitrun(host::headless& h, uint64_t gap = 200'000) {
    h.after(gap).key(host::KEY_ESC).after(gap).key(host::KEY_TAB).after(gap).key(host::KEY_ENTER);
}

// The 60-byte records file of three entries, best first (names and dates as UTF-8).
struct recordentry {
    std::string name;
    uint16_t speed;
    std::string date;
};
inline std::string recordsfile(const recordentry (&entries)[3]) {
    hiscorerecord table{};
    for (int k = 0; k < 3; ++k) {
        const std::string name = gb2312(entries[k].name);
        name.copy(table.names[k], 8);
        table.speeds[k] = entries[k].speed;
        entries[k].date.copy(table.dates[k], 8);
    }
    return std::string(reinterpret_cast<const char*>(&table), sizeof table);
}

// Whether a listed name is the practice file "a.qv" (DOS names compare without case).
inline bool isfilea(const std::string& name) { return name == "a.qv" || name == "A.QV"; }

// The order in which start-up will list the practice files now in the directory.
inline std::vector<std::string> listedtexts() {
    findtexts("*.qv");
    std::vector<std::string> names(textnames, textnames + textcount);
    resetprogram();
    return names;
}

// Script events are due at absolute virtual times: after a jump of the clock the script's
// cursor moves on by as much, and by a few seconds more, in which the clock catches up with
// the seconds it missed (drawing each of them takes virtual time as well).
inline void passtime(host::headless& h, uint64_t microseconds) {
    h.clockjump(microseconds).after(microseconds + 5'000'000);
}

// Presses Esc in a running test once its clock has passed `target` seconds by half a second:
// one jump most of the way, then a jump measured from the clock itself and Esc at once, which
// opens the quit dialog and stops the clock there. The script goes on 20 s later, the dialog
// waiting that long with its clock stopped.
inline void escat(host::headless& h, uint16_t target) {
    const uint64_t most = uint64_t(target > 20 ? target - 20 : 0) * 1'000'000;
    passtime(h.after(10'000), most);
    h.call([&h, target] {
        const int64_t missing = (int64_t(target) - runstats.elapsed) * 1'000'000 -
                                int64_t(tickcount) * 54'925 + 500'000;
        if (missing > 0) h.jump(uint64_t(missing));
        pc::pushkey(host::KEY_ESC);
    });
    h.after(20'000'000);
}

// A fresh program on a fresh machine with the font file of this build in its directory.
inline void freshprogram(machine& m) {
    resetprogram();
    if constexpr (HZBUILD) m.puthzk16();
}

// Three places held by others; a few characters a minute over ten minutes earn place 2.
inline const recordentry OLDRECORDS[3] = {
    {"李四", 10, "98.01.01"}, {"王五", 2, "98.02.02"}, {"赵六", 1, "98.03.03"}};

// A fresh program with one practice file of LINE_A and OLDRECORDS in "test.dat", the player's
// name entered: the script goes on at the main menu, at rest on "测试".
inline void readywithrecords(machine& m) {
    freshprogram(m);
    m.put("a.qv", practicefile(LINE_A));
    m.put("test.dat", recordsfile(OLDRECORDS));
    entername(m.host);
}

// A test started on the first practice file from the main menu at rest on "测试".
inline void starttest(host::headless& h) {
    h.after(300'000).key(host::KEY_ENTER).after(300'000).key(host::KEY_ENTER);
}

}  // namespace programtest
