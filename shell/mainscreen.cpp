// The main screen: window, title bar with its logo, grooves, the side panel's boxes and
// labels, and the four main-menu buttons.
#include "records/records.h"
#include "shell/shell.h"
#include "toolkit/build.h"
#include "toolkit/gbtext.h"

button mainbuttons[4] = {};

namespace {

// The title-bar logo: four 8 x 16 cells painted over one another, in the order A, C, B, D.
constexpr uint8_t LOGO_A[16] = {0x92, 0xAA, 0x91, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x80, 0x00, 0xC0, 0x00, 0x00};
constexpr uint8_t LOGO_C[16] = {0x00, 0x00, 0x00, 0x00, 0x78, 0xFD, 0xFF, 0xFF,
                                0xFF, 0xFE, 0x7F, 0x00, 0x3F, 0x00, 0x0F, 0x03};
constexpr uint8_t LOGO_B[16] = {0xB0, 0xA1, 0x33, 0x06, 0x0C, 0x18, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x0F, 0x00, 0x1F, 0x00, 0x00};
constexpr uint8_t LOGO_D[16] = {0x00, 0x00, 0x00, 0x00, 0xF0, 0xE0, 0xDC, 0xBC,
                                0x7C, 0xFC, 0xF8, 0x00, 0xE0, 0x00, 0xC0, 0x00};

static constexpr auto T_TEST = gb("测试");
static constexpr auto T_ABOUT = gb("关于");
static constexpr auto T_EXIT = gb("退出");
static constexpr auto T_BOARD = gb("龙虎榜");

// The nine panel boxes, top to bottom; box 7 (index 6) is the only raised one.
constexpr int16_t BOXTOP[9] = {203, 228, 253, 278, 303, 328, 360, 385, 410};

void blackline(int x1, int y1, int x2, int y2) {
    setcolor(BLACK);
    line(x1, y1, x2, y2);
}

void whiteline(int x1, int y1, int x2, int y2) {
    setcolor(WHITE);
    line(x1, y1, x2, y2);
}

}  // namespace

void drawmainscreen() {
    mousehide();
    setlinestyle(SOLID_LINE, 1, NORM_WIDTH);
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(10, 10, 630, 450);
    setfillstyle(SOLID_FILL, BLUE);
    bar(11, 11, 629, 30);
    blackline(11, 31, 629, 31);

    drawcell(560, 13, LIGHTGREEN, LOGO_A);
    drawcell(560, 13, LIGHTRED, LOGO_C);
    drawcell(568, 13, LIGHTGREEN, LOGO_B);
    drawcell(568, 13, LIGHTRED, LOGO_D);

    whiteline(10, 10, 10, 450);
    whiteline(10, 10, 630, 10);

    whiteline(531, 41, 531, 439);
    whiteline(531, 196, 619, 196);
    whiteline(531, 356, 619, 356);
    whiteline(22, 241, 530, 241);
    etchedframe(22, 40, 620, 440);
    blackline(530, 41, 530, 439);
    blackline(531, 195, 619, 195);
    blackline(531, 355, 619, 355);
    blackline(22, 240, 530, 240);

    for (int i = 0; i < 9; ++i) bevel(535, BOXTOP[i], 615, int16_t(BOXTOP[i] + 20), i != 6);

    // velmorin-hz draws the two counts' labels in the colour of the accuracy label.
    drawtext(540, 280, HZBUILD ? LIGHTGREEN : BLUE, gb("对:"));
    drawtext(540, 305, HZBUILD ? LIGHTGREEN : LIGHTRED, gb("错:"));
    drawtext(540, 330, LIGHTGREEN, gb(" 正确率"));
    // White first, black one pixel left and down: black letters with a white edge.
    drawtext(542, 362, WHITE, gb("最高记录"));
    drawtext(541, 363, BLACK, gb("最高记录"));

    showbest();
    mouseshow();
}

void initmainbuttons() {
    const char* captions[4] = {T_TEST, T_ABOUT, T_EXIT, T_BOARD};
    for (int i = 0; i < 4; ++i) {
        mainbuttons[i] = button{535, int16_t(50 + 35 * i), 80, 30, captions[i], 0};
        drawbutton(mainbuttons[i], LOOK_PLAIN);
    }
}
