// The long random run: each build driven for hours of virtual time by random keys (named keys,
// any key word, Chinese pairs, lone lead bytes), random mouse states and random jumps of the
// clock, with disk faults now and then, started again whenever it ends through "休息休息".
// Now and then "test.dat" or a practice text becomes a FIFO, a link to a device or a
// directory, a step of the next save fails, or a stale leftover of a save appears.
// After every step it checks that the program still takes its keys, that the focus is valid
// for the screen, that the folder holds nothing stray (a stale leftover is gone once the
// program has started again) and that "test.dat" is absent, what was put there, or 60 bytes of
// a sound table; every dialog must leave the screen as it found it.
// VELMORIN_RANDOMRUN_HOURS (virtual hours, default 12), VELMORIN_RANDOMRUN_SEED (default 1 for
// velmorin-uc, 2 for velmorin-hz) and VELMORIN_RANDOMRUN_SEEDS (how many seeds from there,
// default 1) choose the run; a failure names its seed, so that it can be replayed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_script.h"

namespace {

using namespace programtest;

constexpr uint64_t SECOND = 1'000'000;
constexpr uint64_t HANGLIMIT = 30 * SECOND;  // keys left waiting this long: the program hangs

uint64_t envnumber(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// The five dialog boxes; a save-under of one of these sizes is a dialog's.
struct box {
    int x1, y1, x2, y2;
};
constexpr box DIALOGBOXES[] = {
    {133, 143, 426, 326},  // test selection
    {150, 150, 400, 300},  // quit test
    {163, 163, 406, 296},  // exit
    {130, 165, 415, 350},  // About and leaderboard
};

// Places the mouse goes to most: every widget of every screen, and the scroll bar's parts.
constexpr box TARGETS[] = {
    {535, 50, 615, 80},   {535, 85, 615, 115},  {535, 120, 615, 150}, {535, 155, 615, 185},
    {282, 162, 392, 306}, {394, 160, 410, 176}, {394, 292, 410, 308}, {395, 177, 409, 291},
    {165, 265, 245, 298}, {185, 240, 265, 270}, {285, 240, 355, 270}, {310, 205, 380, 235},
    {310, 245, 390, 275}, {320, 240, 390, 270}, {310, 300, 380, 330},
};

constexpr uint16_t NAMEDKEYS[] = {
    host::KEY_ENTER, host::KEY_ENTER, host::KEY_ENTER, host::KEY_ESC,   host::KEY_ESC,
    host::KEY_TAB,   host::KEY_TAB,   host::KEY_SHIFTTAB, host::KEY_UP, host::KEY_DOWN,
    host::KEY_LEFT,  host::KEY_RIGHT, host::KEY_HOME,  host::KEY_END,   host::KEY_PGUP,
    host::KEY_PGDN,  host::KEY_BACKSPACE, host::KEY_BACKSPACE, host::KEY_CTRLBACKSPACE,
};

// The practice file that every run of it types right with one character: its model is 的
// (B5h C4h) throughout, so random typing can earn a place in the records.
const std::string ONECHARACTER = "\xB5\xC4";

struct runfailure {};  // thrown once a failure is recorded: the run stops there

class randomrun {
public:
    randomrun(machine& m, uint64_t seed, uint64_t duration)
        : m_(m), rng_(seed), seed_(seed), end_(duration) {}

    void go();

    // What the run went through.
    uint64_t steps = 0, restarts = 0, runs = 0, saves = 0, dialogs = 0, faults = 0, nofiles = 0;
    uint64_t replaced = 0;  // saves that put the records in place of what was no file
    std::set<int> screens;

private:
    uint64_t pick(uint64_t n) { return std::uniform_int_distribution<uint64_t>(0, n - 1)(rng_); }
    uint64_t between(uint64_t lo, uint64_t hi) { return lo + pick(hi - lo + 1); }
    bool chance(int percent) { return int(pick(100)) < percent; }

    void putfolder();
    void watch();
    void schedule(uint64_t gap);
    void step();
    void checkfocus();
    void checkfolder();
    void checkrecords();
    void checkpolling();
    void act();
    void typekey();
    void movemouse();
    void jumpclock();
    void jumpclock(uint64_t microseconds);
    void disk();
    void nofile();
    void restorefiles();
    [[noreturn]] void fail(const std::string& what);

    machine& m_;
    std::mt19937_64 rng_;
    uint64_t seed_;
    uint64_t end_;              // virtual time at which the run stops
    bool finished_ = false;
    std::set<std::string> files_;           // what the folder may hold besides "test.dat"
    std::string records_;                   // "test.dat" as last seen
    bool diskfaulted_ = false;              // a write may have failed in this program run
    bool readfault_ = false;                // reads fail while this test runs
    std::map<std::string, std::string> turned_;  // practice texts made no files, their bytes
    bool specialrecords_ = false;           // "test.dat" was made no ordinary file
    std::string leftover_;                  // a stale leftover of a save, put in the folder
    uint64_t leftoverrun_ = 0;              // the program run it was put in
    uint16_t buttons_ = 0;                  // the mouse buttons as last set
    uint64_t laststep_ = 0;                 // virtual time of the previous step
    uint64_t waited_ = 0;                   // how long keys have waited, excuses taken off
    uint64_t excuse_ = 0;                   // time of jumps and their catching up, still to come
    uint16_t heldbefore_ = 0;               // the buttons since the previous step
    bool intest_ = false;
    enum { CAT, TYPIST, NAVIGATOR } mood_ = CAT;
    std::map<void*, std::vector<uint8_t>> saved_;  // open dialogs' screens as they found them
};

// The first pixel that differs below the console's row at the top, where the pointer's
// coordinates are written while the right button is held; -1 when none does.
long firstdifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t i = 16 * size_t(pc::SCREEN_WIDTH); i < a.size(); ++i)
        if (a[i] != b[i]) return long(i);
    return -1;
}

