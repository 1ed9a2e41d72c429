// The run history, "history.csv": one line for every run that reaches its end, with the
// figures the screen showed, the Backspaces and the wrong entries that stand; appends of two
// programs never mix; a line cut off spoils no later one; a history file that is no ordinary
// file never holds the game up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <algorithm>
#include <cstring>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program_script.h"
#include "toolkit/gbtext.h"

namespace {

using namespace programtest;
using host::headless;

const std::string HEADER =
    "start,name,build,text,seconds,right,wrong,backspaces,speed,accuracy,keys,method,missed";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The fields of a line that quotes none.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == ',') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// A run on "a.qv" of LINE_A: the first line right, then two right, two wrong (不觉 typed as
// 的的) and the last of those taken back; Esc at ten minutes and "不玩了".
void playrun(headless& h) {
    starttest(h);
    typetext(h, LINE_A, 30'000);
    typetext(h, "春眠的的", 30'000);
    h.after(30'000).key(host::KEY_BACKSPACE);
    escat(h, 600);
    h.after(10'000).key(host::KEY_TAB).after(100'000).key(host::KEY_ENTER);
    h.after(300'000).key(host::KEY_ENTER);  // the leaderboard of the place it earned
}

}  // namespace

TEST(History, ARunAddsOneLineWithWhatTheScreenShowed) {
    machine m;
    readywithrecords(m);
    headless& h = m.host;
    playrun(h);
    runrecord shown = {};
    h.after(300'000).call([&] { shown = runstats; });
    rest(h);
    ASSERT_EQ(m.run(velmorin), 0);
    ASSERT_TRUE(h.scriptdone());

    const std::vector<std::string> file = lines(m.read("history.csv"));
    ASSERT_EQ(file.size(), 2u) << m.read("history.csv");
    EXPECT_EQ(file[0], HEADER);
    const std::vector<std::string> f = fields(file[1]);
    ASSERT_EQ(f.size(), 13u) << file[1];
    EXPECT_TRUE(std::regex_match(f[0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << f[0];
    EXPECT_EQ(f[1], "张三");
    EXPECT_EQ(f[2], HZBUILD ? "hz" : "uc");
    EXPECT_EQ(f[3], "a.qv");
    EXPECT_EQ(f[4], std::to_string(shown.elapsed));
    EXPECT_GE(shown.elapsed, 600);
    EXPECT_EQ(f[5], "32");
    EXPECT_EQ(f[5], std::to_string(shown.correct));
    EXPECT_EQ(f[6], "1");
    EXPECT_EQ(f[6], std::to_string(shown.wrong));
    EXPECT_EQ(f[7], "1");
    EXPECT_EQ(f[8], std::to_string(shown.speed));
    EXPECT_EQ(f[9], std::to_string(shown.accuracy));
    EXPECT_EQ(f[10], "") << "text from a desktop's method: its keys never reached the game";
    EXPECT_EQ(f[11], "desktop");
    EXPECT_EQ(f[12], "不/的") << "the entry taken back is not listed";
}

// A run left by closing the window is no run that reached its end; neither is a test of a file
// that could not be opened.
TEST(History, ARunEndedByTheWindowIsNotAdded) {
    machine m;
    readywithrecords(m);
    headless& h = m.host;
    starttest(h);
    typetext(h, "春眠不觉", 30'000);
    h.after(1'000'000).call([] { throw pc::hostquit{}; });
    EXPECT_EQ(m.run(velmorin), 0);
    EXPECT_FALSE(m.exists("history.csv"));
}

// Two games appending to one history at once: every line whole, none lost.
TEST(History, TwoProgramsAppendingGiveWholeLines) {
    machine m;
    constexpr int RUNS = 100;
    pid_t children[2];
    for (int who = 0; who < 2; ++who) {
        std::fflush(nullptr);
        children[who] = fork();
        if (children[who] == 0) {
            resetprogram();
            std::strcpy(playername, who ? "B" : "A");
            for (int k = 0; k < RUNS; ++k) {
                historystart(who ? "b.qv" : "a.qv");
                runstats.correct = uint32_t(k);
                historyline(gb("春眠不觉晓处处闻啼鸟"), gb("春眠的觉晓处处闻啼鸟"));
                historyend();
            }
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A game that reads the end of the file while another's append is going in may take it for
    // a line cut off and end it first: an empty line, which spoils nothing.
    std::vector<std::string> file = lines(m.read("history.csv"));
    std::erase(file, "");
    ASSERT_EQ(file.size(), 1u + 2 * RUNS);
    EXPECT_EQ(file[0], HEADER);
    int seen[2] = {};
    for (size_t i = 1; i < file.size(); ++i) {
        const std::vector<std::string> f = fields(file[i]);
        ASSERT_EQ(f.size(), 13u) << "line " << i + 1 << ": " << file[i];
        const int who = f[1] == "B";
        EXPECT_EQ(f[3], who ? "b.qv" : "a.qv");
        EXPECT_EQ(f[5], std::to_string(seen[who]++)) << "each game's lines in its order";
        EXPECT_EQ(f[12], "不/的");
    }
    EXPECT_EQ(seen[0], RUNS);
    EXPECT_EQ(seen[1], RUNS);
}

// A line cut off in its write (a full disk, a game killed there) is ended by the next append,
// so that only it is spoilt; the lines before it stay whole.
TEST(History, ALineCutOffSpoilsNoOther) {
    machine m;
    resetprogram();
    std::strcpy(playername, "P");
    for (int k = 0; k < 3; ++k) {
        if (k == 1) pc::failwrites(20);
        historystart("a.qv");
        historyend();
        pc::failwrites(-1);
    }
    const std::vector<std::string> file = lines(m.read("history.csv"));
    ASSERT_EQ(file.size(), 4u) << m.read("history.csv");
    EXPECT_EQ(file[0], HEADER);
    EXPECT_EQ(fields(file[1]).size(), 13u);
    EXPECT_LT(fields(file[2]).size(), 13u) << "the line cut off";
    EXPECT_EQ(fields(file[3]).size(), 13u);
}

// A history that is no ordinary file, or one that cannot be written: the run goes on and ends
// as ever, nothing is added, and the game says so once.
TEST(History, AHistoryThatIsNoOrdinaryFileNeverHoldsTheGameUp) {
    using special = machine::special;
    const struct {
        const char* what;
        std::function<void(machine&)> make;
    } cases[] = {
        {"a FIFO", [](machine& m) { m.putspecial("history.csv", special::fifo); }},
        {"a link to /dev/null", [](machine& m) { m.putspecial("history.csv", special::linktonull); }},
        {"a directory", [](machine& m) { m.putspecial("history.csv", special::directory); }},
        {"a link to a file", [](machine& m) {
             m.put("elsewhere.csv", "");
             m.putlink("history.csv", (m.dir / "elsewhere.csv").string());
         }},
        {"a folder that cannot be written", [](machine&) { pc::readonlydirectory(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine m;
        resetprogram();
        c.make(m);
        testing_support::deadline guard(std::chrono::seconds(10), "adding a run");
        std::strcpy(playername, "P");
        ::testing::internal::CaptureStderr();
        for (int k = 0; k < 2; ++k) {
            historystart("a.qv");
            historyend();
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        pc::readonlydirectory(false);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("history.csv"), std::string::npos) << said;
        if (m.exists("elsewhere.csv")) {
            EXPECT_EQ(m.read("elsewhere.csv"), "");
        }
        EXPECT_EQ(pc::openfiles(), 0u);
    }
}

// What CSV quotes is quoted: a name with a comma and a quote, a wrong entry typed as a comma.
TEST(History, FieldsAreQuotedAsCsvQuotesThem) {
    machine m;
    resetprogram();
    std::strcpy(playername, "a,\"b");
    historystart("t.qv");
    const std::string typed = std::string(gb("春")) + ", " + std::string(gb("觉"));
    historyline(gb("春眠不觉"), typed.c_str());
    historyend();
    const std::vector<std::string> file = lines(m.read("history.csv"));
    ASSERT_EQ(file.size(), 2u);
    const std::string line = file[1];
    EXPECT_EQ(line.substr(20, 8), "\"a,\"\"b\",") << line;
    const std::string missed = ",\"眠/, 不/觉\"";
    EXPECT_EQ(line.substr(line.size() - missed.size()), missed) << line;
}
