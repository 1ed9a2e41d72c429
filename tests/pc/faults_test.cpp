// The disk faults and watchers tests inject into the PC: writes and reads that fail part-way,
// a read-only directory, files that cannot be opened, the memory watcher and the key count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace {

struct DiskFaults : ::testing::Test {
    testing_support::machine pc;
};

TEST_F(DiskFaults, AWriteFailsAfterItsBytesAndKeepsWhatWentBefore) {
    pc::failwrites(25);
    dosfile* f = dosopen("out", "wb");
    ASSERT_NE(f, nullptr);
    const std::string bytes(60, 'x');
    EXPECT_EQ(doswrite(bytes.data(), 1, 20, f), 20u);
    EXPECT_EQ(doswrite(bytes.data(), 1, 20, f), 5u);  // short: the disk failed after 25
    EXPECT_EQ(doswrite(bytes.data(), 1, 20, f), 0u);
    EXPECT_EQ(doswrite(bytes.data(), 4, 2, f), 0u);
    EXPECT_EQ(dosclose(f), 0);
    EXPECT_EQ(pc.read("out"), std::string(25, 'x'));

    pc::failwrites(6);
    f = dosopen("out", "wb");
    EXPECT_EQ(doswrite(bytes.data(), 4, 2, f), 1u);  // whole elements count: 6 bytes, one of 4
    dosclose(f);
    EXPECT_EQ(pc.read("out").size(), 6u);

    pc::failwrites(-1);
    f = dosopen("out", "wb");
    EXPECT_EQ(doswrite(bytes.data(), 1, 60, f), 60u);
    dosclose(f);
    EXPECT_EQ(pc.read("out"), bytes);
}

TEST_F(DiskFaults, AFailedReadReturnsTheEndValueWithoutTheEndFlag) {
    pc.put("t", "abcdef");
    for (const char* mode : {"rb", "rt"}) {
        SCOPED_TRACE(mode);
        pc::failreads(2);
        dosfile* f = dosopen("t", mode);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(dosgetc(f), 'a');
        EXPECT_EQ(dosgetc(f), 'b');
        EXPECT_EQ(dosgetc(f), DOS_EOF);
        EXPECT_EQ(doseof(f), 0);  // an error, not the end
        char buffer[8] = {};
        EXPECT_EQ(dosread(buffer, 1, sizeof buffer, f), 0u);
        EXPECT_EQ(doseof(f), 0);
        // The error stays after a seek, until the fault is cleared.
        ASSERT_EQ(dosseek(f, 0, DOS_SEEK_SET), 0);
        EXPECT_EQ(dosgetc(f), DOS_EOF);
        pc::failreads(-1);
        EXPECT_EQ(dosgetc(f), 'a');
        dosclose(f);
    }

    // Raw reads: a short count part-way, and the real end still sets the flag.
    pc::failreads(4);
    dosfile* f = dosopen("t", "rb");
    char buffer[8] = {};
    EXPECT_EQ(dosread(buffer, 1, sizeof buffer, f), 4u);
    EXPECT_EQ(std::string(buffer), "abcd");
    EXPECT_EQ(doseof(f), 0);
    pc::failreads(100);
    EXPECT_EQ(dosread(buffer, 1, sizeof buffer, f), 2u);
    EXPECT_NE(doseof(f), 0);
    dosclose(f);
}

TEST_F(DiskFaults, ANamedFileFailsAloneAndTheOthersReadOn) {
    pc.put("hzk16", "glyphs");
    pc.put("a.qv", "text");
    pc::failreads(3, "hzk16");
    dosfile* font = dosopen("hzk16", "rb");
    dosfile* text = dosopen("a.qv", "rt");
    char buffer[8] = {};
    EXPECT_EQ(dosread(buffer, 1, 6, font), 3u);
    EXPECT_EQ(std::string(buffer), "gly");
    EXPECT_EQ(dosgetc(font), DOS_EOF);
    EXPECT_EQ(doseof(font), 0);
    std::string read;
    for (int c; (c = dosgetc(text)) != DOS_EOF;) read.push_back(char(c));
    EXPECT_EQ(read, "text");
    EXPECT_NE(doseof(text), 0);
    dosclose(font);
    dosclose(text);
}

TEST_F(DiskFaults, AReadOnlyDirectoryRefusesEveryChangeButReadsAsBefore) {
    pc.put("old", "kept");
    pc::readonlydirectory(true);
    EXPECT_EQ(dosopen("new", "wb"), nullptr);
    EXPECT_EQ(dosopen("old", "wb"), nullptr);
    EXPECT_EQ(dosopen("old", "ab"), nullptr);
    EXPECT_EQ(dosopen("old", "r+b"), nullptr);
    EXPECT_NE(dosrename("old", "other"), 0);
    EXPECT_NE(dosremove("old"), 0);
    dosfile* f = dosopen("old", "rb");
    ASSERT_NE(f, nullptr);
    dosclose(f);
    EXPECT_EQ(pc.read("old"), "kept");
    EXPECT_FALSE(pc.exists("new"));
    EXPECT_FALSE(pc.exists("other"));

    pc::readonlydirectory(false);
    f = dosopen("new", "wb");
    ASSERT_NE(f, nullptr);
    dosclose(f);
    EXPECT_TRUE(pc.exists("new"));
}

