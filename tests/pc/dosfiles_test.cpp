// DOS file streams: text and raw modes, seeking, end of file, names, rename and remove, what
// is no ordinary file, unique files and leftovers, and the run-time's memory, random numbers
// and exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

using testing_support::gb2312;

struct DosFiles : ::testing::Test {
    testing_support::machine pc;

    std::string readall(dosfile* f) {
        std::string s;
        for (int c; (c = dosgetc(f)) != DOS_EOF;) s.push_back(char(c));
        return s;
    }
};

TEST_F(DosFiles, TextStreamDropsCarriageReturnsAndEndsAtCtrlZ) {
    pc.put("t.qv", std::string("ab\r\ncd\r\r\n\x1A" "after\x1Amore", 17));
    dosfile* f = dosopen("t.qv", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(doseof(f), 0);
    EXPECT_EQ(readall(f), "ab\ncd\n");
    EXPECT_NE(doseof(f), 0);
    EXPECT_EQ(dosgetc(f), DOS_EOF);  // stays ended, however often it is read
    EXPECT_EQ(dostell(f), 9);        // raw offset of the Ctrl-Z

    // A seek clears the end: reading past the Ctrl-Z goes on to the next one.
    ASSERT_EQ(dosseek(f, 10, DOS_SEEK_SET), 0);
    EXPECT_EQ(doseof(f), 0);
    EXPECT_EQ(readall(f), "after");
    ASSERT_EQ(dosseek(f, 0, DOS_SEEK_SET), 0);
    char buffer[16] = {};
    EXPECT_EQ(dosread(buffer, 1, sizeof buffer, f), 6u);
    EXPECT_EQ(std::string(buffer), "ab\ncd\n");
    EXPECT_NE(doseof(f), 0);
    EXPECT_EQ(dosclose(f), 0);
}

TEST_F(DosFiles, ModeRtIsTextAndRbIsRaw) {
    std::string bytes("x\r\n\x1Ay", 5);
    pc.put("m", bytes);
    dosfile* t = dosopen("m", "rt");
    dosfile* b = dosopen("m", "rb");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(readall(t), "x\n");
    EXPECT_EQ(readall(b), bytes);
    EXPECT_EQ(pc::openfiles(), 2u);
    dosclose(t);
    dosclose(b);
    EXPECT_EQ(pc::openfiles(), 0u);
}

TEST_F(DosFiles, SeekAndTellUseRawOffsets) {
    pc.put("s", "\r\r\rabcdef");
    dosfile* f = dosopen("s", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dosgetc(f), 'a');
    EXPECT_EQ(dostell(f), 4);
    ASSERT_EQ(dosseek(f, 2, DOS_SEEK_CUR), 0);
    EXPECT_EQ(dosgetc(f), 'd');
    ASSERT_EQ(dosseek(f, 0, DOS_SEEK_END), 0);
    EXPECT_EQ(dostell(f), 9);  // the length
    EXPECT_EQ(dosgetc(f), DOS_EOF);
    EXPECT_NE(doseof(f), 0);
    ASSERT_EQ(dosseek(f, -1, DOS_SEEK_END), 0);
    EXPECT_EQ(doseof(f), 0);
    EXPECT_EQ(dosgetc(f), 'f');
    EXPECT_NE(dosseek(f, -100, DOS_SEEK_SET), 0);
    EXPECT_NE(dosseek(f, 0, 7), 0);
    dosclose(f);
}

TEST_F(DosFiles, EofIsSetOnlyByAReadThatMeetsTheEnd) {
    pc.put("e", "ab");
    dosfile* f = dosopen("e", "rb");
    ASSERT_NE(f, nullptr);
    char two[2];
    EXPECT_EQ(dosread(two, 1, 2, f), 2u);
    EXPECT_EQ(doseof(f), 0);  // as C's feof: at the end, but no read has met it yet
    EXPECT_EQ(dosread(two, 1, 2, f), 0u);
    EXPECT_NE(doseof(f), 0);
    dosseek(f, 0, DOS_SEEK_SET);
    char three[3];
    EXPECT_EQ(dosread(three, 3, 1, f), 0u);  // a partial item does not count
    EXPECT_NE(doseof(f), 0);
    dosclose(f);
}

TEST_F(DosFiles, WriteCreatesAndTruncates) {
    pc.put("out", "a much longer old content");
    dosfile* f = dosopen("out", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(doswrite("hi\r\n", 1, 4, f), 4u);
    EXPECT_EQ(dosclose(f), 0);
    EXPECT_EQ(pc.read("out"), "hi\r\n");  // raw: nothing added or dropped

    f = dosopen("new", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(doswrite("xyz", 3, 1, f), 1u);
    dosclose(f);
    EXPECT_EQ(pc.read("new"), "xyz");
}

TEST_F(DosFiles, UpdateAndAppendModes) {
    pc.put("u", "abcdef");
    dosfile* f = dosopen("u", "r+b");
    ASSERT_NE(f, nullptr);
    dosseek(f, 2, DOS_SEEK_SET);
    doswrite("XY", 1, 2, f);
    dosclose(f);
    EXPECT_EQ(pc.read("u"), "abXYef");
    f = dosopen("u", "ab");
    ASSERT_NE(f, nullptr);
    doswrite("!", 1, 1, f);
    dosclose(f);
    EXPECT_EQ(pc.read("u"), "abXYef!");
    EXPECT_EQ(dosopen("missing", "r+b"), nullptr);
}

TEST_F(DosFiles, OpeningFailsAsTheCLibraryDoes) {
    pc.put("ok", "x");
    std::filesystem::create_directory(pc.dir / "sub");
    pc.put("sub/inner", "secret");
    struct { const char* name; const char* mode; } refused[] = {
        {"missing", "r"}, {"missing", "rb"}, {"", "rb"}, {"sub", "rb"},
        {"sub/inner", "rb"}, {"sub\\inner", "rb"}, {"../ok", "rb"}, {"..", "rb"},
        {".", "rb"}, {"/etc/passwd", "rb"}, {"c:ok", "rb"}, {"ok", "q"}, {"ok", "w"},
        {"sub/new", "wb"}, {"../escape", "wb"},
    };
    for (auto c : refused) EXPECT_EQ(dosopen(c.name, c.mode), nullptr) << c.name << " " << c.mode;
    EXPECT_EQ(dosopen(nullptr, "rb"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(pc.dir.parent_path() / "escape"));
    EXPECT_EQ(pc::openfiles(), 0u);
    EXPECT_EQ(dosclose(nullptr), DOS_EOF);
}

TEST_F(DosFiles, Gb2312NamesOpenTheHostsUtf8Files) {
    pc.put("春节.qv", "spring");
    dosfile* f = dosopen(gb2312("春节.qv").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readall(f), "spring");
    dosclose(f);
    f = dosopen(gb2312("新的.dat").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    dosclose(f);
    EXPECT_TRUE(pc.exists("新的.dat"));
    // A host name with no GB2312 form is found by its raw bytes.
    pc.put("\xFF\xFE.qv", "raw");
    f = dosopen("\xFF\xFE.qv", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readall(f), "raw");
    dosclose(f);
}

TEST_F(DosFiles, RenameReplacesTheTargetAndRemoveDeletes) {
    pc.put("a.tmp", "new");
    pc.put("b.dat", "old");
    EXPECT_EQ(dosrename("a.tmp", "b.dat"), 0);
    EXPECT_FALSE(pc.exists("a.tmp"));
    EXPECT_EQ(pc.read("b.dat"), "new");
    EXPECT_NE(dosrename("a.tmp", "c.dat"), 0);
    EXPECT_NE(dosrename("b.dat", "../b.dat"), 0);
    EXPECT_EQ(dosremove("b.dat"), 0);
    EXPECT_FALSE(pc.exists("b.dat"));
    EXPECT_NE(dosremove("b.dat"), 0);
    std::filesystem::create_directory(pc.dir / "d");
    EXPECT_NE(dosremove("d"), 0);
    EXPECT_TRUE(pc.exists("d"));
}

using special = testing_support::machine::special;
using namespace std::chrono_literals;

bool isfifo(const std::filesystem::path& p) {
    return std::filesystem::is_fifo(std::filesystem::symlink_status(p));
}

// A FIFO, a socket or a device is no DOS file: every mode refuses it at once, as a missing
// file, and leaves it as it was. A FIFO with nobody at either end would block an open for
// reading until a writer came, and one for writing fail; held open at both ends, any open
// would succeed.
TEST_F(DosFiles, WhatIsNoOrdinaryFileIsRefusedAtOnceInEveryMode) {
    const struct {
        const char* what;
        special kind;
        bool heldopen;  // this test holds the FIFO open at both ends
    } cases[] = {
        {"a FIFO", special::fifo, false},
        {"a FIFO held open", special::fifo, true},
        {"a socket", special::socket, false},
        {"a link to /dev/null", special::linktonull, false},
        {"a link to /dev/zero", special::linktozero, false},
        {"a directory", special::directory, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pc.putspecial("x.dat", c.kind);
        const int ends = c.heldopen ? ::open((pc.dir / "x.dat").c_str(), O_RDWR | O_NONBLOCK) : -1;
        ASSERT_EQ(ends >= 0, c.heldopen);
        {
            testing_support::deadline guard(10s, std::string("opening ") + c.what);
            for (const char* mode : {"r", "rb", "r+b", "wb", "ab"})
                EXPECT_EQ(dosopen("x.dat", mode), nullptr) << mode;
        }
        EXPECT_EQ(pc::openfiles(), 0u);
        if (ends >= 0) ::close(ends);
        EXPECT_EQ(isfifo(pc.dir / "x.dat"), c.kind == special::fifo);
        std::filesystem::remove(pc.dir / "x.dat");
    }
    // Through a link, an ordinary file is one all the same.
    pc.put("real", "abc");
    pc.putlink("x.dat", "real");
    dosfile* f = dosopen("x.dat", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readall(f), "abc");
    dosclose(f);
}

// A unique file is new each time, of the form DOS gives it, empty and ready for writing; and
// the directory search finds it under that name.
TEST_F(DosFiles, CreateUniqueMakesANewFileEachTime) {
    pc.put("test.dat", "old");
    std::set<std::string> names;
    const std::regex form("[0-9a-f]{8}\\.\\$\\$\\$");
    for (int k = 0; k < 40; ++k) {
        char name[DOS_UNIQUENAME];
        dosfile* f = doscreateunique(name);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(std::regex_match(name, form)) << name;
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
        EXPECT_EQ(pc.read(name), "");
        EXPECT_EQ(doswrite("new", 1, 3, f), 3u);
        EXPECT_EQ(doscommit(f), 0);
        EXPECT_EQ(dosclose(f), 0);
        EXPECT_EQ(pc.read(name), "new");
    }
    findrecord found;
    size_t listed = 0;
    for (int more = findfirst("????????.$$$", &found, FA_NORMAL); more == 0;
         more = findnext(&found))
        listed += names.count(found.name);
    EXPECT_EQ(listed, names.size());
    EXPECT_EQ(pc.read("test.dat"), "old");
    pc::readonlydirectory(true);
    char name[DOS_UNIQUENAME];
    EXPECT_EQ(doscreateunique(name), nullptr);
    EXPECT_EQ(doscommit(nullptr), -1);
}

// Whatever already has the name DOS tries, it takes another: a file is not reused, a link is
// not followed (nothing is written or made where it points), a directory or a FIFO is passed.
TEST_F(DosFiles, CreateUniqueNeverTakesAnEntryThatIsThere) {
    char first[DOS_UNIQUENAME];
    pc::uniquenames(7);
    dosfile* f = doscreateunique(first);
    ASSERT_NE(f, nullptr);
    dosclose(f);
    std::filesystem::remove(pc.dir / first);
    const std::filesystem::path outside = pc.dir.string() + "-outside";
    const struct {
        const char* what;
        std::function<void()> plant;
        bool outsidefile;  // the link points to a file outside the folder
    } cases[] = {
        {"a file", [&] { pc.put(first, "someone's"); }, false},
        {"a link to a file", [&] {
             pc.put("../" + outside.filename().string(), "someone's");
             pc.putlink(first, outside.string());
         }, true},
        {"a link to nowhere", [&] { pc.putlink(first, outside.string()); }, false},
        {"a directory", [&] { pc.putspecial(first, special::directory); }, false},
        {"a FIFO", [&] { pc.putspecial(first, special::fifo); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        const auto before = std::filesystem::symlink_status(pc.dir / first).type();
        pc::uniquenames(7);  // the same name comes first again
        char name[DOS_UNIQUENAME];
        {
            testing_support::deadline guard(10s, "creating a unique file");
            f = doscreateunique(name);
        }
        ASSERT_NE(f, nullptr);
        EXPECT_STRNE(name, first);
        EXPECT_EQ(doswrite("mine", 1, 4, f), 4u);
        dosclose(f);
        EXPECT_EQ(pc.read(name), "mine");
        EXPECT_EQ(std::filesystem::symlink_status(pc.dir / first).type(), before);
        if (before == std::filesystem::file_type::regular) {
            EXPECT_EQ(pc.read(first), "someone's");
        }
        if (c.outsidefile) {
            EXPECT_EQ(pc.read("../" + outside.filename().string()), "someone's");
        } else {
            EXPECT_FALSE(std::filesystem::exists(outside));
        }
        std::filesystem::remove(pc.dir / first);
        std::filesystem::remove(pc.dir / name);
        std::error_code ec;
        std::filesystem::remove(outside, ec);
    }
}

// Only an ordinary file of this user's, unwritten for the time asked, goes; never what a link
// points to, a directory, a FIFO (never opened) or a file of someone else's.
TEST_F(DosFiles, RemoveStaleTakesOnlyOldOrdinaryFilesOfThisUser) {
    const std::filesystem::path outside = pc.dir.string() + "-target";
    pc.put("../" + outside.filename().string(), "kept");
    const struct {
        const char* what;
        std::function<void()> make;
        bool old;
        bool removed;
    } cases[] = {
        {"an old file", [&] { pc.put("f.$$$", "x"); }, true, true},
        {"a recent file", [&] { pc.put("f.$$$", "x"); }, false, false},
        {"a link to an old file", [&] { pc.putlink("f.$$$", outside.string()); }, true, false},
        {"an old directory", [&] { pc.putspecial("f.$$$", special::directory); }, true, false},
        {"an old FIFO", [&] { pc.putspecial("f.$$$", special::fifo); }, true, false},
        {"someone else's old file", [&] {
             pc.put("f.$$$", "x");
             // Only the superuser can give a file away; elsewhere this case shows nothing.
             if (geteuid() == 0) {
                 EXPECT_EQ(chown((pc.dir / "f.$$$").c_str(), 65534, 65534), 0);
             }
         }, true, geteuid() != 0},
    };
    std::filesystem::last_write_time(outside, std::filesystem::file_time_type::clock::now() - 2h);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        if (c.old && !std::filesystem::is_symlink(pc.dir / "f.$$$")) pc.age("f.$$$", 2h);
        {
            testing_support::deadline guard(10s, "removing a stale file");
            EXPECT_EQ(dosremovestale("f.$$$", 3600) == 0, c.removed);
        }
        EXPECT_EQ(pc.exists("f.$$$"), !c.removed);
        EXPECT_EQ(pc.read("../" + outside.filename().string()), "kept");
        std::filesystem::remove(pc.dir / "f.$$$");
    }
    pc.put("f.$$$", "x");
    pc.age("f.$$$", 2h);
    EXPECT_NE(dosremovestale("f.$$$", 3 * 3600), 0);  // not that old
    pc::readonlydirectory(true);
    EXPECT_NE(dosremovestale("f.$$$", 3600), 0);
    pc::readonlydirectory(false);
    EXPECT_NE(dosremovestale("missing", 0), 0);
    EXPECT_NE(dosremovestale("../f.$$$", 0), 0);
    EXPECT_EQ(dosremovestale("f.$$$", 3600), 0);
    std::filesystem::remove(outside);
}

TEST_F(DosFiles, PowerOnClosesWhatWasLeftOpen) {
    pc.put("k", "x");
    ASSERT_NE(dosopen("k", "rb"), nullptr);
    EXPECT_EQ(pc::openfiles(), 1u);
    pc.poweron();
    EXPECT_EQ(pc::openfiles(), 0u);
}

TEST(DosRuntime, AllocationFailsWhenToldAndPowerOnReleasesAll) {
    testing_support::machine pc;
    void* a = dosalloc(100);
    ASSERT_NE(a, nullptr);
    static_cast<char*>(a)[99] = 1;
    pc::failallocation(1);
    void* b = dosalloc(10);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(dosalloc(10), nullptr);
    void* c = dosalloc(10);  // only that one fails
    EXPECT_NE(c, nullptr);
    dosfree(b);
    dosfree(b);        // a second free is ignored
    dosfree(nullptr);
    pc::failallocation(0);
    pc::failallocation(-1);  // disarmed again
    EXPECT_NE(dosalloc(1), nullptr);
    pc.poweron();    // a and c are released here (checked by the sanitizer build)
}

TEST(DosRuntime, RandomNumbersRepeatForASeedAndStayIn15Bits) {
    testing_support::machine pc;
    dossrand(7);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) {
        int v = dosrand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        first.push_back(v);
    }
    dossrand(7);
    for (int v : first) ASSERT_EQ(dosrand(), v);
    dossrand(8);
    int same = 0;
    for (int v : first) same += dosrand() == v;
    EXPECT_LT(same, 10);
    std::set<int> spread(first.begin(), first.end());
    EXPECT_GT(spread.size(), 900u);
}

void exitwith5() { dosexit(5); }
void normalreturn() {}

TEST(DosRuntime, ExitEndsTheRunWithItsStatus) {
    testing_support::machine pc;
    EXPECT_EQ(pc.run(exitwith5), 5);
    EXPECT_EQ(pc.run(normalreturn), 0);
}

}  // namespace

namespace {

// Counts the host's calls that the working directory changed, and keeps what they named.
struct changecounter : host::headless {
    int changes = 0;
    std::string named;
    void filechanged(std::string_view name, std::string_view oldname) override {
        ++changes;
        named = std::string(name) + (oldname.empty() ? "" : " from " + std::string(oldname));
    }
};

}  // namespace

// A host that keeps the folder elsewhere (the browser's storage) hears of each change once
// it is made, and of nothing that only reads.
TEST_F(DosFiles, TheHostHearsOfEveryWrittenCloseRenameAndRemove) {
    changecounter counter;
    dosfile* writing = nullptr;
    pc::poweron(counter, {.directory = pc.dir.string()});
    pc.put("old.dat", "old");
    pc.put("read.dat", "read");
    struct step {
        const char* what;
        std::function<bool()> act;
        int changes;  // calls after the step
        const char* named;  // what the last call named
    } steps[] = {
        {"reading and closing", [] { dosfile* f = dosopen("read.dat", "rb"); return f && dosclose(f) == 0; }, 0, ""},
        {"writing, before the close", [&] { return writing = dosopen("new.dat", "wb"); }, 0, ""},
        {"the close of a written file", [&] { return dosclose(writing) == 0; }, 1, "new.dat"},
        {"a failed rename", [] { return dosrename("none.dat", "x.dat") != 0; }, 1, "new.dat"},
        {"a rename", [] { return dosrename("new.dat", "renamed.dat") == 0; }, 2, "renamed.dat from new.dat"},
        {"a failed remove", [] { return dosremove("none.dat") != 0; }, 2, "renamed.dat from new.dat"},
        {"a remove", [] { return dosremove("old.dat") == 0; }, 3, "old.dat"},
        {"an appending close", [] { dosfile* f = dosopen("read.dat", "ab"); return f && dosclose(f) == 0; }, 4, "read.dat"},
        {"a shared file opened, locked and closed", [] {
             dosfile* f = dosopenshared("shared.lck");
             return f && doslock(f, 0, 1) == 0 && dosclose(f) == 0;
         }, 4, "read.dat"},
    };
    for (const step& s : steps) {
        EXPECT_TRUE(s.act()) << s.what;
        EXPECT_EQ(counter.changes, s.changes) << s.what;
        EXPECT_EQ(counter.named, s.named) << s.what;
    }
    pc.poweron();
}
