// The name entry: which keys go into the 8-byte name, the box on the main screen, and the
// name in the side panel once it is confirmed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mainscreen_setup.h"
#include "records/records.h"

namespace {

using screentests::count;
using screentests::region;
using testing_support::gb2312;

class NameEntry : public ::testing::Test {
protected:
    void SetUp() override {
        resetprogram();
        loadrecords();
        screentests::mainscreen(m);
    }
    testing_support::machine m;
};

// One step of a typing script: a text typed key by key, or one key word.
struct step {
    std::string text;
    uint16_t key = 0;
};
step keyword(uint16_t k) { return step{"", k}; }

TEST_F(NameEntry, KeysThatGoIntoTheName) {
    struct Case {
        const char* what;
        std::vector<step> steps;
        std::string name;
    } cases[] = {
        {"nine letters keep eight", {{"abcdefghi"}}, "abcdefgh"},
        {"five characters keep four", {{"一二三四五"}}, gb2312("一二三四")},
        {"a character at 7 bytes is refused whole", {{"abcdefg中h"}}, "abcdefgh"},
        {"a character at 6 bytes fits", {{"abcdef中"}}, "abcdef" + gb2312("中")},
        {"backspace takes a whole character", {{"中文"}, keyword(host::KEY_BACKSPACE)}, gb2312("中")},
        {"backspace takes one letter", {{"ab"}, keyword(host::KEY_BACKSPACE)}, "a"},
        {"backspace on an empty field", {keyword(host::KEY_BACKSPACE), {"x"}}, "x"},
        {"mixed, then backspace twice", {{"ab中"}, keyword(host::KEY_BACKSPACE), keyword(host::KEY_BACKSPACE)},
         "a"},
        {"blanks are a name", {{"  "}}, "  "},
        // A single key with a high character (no input method): Backspace finds no byte before it.
        {"backspace on a lone high byte at the start", {keyword(0x00C1), keyword(host::KEY_BACKSPACE), {"x"}},
         "x"},
        {"control and extended keys add nothing",
         {keyword(host::KEY_ENTER), keyword(host::KEY_ESC), keyword(host::KEY_TAB), keyword(host::KEY_UP),
          keyword(host::KEY_SHIFTTAB), {"q"}},
         "q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& s : c.steps) {
            if (s.key) m.host.after(20'000).key(s.key);
            else screentests::typetext(m.host, s.text);
        }
        m.host.after(20'000).key(host::KEY_ENTER);
        askname();
        EXPECT_EQ(std::string(playername), c.name);
        EXPECT_EQ(playername[std::strlen(playername)], 0);
    }
}

TEST_F(NameEntry, BoxWhileTyping) {
    screentests::typetext(m.host, "张三 Li");
    EXPECT_TRUE(testing_support::routineface(m.host, std::string("nameentry-") + screentests::buildname(), 300'000,
                                             host::KEY_ENTER, [] { askname(); }));
}

// The entry runs before start-up shows the pointer: it stays hidden throughout, and one
// show afterwards makes it visible.
TEST_F(NameEntry, PointerStaysHiddenAndTheShowCountIsKept) {
    bool during = true;
    screentests::typetext(m.host, "ab");
    m.host.after(200'000).call([&] { during = pc::pointer().visible; });
    m.host.after(20'000).key(host::KEY_ENTER);
    askname();
    EXPECT_FALSE(during);
    EXPECT_FALSE(pc::pointer().visible);
    mouseshow();
    EXPECT_TRUE(pc::pointer().visible);
}

TEST_F(NameEntry, ConfirmedNameShowsInThePanelAndTheBoxIsGone) {
    screentests::typetext(m.host, "王小明");
    m.host.after(20'000).key(host::KEY_ENTER);
    askname();
    EXPECT_EQ(count(80, 87, 251, 201, LIGHTGRAY), 172 * 115);

    const auto shown = region(536, 204, 614, 222);
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(536, 205, 614, 221);
    drawtext(551, 205, HZBUILD ? BLUE : LIGHTBLUE, gb2312("王小明").c_str());
    EXPECT_EQ(region(536, 204, 614, 222), shown);
}

}  // namespace
