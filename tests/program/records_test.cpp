// The records table and "test.dat": the 60-byte image, loading with defaults, the ranking
// of a finished run, the date stamp, and a save that never loses the old records: not when the
// file is no ordinary file, not when two programs save at once, not when one is killed during
// its save (whose leftover a later start removes).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "mainscreen_setup.h"
#include "records/records.h"
#include "toolkit/gbtext.h"
#include "typing/typing.h"

namespace {

using screentests::region;

std::string image(const hiscorerecord& t) { return std::string(reinterpret_cast<const char*>(&t), 60); }

hiscorerecord table(const char* a, const char* b, const char* c, uint16_t sa, uint16_t sb, uint16_t sc) {
    hiscorerecord t = {};
    std::strcpy(t.names[0], a);
    std::strcpy(t.names[1], b);
    std::strcpy(t.names[2], c);
    t.speeds[0] = sa;
    t.speeds[1] = sb;
    t.speeds[2] = sc;
    std::strcpy(t.dates[0], "01.01.01");
    std::strcpy(t.dates[1], "02.02.02");
    std::strcpy(t.dates[2], "03.03.03");
    return t;
}

std::set<std::string> files(const testing_support::machine& m) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(m.dir)) out.insert(e.path().filename().string());
    return out;
}

// What a save leaves besides the records: its unique files.
std::vector<std::string> leftovers(const testing_support::machine& m) {
    std::vector<std::string> out;
    for (const std::string& name : files(m))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".$$$") out.push_back(name);
    return out;
}

// A second program on the same folder: `body` in a child process, which ends when it returns.
pid_t inchild(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    return pid;
}

// The child's wait status, once it has ended.
int waitfor(pid_t pid) {
    testing_support::deadline guard(std::chrono::seconds(60), "a child process");
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

bool defaulttable() {
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(hiscoretable.names[i], gb("佚名")) != 0 || hiscoretable.speeds[i] != 30 ||
            std::strcmp(hiscoretable.dates[i], "98.08.08") != 0)
            return false;
    return true;
}

class Records : public ::testing::Test {
protected:
    void SetUp() override { resetprogram(); }
    testing_support::machine m;
};

TEST_F(Records, FileIsTheSixtyByteImageOfTheTable) {
    hiscoretable = table("\xCD\xF5" "AB", "", "12345678", 0x1234, 30, 65535);
    std::strcpy(hiscoretable.dates[1], "26.12.22");
    saverecords();
    std::string expected(60, '\0');
    expected.replace(0, 4, "\xCD\xF5" "AB");
    expected.replace(18, 8, "12345678");
    expected.replace(27, 6, std::string("\x34\x12\x1E\x00\xFF\xFF", 6));
    expected.replace(33, 8, "01.01.01");
    expected.replace(42, 8, "26.12.22");
    expected.replace(51, 8, "03.03.03");
    EXPECT_EQ(m.read("test.dat"), expected);

    hiscoretable = {};
    loadrecords();
    EXPECT_EQ(image(hiscoretable), expected);
}

TEST_F(Records, MissingFileGivesTheDefaultsAndWritesNothing) {
    loadrecords();
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(hiscoretable.names[i], gb("佚名"));
        EXPECT_EQ(int(hiscoretable.speeds[i]), 30);
        EXPECT_STREQ(hiscoretable.dates[i], "98.08.08");
    }
    EXPECT_FALSE(m.exists("test.dat"));
}

TEST_F(Records, ShortAndLongFilesFillTheLeadingBytes) {
    std::string bytes;
    for (int i = 0; i < 70; ++i) bytes += char(i + 1);
    m.put("test.dat", bytes.substr(0, 30));
    hiscoretable = table("x", "y", "z", 1, 2, 3);
    loadrecords();
    EXPECT_EQ(image(hiscoretable), bytes.substr(0, 30) + std::string(30, '\0'));

    m.put("test.dat", bytes);
    loadrecords();
    EXPECT_EQ(image(hiscoretable), bytes.substr(0, 60));
}

