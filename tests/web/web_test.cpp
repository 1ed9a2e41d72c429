// The browser host's own C++: the DOM's key codes through the shared translation and the keys
// the browser keeps, filling the play folder, checking a records file, the order of saves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/web/keys.h"
#include "host/web/storage.h"

namespace {

namespace fs = std::filesystem;
using namespace host;
using namespace host::web;

// What one key press gives the BIOS, with the text the field's input event then carries.
std::vector<keyentry> press(std::string_view code, unsigned flags, std::string_view typed = {}) {
    // A new translator for each press, so no state passes from one case to the next.
    translator t;
    auto entries = t.key(domkeyevent(code, 0, flags, true));
    for (const keyentry& e : t.text(typed)) entries.push_back(e);
    return entries;
}

// The high byte of a word is the key's scan code and the low byte its character: KeyA with "a"
// gives 1E61h, 61h being ASCII a. Numpad7 gives 4700h, without a character, until NumLock makes it
// 4737h.
TEST(WebKeys, CodesGiveThePcKeysWords) {
    struct {
        const char* code;
        unsigned flags;
        const char* typed;
        uint16_t word;
    } cases[] = {
        {"Enter", 0, "", 0x1C0D},      {"NumpadEnter", 0, "", 0x1C0D}, {"Escape", 0, "", 0x011B},
        {"Tab", 0, "", 0x0F09},        {"Tab", DOM_SHIFT, "", 0x0F00}, {"Backspace", 0, "", 0x0E08},
        {"ArrowUp", 0, "", 0x4800},    {"ArrowLeft", 0, "", 0x4B00},   {"F1", 0, "", 0x3B00},
        {"KeyA", 0, "a", 0x1E61},      {"KeyA", DOM_SHIFT, "A", 0x1E41}, {"Digit1", DOM_SHIFT, "!", 0x0221},
        {"Space", 0, " ", 0x3920},     {"KeyC", DOM_CTRL, "", 0x2E03},
        {"Numpad7", 0, "", 0x4700},    {"Numpad7", DOM_NUMLOCK, "7", 0x4737},
    };
    for (const auto& c : cases) {
        const auto entries = press(c.code, c.flags, c.typed);
        // Exactly one entry, so a key that also sends text must not be counted twice; the check
        // also guards entries[0] below.
        ASSERT_EQ(entries.size(), 1u) << c.code;
        EXPECT_EQ(entries[0].first, c.word) << c.code << " " << c.flags;
        EXPECT_FALSE(entries[0].pair) << c.code;
    }
    EXPECT_EQ(domkey("MediaPlayPause"), key::none);
    EXPECT_EQ(domkey("IntlBackslash"), key::intlbackslash);
}

TEST(WebKeys, TextFromTheInputMethodIsGb2312Pairs) {
    translator t;
    // From here to compositionend() a key press yields nothing, because the input method is using
    // it; the finished text then arrives through text() alone.
    t.compositionstart();
    EXPECT_TRUE(t.key(domkeyevent("KeyN", 0, 0, true)).empty());  // the method's own key
    t.compositionend();
    const auto entries = t.text("你好");
    ASSERT_EQ(entries.size(), 2u);
    // One character is one entry holding both GB2312 bytes, marked as a pair, rather than two
    // entries.
    EXPECT_EQ(entries[0], (keyentry{0xC4, 0xE3, true}));
    EXPECT_EQ(entries[1], (keyentry{0xBA, 0xC3, true}));
}

// No case is both kept and taken. Some are neither: a plain KeyA or Space is left to the field,
// whose input event brings its text. The modifier matters, as C is taken with Ctrl but kept with
// Meta.
TEST(WebKeys, TheBrowserKeepsItsOwnKeysAndTheFieldGetsTypingKeys) {
    struct {
        const char* code;
        unsigned flags;
        bool kept, taken;
    } cases[] = {
        {"KeyW", DOM_CTRL, true, false},  {"KeyT", DOM_CTRL, true, false},
        {"KeyN", DOM_CTRL, true, false},  {"Tab", DOM_CTRL, true, false},
        {"F5", 0, true, false},           {"F11", 0, true, false},
        {"F12", 0, true, false},          {"KeyC", DOM_META, true, false},
        {"Tab", 0, false, true},          {"Tab", DOM_SHIFT, false, true},
        {"Enter", 0, false, true},        {"Escape", 0, false, true},
        {"ArrowDown", 0, false, true},    {"Backspace", 0, false, true},
        {"KeyC", DOM_CTRL, false, true},  {"KeyA", 0, false, false},
        {"Space", 0, false, false},       {"ShiftLeft", DOM_SHIFT, false, false},
    };
    for (const auto& c : cases) {
        const keyevent e = domkeyevent(c.code, 0, c.flags, true);
        EXPECT_EQ(browserkeeps(e, c.flags), c.kept) << c.code << " " << c.flags;
        EXPECT_EQ(gametakes(e, c.flags), c.taken) << c.code << " " << c.flags;
    }
}

// Gives each test its own shipped and play folders; the test's name and the process id in the path
// keep parallel runs apart.
struct WebStorage : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("velmorin-web-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
        // Clears what an earlier run that never reached TearDown() may have left under the same
        // name.
        fs::remove_all(dir);
        fs::create_directories(dir / "shipped");
        fs::create_directories(dir / "play");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the bytes are written before the
    // next call looks at the file.
    void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    // A file that cannot be opened reads as an empty string.
    std::string read(const fs::path& p) {
        std::ostringstream s;
        s << std::ifstream(p, std::ios::binary).rdbuf();
        return s.str();
    }
};

TEST_F(WebStorage, FillingCopiesWhatIsMissingAndKeepsWhatIsThere) {
    put(dir / "shipped" / "a.qv", "shipped a");
    put(dir / "shipped" / "b.qv", "shipped b");
    put(dir / "shipped" / "hzk16", "font");
    // A folder among the shipped files, which the fill must pass over.
    fs::create_directories(dir / "shipped" / "folder");
    put(dir / "play" / "a.qv", "changed by the player");
    put(dir / "play" / "test.dat", "records");
    std::vector<std::string> failed;
    auto copied = fillfolder(dir / "shipped", dir / "play", failed);
    // Sorted because a directory listing has no fixed order.
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"b.qv", "hzk16"}));
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(read(dir / "play" / "a.qv"), "changed by the player");
    EXPECT_EQ(read(dir / "play" / "b.qv"), "shipped b");
    EXPECT_EQ(read(dir / "play" / "test.dat"), "records");
    EXPECT_FALSE(fs::exists(dir / "play" / "folder"));
    // A removed shipped text comes back; a second fill copies nothing else.
    fs::remove(dir / "play" / "b.qv");
    EXPECT_EQ(fillfolder(dir / "shipped", dir / "play", failed), std::vector<std::string>{"b.qv"});
    EXPECT_TRUE(fillfolder(dir / "shipped", dir / "play", failed).empty());
}