void randomrun::putfolder() {
    if constexpr (HZBUILD) m_.puthzk16();
    // More files than the list shows, so that it scrolls; and the odd ones.
    for (const auto& entry : std::filesystem::directory_iterator(VELMORIN_DATA))
        if (entry.path().extension() == ".qv") m_.putdata(entry.path().filename().string());
    std::string one;
    for (int k = 0; k < 12; ++k) {
        for (int c = 0; c < 30; ++c) one += ONECHARACTER;
        one += "\r\n";
    }
    m_.put("a.qv", one);
    m_.put("empty.qv", "");
    m_.put("ascii.qv", "no model text at all\r\n");
    m_.put("oneline.qv", gb2312("没有换行的一行"));
    m_.put("ctrlz.qv", "\x1A" + gb2312("只在结束符之后\r\n"));
    // Names longer than DOS's 8.3, as the directory search hands them out.
    m_.put(std::string(70, 'n') + ".qv", gb2312("名字很长的文章。\r\n"));
    m_.put("十个汉字的长名字文章.qv", gb2312("名字很长的文章。\r\n"));
}

void randomrun::watch() {
    pc::watchmemory(
        [this](void* block, uint32_t size) {
            for (const box& b : DIALOGBOXES)
                if (size == imagesize(b.x1, b.y1, b.x2, b.y2)) {
                    saved_[block] = host::capturecolours();
                    return;
                }
        },
        [this](void* block) {
            auto it = saved_.find(block);
            if (it == saved_.end()) return;
            ++dialogs;
            long at = firstdifference(it->second, host::capturecolours());
            saved_.erase(it);
            if (at >= 0) {
                const std::string png = (std::filesystem::current_path() /
                                         ("randomrun-" + std::string(HZBUILD ? "hz" : "uc") +
                                          "-seed" + std::to_string(seed_) + ".png"))
                                            .string();
                testing_support::savescreen(png);
                fail("a dialog closed and left pixel (" + std::to_string(at % 640) + ", " +
                     std::to_string(at / 640) + ") changed; the screen is in " + png);
            }
        });
}

void randomrun::fail(const std::string& what) {
    char when[32];
    std::snprintf(when, sizeof when, "%.3f", double(m_.host.micros()) / SECOND);
    ADD_FAILURE() << (HZBUILD ? "velmorin-hz" : "velmorin-uc") << ", seed " << seed_ << ", step "
                  << steps << ", virtual time " << when << " s: " << what
                  << " (replay with VELMORIN_RANDOMRUN_SEED=" << seed_ << ")";
    throw runfailure{};
}

void randomrun::schedule(uint64_t gap) {
    m_.host.at(m_.host.micros() + gap).call([this] { step(); });
}

void randomrun::go() {
    putfolder();
    for (const auto& entry : std::filesystem::directory_iterator(m_.dir))
        files_.insert(entry.path().filename().string());
    watch();
    schedule(1000);

    try {
        while (!finished_) {
            resetprogram();
            const isrfunc vector = getvect(0x1C);
            diskfaulted_ = false;
            const int status = m_.run(velmorin);
            if (finished_) break;
            // Only "休息休息" ends the program: a normal end, everything put back.
            if (status != 0) fail("the program ended with status " + std::to_string(status));
            if (getvect(0x1C) != vector) fail("the program ended without its timer vector back");
            if (pc::graphicsopen()) fail("the program ended with the graphics mode open");
            ++restarts;
            // As DOS does at the end of a process: its files closed, its memory released.
            pc::restartdos();
            watch();
            saved_.clear();
        }
    } catch (const runfailure&) {
    }
    pc::watchmemory(nullptr, nullptr);
}