// A records file that cannot be read whole (a read error, unlike a short file) gives the
// defaults, and nothing saved later in the run may replace the real records on disk.
TEST_F(Records, AFileThatFailsToReadIsNeverOverwritten) {
    const std::string real = image(table("A", "B", "C", 100, 80, 50));
    m.put("test.dat", real);
    pc::failreads(20, "test.dat");
    loadrecords();
    pc::failreads(-1);
    EXPECT_STREQ(hiscoretable.names[0], gb("佚名"));
    EXPECT_EQ(int(hiscoretable.speeds[2]), 30);

    hiscoretable.speeds[0] = 200;
    saverecords();
    EXPECT_EQ(m.read("test.dat"), real);
    EXPECT_EQ(files(m), std::set<std::string>{"test.dat"});

    resetprogram();  // the next start reads it whole again
    loadrecords();
    EXPECT_EQ(image(hiscoretable), real);
}

// The ranking rule, with the player "N" finishing a run. A run that earns a place rewrites
// the file and opens the leaderboard, which the Enter waiting in the keyboard closes.
TEST_F(Records, RankingOfAFinishedRun) {
    screentests::opengraphics(m);
    struct Case {
        bool defaults;
        uint16_t speeds[3];
        uint16_t elapsed;
        uint16_t speed;
        const char* order;  // the names by place afterwards; "" when nothing changes
        uint16_t after[3];
    } cases[] = {
        {true, {}, 600, 30, "DDN", {30, 30, 30}},  // equal to place 3 qualifies
        {true, {}, 600, 31, "NDD", {31, 30, 30}},
        {true, {}, 599, 500, "", {}},
        {false, {100, 80, 50}, 600, 100, "ANB", {100, 100, 80}},
        {false, {100, 80, 50}, 600, 80, "ABN", {100, 80, 80}},
        {false, {100, 80, 50}, 600, 50, "ABN", {100, 80, 50}},
        {false, {100, 80, 50}, 600, 49, "", {}},
        {false, {100, 80, 50}, 65535, 40000, "NAB", {40000, 100, 80}},  // speeds are unsigned
    };
    m.host.setwallstart(pc::wallclock{2026, 12, 22, 9, 0, 0, 0, 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + std::to_string(c.speed));
        std::filesystem::remove(m.dir / "test.dat");
        if (c.defaults) {
            loadrecords();
        } else {
            hiscoretable = table("A", "B", "C", c.speeds[0], c.speeds[1], c.speeds[2]);
        }
        const hiscorerecord before = hiscoretable;
        std::strcpy(playername, "N");
        runstats.elapsed = c.elapsed;
        runstats.speed = int16_t(c.speed);
        m.host.after(0).key(host::KEY_ENTER);
        enterresult();
        pollkey();
        if (std::string(c.order).empty()) {
            EXPECT_EQ(image(hiscoretable), image(before));
            EXPECT_FALSE(m.exists("test.dat"));
            EXPECT_EQ(keystate, host::KEY_ENTER) << "the leaderboard opened";
            continue;
        }
        EXPECT_EQ(keystate, 0) << "no leaderboard took the Enter";
        for (int i = 0; i < 3; ++i) {
            const char n = c.order[i];
            int from = n == 'A' ? 0 : n == 'B' ? 1 : n == 'C' ? 2 : -1;
            if (n == 'D') from = 0;  // the defaults are all alike
            if (n == 'N') {
                EXPECT_STREQ(hiscoretable.names[i], "N");
                EXPECT_STREQ(hiscoretable.dates[i], "26.12.22");
            } else {
                EXPECT_STREQ(hiscoretable.names[i], before.names[from]);
                EXPECT_STREQ(hiscoretable.dates[i], before.dates[from]);
            }
            EXPECT_EQ(int(hiscoretable.speeds[i]), c.after[i]);
        }
        EXPECT_EQ(m.read("test.dat"), image(hiscoretable));
    }
}

