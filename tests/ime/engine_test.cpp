// Typing through the input method on the compiled data: pinyin and wubi commits, paging,
// editing keys, keys that pass through, Shift, punctuation, and GB2312 everywhere.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "imetest.h"

using imetest::characters;
using imetest::isgb2312;
using imetest::spaced;

namespace {

// An engine on the compiled data with a fresh user folder.
struct typist {
    // The engine gets a user folder that must already exist, so the member order below matters:
    // api, then user, then engine. Moving engine above user would read the path before it is made.
    explicit typist(ime::Schema schema = ime::Schema::pinyin)
        : engine(api.create(imetest::DATA.string(), user.path.string())) {
        // ADD_FAILURE records the failure and lets the constructor finish, since the ASSERT macros
        // cannot be used in a constructor.
        if (!api.selectschema(engine, schema)) ADD_FAILURE() << api.failure(engine);
    }
    // The body runs before the members are destroyed, so the engine is gone before its user folder
    // is removed.
    ~typist() { api.destroy(engine); }
    // A copy would hold the same engine pointer and destroy it a second time.
    typist(const typist&) = delete;
    typist& operator=(const typist&) = delete;

    // Reports whether the last key of the list was taken. The answers for earlier keys are lost,
    // so a test that cares about one key types it by itself.
    bool type(const std::string& names) { return imetest::type(api, engine, names); }
    // Text gathers until it is taken here, and taking it leaves nothing behind; tests that commit
    // repeatedly on one typist count on that.
    std::string commit() { return api.takecommit(engine); }
    ime::Bar bar() { return api.bar(engine); }

