// Frames, pictures and the modal dialog frame: save, face, focus loop, restore, status 3.
#include <array>

#include "toolkit_fixture.h"
#include "typing/typing.h"

namespace {

using toolkittest::fillbox;
using toolkittest::grab;
using toolkittest::screen;
using toolkittest::stripes;

using FrameTest = screen;

// In bevel a last argument of 0 gives the raised look and 1 the sunken one, so the edges of the
// first two boxes mirror each other. The thick bevels and the groove are compared through the
// stored screen only.
TEST_F(FrameTest, BevelsGrooveAndOutline) {
    fillbox(0, 0, 639, 479, LIGHTGRAY);
    bevel(20, 20, 60, 50, 0);
    bevel(80, 20, 120, 50, 1);
    thickbevel(140, 20, 180, 50, 2, 0);
    thickbevel(200, 20, 240, 50, 2, 1);
    thickbevel(260, 20, 300, 50, 3, 0);
    etchedframe(20, 70, 120, 120);
    focusoutline(140, 70, 200, 100, BLACK);
    line(140, 110, 200, 110);  // solid again after the outline
    EXPECT_TRUE(testing_support::screenmatches("toolkit-frames"));
    // Raised: white top and left, black bottom and right; sunken the other way round.
    EXPECT_EQ(pc::pixel(40, 20), WHITE);
    EXPECT_EQ(pc::pixel(20, 35), WHITE);
    EXPECT_EQ(pc::pixel(40, 50), BLACK);
    EXPECT_EQ(pc::pixel(60, 35), BLACK);
    EXPECT_EQ(pc::pixel(100, 20), BLACK);
    EXPECT_EQ(pc::pixel(100, 50), WHITE);
    // The line at y 110 is drawn after focusoutline, so a dotted line style left set by it would
    // show here as gaps.
    for (int x = 140; x <= 200; ++x) EXPECT_EQ(pc::pixel(x, 110), BLACK) << x;
    EXPECT_NE(pc::pixel(140, 70), pc::pixel(141, 70));  // every other pixel
}

// Striped ground with text on it reaches past each box the tests open (the largest spans 133,143
// to 426,326), so a restore that is shifted, short or too wide changes some pixel. The focus
// starts at 0 on SCR_MAIN, giving the tests known values to find again after closing.
class DialogFrameTest : public screen {
protected:
    void SetUp() override {
        screen::SetUp();
        stripes(100, 100, 460, 360);
        drawtext(140, 150, BLACK, gb("题目选择 under the box"));
        screenid = SCR_MAIN;
        focusindex = 0;
    }
};

TEST_F(DialogFrameTest, OpenSavesAndFacesCloseRestoresExactly) {
    const auto before = host::capturecolours();
    void* save = frameopen(133, 143, 426, 326);
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(pc::pointer().visible);  // the dialog shows it when its face is drawn
    drawtext(165, 160, BLACK, gb("题目选择"));
    mouseshow();
    EXPECT_TRUE(testing_support::screenmatches("toolkit-dialogframe"));
    // Stands for what a running dialog does to the shared state: frameclose must bring back
    // SCR_MAIN and set the focus to its last argument, here 0.
    screenid = SCR_SELECT;
    focusindex = 1;
    frameclose(133, 143, save, 0);
    EXPECT_EQ(host::capturecolours(), before);
    EXPECT_TRUE(pc::pointer().visible);
    EXPECT_EQ(screenid, SCR_MAIN);
    EXPECT_EQ(focusindex, 0);

    // Each opening allocates afresh: another round trip still restores exactly.
    save = frameopen(163, 163, 406, 296);
    mouseshow();
    screenid = SCR_EXIT;
    // The last argument is the focus index to leave behind, so 2 must show up although the focus
    // was 0 before opening.
    frameclose(163, 163, save, 2);
    EXPECT_EQ(host::capturecolours(), before);
    EXPECT_EQ(focusindex, 2);
}

// With false, frameopen adds no hide of its own, so the hide made beforehand is the one that
// mouseshow undoes. Closing must leave the pointer hidden again, and -1 as the focus argument
// means that neither screenid nor focusindex is touched.
TEST_F(DialogFrameTest, QuitDialogWayKeepsPointerHiddenAndFocusAlone) {
    const auto before = host::capturecolours();
    mousehide();  // a test run hides the pointer before the quit dialog opens
    void* save = frameopen(165, 200, 375, 290, false);
    mouseshow();
    EXPECT_TRUE(pc::pointer().visible);  // one hide was undone by the face's show
    screenid = SCR_QUIT;
    focusindex = 1;
    frameclose(165, 200, save, -1);
    EXPECT_EQ(host::capturecolours(), before);
    EXPECT_FALSE(pc::pointer().visible);
    EXPECT_EQ(screenid, SCR_QUIT);
    EXPECT_EQ(focusindex, 1);
}

// Only the addresses of these two matter: the exit tests compare them with the vector at 0x1C.
void oldtick() {}
void newtick() {}

TEST(DialogFrameExit, OutOfMemoryEndsWithStatusThreeAfterPuttingTheTimerBack) {
    testing_support::machine m;
    resetprogram();
    const int status = m.run([] {
        toolkittest::opengraphics();
        mouseinit();
        // A filled oldtickvector marks the clock hook as installed; the exit path must put exactly
        // this handler back.
        oldtickvector = oldtick;
        setvect(0x1C, newtick);
        pc::failallocation(0);
        frameopen(163, 163, 406, 296);
        // Reached only if frameopen returns after the failed allocation; the text would then spoil
        // the check for empty output.
        dosputs("still running");
    });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(getvect(0x1C), oldtick);
    EXPECT_FALSE(pc::graphicsopen());
    EXPECT_EQ(m.host.output(), "");  // no message
}

TEST(DialogFrameExit, OutOfMemoryWithoutClockHookLeavesTheVectorAlone) {
    testing_support::machine m;
    resetprogram();
    const int status = m.run([] {
        toolkittest::opengraphics();
        // Here oldtickvector is not set after resetprogram, so there is nothing to put back and
        // newtick has to survive the exit.
        setvect(0x1C, newtick);
        pc::failallocation(0);
        frameopen(0, 0, 100, 100);
    });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(getvect(0x1C), newtick);
}

// A widget run by a script of results; the loop's moves are what is tested.
struct scriptedwidgets {
    static inline std::vector<actioncode> results;
    static inline std::vector<int> ran;
    static inline std::vector<actioncode> others;
    static inline size_t next = 0;
    // Resets the static record as well as the script, since both are shared by all the focus loop
    // tests.
    static void start(std::vector<actioncode> r) {
        results = std::move(r);
        ran.clear();
        others.clear();
        next = 0;
    }
    static actioncode run(int8_t index) {
        ran.push_back(index);
        // at() throws when the loop asks for more results than were scripted, so a loop that
        // misses its end fails instead of running on.
        const actioncode r = results.at(next++);
        if (r == ACT_HOVER) focusindex = 0;  // as hoverfocus would have
        return r;
    }
    static void other(actioncode code) { others.push_back(code); }
};

TEST(FocusLoop, MovesFocusWithWrapAroundUntilOkOrEscape) {
    testing_support::machine m;
    resetprogram();
    // A value outside the two widgets, to prove that the loop starts from 0 and not from the old
    // focus.
    focusindex = 3;
    // Traced with two widgets: 0 NEXT to 1, 1 NEXT wraps to 0, 0 PREV wraps to 1. The three list
    // codes go to the handler and leave the focus at 1, HOVER has already set it to 0, PREV wraps
    // to 1 again, and OK ends there.
    scriptedwidgets::start({ACT_NEXT, ACT_NEXT, ACT_PREV, ACT_LISTKEY, ACT_OUTSIDE, ACT_PICK,
                            ACT_HOVER, ACT_PREV, ACT_OK});
    EXPECT_EQ(focusloop(SCR_SELECT, 2, scriptedwidgets::run, scriptedwidgets::other), ACT_OK);
    EXPECT_EQ(scriptedwidgets::ran, (std::vector<int>{0, 1, 0, 1, 1, 1, 1, 0, 1}));
    EXPECT_EQ(scriptedwidgets::others,
              (std::vector<actioncode>{ACT_LISTKEY, ACT_OUTSIDE, ACT_PICK}));
    EXPECT_EQ(focusindex, 1);
    EXPECT_EQ(screenid, SCR_SELECT);

    scriptedwidgets::start({ACT_PREV, ACT_ESCAPE});
    EXPECT_EQ(focusloop(SCR_EXIT, 2, scriptedwidgets::run), ACT_ESCAPE);  // no handler: fine
    EXPECT_EQ(scriptedwidgets::ran, (std::vector<int>{0, 1}));
    EXPECT_EQ(focusindex, 1);
}

TEST(FocusLoop, ALoneButtonRunsAgainUntilOkOrEscapeAndKeepsTheFocusIndex) {
    testing_support::machine m;
    resetprogram();
    focusindex = 3;  // the leaderboard opens from the main menu's fourth button
    scriptedwidgets::start({ACT_NEXT, ACT_PREV, ACT_ESCAPE});
    EXPECT_EQ(focusloop(SCR_INFO, 1, scriptedwidgets::run), ACT_ESCAPE);
    EXPECT_EQ(scriptedwidgets::ran, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(focusindex, 3);
    EXPECT_EQ(screenid, SCR_INFO);
}

// ---- pictures ---------------------------------------------------------------------------

// An image block of the given colours, rows of four plane rows, plane 3 first.
std::string pictureblock(int width, int height, uint8_t (*colour)(int x, int y)) {
    // Rows are padded to whole bytes: 37 pixels take 5 bytes per plane, the last 3 bits staying 0.
    const int rowbytes = (width + 7) / 8;
    std::string f;
    // The header holds width and height less one, each low byte first, so 37 x 21 is stored as 36
    // and 20.
    f += char((width - 1) & 0xFF);
    f += char((width - 1) >> 8);
    f += char((height - 1) & 0xFF);
    f += char((height - 1) >> 8);
    for (int y = 0; y < height; ++y)
        for (int plane = 3; plane >= 0; --plane)
            for (int b = 0; b < rowbytes; ++b) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = b * 8 + bit;
                    // The leftmost pixel sits in the highest bit of each byte.
                    if (x < width && (colour(x, y) >> plane & 1)) byte |= uint8_t(0x80 >> bit);
                }
                f += char(byte);
            }
    return f;
}
// The colour changes with every row and every third column, so swapped planes or shifted rows are
// noticed.
uint8_t checks(int x, int y) { return uint8_t((x / 3 + y) % 16); }