// The default table as the program writes it: 佚名, 30, 98.08.08 in each place.
std::string defaulttable() {
    // The 60 bytes are three names of 9, three two-byte numbers from 27 and three dates of 9 from
    // 33. The zero fill supplies the end of each name and date and the high byte of each number.
    std::string t(60, '\0');
    for (int i = 0; i < 3; ++i) {
        t.replace(size_t(i) * 9, 4, "\xD2\xDB\xC3\xFB");
        // Only the low byte is set, as the number is stored low byte first.
        t[27 + 2 * size_t(i)] = 30;
        t.replace(33 + size_t(i) * 9, 8, "98.08.08");
    }
    return t;
}

// An empty refusal means the table is accepted; otherwise the exact wording counts. The half
// character case turns D2 DB C3 FB into 41 D2 C3 FB: D2 C3 now pair up and FB is left without a
// second byte. The name without its end fills all 9 bytes, leaving no zero.
TEST(WebRecords, OnlyAWholeTableIsTakenBack) {
    EXPECT_EQ(recordsrefusal(defaulttable()), "");
    std::string latin = defaulttable();
    // Eight letters are the longest name that still leaves the ninth byte zero.
    latin.replace(9, 8, "Zhang Li");
    EXPECT_EQ(recordsrefusal(latin), "");
    struct {
        const char* what;
        std::string bytes;
        const char* refusal;
    } cases[] = {
        {"empty", "", "it has 0 bytes, and a records file has 60"},
        {"one byte more", defaulttable() + "x", "it has 61 bytes, and a records file has 60"},
        {"a name without its end", defaulttable().replace(0, 9, "ABCDEFGHI"), "the name of place 1 is no name"},
        {"half a GB2312 character", defaulttable().replace(9, 2, "A\xD2"), "the name of place 2 is no name"},
        {"a control character", defaulttable().replace(18, 1, "\x07"), "the name of place 3 is no name"},
        {"a date of letters", defaulttable().replace(33, 8, "98.0x.08"), "the date of place 1 is no date"},
        {"a short date", defaulttable().replace(51, 8, std::string("98.08\0\0\0", 8)), "the date of place 3 is no date"},
    };
    for (const auto& c : cases) EXPECT_EQ(recordsrefusal(c.bytes), c.refusal) << c.what;
}