TEST_F(Records, UnterminatedFieldsMoveWholeWithinTheirNineBytes) {
    screentests::opengraphics(m);
    hiscoretable = table("A", "B", "C", 100, 80, 50);
    std::memcpy(hiscoretable.names[1], "BBBBBBBBB", 9);
    std::memcpy(hiscoretable.dates[1], "DDDDDDDDD", 9);
    std::strcpy(playername, "N");
    runstats.elapsed = 600;
    runstats.speed = 90;
    m.host.after(0).key(host::KEY_ENTER);
    enterresult();
    EXPECT_STREQ(hiscoretable.names[0], "A");
    EXPECT_STREQ(hiscoretable.names[1], "N");
    EXPECT_EQ(std::string(hiscoretable.names[2], 9), "BBBBBBBBB");
    EXPECT_EQ(std::string(hiscoretable.dates[2], 9), "DDDDDDDDD");
    EXPECT_STREQ(hiscoretable.dates[0], "01.01.01");
    EXPECT_EQ(int(hiscoretable.speeds[0]), 100);
    EXPECT_EQ(int(hiscoretable.speeds[1]), 90);
    EXPECT_EQ(int(hiscoretable.speeds[2]), 80);
}

// A new best is in the side panel before the leaderboard opens; other places leave it alone.
TEST_F(Records, OnlyANewBestChangesTheSidePanel) {
    screentests::mainscreen(m);
    for (uint16_t speed : {120, 90}) {
        SCOPED_TRACE(speed);
        hiscoretable = table("A", "B", "C", 100, 80, 50);
        saverecords();  // the file as the game read it, not as the last round left it
        showbest();
        const auto before = region(536, 385, 614, 430);
        std::strcpy(playername, "NEWNAME");
        runstats.elapsed = 700;
        runstats.speed = int16_t(speed);
        std::vector<uint8_t> during;
        uint8_t open = SCR_MAIN;
        m.host.after(2'000'000).call([&] {
            open = screenid;
            during = region(536, 385, 614, 430);
            pc::pushkey(host::KEY_ENTER);
        });
        enterresult();
        EXPECT_EQ(open, SCR_INFO);
        if (speed > 100) {
            EXPECT_NE(during, before);
            showbest();  // the panel already shows what showbest draws for the new table
            EXPECT_EQ(region(536, 385, 614, 430), during);
        } else {
            EXPECT_EQ(during, before);
        }
    }
}

TEST_F(Records, DateStampTakesTheTwoLowDigitsOfTheYear) {
    struct Case {
        int year, month, day;
        const char* text;
    } cases[] = {
        {2026, 12, 22, "26.12.22"},
        {2005, 1, 9, "05.01.09"},
        {1999, 10, 31, "99.10.31"},
        {2100, 2, 28, "00.02.28"},
    };
    EXPECT_EQ(std::string(datetext, 9), std::string("  .  .  \0", 9));
    for (const auto& c : cases) {
        m.host.setwallstart(pc::wallclock{c.year, c.month, c.day, 12, 0, 0, 0, 0});
        stampdate();
        EXPECT_EQ(std::string(datetext, 9), std::string(c.text) + '\0');
    }
}

