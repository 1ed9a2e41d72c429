// Starting the input method: nothing before first use, a clear reason instead of a crash when
// its data is missing or damaged, one engine per process, two processes on one user folder
// (the second without learning, the first's database intact), and the installed data.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "imetest.h"

namespace fs = std::filesystem;
using imetest::tempfolder;

namespace {

// Follows the engine from creation through first use to destruction, in this process through the
// function table and in child processes through pipes. Creation alone touches nothing; the first
// key or an explicit start brings the engine up, and only then does a failure have a reason to
// report. Since one process runs one engine at a time, sharing a user folder is tested with
// separate typist processes, each asked one command at a time and ended by closing its input.
const ime::Api& api = ime::rime();

// A typist process (typist.cpp) spoken to through its standard input and output.
class typistprocess {
public:
    // One pipe carries commands to the child's standard input, the other its answers back. If a
    // pipe cannot be made, in_ stays null and the destructor has nothing to finish.
    typistprocess(const fs::path& shared, const fs::path& user) {
        int toward[2], back[2];
        if (pipe(toward) != 0 || pipe(back) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toward[0], 0);
            dup2(back[1], 1);
            // The duplicates on 0 and 1 stay open. A leftover write end of its own input would
            // keep the child from ever seeing end of input.
            for (int fd : {toward[0], toward[1], back[0], back[1]}) close(fd);
            execl(IME_TYPIST, IME_TYPIST, shared.c_str(), user.c_str(), nullptr);
            // Reached only when execl fails. _exit skips the exit handlers and stream buffers
            // copied from the test process, and finish() then gives 127.
            _exit(127);
        }
        // With the parent's copy of the answer pipe's write end closed, a read ends when the child
        // dies instead of waiting forever.
        close(toward[0]);
        close(back[1]);
        in_ = fdopen(toward[1], "w");
        out_ = fdopen(back[0], "r");
    }

    ~typistprocess() {
        if (in_) finish();
    }

    // One command, its answer line without the command's word.
    std::string ask(const std::string& command) {
        std::fprintf(in_, "%s\n", command.c_str());
        // The stream to a pipe is buffered; without the flush the child would wait for the command
        // while this side waits for the answer.
        std::fflush(in_);
        char line[1024] = "";
        if (!std::fgets(line, sizeof line, out_)) return "(no answer)";
        std::string answer = line;
        if (!answer.empty() && answer.back() == '\n') answer.pop_back();
        // "commit 的" gives "的", while "schema", which has no space, gives an empty string just as
        // "commit " does.
        size_t space = answer.find(' ');
        return space == std::string::npos ? "" : answer.substr(space + 1);
    }