TEST_F(DiskFaults, AnUnreadableFileCannotBeOpenedInAnyMode) {
    pc.put("hzk16", "glyphs");
    pc.put("other", "x");
    pc::unreadable("hzk16");
    for (const char* mode : {"r", "rt", "rb", "wb", "r+b"})
        EXPECT_EQ(dosopen("hzk16", mode), nullptr) << mode;
    dosfile* f = dosopen("other", "rb");
    EXPECT_NE(f, nullptr);
    dosclose(f);
    pc::unreadable("hzk16", false);
    f = dosopen("hzk16", "rb");
    EXPECT_NE(f, nullptr);
    dosclose(f);
}

struct FileSteps : DiskFaults {
    std::vector<std::string> seen;
    std::string failing;  // the step that fails; empty: none
    void SetUp() override {
        pc::onfilestep([this](std::string_view step, const std::string& name) {
            seen.push_back(std::string(step) + " " + name);
            return step != failing;
        });
    }
};

// A file's way to the disk, step by step, each of which can fail as the disk would; the
// stream is closed all the same, and a rename that fails leaves both names as they were.
TEST_F(FileSteps, EachCanFailAsTheDiskWould) {
    const struct {
        const char* failing;
        const char* endsas;  // test.dat afterwards
    } cases[] = {
        {"", "new"},
        {"write", ""},
        {"commit", "new"},  // the close still writes what the stream holds
        {"close", "new"},
        {"rename", "old"},
        {"syncdirectory", "new"},  // renamed, but not known to be on the disk
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        pc.put("test.dat", "old");
        failing = c.failing;
        seen.clear();
        char name[DOS_UNIQUENAME];
        dosfile* f = doscreateunique(name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(doswrite("new", 1, 3, f) == 3, failing != "write");
        EXPECT_EQ(doscommit(f) == 0, failing != "commit");
        EXPECT_EQ(dosclose(f) == 0, failing != "close");
        EXPECT_EQ(pc::openfiles(), 0u);
        EXPECT_EQ(dosrename(name, "test.dat") == 0,
                  failing != "rename" && failing != "syncdirectory");
        EXPECT_EQ(pc.exists(name), failing == "rename");
        EXPECT_EQ(pc.read("test.dat"), c.endsas);
        const std::string n = name;
        std::vector<std::string> all = {"write " + n, "commit " + n, "close " + n, "rename " + n,
                                        "syncdirectory " + n};
        if (failing == "rename") all.pop_back();
        EXPECT_EQ(seen, all);
        std::filesystem::remove(pc.dir / name);
    }
}

TEST_F(DiskFaults, PowerOnClearsEveryFault) {
    pc.put("t", "ab");
    int watched = 0;
    pc::watchmemory([&](void*, uint32_t) { ++watched; }, [&](void*) { ++watched; });
    pc::failallocation(0);
    pc::failwrites(0);
    pc::failreads(0);
    pc::readonlydirectory(true);
    pc::unreadable("t");
    pc::onfilestep([](std::string_view, const std::string&) { return false; });
    pc.poweron({.mousepresent = false});  // other settings, the same directory
    void* block = dosalloc(16);
    EXPECT_NE(block, nullptr);
    dosfree(block);
    EXPECT_EQ(watched, 0);
    dosfile* f = dosopen("t", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dosgetc(f), 'a');
    dosclose(f);
    f = dosopen("w", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(doswrite("xy", 1, 2, f), 2u);
    EXPECT_EQ(doscommit(f), 0);
    EXPECT_EQ(dosclose(f), 0);
}

TEST_F(DiskFaults, TheMemoryWatcherSeesEveryGrantedBlockAndItsRelease) {
    std::vector<std::pair<void*, uint32_t>> granted;
    std::vector<void*> released;
    pc::watchmemory([&](void* b, uint32_t size) { granted.push_back({b, size}); },
                    [&](void* b) { released.push_back(b); });
    void* a = dosalloc(100);
    pc::failallocation(0);
    EXPECT_EQ(dosalloc(50), nullptr);  // a refused block is not reported
    void* b = dosalloc(7);
    dosfree(a);
    dosfree(a);        // twice: not DOS's block any more
    int local = 0;
    dosfree(&local);   // never DOS's
    ASSERT_EQ(granted.size(), 2u);
    EXPECT_EQ(granted[0], std::make_pair(a, 100u));
    EXPECT_EQ(granted[1], std::make_pair(b, 7u));
    EXPECT_EQ(released, std::vector<void*>{a});
    pc::watchmemory(nullptr, nullptr);
    dosfree(b);
    EXPECT_EQ(released.size(), 1u);
}

TEST_F(DiskFaults, KeysWaitingCountsTheRing) {
    EXPECT_EQ(pc::keyswaiting(), 0u);
    pc::pushkey(0x1E61);
    pc::pushkeypair(0xB0, 0xA1);
    EXPECT_EQ(pc::keyswaiting(), 3u);
    regpack r;
    r.ax.x = 0;
    intcall(0x16, r);
    EXPECT_EQ(pc::keyswaiting(), 2u);
}

}  // namespace
