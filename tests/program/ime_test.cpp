// The built-in input method in the game, on the headless host through the input routing every
// host uses: pinyin and wubi into the name entry and a running test, the keys it takes and the
// keys it leaves, and its bar in the composed frame beside the program's own screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainscreen_setup.h"
#include "program_script.h"

namespace {

using namespace programtest;
using host::headless;
using host::key;
using host::keystroke;

constexpr keystroke CTRLSPACE{key::space, {.ctrl = true}};
constexpr keystroke CTRLGRAVE{key::grave, {.ctrl = true}};
constexpr keystroke SHIFT{key::leftshift};

// The input method on the build's data, in the play folder, the bar in the build's fonts.
void useime(machine& m) {
    m.host.useime(VELMORIN_IMEDATA, (m.dir / "ime").string());
#ifdef VELMORIN_HZ
    // The font file has to be in the folder before hzk16font() is pointed at its path.
    m.puthzk16();
    m.host.setbarfonts({pc::biosfont, host::hzk16font((m.dir / "hzk16").string())});
#endif
}

// The keys that type an ASCII text's characters on a US keyboard.
keystroke keyof(char c) {
    // Looks the character up in the US layout, first as typed plain, then as typed with Shift: ':'
    // is found as the shifted form of ';' and gets that key with Shift held. A character on no key
    // fails the test and yields key::none.
    for (const auto& u : host::keyboard::US) {
        if (u.plain == c) return {key(u.scan)};
        if (u.shifted == c) return {key(u.scan), {.shift = true}};
    }
    ADD_FAILURE() << "no key types " << c;
    return {key::none};
}

// Presses the keys at once instead of scheduling them as h.after().key() does, so it belongs
// inside a call() step, where the bar can be read straight afterwards.
void pressall(headless& h, const std::string& keys) {
    for (char c : keys) h.press(keyof(c));
}

// Whether every character of a text has a GB2312 form.
bool allgb2312(const std::string& utf8) {
    size_t characters = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), one for each character:
    // "的" is E7 9A 84 and counts once. The text passes when textentries() gives as many entries as
    // that.
    for (size_t i = 0; i < utf8.size(); ++i) characters += (uint8_t(utf8[i]) & 0xC0) != 0x80;
    return host::textentries(utf8, 0).size() == characters;
}

// Types one character as a player does: its letters, pages with '=' until it shows, its
// digit. Every candidate seen must be GB2312. False when it never shows.
bool choose(headless& h, const std::string& letters, const std::string& character) {
    pressall(h, letters);
    // Twenty pages bound the search. The bar is read anew on each page, since '=' changes its
    // candidates.
    for (int page = 0; page < 20; ++page) {
        const host::barview& bar = h.input().bar();
        for (const std::string& c : bar.candidates) EXPECT_TRUE(allgb2312(c)) << c << " for " << letters;
        for (size_t i = 0; i < bar.candidates.size(); ++i) {
            if (bar.candidates[i] == character) {
                // The first candidate has digit 1 and the tenth digit 0: index 0 gives '1', index
                // 9 gives (9 + 1) % 10 = '0'.
                h.press(keyof(char('0' + (i + 1) % 10)));
                return true;
            }
        }
        if (!bar.later) break;
        h.press(keyof('='));
    }
    // Drops the letters still composed, or they would run into those of the next character.
    h.press({key::escape});
    return false;
}

// The start-up's name entry, "测试" and the first practice file: a running test.
void starttest(headless& h) {
    entername(h);
    h.after(300'000).key(host::KEY_ENTER).after(300'000).key(host::KEY_ENTER);
    // This runs as a step of the script, so a failed ASSERT leaves only the step and the steps
    // after it still run.
    h.after(300'000).call([] { ASSERT_EQ(runstats.clockrunning, 1); });
}

void expectcounts(headless& h, uint32_t correct, uint16_t wrong, const char* when) {
    // The numbers are captured by value, because the step runs inside m.run(), long after this
    // function has returned. The delay lets the program take the keys before its counts are read.
    h.after(150'000).call([correct, wrong, when] {
        EXPECT_EQ(runstats.correct, correct) << when;
        EXPECT_EQ(runstats.wrong, wrong) << when;
    });
}

