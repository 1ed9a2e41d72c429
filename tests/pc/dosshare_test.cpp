// DOS's file sharing: region locks between streams and between processes, what lets a lock go,
// the bounded wait for one that another holds, and the streams a shared open gives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "support/harness.h"

namespace {

using clocktime = std::chrono::steady_clock;

struct DosShare : ::testing::Test {
    testing_support::machine pc;
};

// Another program on the folder: it opens the file shared, locks the region and tells the
// parent through the pipe; then it waits to be killed.
pid_t holder(const char* name, uint32_t offset, uint32_t length, int told) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dosfile* f = dosopenshared(name);
        const char ok = f && doslock(f, offset, length) == 0 ? 'y' : 'n';
        if (write(told, &ok, 1) != 1) _exit(2);
        pause();
        _exit(0);
    }
    return pid;
}

bool heardyes(int from) {
    char c = 0;
    return read(from, &c, 1) == 1 && c == 'y';
}

void reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace

// Two streams of one file, as two programs have them: who may lock what, and what lets go.
TEST_F(DosShare, LocksBetweenTwoStreams) {
    dosfile* a = dosopenshared("shared.lck");
    dosfile* b = dosopenshared("shared.lck");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    enum verb { LOCK, UNLOCK, CLOSE };
    const struct {
        const char* what;
        dosfile* f;
        verb does;
        uint32_t offset, length;
        int result;
    } steps[] = {
        {"a locks bytes 0-9", a, LOCK, 0, 10, 0},
        {"b cannot lock a part of them", b, LOCK, 5, 10, DOS_ELOCKVIOLATION},
        {"b cannot lock a region around them", b, LOCK, 0, 100, DOS_ELOCKVIOLATION},
        {"b locks the bytes after them", b, LOCK, 10, 5, 0},
        {"a cannot lock a part of its own region again", a, LOCK, 2, 1, DOS_ELOCKVIOLATION},
        {"a region of no bytes", a, LOCK, 20, 0, DOS_EFUNCTION},
        {"b cannot unlock what a holds", b, UNLOCK, 0, 10, DOS_ELOCKVIOLATION},
        {"a cannot unlock a part of its region", a, UNLOCK, 0, 5, DOS_ELOCKVIOLATION},
        {"a unlocks its region", a, UNLOCK, 0, 10, 0},
        {"a cannot unlock it twice", a, UNLOCK, 0, 10, DOS_ELOCKVIOLATION},
        {"now b locks it", b, LOCK, 0, 10, 0},
        {"a region far out, past the end of the file", a, LOCK, 1u << 30, 1, 0},
        {"b closes", b, CLOSE, 0, 0, 0},
        {"b's close let go of all its locks", a, LOCK, 0, 15, 0},
        {"a closed stream locks nothing", b, LOCK, 0, 1, DOS_EHANDLE},
        {"and unlocks nothing", b, UNLOCK, 0, 1, DOS_EHANDLE},
        {"no stream at all", nullptr, LOCK, 0, 1, DOS_EHANDLE},
    };
    for (const auto& s : steps) {
        const int result = s.does == LOCK ? doslock(s.f, s.offset, s.length)
                         : s.does == UNLOCK ? dosunlock(s.f, s.offset, s.length)
                                            : dosclose(s.f);
        EXPECT_EQ(result, s.result) << s.what;
    }
    EXPECT_EQ(dosclose(a), 0);
    EXPECT_EQ(pc::openfiles(), 0u);
}

// A lock another process holds: refused after DOS's retries, for as long as they last and not
// much longer; taken once that process has ended, however it ended.
TEST_F(DosShare, AnotherProcessHoldsALockUntilItEnds) {
    for (int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal);
        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        const pid_t other = holder("shared.lck", 0, 1, pipefd[1]);
        ASSERT_TRUE(heardyes(pipefd[0]));
        dosfile* f = dosopenshared("shared.lck");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(doslock(f, 0, 1), DOS_ELOCKVIOLATION);
        EXPECT_EQ(doslock(f, 1, 1), 0) << "the byte after it is free";
        EXPECT_EQ(dosunlock(f, 1, 1), 0);

        dossharingretry(300, 1);
        const auto start = clocktime::now();
        EXPECT_EQ(doslock(f, 0, 1), DOS_ELOCKVIOLATION);
        const auto waited = clocktime::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(300));
        EXPECT_LT(waited, std::chrono::milliseconds(1500));

        kill(other, signal);
        reap(other);
        EXPECT_EQ(doslock(f, 0, 1), 0);
        EXPECT_EQ(dosclose(f), 0);
        close(pipefd[0]);
        close(pipefd[1]);
        dossharingretry(3, 1);
    }
}

// A lock let go while another waits for it: the wait ends with the lock, well before its bound.
TEST_F(DosShare, AWaitEndsWhenTheLockIsLetGo) {
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    const pid_t other = holder("shared.lck", 0, 1, pipefd[1]);
    ASSERT_TRUE(heardyes(pipefd[0]));
    std::fflush(nullptr);
    const pid_t killer = fork();
    if (killer == 0) {
        usleep(100'000);
        kill(other, SIGKILL);
        _exit(0);
    }
    dosfile* f = dosopenshared("shared.lck");
    ASSERT_NE(f, nullptr);
    dossharingretry(5000, 1);
    const auto start = clocktime::now();
    EXPECT_EQ(doslock(f, 0, 1), 0);
    const auto waited = clocktime::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(50));
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
    reap(other);
    reap(killer);
    EXPECT_EQ(dosclose(f), 0);
    close(pipefd[0]);
    close(pipefd[1]);
}

// A shared open makes the file where there is none and keeps what one holds; what is no
// ordinary file is no file to share, and a folder that cannot be written gives no stream.
TEST_F(DosShare, ASharedOpenIsOfOrdinaryFilesOnly) {
    dosfile* made = dosopenshared("new.lck");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dosclose(made), 0);
    EXPECT_TRUE(pc.exists("new.lck"));
    pc.put("kept.lck", "contents");
    dosfile* kept = dosopenshared("kept.lck");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(dosclose(kept), 0);
    EXPECT_EQ(pc.read("kept.lck"), "contents");

    using special = testing_support::machine::special;
    for (special kind : {special::fifo, special::socket, special::linktonull, special::directory}) {
        SCOPED_TRACE(testing_support::describe(kind));
        testing_support::deadline guard(std::chrono::seconds(10), "a shared open");
        pc.putspecial("odd.lck", kind);
        EXPECT_EQ(dosopenshared("odd.lck"), nullptr);
        std::filesystem::remove(pc.dir / "odd.lck");
    }
    EXPECT_EQ(dosopenshared("../outside.lck"), nullptr);
    pc::readonlydirectory(true);
    EXPECT_EQ(dosopenshared("kept.lck"), nullptr);
    pc::readonlydirectory(false);
    EXPECT_EQ(pc::openfiles(), 0u);
}