class PictureTest : public screen {
protected:
    uint32_t openbefore = 0;  // velmorin-hz keeps its font file open
    void SetUp() override {
        screen::SetUp();
        fillbox(0, 0, 639, 479, LIGHTGRAY);
        openbefore = pc::openfiles();
    }
    bool untouched() {
        for (uint8_t p : host::capturecolours())
            if (p != LIGHTGRAY) return false;
        return true;
    }
};

TEST_F(PictureTest, DrawsTheImageBlockAtItsPlace) {
    m.put("test1.pic", pictureblock(37, 21, checks) + "\0\0");
    loadpicture("test1.pic", 160, 185);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(pc::pixel(160 + x, 185 + y), checks(x, y));
    // The picture covers x 160 to 196 and y 185 to 205; these probes lie just outside it on the
    // left, right and bottom.
    EXPECT_EQ(pc::pixel(159, 185), LIGHTGRAY);
    EXPECT_EQ(pc::pixel(197, 185), LIGHTGRAY);
    EXPECT_EQ(pc::pixel(160, 206), LIGHTGRAY);
    EXPECT_EQ(pc::openfiles(), openbefore);
    EXPECT_TRUE(pc::pointer().visible);

    // Without the two bytes imagesize adds after the rows it is a whole picture all the same.
    fillbox(0, 0, 639, 479, LIGHTGRAY);
    m.put("test2.pic", pictureblock(37, 21, checks));
    loadpicture("test2.pic", 10, 10);
    // The last pixel has colour (36 / 3 + 20) % 16 = 0, which differs from the grey ground, so it
    // proves that the final row was drawn.
    EXPECT_EQ(pc::pixel(10 + 36, 10 + 20), checks(36, 20));
}

