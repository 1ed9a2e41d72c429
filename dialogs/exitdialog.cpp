// The exit dialog: a motto and the choice between practising on and resting, which ends
// the program.
#include "dialogs/dialogs.h"
#include "toolkit/gbtext.h"
#include "toolkit/toolkit.h"

namespace {

static constexpr auto T_GOON = gb("继续练");
static constexpr auto T_REST = gb("休息休息");
button exitbuttons[2];

actioncode runexit(int8_t index) { return runbutton(exitbuttons[index]); }

}  // namespace

uint8_t exitdialog() {
    exitbuttons[0] = button{310, 205, 70, 30, T_GOON, 0};
    exitbuttons[1] = button{310, 245, 80, 30, T_REST, 0};

    void* saveunder = frameopen(163, 163, 406, 296);
    drawtext(175, 180, CYAN, gb("不轻言失败"));
    drawtext(175, 200, CYAN, gb("不骄傲自满"));
    drawtext(175, 220, CYAN, gb("超越别人与自我"));
    drawtext(175, 240, LIGHTRED, gb("成功――"));
    drawtext(175, 260, LIGHTRED, gb("总在你的前面招手"));
    // The first button is left out: the focus loop's first run draws it focused at once.
    drawbutton(exitbuttons[1], LOOK_PLAIN);
    mouseshow();

    actioncode r = focusloop(SCR_EXIT, 2, runexit);
    bool rest = r == ACT_OK && focusindex == 1;
    uint8_t screen = screenid;
    int8_t focus = focusindex;
    frameclose(163, 163, saveunder, 2);
    if (!rest) return 0;
    // The program is about to end: screen and focus stay as the dialog left them.
    screenid = screen;
    focusindex = focus;
    return 1;
}
