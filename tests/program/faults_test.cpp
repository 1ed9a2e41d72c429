// Faults injected through the virtual PC into the whole program: a dialog that cannot get its
// saved area, "test.dat" that cannot be written, and font, picture and practice files that are
// truncated, empty, oversized, unreadable, fail while they are read or are no ordinary files
// (a FIFO, a device, a socket). The program ends only as it should, never waits on a file and
// never loses the records.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "program_script.h"

namespace {

using namespace programtest;
using host::headless;
using special = machine::special;

// Runs the program to its end and checks that it put everything back: the timer vector as it
// was before the program started, and the graphics mode closed.
int runandcheck(machine& m) {
    const isrfunc vector = getvect(0x1C);
    const int status = m.run(velmorin);
    EXPECT_EQ(getvect(0x1C), vector) << "the timer vector was not put back";
    EXPECT_FALSE(pc::graphicsopen());
    EXPECT_FALSE(m.host.graphicsshown());
    return status;
}

TEST(Faults, EveryDialogWithoutMemoryForItsSavedAreaEndsWithStatus3) {
    const struct {
        const char* dialog;
        std::function<void(headless&)> reach;  // up to the last key before the dialog opens
        uint16_t opens;
    } cases[] = {
        {"test selection", [](headless&) {}, host::KEY_ENTER},
        {"About", [](headless& h) { h.after(200'000).key(host::KEY_TAB); }, host::KEY_ENTER},
        {"exit", [](headless&) {}, host::KEY_ESC},
        {"leaderboard", [](headless& h) { h.after(200'000).key(host::KEY_UP); }, host::KEY_ENTER},
        {"quit test",
         [](headless& h) {
             starttest(h);
             typetext(h, "春眠");
         },
         host::KEY_ESC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        machine m;
        readywithrecords(m);
        headless& h = m.host;
        c.reach(h);
        h.after(300'000).call([&] {
            EXPECT_EQ(screenid, SCR_MAIN);  // a test runs with the menu's screen and focus
            pc::failallocation(0);  // the next block asked for is refused
        });
        h.after(10'000).key(c.opens);
        EXPECT_EQ(runandcheck(m), 3);
        EXPECT_TRUE(h.scriptdone());
        EXPECT_EQ(h.output(), "");  // no message
        EXPECT_EQ(m.read("test.dat"), recordsfile(OLDRECORDS));
    }
}

// A run of ten minutes at 3 characters a minute, which earns place 2 against OLDRECORDS,
// ended in the quit dialog; the leaderboard it opens is closed again.
void earnplace(headless& h) {
    starttest(h);
    typetext(h, LINE_A, 30'000);
    typetext(h, "春眠不觉晓", 30'000);
    escat(h, 600);
    h.after(10'000).key(host::KEY_TAB).after(100'000).key(host::KEY_ENTER);
    h.after(300'000).call([] { EXPECT_EQ(screenid, SCR_INFO); });
    h.after(10'000).key(host::KEY_ENTER);
    h.after(300'000).call([] { EXPECT_EQ(screenid, SCR_MAIN); });
}

TEST(Faults, RecordsThatCannotBeWrittenKeepTheOldFileWholeAndTheGameGoesOn) {
    const struct {
        const char* fault;
        std::function<void()> arm;
    } cases[] = {
        {"read-only folder", [] { pc::readonlydirectory(true); }},
        {"write failing after 30 bytes", [] { pc::failwrites(30); }},
        {"write failing at once", [] { pc::failwrites(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        machine m;
        readywithrecords(m);
        headless& h = m.host;
        h.after(100'000).call(c.arm);
        earnplace(h);
        h.call([&] {
            EXPECT_EQ(m.read("test.dat"), recordsfile(OLDRECORDS));
            const uint16_t second = hiscoretable.speeds[1];  // a copy: the record is packed
            EXPECT_EQ(second, 3);  // the table in memory has the result
            pc::failwrites(-1);
            pc::readonlydirectory(false);
        });
        // The game goes on; a second place earned now is written, with the first one.
        earnplace(h);
        rest(h);
        EXPECT_EQ(runandcheck(m), 0);
        EXPECT_TRUE(h.scriptdone());
        const recordentry mine = {"张三", 3, "26.12.22"};
        const recordentry both[3] = {OLDRECORDS[0], mine, mine};
        EXPECT_EQ(m.read("test.dat"), recordsfile(both));
        // Nothing but what was there, the records, their lock file and the history: no
        // half-written file left behind.
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m.dir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "test.dat" || name == "a.qv" || name == "hzk16" || name == "test.lck" ||
                        name == "history.csv") << name;
            ++files;
        }
        EXPECT_EQ(files, HZBUILD ? 5u : 4u);
    }
}

// Opens the About dialog and the leaderboard from the main menu and closes them again, with
// the screens of the menu and of each dialog while it is open; the menu must come back.
void aboutandleaderboard(headless& h, std::vector<uint8_t>& menu, std::vector<uint8_t>& about,
                         std::vector<uint8_t>& board) {
    h.after(300'000).call([&] { menu = host::capturecolours(); });
    h.after(10'000).key(host::KEY_TAB).after(100'000).key(host::KEY_ENTER);
    h.after(300'000).call([&] { about = host::capturecolours(); });
    h.after(10'000).key(host::KEY_ESC);
    h.after(300'000).key(host::KEY_TAB).after(100'000).key(host::KEY_TAB);
    h.after(100'000).key(host::KEY_ENTER);
    h.after(300'000).call([&] { board = host::capturecolours(); });
    h.after(10'000).key(host::KEY_ENTER);
    h.after(300'000).key(host::KEY_DOWN);  // from "龙虎榜" to "测试": the menu as it was
    h.after(300'000).call([&] { EXPECT_EQ(host::capturecolours(), menu); });
}

TEST(Faults, BadPicturesAreNotDrawnAndTheDialogsGoOn) {
    // The dialogs as they look without their pictures.
    std::vector<uint8_t> plainabout, plainboard;
    {
        machine m;
        freshprogram(m);
        m.put("a.qv", practicefile(LINE_A));
        std::vector<uint8_t> menu;
        entername(m.host);
        aboutandleaderboard(m.host, menu, plainabout, plainboard);
        rest(m.host);
        ASSERT_EQ(runandcheck(m), 0);
    }
    std::string header = std::string("\x0F\x00\x0F\x00", 4);  // 16 x 16: 4 + 16 * 4 * 2 bytes
    const struct {
        const char* picture;
        std::string bytes;
        bool unreadable;
        bool drawn;
        std::optional<special> kind;  // the pictures are no ordinary files
    } cases[] = {
        {"whole", header + std::string(128, '\x55'), false, true, {}},
        {"empty", "", false, false, {}},
        {"header only", header, false, false, {}},
        {"rows cut short", header + std::string(60, '\x55'), false, false, {}},
        {"half a header", std::string("\x0F\x00", 2), false, false, {}},
        {"64 KiB", header + std::string(65536, '\x55'), false, false, {}},
        {"oversized rows announced", "\xFF\xFF\xFF\xFF" + std::string(5000, '\x77'), false, false, {}},
        {"unreadable", header + std::string(128, '\x55'), true, false, {}},
        {"FIFOs", "", false, false, special::fifo},
        {"links to /dev/zero", "", false, false, special::linktozero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        machine m;
        freshprogram(m);
        m.put("a.qv", practicefile(LINE_A));
        for (const char* picture : {"test1.pic", "test2.pic"}) {
            if (c.kind) m.putspecial(picture, *c.kind);
            else m.put(picture, c.bytes);
            if (c.unreadable) pc::unreadable(picture);
        }
        std::vector<uint8_t> menu, about, board;
        entername(m.host);
        aboutandleaderboard(m.host, menu, about, board);
        rest(m.host);
        testing_support::deadline guard(std::chrono::seconds(20), "the program");
        EXPECT_EQ(runandcheck(m), 0);
        EXPECT_TRUE(m.host.scriptdone());
        EXPECT_EQ(about != plainabout, c.drawn) << "the About dialog's picture";
        EXPECT_EQ(board != plainboard, c.drawn) << "the leaderboard's picture";
    }
}

TEST(Faults, ABadFontFileDrawsBlanksAndTheGameGoesOn) {
    if constexpr (!HZBUILD) GTEST_SKIP() << "velmorin-uc takes its glyphs from the Chinese system";
    std::string font;
    {
        machine m;
        m.puthzk16();
        font = m.read("hzk16");
    }
    ASSERT_EQ(font.size(), 94u * 94u * 32u);
    const struct {
        const char* file;
        std::string bytes;
        bool readerror;  // reads of it fail once the program runs
        bool glyphs;     // "测试" (row B2h) has its glyphs
    } cases[] = {
        {"empty", "", false, false},
        {"cut in a record", font.substr(0, 15 * 94 * 32 + 7), false, false},
        {"oversized", font + std::string(1 << 20, '\xFF'), false, true},
        {"failing reads", font, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        machine m;
        resetprogram();
        m.put("hzk16", c.bytes);
        m.put("a.qv", practicefile(LINE_A));
        headless& h = m.host;
        if (c.readerror) pc::failreads(0, "hzk16");
        std::vector<uint8_t> menu, about, board;
        entername(h);
        aboutandleaderboard(h, menu, about, board);
        h.call([&] {
            // The caption of the focused "测试", black on the button's face.
            EXPECT_EQ(countcolour(559, 57, 590, 72, BLACK) > 0, c.glyphs);
            EXPECT_NE(about, menu);  // the About dialog opened all the same
        });
        starttest(h);
        typetext(h, "春眠不觉晓");
        h.after(200'000).call([] { EXPECT_EQ(runstats.correct, 5u); });
        quitrun(h);
        rest(h);
        EXPECT_EQ(runandcheck(m), 0);
        EXPECT_TRUE(h.scriptdone());
        pc::failreads(-1);
    }

    // A font file that cannot be opened at all, or is no ordinary file, stops start-up in the
    // text mode at once.
    for (const std::optional<special> kind :
         {std::optional<special>(), std::optional(special::fifo),
          std::optional(special::linktozero), std::optional(special::directory)}) {
        SCOPED_TRACE(kind ? testing_support::describe(*kind) : "unreadable");
        machine m;
        resetprogram();
        m.puthzk16();
        if (kind) m.putspecial("hzk16", *kind);
        else pc::unreadable("hzk16");
        testing_support::deadline guard(std::chrono::seconds(20), "the program");
        EXPECT_EQ(runandcheck(m), 4);
        EXPECT_EQ(m.host.output(), "Not found hzk16 !\n");
    }
}

// The Chinese system's font as a FIFO nobody writes: the system is not resident, and
// velmorin-uc says so at once instead of waiting for a writer.
TEST(Faults, UcWithAFifoForTheChineseSystemsFontStopsWithStatus1) {
    if constexpr (HZBUILD) GTEST_SKIP() << "velmorin-hz needs no Chinese system";
    machine m;
    resetprogram();
    m.put("a.qv", practicefile(LINE_A));
    m.putspecial("unifont.hex", special::fifo);
    {
        testing_support::deadline guard(std::chrono::seconds(20), "the program");
        m.poweron({.unifont = (m.dir / "unifont.hex").string()});
        EXPECT_EQ(runandcheck(m), 1);
    }
    EXPECT_EQ(m.host.output(), "Please run UCDOS first !\n");
}

TEST(Faults, BadPracticeFilesStartNoTestOrATestThatCanStillBeLeft) {
    std::string big;
    while (big.size() < (2u << 20)) big += practicefile(LINE_A, 100);
    const std::string a = practicefile(LINE_A);
    const long whole = long(a.size());  // read once from start to end when a run starts
    const struct {
        const char* file;
        std::string bytes;
        bool unreadable;
        long readsuntilerror;  // -1: reads do not fail
        bool duringrun;        // the reads fail from the run's first line on
        bool runs;             // a test is running after its start
        bool quits;            // Esc and "不玩了" end it; else it ends by itself
        std::optional<special> becomes;  // what the file is once the list has been read
    } cases[] = {
        {"empty", "", false, -1, false, false, false, {}},
        {"no model text", "only ASCII here\r\n", false, -1, false, false, false, {}},
        {"unreadable", a, true, -1, false, false, false, {}},
        {"cut in a character", a.substr(0, a.size() / 2 + 1), false, -1, false, true, true, {}},
        {"no line end", gb2312(LINE_A), false, -1, false, true, true, {}},
        {"two MiB", big, false, -1, false, true, true, {}},
        {"failing at once", a, false, 0, false, false, false, {}},
        {"failing before the first line", a, false, whole + 5, false, false, false, {}},
        {"failing during the run", a, false, 0, true, true, false, {}},
        {"a FIFO by the time it is chosen", a, false, -1, false, false, false, special::fifo},
        {"a link to /dev/zero by then", a, false, -1, false, false, false, special::linktozero},
        {"a directory by then", a, false, -1, false, false, false, special::directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        machine m;
        freshprogram(m);
        m.put("a.qv", c.bytes);
        headless& h = m.host;
        if (c.unreadable) pc::unreadable("a.qv");
        if (c.readsuntilerror >= 0 && !c.duringrun) pc::failreads(c.readsuntilerror, "a.qv");
        entername(h);
        if (c.becomes) {
            h.after(100'000).call([&] {
                EXPECT_EQ(textcount, 1);
                m.putspecial("a.qv", *c.becomes);
            });
        }
        starttest(h);
        h.after(300'000).call([&] {
            EXPECT_EQ(textfile != nullptr, c.runs);
            if (c.duringrun) pc::failreads(c.readsuntilerror, "a.qv");
        });
        if (c.runs) {
            // A line typed: the next one is read then.
            typetext(h, LINE_A, 20'000);
            typetext(h, "春眠");
            if (c.quits) quitrun(h);
        }
        h.after(300'000).call([] {
            EXPECT_EQ(screenid, SCR_MAIN);
            EXPECT_EQ(textfile, nullptr);
            EXPECT_EQ(runstats.clockrunning, 0);
        });
        rest(h);
        testing_support::deadline guard(std::chrono::seconds(20), "the program");
        EXPECT_EQ(runandcheck(m), 0);
        EXPECT_TRUE(h.scriptdone());
    }
}

// "test.dat" that is no ordinary file reads as missing, at once: the game starts with the
// default table and draws its screens, and a place earned is kept in a records file put in
// its place. A FIFO nobody writes to would have held the start-up for good.
TEST(Faults, ARecordsFileThatIsNoOrdinaryFileIsMissingAndTheSaveReplacesIt) {
    for (special kind : {special::fifo, special::linktozero, special::socket}) {
        SCOPED_TRACE(testing_support::describe(kind));
        machine m;
        freshprogram(m);
        m.put("a.qv", practicefile(LINE_A));
        m.putspecial("test.dat", kind);
        headless& h = m.host;
        entername(h);
        h.after(300'000).call([] {
            EXPECT_EQ(screenid, SCR_MAIN);
            const uint16_t best = hiscoretable.speeds[0];  // a copy: the record is packed
            EXPECT_EQ(best, 30);                           // the defaults
        });
        // 300 characters in ten minutes: 30 a minute, equal to the defaults' third place.
        starttest(h);
        for (int line = 0; line < 10; ++line) typetext(h, LINE_A, 20'000);
        escat(h, 600);
        h.after(10'000).key(host::KEY_TAB).after(100'000).key(host::KEY_ENTER);
        h.after(300'000).call([] { EXPECT_EQ(screenid, SCR_INFO); });
        h.after(10'000).key(host::KEY_ENTER);
        rest(h);
        testing_support::deadline guard(std::chrono::seconds(20), "the program");
        EXPECT_EQ(runandcheck(m), 0);
        EXPECT_TRUE(h.scriptdone());
        const recordentry defaults = {"佚名", 30, "98.08.08"};
        const recordentry both[3] = {defaults, defaults, {"张三", 30, "26.12.22"}};
        EXPECT_TRUE(std::filesystem::is_regular_file(
            std::filesystem::symlink_status(m.dir / "test.dat")));
        EXPECT_EQ(m.read("test.dat"), recordsfile(both));
    }
}

}  // namespace

namespace {

TEST(Faults, LongFileNamesStayInsideTheList) {
    machine m;
    freshprogram(m);
    // Host names longer than DOS's 8.3, up to the 79 bytes the directory search hands out.
    m.put("a.qv", practicefile(LINE_A));
    m.put("averyveryverylongpracticename.qv", practicefile(LINE_A));
    m.put(std::string(76, 'b') + ".qv", practicefile(LINE_A));
    m.put("一二三四五六七八九十.qv", practicefile(LINE_A));
    headless& h = m.host;
    std::vector<uint8_t> menu;
    entername(h);
    h.after(300'000).call([&] { menu = host::capturecolours(); });
    h.after(10'000).key(host::KEY_ENTER);
    // The first pixel outside the rectangle that differs from the menu's screen, or "none".
    auto changedoutside = [&](int x1, int y1, int x2, int y2) -> std::string {
        const std::vector<uint8_t> now = host::capturecolours();
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const size_t at = size_t(y) * 640 + size_t(x);
                const bool button = x >= 535 && x <= 615 && y >= 50 && y <= 80;
                if ((x < x1 || x > x2 || y < y1 || y > y2) && !button && now[at] != menu[at])
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        return "none";
    };
    h.after(300'000).call([&] {
        ASSERT_EQ(screenid, SCR_SELECT);
        // Only the dialog's box, and "测试", drawn plain now, may have changed.
        EXPECT_EQ(changedoutside(133, 143, 426, 326), "none");
        // Each name shows as far as it fits its row, 13 bytes: the bar's right edge is 389,
        // the selection's outline 390, the scroll bar's edge 394.
        EXPECT_EQ(countcolour(391, 162, 393, 306, BLACK), 0);
        EXPECT_GT(countcolour(370, 180, 389, 196, BLACK), 0);  // the long name's 11th to 13th
    });
    h.after(10'000).key(host::KEY_ESC);
    h.after(300'000).call([&] { EXPECT_EQ(changedoutside(640, 480, 0, 0), "none"); });
    rest(h);
    EXPECT_EQ(m.run(velmorin), 0);
    EXPECT_TRUE(h.scriptdone());
}

}  // namespace