TEST_F(PictureTest, BadFilesDrawNothingAndAreClosed) {
    const std::string good = pictureblock(40, 30, checks);
    // The good picture is 4 + 30 * 4 * 5 = 604 bytes. With 65536 added, its size cut to 16 bits is
    // 604 again, so a length check in 16 bits would accept it.
    struct Case {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header cut short", good.substr(0, 3)},
        {"rows cut short", good.substr(0, good.size() - 1)},
        {"header only", good.substr(0, 4)},
        {"64 KiB", good + std::string(65536 - good.size(), '\0')},
        {"larger than 64 KiB, modulo which it looks small", good + std::string(65536, '\0')},
        {"header announcing 65536 x 65536", std::string("\xFF\xFF\xFF\xFF", 4) + good},
    };
    // The screen is not cleared between cases, so one that draws makes the later ones fail too;
    // look at the first reported.
    for (const Case& c : cases) {
        m.put("bad.pic", c.bytes);
        loadpicture("bad.pic", 100, 100);
        EXPECT_TRUE(untouched()) << c.why;
        EXPECT_EQ(pc::openfiles(), openbefore) << c.why;
    }
    loadpicture("missing.pic", 100, 100);
    EXPECT_TRUE(untouched());
}

TEST_F(PictureTest, NoMemoryForThePictureDrawsNothing) {
    m.put("test1.pic", pictureblock(40, 30, checks));
    // The failure applies to the next allocation only, which lets the second call below draw the
    // very same file.
    pc::failallocation(0);
    loadpicture("test1.pic", 100, 100);
    EXPECT_TRUE(untouched());
    EXPECT_EQ(pc::openfiles(), openbefore);
    loadpicture("test1.pic", 100, 100);  // the next allocation succeeds again
    EXPECT_FALSE(untouched());
}

}  // namespace
