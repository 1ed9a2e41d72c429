// Speed and accuracy in the side panel, and the quit dialog that pauses a run and ends it.
#include "records/records.h"
#include "toolkit/build.h"
#include "toolkit/gbtext.h"
#include "toolkit/toolkit.h"
#include "typing/digits.h"
#include "typing/typing.h"

namespace {

constexpr auto T_GOON = gb("继续测试");
constexpr auto T_STOP = gb("不玩了");

button quitbuttons[2] = {};  // filled anew at each opening; the focus loop runs them by index

actioncode runquitbutton(int8_t index) { return runbutton(quitbuttons[index]); }

}  // namespace

void showstats() {
    if (runstats.elapsed == 0) runstats.speed = 0;
    else runstats.speed = int16_t(runstats.correct * 60u / runstats.elapsed);
    const uint32_t typed = runstats.correct + uint32_t(runstats.wrong);
    if (typed == 0) runstats.accuracy = 0;
    else runstats.accuracy = int16_t(runstats.correct * 100u / typed);

    char text[16];
    puttext(putdecimal(text, uint16_t(runstats.speed)), gb("字/分"));
    paneltext(230, text, HZBUILD ? LIGHTRED : BLUE);
    puttext(putdecimal(text, uint16_t(runstats.accuracy)), gb("％"));
    paneltext(330, text, HZBUILD ? LIGHTRED : LIGHTGREEN);
}

uint8_t quitdialog() {
    runstats.clockrunning = 0;  // the clock pauses; the ticks of the current second are kept
    historypause();

    // The run keeps the pointer hidden, so the frame has none to hide.
    void* saveunder = frameopen(150, 150, 400, 300, false);
    drawtext(180, 170, HZBUILD ? YELLOW : BLUE, gb("你是真的要退出测试吗？"));
    if (runstats.elapsed < 600)
        drawtext(160, 200, HZBUILD ? LIGHTMAGENTA : LIGHTRED, gb("<不足10分钟退出成绩将无效！>"));
    quitbuttons[0] = button{185, 240, 80, 30, T_GOON, 0};
    quitbuttons[1] = button{285, 240, 70, 30, T_STOP, 0};
    drawbutton(quitbuttons[0], LOOK_PLAIN);
    drawbutton(quitbuttons[1], LOOK_PLAIN);
    mouseshow();

    focusloop(SCR_QUIT, 2, runquitbutton);
    frameclose(150, 150, saveunder, -1);

    // Esc acts like the focused button.
    if (focusindex == 0) {
        runstats.clockrunning = 1;
        historyresume();
        return 0;
    }
    mouseshow();
    showstats();
    enterresult();
    return 1;
}