    // Closes its input, which ends it; its exit status.
    int finish() {
        // Closing the input must come before the wait, because the child leaves its command loop
        // only at end of input. A child killed by signal 9 gives 137.
        std::fclose(in_);
        in_ = nullptr;
        std::fclose(out_);
        int status = 0;
        waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    // Null also marks a process already finished, so the destructor does not wait for it twice.
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

void copydata(const fs::path& to) {
    fs::create_directories(to);
    for (const auto& file : fs::directory_iterator(imetest::DATA))
        fs::copy_file(file.path(), to / file.path().filename());
}

TEST(ImeStart, NothingStartsBeforeFirstUse) {
    tempfolder folder;
    // Neither level exists yet, so the first key has to create both before it can place the lock
    // file.
    fs::path user = folder.path / "play" / "ime";
    ime::Engine* engine = api.create(imetest::DATA.string(), user.string());
    EXPECT_FALSE(fs::exists(user));
    EXPECT_EQ(api.failure(engine), "");
    EXPECT_TRUE(api.key(engine, 'a'));
    EXPECT_TRUE(fs::exists(user / "ime.lock"));
    api.destroy(engine);

    ime::Engine* nodata = api.create((folder.path / "none").string(), user.string());
    EXPECT_EQ(api.failure(nodata), "") << "looked at its data before first use";
    api.destroy(nodata);
}

// make is given a path that does not exist yet, so doing nothing is itself a case, and the reason
// must then name the folder, "none".
struct damage {
    const char* what;
    std::function<void(const fs::path&)> make;  // makes the data folder
    const char* named;  // a word the reason names
};

TEST(ImeStart, MissingOrDamagedDataGivesReason) {
    // The emptied schema keeps its byte count, so comparing sizes cannot reveal it, unlike the
    // table cut to 1000 bytes.
    const damage cases[] = {
        {"no folder", [](const fs::path&) {}, "none"},
        {"empty folder", [](const fs::path& d) { fs::create_directories(d); }, "datafiles.txt"},
        {"file missing", [](const fs::path& d) { copydata(d); fs::remove(d / "wubi86.table.bin"); },
         "wubi86.table.bin"},
        {"file cut short",
         [](const fs::path& d) {
             copydata(d);
             fs::resize_file(d / "pinyin_simp.table.bin", 1000);
         },
         "pinyin_simp.table.bin"},
        {"schema emptied, same size",
         [](const fs::path& d) {
             copydata(d);
             std::uintmax_t size = fs::file_size(d / "pinyin_simp.schema.yaml");
             std::ofstream(d / "pinyin_simp.schema.yaml") << std::string(size, '\n');
         },
         "pinyin_simp"},
    };
    for (const damage& c : cases) {
        SCOPED_TRACE(c.what);
        tempfolder folder;
        fs::path data = folder.path / "none";
        c.make(data);
        ime::Engine* engine = api.create(data.string(), (folder.path / "user").string());
        // This key is the first use and so triggers the failing start. The later calls must stay
        // refused or empty without altering the reason.
        EXPECT_FALSE(api.key(engine, 'd'));
        std::string reason = api.failure(engine);
        EXPECT_NE(reason.find("input method off"), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.named), std::string::npos) << reason;
        EXPECT_FALSE(api.start(engine));
        EXPECT_FALSE(api.selectschema(engine, ime::Schema::wubi86));
        EXPECT_FALSE(api.key(engine, ' '));
        EXPECT_TRUE(api.bar(engine).candidates.empty());
        EXPECT_EQ(api.takecommit(engine), "");
        EXPECT_EQ(api.failure(engine), reason);
        api.destroy(engine);
    }
}

TEST(ImeStart, OneEngineRunsPerProcessAndAnotherStartsAfterIt) {
    tempfolder user;
    ime::Engine* first = api.create(imetest::DATA.string(), user.path.string());
    ASSERT_TRUE(api.start(first)) << api.failure(first);
    ime::Engine* second = api.create(imetest::DATA.string(), user.path.string());
    EXPECT_FALSE(api.start(second));
    EXPECT_NE(api.failure(second).find("already runs"), std::string::npos) << api.failure(second);
    // Destroying the refused engine must leave the running one working, which the typing below
    // shows.
    api.destroy(second);
    api.key(first, 'd');
    api.key(first, 'e');
    api.key(first, ' ');
    EXPECT_EQ(api.takecommit(first), "的");
    api.destroy(first);

    ime::Engine* third = api.create(imetest::DATA.string(), user.path.string());
    EXPECT_TRUE(api.start(third)) << api.failure(third);
    EXPECT_TRUE(api.learns(third));
    api.destroy(third);
}

// A user folder that cannot be made: typing works, without learning.
TEST(ImeStart, UnusableUserFolderTypesWithoutLearning) {
    tempfolder folder;
    // A regular file stands where a parent folder is needed, so creating the user folder fails
    // whatever the permissions.
    std::ofstream(folder.path / "file") << "x";
    ime::Engine* engine = api.create(imetest::DATA.string(), (folder.path / "file" / "ime").string());
    EXPECT_FALSE(api.learns(engine));
    for (char c : std::string("de ")) api.key(engine, c);
    EXPECT_EQ(api.takecommit(engine), "的");
    EXPECT_EQ(api.failure(engine), "");
    api.destroy(engine);
}

TEST(ImeStart, TwoProcessesShareOneUserFolder) {
    tempfolder user;
    typistprocess first(imetest::DATA, user.path);
    ASSERT_EQ(first.ask("learns"), "1");
    // Picks the eighth candidate and keeps its text; typing the same letters again must now offer
    // it first. Escape then drops the open composition so that the next keys start afresh.
    std::string learned = first.ask("keys s h i 8");
    ASSERT_FALSE(learned.empty());
    first.ask("keys s h i");
    EXPECT_EQ(first.ask("first"), learned);
    first.ask("keys Escape");

    std::string secondchoice;
    {
        // Started while the first's pipe ends are open here, this child inherits copies of them.
        // It must therefore end before first.finish(), or the first would not see its input close.
        typistprocess second(imetest::DATA, user.path);
        EXPECT_EQ(second.ask("learns"), "0");
        EXPECT_EQ(second.ask("failure"), "");
        EXPECT_EQ(second.ask("keys d e Space"), "的");
        second.ask("keys s h i");
        EXPECT_NE(second.ask("first"), learned) << "the second reads the first's learning";
        // The ninth candidate is taken here and the eighth by the first process later, so the two
        // choices can be told apart.
        secondchoice = second.ask("keys Escape x i a n 9");
        EXPECT_EQ(second.finish(), 0);
    }

    first.ask("keys x i a n");
    EXPECT_NE(first.ask("first"), secondchoice) << "the second wrote into the first's learning";
    first.ask("keys Escape");
    std::string learnedtoo = first.ask("keys x i a n 8");
    first.ask("keys x i a n");
    EXPECT_EQ(first.ask("first"), learnedtoo) << "the first stopped learning";
    EXPECT_EQ(first.finish(), 0);

    // Started after the first has exited, it can learn again, and both choices must come back from
    // disk.
    typistprocess third(imetest::DATA, user.path);
    EXPECT_EQ(third.ask("learns"), "1");
    third.ask("keys s h i");
    EXPECT_EQ(third.ask("first"), learned);
    third.ask("keys Escape x i a n");
    EXPECT_EQ(third.ask("first"), learnedtoo);
    EXPECT_EQ(third.finish(), 0);
    EXPECT_FALSE(fs::exists(user.path / "pinyin_simp.userdb.old")) << "a database was set aside";
}

// What cmake --install puts in place is enough by itself: librime reads nothing else.
TEST(ImeInstall, InstalledDataAloneTypes) {
    tempfolder prefix, user;
    std::string command = std::string("'") + VELMORIN_CMAKE + "' --install '" + VELMORIN_BUILD +
                          "' --component ime --prefix '" + prefix.path.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    fs::path data = prefix.path / IME_INSTALLED;
    // The list does not name itself, so it is added by hand. Comparing whole sets catches a
    // missing file as well as an extra one.
    std::set<std::string> listed{"datafiles.txt"}, present;
    std::ifstream list(data / "datafiles.txt");
    for (std::string name, size; list >> name >> size;) listed.insert(name);
    for (const auto& file : fs::directory_iterator(data)) present.insert(file.path().filename());
    EXPECT_EQ(present, listed);

    typistprocess typist(data, user.path);
    EXPECT_EQ(typist.ask("keys d e Space"), "的");
    typist.ask("schema wubi86");
    EXPECT_EQ(typist.ask("keys w q Space"), "你");
    EXPECT_EQ(typist.ask("failure"), "");
    EXPECT_EQ(typist.finish(), 0);
}

}  // namespace
