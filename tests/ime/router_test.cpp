// The routing around the engine: the player's choice on disk, the method's own keys, and a
// desktop input method composing, which the built-in one keeps out of the way of.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/ime/router.h"
#include "imetest.h"

namespace {

namespace fs = std::filesystem;
using host::key;

// Sends simulated strokes through a router and checks both the host key entries that come out and
// the choice or composition left inside. One stroke is key down, then any text it produced, then
// key up, and the entries of these calls are joined in that order, so an empty result means
// nothing got through at any stage. The choice file is tested apart, through its load and save
// functions.
std::vector<host::keyentry> press(ime::router& r, key k, host::modifiers held = {}, const char* text = nullptr) {
    std::vector<host::keyentry> out = r.key({k, held, true, 0});
    if (text)
        for (const host::keyentry& e : r.text(text)) out.push_back(e);
    for (const host::keyentry& e : r.key({k, held, false, 0})) out.push_back(e);
    return out;
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before a test loads it. Opening truncates, so nothing of a longer earlier text remains.
void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(ImeChoice, KeptAndReadBackAndAnythingElseIsNone) {
    imetest::tempfolder folder;
    const std::string file = (folder.path / "ime.cfg").string();
    EXPECT_FALSE(ime::loadchoice(file)) << "no file";
    // Each save after the first replaces an existing file, and both fields are seen to change.
    for (const ime::choice c : {ime::choice{true, ime::Schema::wubi86}, ime::choice{false, ime::Schema::pinyin},
                                ime::choice{false, ime::Schema::wubi86}}) {
        ASSERT_TRUE(ime::savechoice(file, c));
        EXPECT_EQ(ime::loadchoice(file), c);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1)
        << "a temporary file was left";
    for (const char* bytes : {"", "on=maybe\n", "garbage", "schema=cangjie\n"}) {
        write(file, bytes);
        EXPECT_FALSE(ime::loadchoice(file)) << bytes;
    }
    EXPECT_FALSE(ime::savechoice((folder.path / "missing" / "ime.cfg").string(), {}));
}

TEST(ImeRouter, ItsKeysChangeTheChoiceAndReachNobody) {
    // Declared before the router, so the folder is removed only after the router is gone.
    imetest::tempfolder user;
    ime::router r(&ime::rime(), imetest::DATA.string(), user.path.string());
    std::vector<ime::choice> chosen;
    r.chosen = [&](const ime::choice& c) { chosen.push_back(c); };
    EXPECT_TRUE(press(r, key::space, {.ctrl = true}).empty());
    EXPECT_TRUE(press(r, key::grave, {.ctrl = true}).empty());
    EXPECT_TRUE(press(r, key::grave, {.ctrl = true}).empty());
    EXPECT_TRUE(press(r, key::space, {.ctrl = true}).empty());
    // Four strokes give four reports, so down and up together count once. Switching off keeps
    // pinyin as the method.
    const std::vector<ime::choice> expected = {
        {true, ime::Schema::pinyin}, {true, ime::Schema::wubi86}, {true, ime::Schema::pinyin},
        {false, ime::Schema::pinyin}};
    EXPECT_EQ(chosen, expected);
    // Set by the host, it is no player's change.
    r.choose({true, ime::Schema::wubi86});
    EXPECT_EQ(chosen.size(), expected.size());
    EXPECT_EQ(r.bar().method, "五笔86");
}

TEST(ImeRouter, ADesktopMethodComposingKeepsTheBuiltInOneOut) {
    imetest::tempfolder user;
    ime::router r(&ime::rime(), imetest::DATA.string(), user.path.string());
    r.choose({true, ime::Schema::pinyin});
    r.compositionstart();
    EXPECT_TRUE(press(r, key::d).empty()) << "the desktop method's key";
    EXPECT_TRUE(r.bar().preedit.empty());
    EXPECT_TRUE(press(r, key::space, {.ctrl = true}).empty());
    EXPECT_TRUE(r.current().on) << "its Ctrl+Space is the desktop method's";
    // The text arrives while the composition is still open, so it must pass unchanged instead of
    // feeding pinyin.
    const std::vector<host::keyentry> committed = r.text("的");
    r.compositionend();
    EXPECT_EQ(committed, host::textentries("的", 0));
    // With no desktop method the raw keys compose.
    EXPECT_TRUE(press(r, key::d, {}, "d").empty());
    EXPECT_EQ(r.bar().preedit, "d");
}

TEST(ImeRouter, WithoutAnEngineEveryKeyPasses) {
    ime::router r;
    EXPECT_TRUE(press(r, key::space, {.ctrl = true}).empty());
    EXPECT_FALSE(r.current().on);
    EXPECT_FALSE(r.bar().shown);
    // The letter comes out once, not once for the key and again for its text. Escape brings no
    // text, so its entry must come from the key call.
    EXPECT_EQ(press(r, key::d, {}, "d"), host::textentries("d", 0x20));
    EXPECT_EQ(press(r, key::escape), (std::vector<host::keyentry>{{0x011B, 0, false}}));
}

}  // namespace