// The new table goes to a file of its own first: when it cannot be written whole and put in
// place, the old "test.dat" stays as it was and nothing else is left behind.
TEST_F(Records, SaveNeverLosesTheOldRecords) {
    const hiscorerecord old = table("A", "B", "C", 100, 80, 50);
    hiscoretable = old;
    saverecords();
    EXPECT_EQ(m.read("test.dat"), image(old));
    EXPECT_EQ(files(m), std::set<std::string>{"test.dat"});

    // A directory or a link left under the one name saves used to write first stands in no
    // save's way now, and nothing is written where the link points.
    const hiscorerecord next = table("X", "Y", "Z", 7, 6, 5);
    hiscoretable = next;
    std::filesystem::create_directory(m.dir / "test.new");
    saverecords();
    EXPECT_EQ(m.read("test.dat"), image(next));
    std::filesystem::remove(m.dir / "test.new");
    const std::string outside = m.dir.string() + "-outside";
    m.putlink("test.new", outside);
    hiscoretable = old;
    saverecords();
    EXPECT_EQ(m.read("test.dat"), image(old));
    EXPECT_FALSE(std::filesystem::exists(outside));
    std::filesystem::remove(m.dir / "test.new");

    std::filesystem::remove(m.dir / "test.dat");
    std::filesystem::create_directory(m.dir / "test.dat");  // nothing can replace it
    saverecords();
    EXPECT_EQ(files(m), std::set<std::string>{"test.dat"});
    EXPECT_TRUE(std::filesystem::is_directory(m.dir / "test.dat"));
}

