// Typing one line: entries joined from key bytes and judged, Backspace, Esc, and the panel's
// number fields.
#include <gtest/gtest.h>

#include <string>

#include "program_script.h"

namespace {

using namespace programtest;
using host::headless;

// A short model line keeps each case quick: typeline finishes when its places are filled.
const std::string MODEL = gb2312("春眠不觉");

std::string gbbytes(const char* utf8) { return gb2312(utf8); }
uint8_t lead(const char* utf8) { return uint8_t(gb2312(utf8)[0]); }
uint8_t trail(const char* utf8) { return uint8_t(gb2312(utf8)[1]); }

// A fresh machine with the model line drawn in row 0, the script starting at 20 ms.
void startline(machine& m) {
    resetprogram();
    preparescreen(m);
    mouseinit();
    drawtext(33, 50, BLACK, MODEL.c_str());
    m.host.at(20'000);
}

struct TypingLine : ::testing::Test {
    machine m;
    void SetUp() override { startline(m); }
    std::string typed() const { return std::string(typedline, MODEL.size()); }
};

struct linecase {
    const char* what;
    void (*script)(headless&);
    std::string typed;
    uint32_t correct;
    uint16_t wrong;
};

// Runs the line over the scripted keys and checks what it holds and how it was judged.
void expectline(const std::string& typed, uint32_t correct, uint16_t wrong) {
    EXPECT_EQ(typeline(0, MODEL.c_str()), 0);
    EXPECT_EQ(std::string(typedline, MODEL.size()), typed);
    EXPECT_EQ(typedline[MODEL.size()], 0);
    EXPECT_EQ(runstats.correct, correct);
    EXPECT_EQ(runstats.wrong, wrong);
}

TEST(TypeLine, EntriesAreJoinedAndJudged) {
    const std::string nul(1, '\0');
    const linecase cases[] = {
        {"all right", [](headless& h) { typetext(h, "春眠不觉"); }, MODEL, 4, 0},
        {"a wrong character", [](headless& h) { typetext(h, "春晓不觉"); }, gbbytes("春晓不觉"), 3, 1},
        {"a half-width key fills a place with a space",
         [](headless& h) { typetext(h, "a眠不觉"); }, "a " + gbbytes("眠不觉"), 3, 1},
        {"a trail byte that comes late starts an entry of its own",
         [](headless& h) {
             h.after(40'000).key(bytekey(lead("春")));
             h.after(100'000).key(bytekey(trail("春")));
             typetext(h, "不觉");
         },
         std::string(1, char(lead("春"))) + nul + char(trail("春")) + nul + gbbytes("不觉"), 2, 2},
        {"a second space in a row is ignored",
         [](headless& h) { typetext(h, "  眠不觉"); }, "  " + gbbytes("眠不觉"), 3, 1},
        {"a space after another entry is taken",
         [](headless& h) { typetext(h, "a 不觉"); }, "a   " + gbbytes("不觉"), 2, 2},
        {"a key with scan code 80h or above is ignored",
         [](headless& h) {
             h.after(40'000).key(uint16_t(0x8000 | lead("春")));
             typetext(h, "春眠不觉");
         },
         MODEL, 4, 0},
        {"Ctrl+Backspace at the first place is typed",
         [](headless& h) {
             h.after(40'000).key(host::KEY_CTRLBACKSPACE);
             typetext(h, "眠不觉");
         },
         "\x7F " + gbbytes("眠不觉"), 3, 1},
        {"Enter, Tab, arrows and function keys are ignored",
         [](headless& h) {
             h.after(40'000).key(host::KEY_ENTER).after(40'000).key(host::KEY_TAB);
             h.after(40'000).key(host::KEY_LEFT).after(40'000).key(0x3B00);
             typetext(h, "春眠不觉");
         },
         MODEL, 4, 0},
        {"character bytes up to 1Fh are dropped, 20h is not",
         [](headless& h) {
             h.after(40'000).key(0x0C1F).after(40'000).key(0x0000);  // Ctrl+-, and a key word 0
             h.after(40'000).key(0x3920);
             typetext(h, "眠不觉");
         },
         "  " + gbbytes("眠不觉"), 3, 1},
        {"byte A0h is a half-width entry",
         [](headless& h) {
             h.after(40'000).key(bytekey(0xA0));
             typetext(h, "眠不觉");
         },
         "\xA0 " + gbbytes("眠不觉"), 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine m;
        startline(m);
        c.script(m.host);
        expectline(c.typed, c.correct, c.wrong);
    }
}

TEST(TypeLine, TakingBackAnEntryLeavesItsPlaceToTypeAgain) {
    const struct {
        const char* what;
        void (*before)(headless&);
        uint16_t takeback;
    } cases[] = {
        {"Backspace after a right entry", [](headless& h) { typetext(h, "春"); }, host::KEY_BACKSPACE},
        {"Backspace after a wrong entry", [](headless& h) { typetext(h, "晓"); }, host::KEY_BACKSPACE},
        {"Backspace after a half-width entry", [](headless& h) { typetext(h, "a"); },
         host::KEY_BACKSPACE},
        {"Backspace after an entry without its trail byte",
         [](headless& h) { h.after(40'000).key(bytekey(lead("春"))); }, host::KEY_BACKSPACE},
        {"Backspace at the first place does nothing", [](headless&) {}, host::KEY_BACKSPACE},
        {"Ctrl+Backspace after an entry takes it back", [](headless& h) { typetext(h, "晓"); },
         host::KEY_CTRLBACKSPACE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine m;
        startline(m);
        c.before(m.host);
        m.host.after(40'000).key(c.takeback);
        typetext(m.host, "春眠不觉");
        expectline(MODEL, 4, 0);
    }
}

TEST_F(TypingLine, JudgedCharactersTakeTheirColoursAndBackspaceRestoresThem) {
    const uint8_t correctcolour = HZBUILD ? LIGHTGREEN : BLUE;
    const uint8_t wrongcolour = HZBUILD ? LIGHTGREEN : LIGHTRED;
    typetext(m.host, "春晓");
    m.host.after(100'000).call([&] {
        EXPECT_GT(modelink(0, 0, LIGHTBLUE), 0);
        EXPECT_EQ(modelink(0, 0, BLACK), 0);
        EXPECT_GT(modelink(0, 1, LIGHTRED), 0);
        EXPECT_GT(typedink(0, 0, BLACK), 0);
        EXPECT_GT(typedink(0, 1, BLACK), 0);
        EXPECT_GT(countcolour(570, 280, 610, 296, correctcolour), 0);
        EXPECT_GT(countcolour(570, 305, 610, 321, wrongcolour), 0);
    });
    m.host.after(40'000).key(host::KEY_BACKSPACE);
    m.host.after(100'000).call([&] {
        EXPECT_EQ(runstats.wrong, 0u);
        EXPECT_EQ(modelink(0, 1, LIGHTRED), 0);
        EXPECT_GT(modelink(0, 1, BLACK) + modelink(0, 1, LIGHTGRAY), 0);
        EXPECT_GT(modelink(0, 0, LIGHTBLUE), 0);
        // The typed cell is cleared, apart from where the caret may stand: its first two
        // columns (bar caret) or its two bottom rows (underline).
        EXPECT_EQ(countcolour(51, 250, 64, 264, BLACK), 0);
        EXPECT_GT(typedink(0, 0, BLACK), 0);
        EXPECT_TRUE(fieldshows(570, 305, "0", wrongcolour));
        EXPECT_TRUE(fieldshows(570, 280, "1", correctcolour));
    });
    typetext(m.host, "眠不觉");
    EXPECT_EQ(typeline(0, MODEL.c_str()), 0);
    EXPECT_EQ(runstats.correct, 4u);
    EXPECT_EQ(runstats.wrong, 0u);
    EXPECT_GT(modelink(0, 3, LIGHTBLUE), 0);
}

// Model character k of row 0 is whole and black: the same as the character drawn alone on a
// cleared strip below the window.
bool modelwhole(int k) {
    const std::string pair = MODEL.substr(size_t(2 * k), 2);
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(100, 458, 116, 474);
    drawtext(100, 458, BLACK, pair.c_str());
    return region(33 + 16 * k, 50, 48 + 16 * k, 65) == region(100, 458, 115, 473);
}

// The bar caret of velmorin-uc also stands on the model row, and erasing it there paints over
// the model character's first two columns (春 and 不 have ink in them): typeline draws the
// character again. The underline of velmorin-hz never reaches the model row.
TEST_F(TypingLine, TheModelCharacterUnderAnErasedCaretIsWholeAgain) {
    // Esc at the first place: the dialog is open, and the line under it stands still.
    m.host.after(100'000).key(host::KEY_ESC);
    m.host.after(200'000).call([] {
        EXPECT_EQ(screenid, SCR_QUIT);
        EXPECT_TRUE(modelwhole(0));
        if constexpr (!HZBUILD) {
            EXPECT_EQ(countcolour(33, 250, 34, 266, BLACK), 0);  // the caret is erased
        }
    });
    m.host.after(10'000).key(host::KEY_ENTER);
    // Backspace at the third place: the caret leaves 不 for good.
    typetext(m.host, "春晓", 60'000);
    m.host.after(60'000).key(host::KEY_BACKSPACE);
    m.host.after(100'000).call([] { EXPECT_TRUE(modelwhole(2)); });
    typetext(m.host, "眠不觉", 60'000);
    EXPECT_EQ(typeline(0, MODEL.c_str()), 0);
    EXPECT_EQ(runstats.correct, 4u);
}

// An entry whose trail byte is "_" draws two ROM cells, the underscore's ink reaching the
// cell's last column (x 48): Backspace clears all 17 columns of the place.
TEST_F(TypingLine, BackspaceClearsTheWholeTypedCell) {
    m.host.after(40'000).call([] { pc::pushkeypair(bytekey(0xB4), host::asciikey('_')); });
    m.host.after(100'000).call([] { EXPECT_GT(countcolour(48, 250, 48, 266, BLACK), 0); });
    m.host.after(10'000).key(host::KEY_BACKSPACE);
    m.host.after(100'000).call([] {
        EXPECT_EQ(runstats.wrong, 0u);
        // All but where the caret may stand at the first place: its two columns or its
        // underline.
        EXPECT_EQ(countcolour(35, 250, 49, 264, BLACK), 0);
        EXPECT_EQ(countcolour(42, 250, 49, 266, BLACK), 0);
    });
    typetext(m.host, "春眠不觉");
    EXPECT_EQ(typeline(0, MODEL.c_str()), 0);
    EXPECT_EQ(runstats.correct, 4u);
}

TEST_F(TypingLine, EscThenGoOnReturnsToTheSamePlace) {
    typetext(m.host, "春");
    m.host.after(100'000).key(host::KEY_ESC);
    m.host.after(200'000).call([] { EXPECT_EQ(screenid, SCR_QUIT); });
    m.host.after(10'000).key(host::KEY_ENTER);  // "继续测试" has the focus
    typetext(m.host, "眠不觉", 60'000);
    runstats.clockrunning = 1;
    EXPECT_EQ(typeline(0, MODEL.c_str()), 0);
    EXPECT_EQ(typed(), MODEL);
    EXPECT_EQ(runstats.correct, 4u);
    EXPECT_EQ(runstats.wrong, 0u);
    EXPECT_EQ(runstats.clockrunning, 1);
}

TEST_F(TypingLine, EscThenStopEndsTheLineInTheMiddle) {
    typetext(m.host, "春晓");
    quitrun(m.host);
    runstats.clockrunning = 1;
    EXPECT_EQ(typeline(0, MODEL.c_str()), 1);
    EXPECT_EQ(runstats.correct, 1u);
    EXPECT_EQ(runstats.wrong, 1u);
    EXPECT_EQ(runstats.clockrunning, 0);
}

TEST_F(TypingLine, TheLineEndsOnItsLastPlaceInItsRow) {
    const std::string line = gb2312(LINE_A);
    drawtext(33, 50 + 20 * 8, BLACK, line.c_str());
    typetext(m.host, LINE_A, 30'000);
    EXPECT_EQ(typeline(8, line.c_str()), 0);
    EXPECT_EQ(runstats.correct, 30u);
    EXPECT_GT(modelink(8, 29, LIGHTBLUE), 0);
    EXPECT_GT(typedink(8, 29, BLACK), 0);
    EXPECT_EQ(modelink(0, 0, LIGHTBLUE), 0);
}

TEST(NumField, ClearsItsCellsAndShowsTheValue) {
    machine m;
    resetprogram();
    preparescreen(m);
    const uint8_t colour = HZBUILD ? LIGHTGREEN : BLUE;
    const struct {
        int16_t value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {12345, "12345"}, {-1, "-1"}, {-32768, "-32768"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        setfillstyle(SOLID_FILL, WHITE);
        bar(560, 270, 630, 300);
        setfillstyle(SOLID_FILL, LIGHTGRAY);
        numfield(570, 280, c.value, 5, BLUE);
        // The reference: the same text on a cleared field elsewhere.
        bar(100, 100, 200, 116);
        drawtext(100, 100, colour, c.text);
        EXPECT_EQ(region(570, 280, 610, 296), region(100, 100, 140, 116));
        EXPECT_EQ(pc::pixel(569, 285), WHITE);  // nothing cleared outside the five cells
        if (std::string(c.text).size() <= 5) {
            EXPECT_EQ(pc::pixel(611, 285), WHITE);
        }
    }
}

}  // namespace