TEST(WebSaves, EachChangeEndsSavedAndOneSaveRunsAtATime) {
    saves s(true);
    EXPECT_FALSE(s.startnow());  // nothing changed
    s.changed("test.dat");
    // startnow() returns an optional list of names; here only its presence is tested, and a
    // present list means that a save has begun.
    EXPECT_TRUE(s.startnow());
    EXPECT_EQ(s.now(), saves::state::saving);
    s.changed("test.dat");       // during the save: another after it
    // The change is remembered, but the running save must report finished() before another may
    // start.
    EXPECT_FALSE(s.startnow());
    s.finished(true);
    EXPECT_TRUE(s.startnow());
    s.finished(false);
    EXPECT_EQ(s.now(), saves::state::failed);
    EXPECT_FALSE(s.startnow());  // a failed save is tried again at the next change
    s.changed("test.dat");
    EXPECT_TRUE(s.startnow());
    s.finished(true);
    EXPECT_EQ(s.now(), saves::state::saved);
    EXPECT_FALSE(s.due());
}

// A save names the files changed since the last one started, each once; a failed save's files
// go with the next, so that none is left out of the storage for good.
TEST(WebSaves, ASaveNamesWhatChangedSinceTheLastAndKeepsAFailedOnesFiles) {
    using names = std::vector<std::string>;
    saves s(true);
    EXPECT_FALSE(s.busy());
    s.changed("test.dat");
    s.changed("a.qv");
    // A repeated change to a file already waiting, which must not be listed twice.
    s.changed("test.dat");
    EXPECT_TRUE(s.busy());
    // The names come sorted, not in the order of the changes: a.qv changed second but stands
    // first.
    EXPECT_EQ(s.startnow(), (names{"a.qv", "test.dat"}));
    // The records' save under their lock: the unique file closed, then renamed over test.dat.
    s.changed("0123abcd.$$$");
    s.changed("test.dat");
    s.changed("0123abcd.$$$");
    // Still busy, now for the save under way and for the changes waiting behind it.
    EXPECT_TRUE(s.busy());
    s.finished(true);
    // a.qv and the first change of test.dat went with the save that succeeded, so only names
    // changed after its start appear.
    EXPECT_EQ(s.startnow(), (names{"0123abcd.$$$", "test.dat"}));
    s.finished(false);
    // busy() turns false although the failed names are still held; otherwise a caller waiting on
    // it would wait until some later change.
    EXPECT_FALSE(s.busy());  // nothing to wait for until the next change
    EXPECT_EQ(s.startnow(), std::nullopt);
    s.changed("b.qv");
    // The new change brings back the two names of the failed save, merged with its own into one
    // sorted list.
    EXPECT_EQ(s.startnow(), (names{"0123abcd.$$$", "b.qv", "test.dat"}));
    s.finished(true);
    s.changed("c.qv");
    EXPECT_EQ(s.startnow(), names{"c.qv"});  // what was saved is not named again
    s.finished(true);
    EXPECT_FALSE(s.busy());
}

// Built with false, the object ignores changes: no save starts, and the state stays unavailable
// rather than failed.
TEST(WebSaves, WithoutStorageNothingIsEverSaved) {
    saves s(false);
    s.changed("test.dat");
    EXPECT_FALSE(s.startnow());
    EXPECT_EQ(s.now(), saves::state::unavailable);
}

}  // namespace