    const ime::Api& api = ime::rime();
    imetest::tempfolder user;
    ime::Engine* engine;
};

// Either part of the bar counts, so a leftover candidate list without letters is still seen as
// composing.
bool composing(typist& t) {
    ime::Bar bar = t.bar();
    return !bar.preedit.empty() || !bar.candidates.empty();
}

std::vector<std::string> texts(const ime::Bar& bar) {
    std::vector<std::string> list;
    for (const ime::Candidate& c : bar.candidates) list.push_back(c.text);
    return list;
}

// The key for a candidate counted from zero: index 0 gives "1", index 8 gives "9", and index 9
// wraps to "0" because (9 + 1) % 10 is 0.
std::string selectionkey(size_t index) { return std::to_string((index + 1) % 10); }

TEST(Pinyin, DeThenSpaceCommitsDe) {
    typist t;
    EXPECT_TRUE(t.type("d e"));
    ime::Bar bar = t.bar();
    EXPECT_EQ(bar.method, "拼音");
    EXPECT_TRUE(bar.chinese);
    EXPECT_EQ(bar.preedit, "de");
    ASSERT_FALSE(bar.candidates.empty());
    EXPECT_EQ(bar.candidates[0].text, "的");
    // Letters alone must not commit anything; without this check an early commit could pass for
    // the one Space makes.
    EXPECT_EQ(t.commit(), "");
    EXPECT_TRUE(t.type("Space"));
    EXPECT_EQ(t.commit(), "的");
    EXPECT_FALSE(composing(t));
}

// The first sentence of every practice text, typed character by character.
TEST(Pinyin, PracticeSentencesCommitExactly) {
    imetest::codebook pinyin = imetest::readings("pinyin_simp");
    ASSERT_FALSE(pinyin.empty());
    std::vector<std::string> lines = imetest::practicelines();
    ASSERT_FALSE(lines.empty()) << "no practice texts in " << VELMORIN_DATA;
    for (const std::string& line : lines) {
        size_t stop = line.find("。");
        // The full stop takes three bytes in UTF-8, so with stop at 30 the sentence is the first
        // 33 bytes, mark included. A line without one is typed whole.
        std::string sentence = stop == std::string::npos ? line : line.substr(0, stop + 3);
        typist t;
        for (const std::string& character : characters(sentence))
            EXPECT_TRUE(imetest::typecharacter(t.api, t.engine, character, pinyin))
                << character << " in " << sentence;
        // typecharacter never takes the commits, so this single call returns all the characters in
        // typing order. A wrong, missing or doubled one shows up here.
        EXPECT_EQ(t.commit(), sentence);
    }
}

TEST(Pinyin, SelectionDigitsPickTheirCandidate) {
    typist t;
    for (size_t index = 0; index < 10; ++index) {
        t.type("s h i");
        // The page is read again in each round, so the comparison holds even if an earlier choice
        // has changed the order of the candidates.
        std::vector<std::string> shown = texts(t.bar());
        // This has to stop the test on a short page, because shown[index] below goes up to index
        // 9.
        ASSERT_EQ(shown.size(), 10u);
        EXPECT_TRUE(t.type(selectionkey(index)));
        EXPECT_EQ(t.commit(), shown[index]) << "digit " << selectionkey(index);
        EXPECT_FALSE(composing(t));
    }
}

struct pagingkeys {
    const char* forward;
    const char* back;
};

// Comma and full stop turn pages once paging has begun, so they go after the first step.
TEST(Pinyin, PagingReachesLaterCandidates) {
    for (pagingkeys keys : {pagingkeys{"=", "-"}, pagingkeys{"Page_Down", "Page_Up"},
                            pagingkeys{".", ","}}) {
        SCOPED_TRACE(keys.forward);
        typist t;
        t.type("s h i");
        ime::Bar first = t.bar();
        EXPECT_EQ(first.page, 0);
        EXPECT_TRUE(first.morepages);
        // The page goes 0 to 1 here, to 2 with the forward key under test, back to 1 with its
        // partner, and to 0 with "-". Only the middle two steps use the tested pair.
        t.type("=");
        EXPECT_TRUE(t.type(keys.forward));
        ime::Bar third = t.bar();
        EXPECT_EQ(third.page, 2);
        ASSERT_GE(third.candidates.size(), 3u);
        for (const std::string& early : texts(first)) EXPECT_NE(early, third.candidates[2].text);
        EXPECT_TRUE(t.type(keys.back));
        EXPECT_EQ(t.bar().page, 1);
        t.type("-");
        EXPECT_EQ(texts(t.bar()), texts(first));
        // Two steps forward reach page 2 again, where the digit 3 picks the candidate at index 2,
        // the one shown to differ from the whole first page.
        t.type("= = 3");
        EXPECT_EQ(t.commit(), third.candidates[2].text);
    }
}

TEST(Pinyin, LastPageHasNoMore) {
    typist t;
    t.type("n i");
    int page = 0;
    // The limit of 40 steps keeps a list that never ends from hanging the test; such a list then
    // fails the morepages check below. The counter also serves as the page number expected of the
    // bar.
    for (; t.bar().morepages && page < 40; ++page) t.type("=");
    ime::Bar last = t.bar();
    EXPECT_FALSE(last.morepages);
    EXPECT_EQ(last.page, page);
    EXPECT_GT(page, 0);
    EXPECT_FALSE(last.candidates.empty());
}

TEST(Pinyin, BackspaceTakesBackLettersThenPasses) {
    typist t;
    t.type("n i h");
    EXPECT_TRUE(t.type("BackSpace"));
    EXPECT_EQ(t.bar().preedit, "ni");
    EXPECT_TRUE(t.type("BackSpace"));
    EXPECT_EQ(t.bar().preedit, "n");
    EXPECT_TRUE(t.type("BackSpace"));
    EXPECT_FALSE(composing(t));
    // With the three letters gone the key belongs to the host again, so it must be reported as not
    // taken.
    EXPECT_FALSE(t.type("BackSpace"));
    EXPECT_EQ(t.commit(), "");
}

TEST(Pinyin, EscapeCancelsThenPasses) {
    typist t;
    t.type("n i h a o =");
    EXPECT_TRUE(t.type("Escape"));
    EXPECT_FALSE(composing(t));
    EXPECT_FALSE(t.type("Escape"));
    EXPECT_EQ(t.commit(), "");
}

TEST(Pinyin, EnterCommitsLettersAsTyped) {
    typist t;
    t.type("n i h a o");
    // The bar splits the letters into syllables with a space, but that space is display only:
    // Enter commits the five letters without it.
    EXPECT_EQ(t.bar().preedit, "ni hao");
    EXPECT_TRUE(t.type("Return"));
    EXPECT_EQ(t.commit(), "nihao");
    EXPECT_FALSE(composing(t));
}

TEST(Pinyin, KeysPassThroughWhenNothingIsComposed) {
    // One typist serves the whole list, so a key that left hidden state behind would also disturb
    // the keys after it.
    typist t;
    for (const char* name : {"0", "1", "5", "9", "Space", "Return", "BackSpace", "Escape", "-",
                             "=", "Page_Up", "Page_Down", "A", "Z", "/", "+", "*", "@"}) {
        EXPECT_FALSE(t.type(name)) << name;
        EXPECT_FALSE(composing(t)) << name;
        EXPECT_EQ(t.commit(), "") << name;
    }
}

// A key the method does not take commits what is composed first; the game gets it after.
TEST(Pinyin, UntakenKeyWhileComposingCommitsFirst) {
    typist t;
    t.type("d e");
    // False here only means that the key is passed on; the commit it caused is still waiting to be
    // taken.
    EXPECT_FALSE(t.type("A"));
    EXPECT_EQ(t.commit(), "的");
    EXPECT_FALSE(composing(t));
}

TEST(Pinyin, PunctuationCommitsItsChineseForm) {
    struct punctuation {
        const char* keys;
        const char* text;
    };
    // The first element names its type so that the list's element type can be deduced; the bare
    // braces after it rely on that.
    for (punctuation p : {punctuation{",", "，"}, {".", "。"}, {":", "："}, {";", "；"},
                          {"?", "？"}, {"!", "！"}, {"\" \"", "“”"}, {"' '", "‘’"},
                          {"\\", "、"}, {"( )", "（）"}, {"< >", "《》"}, {"^", "……"},
                          {"_", "――"}, {"d e ,", "的，"}, {"d e .", "的。"}}) {
        // A quote key gives the opening and closing forms in turn, so each case starts on a new
        // engine where the next quote is an opening one.
        typist t;
        EXPECT_TRUE(t.type(p.keys)) << p.keys;
        std::string committed = t.commit();
        EXPECT_EQ(committed, p.text) << p.keys;
        // Equal text is not enough, since the game needs a GB2312 form: the dash, for instance,
        // must be the U+2015 pair, as U+2014 has none in iconv.
        EXPECT_TRUE(isgb2312(committed)) << p.keys;
    }
}

TEST(Pinyin, ShiftAloneTogglesEnglish) {
    typist t;
    EXPECT_TRUE(t.type("Shift"));
    EXPECT_FALSE(t.bar().chinese);
    for (const char* name : {"d", "e", ",", ".", "Space"}) EXPECT_FALSE(t.type(name)) << name;
    EXPECT_FALSE(composing(t));
    EXPECT_EQ(t.commit(), "");
    EXPECT_TRUE(t.type("Shift"));
    EXPECT_TRUE(t.bar().chinese);
    EXPECT_TRUE(t.type("d e Space"));
    EXPECT_EQ(t.commit(), "的");
}

TEST(Pinyin, ShiftWhileComposingCommitsLettersAndSwitches) {
    typist t;
    t.type("n i h a o");
    EXPECT_TRUE(t.type("Shift"));
    EXPECT_EQ(t.commit(), "nihao");
    EXPECT_FALSE(t.bar().chinese);
    EXPECT_FALSE(composing(t));
}

TEST(Schemas, SwitchingDropsWhatIsComposedAndRenamesTheMethod) {
    typist t;
    // These letters are typed under pinyin and must vanish with the switch. If they survived, the
    // same two letters typed again below would make a longer code and not commit the expected
    // character.
    t.type("w q");
    ASSERT_TRUE(t.api.selectschema(t.engine, ime::Schema::wubi86));
    EXPECT_FALSE(composing(t));
    EXPECT_EQ(t.bar().method, "五笔86");
    t.type("w q Space");
    EXPECT_EQ(t.commit(), "你");
    ASSERT_TRUE(t.api.selectschema(t.engine, ime::Schema::pinyin));
    EXPECT_EQ(t.bar().method, "拼音");
}

TEST(Wubi, TwoLetterCodeCommitsItsCharacter) {
    typist t(ime::Schema::wubi86);
    t.type("w q");
    ime::Bar bar = t.bar();
    EXPECT_EQ(bar.method, "五笔86");
    ASSERT_FALSE(bar.candidates.empty());
    EXPECT_EQ(bar.candidates[0].text, "你");
    t.type("Space");
    EXPECT_EQ(t.commit(), "你");
}

// Full codes that the dictionary gives to a single character and to nothing else.
TEST(Wubi, UniqueFullCodesCommitTheirCharacter) {
    // Turns the dictionary round, from text to codes into code to texts, so that a code shared by
    // several entries can be recognised by the length of its list.
    std::map<std::string, std::vector<std::string>> bycode;
    for (auto& [text, codes] : imetest::readings("wubi86"))
        for (const std::string& code : codes)
            if (code.size() == 4) bycode[code].push_back(text);
    typist t(ime::Schema::wubi86);
    int tried = 0, skip = 0;
    for (auto& [code, textlist] : bycode) {
        // Shared codes would make Space depend on ranking, and a single entry may still be a word
        // of several characters; both are left out.
        if (textlist.size() != 1 || characters(textlist[0]).size() != 1) continue;
        // Takes the qualifying codes numbered 0, 40, 80 and so on to keep the test short. More
        // than 50 tries therefore needs at least 2001 qualifying codes.
        if (skip++ % 40) continue;
        t.type(spaced(code) + " Space");
        EXPECT_EQ(t.commit(), textlist[0]) << code;
        ++tried;
    }
    EXPECT_GT(tried, 50);
}

TEST(Wubi, FifthLetterCommitsTheFullCode) {
    typist t(ime::Schema::wubi86);
    t.type("w q i y");
    EXPECT_EQ(t.commit(), "");
    // The fifth letter does two things at once: it commits the four-letter code and becomes the
    // first letter of the next, as the preedit shows.
    EXPECT_TRUE(t.type("w"));
    EXPECT_EQ(t.commit(), "你");
    EXPECT_EQ(t.bar().preedit, "w");
}

TEST(Wubi, ZLooksUpByPinyinAndShowsTheCode) {
    typist t(ime::Schema::wubi86);
    t.type("z n i");
    ime::Bar bar = t.bar();
    ASSERT_FALSE(bar.candidates.empty());
    EXPECT_EQ(bar.candidates[0].text, "你");
    EXPECT_NE(bar.candidates[0].comment.find("wqiy"), std::string::npos) << bar.candidates[0].comment;
    t.type("Space");
    EXPECT_EQ(t.commit(), "你");
}

// Every two-letter input, in both schemas: what the first three pages show, and what Space
// commits, has a GB2312 form.
TEST(Gb2312, FirstPagesOfEveryTwoLetterInputAreGb2312) {
    for (ime::Schema schema : {ime::Schema::pinyin, ime::Schema::wubi86}) {
        typist t(schema);
        int shown = 0;
        for (char a = 'a'; a <= 'z'; ++a)
            for (char b = 'a'; b <= 'z'; ++b) {
                std::string input{a, b};
                t.type(spaced(input));
                for (int page = 0; page < 3; ++page) {
                    ime::Bar bar = t.bar();
                    EXPECT_TRUE(isgb2312(bar.preedit)) << input << ": " << bar.preedit;
                    for (const ime::Candidate& c : bar.candidates) {
                        EXPECT_TRUE(isgb2312(c.text)) << input << ": " << c.text;
                        EXPECT_TRUE(isgb2312(c.comment)) << input << ": " << c.comment;
                        ++shown;
                    }
                    if (!bar.morepages) break;
                    // Also typed after the third page when more follow, so Space below may act on
                    // a fourth page that was not read here.
                    t.type("=");
                }
                t.type("Space");
                std::string committed = t.commit();
                EXPECT_TRUE(isgb2312(committed)) << input << ": " << committed;
                // Clears whatever Space left composed, so that the next pair of letters starts
                // from nothing.
                t.type("Escape");
            }
        // Guards against passing on empty pages: 676 inputs must show about 15 candidates each on
        // average.
        EXPECT_GT(shown, 10000);
    }
}

// Every syllable of the pinyin dictionary, once each, in full.
TEST(Gb2312, FirstPageOfEverySyllableIsGb2312) {
    std::set<std::string> syllables;
    for (auto& [text, codes] : imetest::readings("pinyin_simp"))
        for (const std::string& code : codes)
            if (code.find(' ') == std::string::npos) syllables.insert(code);
    ASSERT_GT(syllables.size(), 380u);
    typist t;
    for (const std::string& syllable : syllables) {
        t.type(spaced(syllable));
        ime::Bar bar = t.bar();
        EXPECT_FALSE(bar.candidates.empty()) << syllable;
        for (const ime::Candidate& c : bar.candidates)
            EXPECT_TRUE(isgb2312(c.text + c.comment)) << syllable << ": " << c.text;
        t.type("Escape");
    }
}

}  // namespace