void randomrun::step() {
    ++steps;
    if (m_.host.micros() >= end_) {
        finished_ = true;
        throw pc::hostquit{};
    }
    screens.insert(screenid);
    if (textfile && !intest_) {
        ++runs;
        if (chance(85)) mood_ = TYPIST;  // who starts a test mostly types
    }
    intest_ = textfile != nullptr;
    if (!intest_ && readfault_) {
        pc::failreads(-1);
        readfault_ = false;
    }
    checkfocus();
    checkfolder();
    checkrecords();
    checkpolling();
    act();
    const uint64_t r = pick(100);
    if (mood_ == TYPIST) schedule(between(30'000, 250'000));
    else schedule(r < 70 ? between(5'000, 120'000) : r < 95 ? between(120'000, 1'500'000)
                                                             : between(1'500'000, 8'000'000));
}

void randomrun::checkfocus() {
    static constexpr int widgets[5] = {4, 2, 2, 2, 4};  // About and leaderboard keep the menu's
    if (screenid > SCR_INFO) fail("screenid " + std::to_string(screenid) + " names no screen");
    if (focusindex < 0 || focusindex >= widgets[screenid])
        fail("focusindex " + std::to_string(focusindex) + " on screen " + std::to_string(screenid));
}

void randomrun::checkfolder() {
    for (const auto& entry : std::filesystem::directory_iterator(m_.dir)) {
        const std::string name = entry.path().filename().string();
        if (name != "test.dat" && name != "test.lck" && name != "history.csv" && !files_.count(name) &&
            name != leftover_)
            fail("the folder holds a stray file \"" + name + "\"");
    }
    // A program started since has loaded its records, and with them removed the leftover.
    const bool started = screenid == SCR_MAIN && mainbuttons[0].caption;
    if (!leftover_.empty() && restarts > leftoverrun_ && started) {
        if (m_.exists(leftover_)) fail("the stale leftover " + leftover_ + " survived a start");
        leftover_.clear();
    }
}

// "test.dat" is absent or the 60-byte image of a sound table: places best first, every text
// ending within its field; and, when no write can have failed, the table the program holds.
void randomrun::checkrecords() {
    if (!m_.exists("test.dat")) {
        if (!records_.empty()) fail("test.dat vanished");
        return;
    }
    // What was put there stays until a save puts the records in its place.
    const auto type = std::filesystem::symlink_status(m_.dir / "test.dat").type();
    if (type != std::filesystem::file_type::regular) {
        if (!specialrecords_) fail("test.dat is no ordinary file");
        return;
    }
    if (specialrecords_) ++replaced;
    specialrecords_ = false;
    const std::string bytes = m_.read("test.dat");
    if (bytes.size() != 60) fail("test.dat holds " + std::to_string(bytes.size()) + " bytes");
    hiscorerecord table;
    std::memcpy(&table, bytes.data(), 60);
    if (table.speeds[0] < table.speeds[1] || table.speeds[1] < table.speeds[2])
        fail("test.dat's places are out of order");
    for (int k = 0; k < 3; ++k)
        if (!std::memchr(table.names[k], 0, 9) || !std::memchr(table.dates[k], 0, 9))
            fail("a text of test.dat runs past its field");
    if (bytes != records_) {
        ++saves;
        records_ = bytes;
    }
    // On the main menu, records loaded (the buttons come after them) and no test running.
    const bool idle = screenid == SCR_MAIN && mainbuttons[0].caption && textfile == nullptr;
    if (idle && !diskfaulted_ && std::memcmp(&table, &hiscoretable, 60) != 0)
        fail("test.dat is not the table the program holds");
}

// Every screen takes its keys: waiting keys must not wait longer than the limit, not counting
// the time the left button was held (a press is being followed) or the clock caught up after a
// jump; else the program hangs, whether it still calls interrupts or not.
void randomrun::checkpolling() {
    const uint64_t now = m_.host.micros();
    uint64_t passed = now - laststep_;
    laststep_ = now;
    const uint64_t excused = std::min(passed, excuse_);
    excuse_ -= excused;
    passed -= excused;
    if (pc::keyswaiting() == 0) waited_ = 0;
    else if (heldbefore_ != 1) waited_ += passed;
    heldbefore_ = buttons_;
    if (waited_ > HANGLIMIT)
        fail(std::to_string(pc::keyswaiting()) + " keys have waited " +
             std::to_string(waited_ / SECOND) + " s: the program no longer takes them");
}

void randomrun::act() {
    // The player changes now and then: a cat on the keys, a typist, someone finding the way.
    const bool typing = textfile && runstats.clockrunning;
    if (pick(10000) < (typing && mood_ == TYPIST ? 5u : 100u))
        mood_ = pick(4) < 2 ? CAT : pick(2) ? TYPIST : NAVIGATOR;
    const uint64_t r = pick(100);
    // Away from the typing, a typist finds the way like anyone.
    switch (mood_ == TYPIST && !typing ? NAVIGATOR : mood_) {
    case TYPIST:
        if (r < 85) typekey();
        else if (r < 90) movemouse();
        else if (r < 95) jumpclock(between(SECOND, 10 * SECOND));
        break;
    case NAVIGATOR:
        if (r < 65) pc::pushkey(NAMEDKEYS[pick(std::size(NAMEDKEYS))]);
        else if (r < 92) movemouse();
        else if (r < 95) jumpclock(between(100'000, 20 * SECOND));
        break;
    default:
        if (r < 45) typekey();
        else if (r < 75) movemouse();
        else if (r < 78) jumpclock();
        else if (r < 80) disk();
        break;
    }
}

void randomrun::typekey() {
    const bool typingone = textfile && std::strncmp(linebuffer, ONECHARACTER.c_str(), 2) == 0;
    const uint64_t r = pick(100);
    if (mood_ == TYPIST) {
        if (typingone && r < 75) pc::pushkeypair(0xB5, 0xC4);
        else if (r < 90)
            pc::pushkeypair(uint16_t(between(0xB0, 0xD7)), uint16_t(between(0xA1, 0xFE)));
        else if (r < 96) pc::pushkey(host::KEY_BACKSPACE);
        else if (r < 99) pc::pushkey(host::asciikey(char(between(0x20, 0x7E))));
        else pc::pushkey(chance(5) ? host::KEY_ESC : host::KEY_ENTER);
    } else if (r < 45) {
        pc::pushkey(NAMEDKEYS[pick(std::size(NAMEDKEYS))]);
    } else if (r < 65) {
        pc::pushkey(host::asciikey(char(between(0x20, 0x7E))));
    } else if (r < 85) {
        if (typingone && chance(50)) pc::pushkeypair(0xB5, 0xC4);
        else pc::pushkeypair(uint16_t(between(0xA1, 0xF7)), uint16_t(between(0xA1, 0xFE)));
    } else if (r < 92) {
        pc::pushkey(uint16_t(between(0xA1, 0xFE)));  // a lead byte whose trail never comes
    } else {
        pc::pushkey(uint16_t(pick(0x10000)));  // any key word at all
    }
}

void randomrun::movemouse() {
    int x, y;
    if (chance(75)) {
        const box& t = TARGETS[pick(std::size(TARGETS))];
        x = int(between(uint64_t(t.x1 - 2), uint64_t(t.x2 + 2)));
        y = int(between(uint64_t(t.y1 - 2), uint64_t(t.y2 + 2)));
    } else {
        x = int(pick(640));
        y = int(pick(480));
    }
    static constexpr uint16_t BUTTONS[] = {0, 0, 0, 1, 1, 1, 1, 2, 3, 4};
    buttons_ = BUTTONS[pick(std::size(BUTTONS))];
    pc::setmouse(x, y, buttons_);
}

void randomrun::jumpclock() {
    const uint64_t r = pick(100);
    jumpclock(r < 80 ? between(100'000, 5 * SECOND)
              : r < 99 ? between(5 * SECOND, 120 * SECOND)
                       : between(600 * SECOND, 3600 * SECOND));
}

void randomrun::jumpclock(uint64_t jump) {
    m_.host.jump(jump);
    // The test clock draws every second it missed; that takes virtual time of its own.
    excuse_ += jump + jump / 50;
}

void randomrun::disk() {
    ++faults;
    const uint64_t r = pick(100);
    if (textfile && r < 15) {
        // A bad sector under the practice text (or a glyph or picture read during the run);
        // cleared when the run ends, so that the records always load whole.
        pc::failreads(long(pick(3000)));
        readfault_ = true;
    } else if (r < 30) {
        pc::failwrites(long(pick(60)));
        diskfaulted_ = true;
    } else if (r < 42) {
        pc::readonlydirectory(true);
        diskfaulted_ = true;
        // Before the records are loaded, this start cannot remove the leftover: the next can.
        if (!mainbuttons[0].caption && !leftover_.empty()) leftoverrun_ = restarts + 1;
    } else if (r < 48) {
        static constexpr const char* STEPS[] = {"write", "commit", "close", "rename",
                                                "syncdirectory"};
        const std::string failing = STEPS[pick(std::size(STEPS))];
        pc::onfilestep(
            [failing](std::string_view step, const std::string&) { return step != failing; });
        diskfaulted_ = true;
    } else if (r < 58) {
        nofile();
    } else {
        pc::failwrites(-1);
        pc::readonlydirectory(false);
        pc::onfilestep(nullptr);
        restorefiles();
    }
}

// "test.dat" or a practice text becomes what is no ordinary file, or a stale leftover of a save
// appears: none may hold the program up, and a save puts the records back in place.
void randomrun::nofile() {
    using special = machine::special;
    static constexpr special KINDS[] = {special::fifo, special::fifo, special::linktozero,
                                        special::linktonull, special::directory};
    ++nofiles;
    const uint64_t r = pick(100);
    if (r < 40) {
        // Not a directory: a save could never replace that, and the records would stay lost.
        m_.putspecial("test.dat", KINDS[pick(std::size(KINDS) - 1)]);
        specialrecords_ = true;
        diskfaulted_ = true;
    } else if (r < 80) {
        std::vector<std::string> texts;
        for (const std::string& name : files_)
            if (name != "a.qv" && name.size() > 3 && name.substr(name.size() - 3) == ".qv" &&
                !turned_.count(name))
                texts.push_back(name);
        if (texts.empty()) return;
        const std::string name = texts[pick(texts.size())];
        turned_[name] = m_.read(name);
        m_.putspecial(name, KINDS[pick(std::size(KINDS))]);
    } else if (leftover_.empty()) {
        char name[16];
        std::snprintf(name, sizeof name, "%08x.$$$", unsigned(pick(1ull << 32)));
        leftover_ = name;
        leftoverrun_ = restarts;
        m_.put(leftover_, std::string(60, '\x01'));
        m_.age(leftover_, std::chrono::hours(2));
    }
}

void randomrun::restorefiles() {
    for (const auto& [name, bytes] : turned_) {
        std::error_code ec;
        std::filesystem::remove(m_.dir / name, ec);
        m_.put(name, bytes);
    }
    turned_.clear();
}

TEST(RandomRun, HoursOfRandomInputNeverCrashHangOrLoseRecords) {
    const uint64_t hours = envnumber("VELMORIN_RANDOMRUN_HOURS", 12);
    const uint64_t first = envnumber("VELMORIN_RANDOMRUN_SEED", HZBUILD ? 2 : 1);
    const uint64_t count = envnumber("VELMORIN_RANDOMRUN_SEEDS", 1);
    for (uint64_t seed = first; seed < first + count; ++seed) {
        machine m;
        resetprogram();
        // Each seed its own date, starting shortly before midnight.
        pc::wallclock start{int(1990 + seed % 110), 1 + int(seed % 12), 1 + int(seed % 28),
                            23, 40, 0, 0, 0};
        m.host.setwallstart(start);
        randomrun run(m, seed, hours * 3600 * SECOND);
        run.go();
        if (HasFailure()) return;
        std::printf("random run %s seed %llu: %.1f virtual hours, %llu steps, %llu restarts, "
                    "%llu test runs, %llu saves of test.dat (%llu over what was no file), "
                    "%llu dialogs closed, %llu disk faults (%llu files made no files)\n",
                    HZBUILD ? "velmorin-hz" : "velmorin-uc", static_cast<unsigned long long>(seed),
                    double(m.host.micros()) / 3600 / SECOND, (unsigned long long)run.steps,
                    (unsigned long long)run.restarts, (unsigned long long)run.runs,
                    (unsigned long long)run.saves, (unsigned long long)run.replaced,
                    (unsigned long long)run.dialogs, (unsigned long long)run.faults,
                    (unsigned long long)run.nofiles);
        if (hours >= 6) {
            // Hours of it must have been everywhere: else the run proves little.
            EXPECT_EQ(run.screens.size(), 5u) << "seed " << seed << " missed a screen";
            EXPECT_GT(run.restarts, 0u) << "seed " << seed << " never rested";
            EXPECT_GT(run.runs, 0u) << "seed " << seed << " never started a test";
            EXPECT_GT(run.saves, 0u) << "seed " << seed << " never earned a place";
        }
    }
}

}  // namespace