// A records file that is no ordinary file reads as a missing one, at once (a FIFO nobody
// writes to would hold a plain open for good); a save then puts an ordinary file in its place
// and writes nothing where a link points. Through a link, an ordinary file is read as itself.
TEST_F(Records, ARecordsFileThatIsNoOrdinaryFileGivesTheDefaultsAndASaveReplacesIt) {
    using special = testing_support::machine::special;
    const std::string outside = m.dir.string() + "-outside";
    const std::string theirs = image(table("O", "U", "T", 9, 8, 7));
    const struct {
        const char* what;
        std::function<void()> make;
        bool defaults;
    } cases[] = {
        {"a FIFO", [&] { m.putspecial("test.dat", special::fifo); }, true},
        {"a socket", [&] { m.putspecial("test.dat", special::socket); }, true},
        {"a link to /dev/null", [&] { m.putspecial("test.dat", special::linktonull); }, true},
        {"a link to /dev/zero", [&] { m.putspecial("test.dat", special::linktozero); }, true},
        {"a link to nowhere", [&] { m.putlink("test.dat", outside); }, true},
        {"a link to a table", [&] {
             m.put("../" + std::filesystem::path(outside).filename().string(), theirs);
             m.putlink("test.dat", outside);
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        resetprogram();
        {
            testing_support::deadline guard(std::chrono::seconds(10), "loading the records");
            loadrecords();
        }
        if (c.defaults) {
            EXPECT_TRUE(defaulttable());
        } else {
            EXPECT_EQ(image(hiscoretable), theirs);
        }
        hiscoretable.speeds[0] = 500;
        saverecords();
        EXPECT_TRUE(std::filesystem::is_regular_file(
            std::filesystem::symlink_status(m.dir / "test.dat")));
        EXPECT_EQ(m.read("test.dat"), image(hiscoretable));
        EXPECT_EQ(files(m), std::set<std::string>{"test.dat"});
        if (c.defaults) {
            EXPECT_FALSE(std::filesystem::exists(outside));
        } else {
            EXPECT_EQ(m.read("../" + std::filesystem::path(outside).filename().string()), theirs);
        }
        std::error_code ec;
        std::filesystem::remove(outside, ec);
        std::filesystem::remove(m.dir / "test.dat");
    }
}

// The new table is on the disk before it replaces the old one, and the name is on the disk
// before the save counts as done. A step that fails keeps the old table whole and leaves
// nothing behind (a rename already done stays done).
TEST_F(Records, TheNewTableIsOnTheDiskBeforeItReplacesTheOld) {
    const hiscorerecord old = table("A", "B", "C", 100, 80, 50);
    const hiscorerecord next = table("X", "Y", "Z", 7, 6, 5);
    const struct {
        const char* failing;
        bool replaced;
    } cases[] = {
        {"", true}, {"write", false}, {"commit", false}, {"close", false}, {"rename", false},
        {"syncdirectory", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        m.put("test.dat", image(old));
        std::vector<std::string> steps;
        std::string temp;
        pc::onfilestep([&](std::string_view step, const std::string& name) {
            steps.push_back(std::string(step));
            temp = name;
            return step != c.failing;
        });
        hiscoretable = next;
        saverecords();
        pc::onfilestep(nullptr);
        EXPECT_EQ(m.read("test.dat"), image(c.replaced ? next : old));
        EXPECT_EQ(files(m), std::set<std::string>{"test.dat"});
        if (std::string(c.failing).empty()) {
            EXPECT_EQ(steps, (std::vector<std::string>{"write", "commit", "close", "rename",
                                                       "syncdirectory"}));
            EXPECT_EQ(temp.substr(temp.size() - 4), ".$$$");
        }
    }
}

// Two programs on one folder saving over and over: whenever a third one starts, and at the
// end, "test.dat" is one whole table of those saved, never a mixture, a short or an empty file.
TEST_F(Records, TwoProgramsSavingAtOnceAlwaysLeaveAWholeTable) {
    constexpr int ROUNDS = 150;
    auto tableof = [](int who, int round) {
        return table(who ? "B" : "A", std::to_string(round).c_str(), who ? "b" : "a",
                     uint16_t(1000 + round), uint16_t(500 + round), uint16_t(round));
    };
    std::set<std::string> whole = {image(table("O", "L", "D", 3, 2, 1))};
    for (int who = 0; who < 2; ++who)
        for (int round = 0; round < ROUNDS; ++round) whole.insert(image(tableof(who, round)));
    m.put("test.dat", image(table("O", "L", "D", 3, 2, 1)));

    pid_t programs[2];
    for (int who = 0; who < 2; ++who)
        programs[who] = inchild([&, who] {
            for (int round = 0; round < ROUNDS; ++round) {
                hiscoretable = tableof(who, round);
                saverecords();
            }
        });
    // A third program starting now and again, as long as they save.
    int starts = 0, broken = 0, running = 2;
    std::string seen;
    int status[2] = {};
    while (running > 0) {
        resetprogram();
        loadrecords();
        ++starts;
        if (!whole.count(image(hiscoretable))) ++broken, seen = image(hiscoretable);
        for (int who = 0; who < 2; ++who)
            if (programs[who] > 0 &&
                waitpid(programs[who], &status[who], WNOHANG) == programs[who]) {
                programs[who] = 0;
                --running;
            }
    }
    for (int who = 0; who < 2; ++who)
        EXPECT_TRUE(WIFEXITED(status[who]) && WEXITSTATUS(status[who]) == 0);
    EXPECT_EQ(broken, 0) << "of " << starts << " starts; one found 60 bytes not of a saved table";
    const std::string last = m.read("test.dat");
    EXPECT_TRUE(last == image(tableof(0, ROUNDS - 1)) || last == image(tableof(1, ROUNDS - 1)));
    EXPECT_EQ(files(m), std::set<std::string>{"test.dat"});
}

// A program killed at any point of its save: "test.dat" is the whole old table until the
// rename, the whole new one after it. What the save leaves, its unique file, stays while it
// could still be a save in progress and is removed by a start once it is an hour old.
TEST_F(Records, AKillDuringTheSaveLeavesAWholeTableAndALaterStartRemovesTheLeftover) {
    const hiscorerecord old = table("A", "B", "C", 100, 80, 50);
    const hiscorerecord next = table("X", "Y", "Z", 7, 6, 5);
    for (const char* at : {"write", "commit", "close", "rename", "syncdirectory"}) {
        SCOPED_TRACE(at);
        const std::string killedat = at;
        m.put("test.dat", image(old));
        const pid_t pid = inchild([&] {
            pc::onfilestep([&](std::string_view step, const std::string&) {
                if (step == killedat) kill(getpid(), SIGKILL);
                return true;
            });
            hiscoretable = next;
            saverecords();
        });
        const int status = waitfor(pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const bool renamed = killedat == "syncdirectory";
        EXPECT_EQ(m.read("test.dat"), image(renamed ? next : old));
        const std::vector<std::string> left = leftovers(m);
        ASSERT_EQ(left.size(), renamed ? 0u : 1u);
        if (renamed) continue;
        // The table reaches its file at the commit, before the close.
        const bool committed = killedat == "close" || killedat == "rename";
        EXPECT_EQ(m.read(left[0]).size(), committed ? 60u : 0u);

        resetprogram();
        loadrecords();
        EXPECT_EQ(image(hiscoretable), image(old));
        EXPECT_EQ(leftovers(m), left) << "a leftover this recent may be a save in progress";
        m.age(left[0], std::chrono::hours(2));
        resetprogram();
        loadrecords();
        EXPECT_EQ(image(hiscoretable), image(old));
        EXPECT_EQ(files(m), std::set<std::string>{"test.dat"});
    }
}

// At start-up only the save's own leftovers go, and only old ones: unique files and the
// "test.new" of the saves of before. Nothing else of the folder, however old.
TEST_F(Records, StartUpRemovesOnlyTheOldLeftoversOfSaves) {
    const std::string records = image(table("A", "B", "C", 100, 80, 50));
    m.put("test.dat", records);
    m.put("a.qv", "text");
    m.put("notes.txt", "mine");
    m.put("0badf00d.$$$", "old");
    m.put("1234abcd.$$$", "recent");
    m.put("test.new", "old");
    m.putspecial("5555aaaa.$$$", testing_support::machine::special::directory);
    for (const char* name :
         {"test.dat", "a.qv", "notes.txt", "0badf00d.$$$", "test.new", "5555aaaa.$$$"})
        m.age(name, std::chrono::hours(24 * 30));
    m.age("1234abcd.$$$", std::chrono::minutes(50));
    loadrecords();
    EXPECT_EQ(image(hiscoretable), records);
    EXPECT_EQ(files(m), (std::set<std::string>{"test.dat", "a.qv", "notes.txt", "1234abcd.$$$",
                                               "5555aaaa.$$$"}));
}

TEST_F(Records, ResetPutsTheStartValuesBack) {
    hiscoretable = table("A", "B", "C", 1, 2, 3);
    stampdate();
    std::strcpy(playername, "abc");
    resetrecords();
    EXPECT_EQ(image(hiscoretable), std::string(60, '\0'));
    EXPECT_EQ(std::string(datetext, 9), std::string("  .  .  \0", 9));
    EXPECT_EQ(std::string(playername, 10), std::string(10, '\0'));
}

}  // namespace

namespace {

// One game of a class sharing the folder: it started (and read the records) before the others
// finished their runs, and ends its own run of ten minutes at `speed` when the parent says so.
struct classgame {
    std::string name;
    uint16_t speed;
    pid_t pid = 0;
    int errors = -1;  // the file its standard error went to
};

// Starts each game in a child of its own, all of them waiting at the pipe `gate`; a game that
// `stops` stops itself once it holds the records' lock (when it writes the new table), as a
// game that hangs there would. Each child's standard error goes to a file of its own.
void startclass(testing_support::machine& m, std::vector<classgame>& games, const int gate[2], int stops = -1) {
    for (size_t i = 0; i < games.size(); ++i) {
        char path[] = "/tmp/velmorin-class-XXXXXX";
        games[i].errors = mkstemp(path);
        unlink(path);
        const int errors = games[i].errors;
        const classgame game = games[i];
        const bool hangs = int(i) == stops;
        games[i].pid = inchild([&m, game, gate, errors, hangs] {
            dup2(errors, 2);
            close(gate[1]);
            resetprogram();
            screentests::mainscreen(m);
            loadrecords();
            std::strcpy(playername, game.name.c_str());
            runstats.elapsed = 600;
            runstats.speed = int16_t(game.speed);
            if (hangs)
                pc::onfilestep([](std::string_view step, const std::string&) {
                    if (step == "write") raise(SIGSTOP);
                    return true;
                });
            char go = 0;
            if (read(gate[0], &go, 1) != 0) _exit(3);  // the parent closes its end: all go at once
            m.host.after(1'000'000).call([] { pc::pushkey(host::KEY_ENTER); });  // the leaderboard
            enterresult();
            _exit(screenid == SCR_MAIN ? 0 : 4);
        });
    }
}

std::string errorsof(const classgame& game) {
    std::string text(4096, '\0');
    const ssize_t got = pread(game.errors, text.data(), text.size(), 0);
    text.resize(got > 0 ? size_t(got) : 0);
    return text;
}

// The table of the best three of these runs, in order of speed (the speeds differ).
std::string bestof(std::vector<std::pair<uint16_t, std::string>> runs) {
    std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string out;
    for (int i = 0; i < 3; ++i) out += runs[size_t(i)].second + " " + std::to_string(runs[size_t(i)].first) + "\n";
    return out;
}

std::string placesof(const std::string& file) {
    if (file.size() != 60) return "no table: " + std::to_string(file.size()) + " bytes\n";
    hiscorerecord t;
    std::memcpy(&t, file.data(), 60);
    std::string out;
    for (int i = 0; i < 3; ++i)
        out += std::string(t.names[i], strnlen(t.names[i], 9)) + " " + std::to_string(t.speeds[i]) + "\n";
    return out;
}

}  // namespace

// A class of eight on one folder, round after round, each game ending its run at nearly the
// same moment as the others, each at a speed of its own: the file always ends as the best three
// of all the runs so far, in their order, and every game's leaderboard has closed.
TEST_F(Records, EightGamesOnOneFolderKeepTheBestThreeOfAllTheirRuns) {
    constexpr int ROUNDS = 20, GAMES = 8;
    std::mt19937 random(20261231);
    const std::string unnamed = static_cast<const char*>(gb("佚名"));
    std::vector<std::pair<uint16_t, std::string>> runs = {{30, unnamed}, {30, unnamed}, {30, unnamed}};
    std::set<uint16_t> used;
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<classgame> games;
        for (int g = 0; g < GAMES; ++g) {
            uint16_t speed;
            do speed = uint16_t(40 + 25 * round + random() % 400);  // faster as the class learns
            while (!used.insert(speed).second);
            games.push_back({"r" + std::to_string(round) + "g" + std::to_string(g), speed});
            runs.emplace_back(speed, games.back().name);
        }
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        startclass(m, games, gate);
        close(gate[1]);
        for (classgame& game : games) {
            const int status = waitfor(game.pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << game.name << ": " << status;
            EXPECT_EQ(errorsof(game), "") << game.name;
            close(game.errors);
        }
        close(gate[0]);
        ASSERT_EQ(placesof(m.read("test.dat")), bestof(runs));
    }
    EXPECT_EQ(leftovers(m), std::vector<std::string>{});
}

// One game of the class hangs while it holds the records' lock: the others wait for it a few
// seconds at most, then save their own tables as they are (whole, as every save is) and say so
// once each; the lock is free again once the hung game is ended.
TEST_F(Records, AGameThatHangsHoldingTheLockHoldsTheOthersUpAFewSecondsOnly) {
    const hiscorerecord old = table("O", "L", "D", 300, 200, 100);
    m.put("test.dat", image(old));
    std::vector<classgame> hung = {{"hung", 999}};
    int first[2];
    ASSERT_EQ(pipe(first), 0);
    startclass(m, hung, first, 0);
    close(first[1]);
    int status = 0;
    while (waitpid(hung[0].pid, &status, WUNTRACED) < 0 && errno == EINTR) {}
    ASSERT_TRUE(WIFSTOPPED(status)) << status;

    std::vector<classgame> others;
    for (int g = 1; g < 8; ++g) others.push_back({"g" + std::to_string(g), uint16_t(400 + g)});
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    startclass(m, others, gate);
    const auto start = std::chrono::steady_clock::now();
    close(gate[1]);
    std::set<std::string> tables;  // each saves the old table with its own run at the top
    for (const classgame& game : others) {
        tables.insert("g" + game.name.substr(1) + " " + std::to_string(game.speed) + "\nO 300\nL 200\n");
        status = waitfor(game.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << game.name << ": " << status;
        const std::string said = errorsof(game);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("test.lck"), std::string::npos) << said;
        close(game.errors);
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    EXPECT_LT(waited, std::chrono::seconds(6)) << "the others waited together, a few seconds";
    EXPECT_TRUE(tables.count(placesof(m.read("test.dat")))) << placesof(m.read("test.dat"));

    // Ended, the hung game lets go: the next game merges again, at once and saying nothing.
    kill(hung[0].pid, SIGKILL);
    waitfor(hung[0].pid);
    close(hung[0].errors);
    const std::string before = placesof(m.read("test.dat"));
    std::vector<classgame> next = {{"next", 1000}};
    int last[2];
    ASSERT_EQ(pipe(last), 0);
    startclass(m, next, last);
    const auto again = std::chrono::steady_clock::now();
    close(last[1]);
    status = waitfor(next[0].pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(2));
    EXPECT_EQ(errorsof(next[0]), "");
    close(next[0].errors);
    EXPECT_EQ(placesof(m.read("test.dat")), "next 1000\n" + before.substr(0, before.rfind('\n', before.size() - 2) + 1));
    close(first[0]);
    close(gate[0]);
    close(last[0]);
}

// A result is entered into the table as the file holds it at the save: with what other games
// saved since this one read it. A file that cannot be read whole then leaves the game's own
// table. A result that no longer earns a place against the file saves nothing and shows no
// leaderboard; either way the side panel follows a best record that changed.
TEST_F(Records, AResultIsEnteredIntoTheTableAsTheFileHoldsItThen) {
    screentests::mainscreen(m);
    const hiscorerecord read = table("A", "B", "C", 100, 80, 50);     // at the game's start
    const hiscorerecord others = table("X", "Y", "Z", 300, 200, 150);  // saved since by others
    const struct {
        const char* what;
        std::string file;  // test.dat at the save; empty: none
        uint16_t speed;
        std::string places;  // test.dat afterwards
        bool leaderboard;
    } cases[] = {
        {"other games saved better records", image(others), 250, "X 300\nME 250\nY 200\n", true},
        {"the result no longer earns a place", image(others), 120, "X 300\nY 200\nZ 150\n", false},
        {"the file is gone", "", 90, "A 100\nME 90\nB 80\n", true},
        {"the file is short", image(others).substr(0, 59), 90, "A 100\nME 90\nB 80\n", true},
        {"the file is the game's own", image(read), 90, "A 100\nME 90\nB 80\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(m.dir / "test.dat");
        if (!c.file.empty()) m.put("test.dat", c.file);
        hiscoretable = read;
        showbest();
        const auto panel = region(536, 385, 614, 430);
        std::strcpy(playername, "ME");
        runstats.elapsed = 600;
        runstats.speed = int16_t(c.speed);
        uint8_t open = SCR_MAIN;
        if (c.leaderboard)
            m.host.after(2'000'000).call([&] {
                open = screenid;
                pc::pushkey(host::KEY_ENTER);
            });
        enterresult();
        EXPECT_EQ(open == SCR_INFO, c.leaderboard);
        EXPECT_EQ(placesof(m.read("test.dat")), c.places);
        EXPECT_EQ(placesof(image(hiscoretable)), c.places) << "the game goes on with the table saved";
        const bool bestchanged = hiscoretable.speeds[0] != 100;
        EXPECT_EQ(region(536, 385, 614, 430) != panel, bestchanged);
    }
}
