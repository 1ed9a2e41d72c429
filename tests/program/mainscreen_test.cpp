// The main screen and its side panel: the whole screen with the default records, the panel
// text centred by 8 pixels a byte, the best record, and the colours that differ by build.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mainscreen_setup.h"
#include "records/records.h"
#include "toolkit/gbtext.h"

namespace {

using screentests::count;
using screentests::region;

class MainScreen : public ::testing::Test {
protected:
    void SetUp() override {
        resetprogram();
        screentests::opengraphics(m);
    }
    testing_support::machine m;
};

TEST_F(MainScreen, WholeScreenWithDefaultRecords) {
    loadrecords();  // no "test.dat": the defaults
    drawmainscreen();
    initmainbuttons();
    EXPECT_TRUE(testing_support::screenmatches(std::string("mainscreen-") + screentests::buildname()));
}

TEST_F(MainScreen, ButtonsAreTheFourMenuEntriesInFocusOrder) {
    loadrecords();
    drawmainscreen();
    initmainbuttons();
    static constexpr auto C0 = gb("测试"), C1 = gb("关于"), C2 = gb("退出");
    static constexpr auto C3 = gb("龙虎榜");
    const char* captions[4] = {C0, C1, C2, C3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mainbuttons[i].x, 535);
        EXPECT_EQ(mainbuttons[i].y, 50 + 35 * i);
        EXPECT_EQ(mainbuttons[i].width, 80);
        EXPECT_EQ(mainbuttons[i].height, 30);
        EXPECT_STREQ(mainbuttons[i].caption, captions[i]);
    }
}

// paneltext must put the text where drawtext puts it at 536 + (78 - 8 x bytes) / 2.
TEST_F(MainScreen, PanelTextIsCentredByEightPixelsAByte) {
    struct Case {
        std::string text;
        int x;
    } cases[] = {
        {testing_support::gb2312("一二三四"), 543},  // 8 bytes, as in the description
        {testing_support::gb2312("佚名"), 559},
        {testing_support::gb2312("张"), 567},        // 2 bytes
        {"30" + testing_support::gb2312("字/分"), 547},
        {"ABCDEFGHI", 539},                          // 9 bytes, the widest name field
        {"A", 571},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        setfillstyle(SOLID_FILL, LIGHTGRAY);
        bar(530, 200, 620, 240);
        drawtext(int16_t(c.x), 205, BLUE, c.text.c_str());
        auto expected = region(530, 200, 620, 240);
        setfillstyle(SOLID_FILL, RED);
        bar(536, 205, 614, 221);  // paneltext must clear its strip first
        paneltext(205, c.text.c_str(), BLUE);
        EXPECT_EQ(region(530, 200, 620, 240), expected);
    }
}

TEST_F(MainScreen, EmptyPanelTextLeavesTheStripClearAndTheFillLightGray) {
    setfillstyle(SOLID_FILL, RED);
    bar(530, 200, 620, 240);
    paneltext(205, "", BLUE);
    EXPECT_EQ(count(536, 205, 614, 221, LIGHTGRAY), 79 * 17);
    EXPECT_EQ(pc::pixel(535, 205), RED);
    EXPECT_EQ(pc::pixel(615, 205), RED);
    EXPECT_EQ(pc::pixel(536, 204), RED);
    EXPECT_EQ(pc::pixel(536, 222), RED);
    bar(0, 0, 5, 5);  // the name entry relies on the fill style paneltext leaves
    EXPECT_EQ(pc::pixel(3, 3), LIGHTGRAY);
}

TEST_F(MainScreen, LabelsAndBestRecordInEachBuildsColours) {
    loadrecords();
    drawmainscreen();
    const uint8_t right = HZBUILD ? LIGHTGREEN : BLUE;
    const uint8_t wrong = HZBUILD ? LIGHTGREEN : LIGHTRED;
    const uint8_t best = HZBUILD ? LIGHTRED : BLUE;
    EXPECT_GT(count(540, 280, 563, 297, right), 0);
    EXPECT_GT(count(540, 305, 563, 322, wrong), 0);
    EXPECT_GT(count(540, 330, 603, 347, LIGHTGREEN), 0);
    EXPECT_GT(count(536, 387, 614, 404, best), 0);
    EXPECT_GT(count(536, 411, 614, 429, best), 0);
    // " 正确率" stays until a test shows its accuracy; the other status boxes are empty.
    EXPECT_EQ(count(536, 204, 614, 222, LIGHTGRAY), 79 * 19);
    EXPECT_EQ(count(536, 229, 614, 247, LIGHTGRAY), 79 * 19);
    EXPECT_EQ(count(536, 254, 614, 272, LIGHTGRAY), 79 * 19);
}

TEST_F(MainScreen, ShowBestDrawsTheFirstPlaceNameCentredAndSpeedAt545) {
    loadrecords();
    drawmainscreen();
    std::memset(&hiscoretable, 0, sizeof hiscoretable);
    std::strcpy(hiscoretable.names[0], testing_support::gb2312("王小明").c_str());
    hiscoretable.speeds[0] = 123;
    hiscoretable.speeds[1] = 999;
    showbest();
    auto shown = region(536, 385, 614, 430);

    const uint8_t colour = HZBUILD ? LIGHTRED : BLUE;
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(536, 387, 614, 403);
    bar(536, 411, 614, 429);
    drawtext(551, 387, colour, testing_support::gb2312("王小明").c_str());
    drawtext(545, 413, colour, ("123" + testing_support::gb2312("字/分")).c_str());
    EXPECT_EQ(region(536, 385, 614, 430), shown);
}

// A name from the records file without a terminator is shown cut at its 9-byte field.
TEST_F(MainScreen, ShowBestCutsAnUnterminatedNameAtItsField) {
    loadrecords();
    drawmainscreen();
    std::memcpy(hiscoretable.names[0], "ABCDEFGHI", 9);
    std::strcpy(hiscoretable.names[1], "JKLMNOPQ");
    showbest();
    auto shown = region(530, 385, 620, 405);
    const uint8_t colour = HZBUILD ? LIGHTRED : BLUE;
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(536, 387, 614, 403);
    drawtext(539, 387, colour, "ABCDEFGHI");
    EXPECT_EQ(region(530, 385, 620, 405), shown);
}

}  // namespace