// Ends the run and the program: "不玩了", then "退出" and "休息休息".
void leave(headless& h) {
    quitrun(h);
    // Relies on the menu's focus being on "测试" once the run has ended: the first Tab goes to
    // About, the second to "退出".
    h.after(300'000).key(host::KEY_TAB).after(100'000).key(host::KEY_TAB);
    h.after(100'000).key(host::KEY_ENTER).after(300'000).key(host::KEY_TAB);
    h.after(100'000).key(host::KEY_ENTER);
}

// Gives each test a fresh machine with the input method attached but still off. The test puts its
// own practice file in the folder before it schedules starttest().
class BuiltinIme : public ::testing::Test {
protected:
    void SetUp() override {
        freshprogram(m);
        useime(m);
    }
    machine m;
    headless& h = m.host;
};

TEST_F(BuiltinIme, DeAndSpaceCommitsItsCharacterJudgedRight) {
    // substr(3) drops the three UTF-8 bytes of LINE_A's first character, so "的" takes its place
    // and the line keeps its 30 characters.
    m.put("a.qv", practicefile("的" + LINE_A.substr(3)));
    starttest(h);
    h.after(50'000).key(CTRLSPACE).after(20'000).key(keyof('d')).after(20'000).key(keyof('e'));
    h.after(100'000).call([&] {
        EXPECT_EQ(h.input().bar().preedit, "de");
        ASSERT_FALSE(h.input().bar().candidates.empty());
        EXPECT_EQ(h.input().bar().candidates[0], "的");
        // An empty typed line while "de" is on the bar shows that the input method kept both
        // letters to itself.
        EXPECT_EQ(typedline[0], 0) << "the letters reached the program";
    });
    h.after(20'000).key(keyof(' '));
    expectcounts(h, 1, 0, "after space");
    h.after(10'000).call([&] { EXPECT_TRUE(h.input().bar().candidates.empty()); });
    leave(h);
    EXPECT_EQ(m.run(velmorin), 0);
    EXPECT_TRUE(h.scriptdone());
}

// The keyboard counts every key of a run while its clock runs, also those the method takes:
// Ctrl+Space, "de" and space twice, the Backspace that takes the wrong one back, and the Esc
// that opens the quit dialog; the dialog's Tab and Enter come while the clock stands.
TEST_F(BuiltinIme, TheKeysOfARunCountAlsoThoseTheMethodTakes) {
    m.put("a.qv", practicefile("的" + LINE_A.substr(3)));
    starttest(h);
    h.after(50'000).key(CTRLSPACE);
    for (int k = 0; k < 2; ++k)
        h.after(30'000).key(keyof('d')).after(30'000).key(keyof('e')).after(30'000).key(keyof(' '));
    expectcounts(h, 1, 1, "the second 的 is wrong");
    h.after(30'000).key(host::KEY_BACKSPACE);
    expectcounts(h, 1, 0, "taken back");
    leave(h);
    EXPECT_EQ(m.run(velmorin), 0);
    const std::string history = m.read("history.csv");
    const size_t line = history.find('\n') + 1;
    std::vector<std::string> fields(1);
    for (char c : history.substr(line, history.find('\n', line) - line)) {
        if (c == ',') fields.emplace_back();
        else fields.back() += c;
    }
    ASSERT_EQ(fields.size(), 13u) << history;
    EXPECT_EQ(fields[5], "1");   // right
    EXPECT_EQ(fields[6], "0");   // wrong
    EXPECT_EQ(fields[7], "1");   // Backspaces
    EXPECT_EQ(fields[10], "9");  // keys
    EXPECT_EQ(fields[11], "pinyin");
    EXPECT_EQ(fields[12], "");
}

// The figures of a running test (击键, 码长) at the right end of the band, in the composed frame
// only: beside the method's bar while it is on, alone once it is off, gone after the run.
TEST_F(BuiltinIme, TheRunsFiguresAreInTheBandOfTheComposedFrame) {
    m.put("a.qv", practicefile("的" + LINE_A.substr(3)));
    h.showfigures(true);
    // Pixels of the band that the composed frame changes: in its right third, and elsewhere.
    auto bandink = [&](int& right, int& left) {
        const std::vector<uint8_t> screen = host::capturecolours();
        const std::vector<uint8_t> composed = h.composedcolours();
        right = left = 0;
        for (int y = 0; y < pc::SCREEN_HEIGHT; ++y)
            for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
                const size_t i = size_t(y) * pc::SCREEN_WIDTH + size_t(x);
                if (composed[i] == screen[i]) continue;
                EXPECT_GE(y, host::BAR_TOP) << "the figures drew into the program's screen";
                (x >= 420 ? right : left)++;
            }
    };
    starttest(h);
    h.after(50'000).key(CTRLSPACE);
    h.after(30'000).key(keyof('d')).after(30'000).key(keyof('e')).after(30'000).key(keyof(' '));
    h.after(3'000'000).call([&] {
        int right = 0, left = 0;
        bandink(right, left);
        EXPECT_GT(right, 60) << "the figures";
        EXPECT_GT(left, 20) << "the method's name beside them";
        EXPECT_EQ(host::figuretext(pc::currentrun()).substr(0, 7), "击键 ");
        const pc::runfigures run = pc::currentrun();
        EXPECT_EQ(run.presses, 4u);  // Ctrl+Space, d, e, space
        EXPECT_EQ(run.entries, 1u);
        EXPECT_GE(run.seconds, 3u);
    });
    h.after(50'000).key(CTRLSPACE);
    h.after(200'000).call([&] {
        int right = 0, left = 0;
        bandink(right, left);
        EXPECT_GT(right, 60) << "the figures, the method off";
        EXPECT_EQ(left, 0);
    });
    leave(h);
    EXPECT_EQ(m.run(velmorin), 0);
    int right = 0, left = 0;
    bandink(right, left);
    EXPECT_EQ(right + left, 0) << "no run, no figures";
}

TEST_F(BuiltinIme, AModelLineTypedFromItsPinyinAlone) {
    m.put("a.qv", practicefile(LINE_A));
    const std::vector<std::string> pinyin = {
        "chun", "mian", "bu", "jue", "xiao", "chu", "chu", "wen", "ti", "niao", "ye", "lai", "feng", "yu", "sheng",
        "hua", "luo", "zhi", "duo", "shao", "chuang", "qian", "ming", "yue", "guang", "yi", "shi", "di", "shang",
        "shuang"};
    const std::vector<std::string> line = characters(LINE_A);
    // The two lists are walked with one index, so a different length would pair letters with the
    // wrong character or read past the end.
    ASSERT_EQ(line.size(), pinyin.size());
    starttest(h);
    h.after(50'000).key(CTRLSPACE);
    // k is captured by value, as the loop is over when the steps run. The lists may be captured by
    // reference, because they live until m.run() returns.
    for (size_t k = 0; k < line.size(); ++k)
        h.after(40'000).call([&, k] { EXPECT_TRUE(choose(h, pinyin[k], line[k])) << line[k]; });
    expectcounts(h, 30, 0, "after the line");
    leave(h);
    EXPECT_EQ(m.run(velmorin), 0);
}

TEST_F(BuiltinIme, AWubiCodeCommitsItsCharacter) {
    m.put("a.qv", practicefile("工" + LINE_A.substr(3)));
    starttest(h);
    h.after(50'000).key(CTRLGRAVE);  // turns it on with wubi
    h.after(20'000).call([&] {
        EXPECT_EQ(h.input().bar().method, "五笔86");
        EXPECT_EQ(h.input().current().schema, ime::Schema::wubi86);
        // The fourth letter completes the code but must not commit it: the candidate still has to
        // be on the bar for Space to take.
        pressall(h, "aaaa");
        ASSERT_FALSE(h.input().bar().candidates.empty());
        EXPECT_EQ(h.input().bar().candidates[0], "工");
        h.press(keyof(' '));
    });
    expectcounts(h, 1, 0, "after the code");
    leave(h);
    EXPECT_EQ(m.run(velmorin), 0);
}

TEST_F(BuiltinIme, BackspaceAndEscComposeWhileComposingAndReachTheGameOtherwise) {
    m.put("a.qv", practicefile("的" + LINE_A.substr(3)));
    starttest(h);
    h.after(50'000).key(CTRLSPACE);
    // The x is there for Backspace to remove: "dex" must become "de" on the bar, with nothing
    // taken from the typed line.
    h.after(20'000).call([&] { pressall(h, "dex"); });
    h.after(20'000).key(host::KEY_BACKSPACE);
    h.after(50'000).call([&] { EXPECT_EQ(h.input().bar().preedit, "de"); });
    h.after(20'000).key(host::KEY_ESC);  // cancels the letters, the test goes on
    h.after(200'000).call([&] {
        EXPECT_EQ(h.input().bar().preedit, "");
        EXPECT_EQ(runstats.clockrunning, 1) << "Esc opened the quit dialog";
        EXPECT_EQ(typedline[0], 0);
    });
    h.after(20'000).call([&] { pressall(h, "de "); });
    expectcounts(h, 1, 0, "after 的");
    h.after(20'000).key(host::KEY_BACKSPACE);  // nothing composed: takes the entry back
    expectcounts(h, 0, 0, "after Backspace");
    h.after(20'000).key(host::KEY_ESC);  // nothing composed: the quit dialog
    h.after(200'000).call([] { EXPECT_EQ(screenid, SCR_QUIT); });
    // Returns to the run, because quitrun() in leave() starts from a running test and opens the
    // quit dialog itself.
    h.after(10'000).key(host::KEY_ENTER);  // "继续测试"
    leave(h);
    EXPECT_EQ(m.run(velmorin), 0);
}

// The name entry on the main screen, as start-up shows it.
class BuiltinImeName : public BuiltinIme {
protected:
    // Sets the screen up without running the whole program, so that typename_() can call askname()
    // directly.
    void SetUp() override {
        BuiltinIme::SetUp();
        resetprogram();
        loadrecords();
        screentests::mainscreen(m);
    }
    // Schedules Ctrl+Space, the given keys and a closing Enter, then lets askname() play them, and
    // returns the name entered. The keys must leave a name and nothing composed: with letters
    // still on the bar, Enter would commit them instead of ending the entry. The underscore is
    // needed because typename is a keyword.
    std::string typename_(const std::function<void()>& keys) {
        h.at(20'000).key(CTRLSPACE).after(20'000).call(keys);
        h.after(50'000).key(host::KEY_ENTER);
        askname();
        return playername;
    }
};

TEST_F(BuiltinImeName, PagingReachesALaterCandidate) {
    std::string wanted;
    const std::string name = typename_([&] {
        pressall(h, "shi");
        // A copy, since the first page is compared again after the bar has moved on.
        const std::vector<std::string> first = h.input().bar().candidates;
        ASSERT_EQ(first.size(), 10u);
        ASSERT_TRUE(h.input().bar().later);
        h.press({key::pagedown});
        // PageDown and '=' each go one page on, so this is the third page; '-' and PageUp below
        // must lead back to the first.
        h.press(keyof('='));
        const host::barview& third = h.input().bar();
        EXPECT_TRUE(third.earlier);
        ASSERT_GE(third.candidates.size(), 3u);
        EXPECT_NE(third.candidates, first);
        // Noted before paging back. Two PageDowns and the digit 3 must then pick this same
        // candidate, the third on the third page.
        wanted = third.candidates[2];
        h.press(keyof('-'));
        h.press({key::pageup});
        EXPECT_EQ(h.input().bar().candidates, first);
        h.press({key::pagedown});
        h.press({key::pagedown});
        h.press(keyof('3'));
    });
    EXPECT_EQ(name, gb2312(wanted));
}

TEST_F(BuiltinImeName, WhatTheKeysTypeIntoTheName) {
    struct Case {
        const char* what;
        std::string keys;  // as typed, ' ' for Space; '^' a Shift tapped alone
        std::string name;
    } cases[] = {
        {"the first candidate by Space", "de ", "的"},
        {"a candidate by its digit", "shi1", "是"},
        {"Chinese punctuation commits the candidate and its full-width form", "de,", "的，"},
        {"full-width punctuation alone", ".?!;", "。？！；"},
        {"a colon after a candidate", "de:", "的："},
        {"double quotes open and close", "\"\"", "“”"},
        {"Shift alone: English letters pass, and back to Chinese", "^ab^de ", "ab的"},
        {"digits with nothing composed pass", "12", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = typename_([&] {
            for (char k : c.keys) h.press(k == '^' ? SHIFT : keyof(k));
        });
        EXPECT_EQ(name, gb2312(c.name));
        // typename_() begins with Ctrl+Space, which toggles. Left on, the method would be switched
        // off by it in the next case, and the letters would go into the name unconverted.
        h.input().choose({});  // off again for the next case
    }
}

TEST_F(BuiltinImeName, EnterCommitsTheLettersAsTyped) {
    const std::string name = typename_([&] {
        pressall(h, "li");
        // This Enter commits the letters and leaves the entry open; the one typename_() schedules
        // ends it.
        h.press({key::enter});
        EXPECT_TRUE(h.input().bar().preedit.empty());
    });
    EXPECT_EQ(name, "li");
}

TEST_F(BuiltinImeName, TurnedOffEveryKeyPassesAndTheBarIsGone) {
    const std::string name = typename_([&] {
        EXPECT_TRUE(h.input().bar().shown);
        // typename_() has already turned the method on, so this second Ctrl+Space turns it off.
        h.press(CTRLSPACE);
        EXPECT_FALSE(h.input().bar().shown);
        EXPECT_FALSE(h.input().current().on);
        pressall(h, "de ");
        EXPECT_EQ(h.composedcolours(), host::capturecolours());
    });
    EXPECT_EQ(name, "de ");
}

TEST_F(BuiltinImeName, TheBarIsInTheComposedFrameOnly) {
    std::vector<uint8_t> before;
    typename_([&] {
        before = host::capturecolours();
        pressall(h, "shi");
        const std::vector<uint8_t> screen = host::capturecolours();
        const std::vector<uint8_t> composed = h.composedcolours();
        EXPECT_EQ(screen, before) << "the bar changed the program's screen";
        int inband = 0, outside = 0, highlighted = 0, status = 0;
        for (int y = 0; y < pc::SCREEN_HEIGHT; ++y)
            for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
                const size_t i = size_t(y) * pc::SCREEN_WIDTH + size_t(x);
                // Counts just the pixels the bar adds or changes. The totals below are lower
                // limits, so they do not depend on the exact shapes of the glyphs.
                if (composed[i] == screen[i]) continue;
                (y >= host::BAR_TOP ? inband : outside)++;
                highlighted += composed[i] == YELLOW;
                status += composed[i] == LIGHTCYAN && x < 80;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(inband, 500) << "ten candidates and the letters";
        EXPECT_GT(highlighted, 20) << "the first candidate";
        EXPECT_GT(status, 40) << "the method's name";
        // The program's own screen is black throughout the band, so the bar hides nothing of the
        // main screen.
        for (int y = host::BAR_TOP; y < pc::SCREEN_HEIGHT; ++y)
            for (int x = 0; x < pc::SCREEN_WIDTH; ++x) EXPECT_EQ(screen[size_t(y) * 640 + size_t(x)], BLACK);
        h.press({key::escape});
        pressall(h, "x");  // a name, for the entry to end: Enter commits the letter
        h.press({key::enter});
    });
}

TEST_F(BuiltinImeName, AnEngineThatCannotStartLeavesTheKeysToTheGame) {
    m.host.useime((m.dir / "nothing").string(), (m.dir / "ime").string());
    std::vector<std::string> reasons;
    // Set before the script turns the method on, so that the failure to start is caught. The later
    // off and on must add no second reason.
    h.input().failed = [&](const std::string& why) { reasons.push_back(why); };
    const std::string name = typename_([&] {
        EXPECT_TRUE(h.input().bar().shown);
        EXPECT_NE(h.input().bar().message.find("input method off"), std::string::npos);
        pressall(h, "de ");
        h.press(CTRLSPACE);
        h.press(CTRLSPACE);  // on again: not started again, not said again
    });
    EXPECT_EQ(name, "de ");
    EXPECT_EQ(reasons.size(), 1u);
}

}  // namespace
