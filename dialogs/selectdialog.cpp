// The test selection dialog: the practice files in the list box, "确定", and the test on the
// chosen file.
#include "dialogs/dialogs.h"
#include "toolkit/gbtext.h"
#include "toolkit/toolkit.h"
#include "typing/typing.h"

namespace {

constexpr auto T_OK = gb("确定");

button okbutton = {};  // filled anew at each opening

actioncode runselectwidget(int8_t index) { return index == 0 ? runlist() : runbutton(okbutton); }

// A press outside the list may be on "确定": hand the press over to it. The list on screen is
// up to date after either code, so the next runlist need not draw it again.
void othercode(actioncode code) {
    if (code == ACT_OUTSIDE || code == ACT_LISTKEY) {
        hoverfocus();
        listbox.noredraw = 1;
    }
}

}  // namespace

void selectdialog() {
    listbox = listboxrecord{280, 160, 130, 148, 8, int16_t(textcount - 1), 0, 0, 0, textnames};
    okbutton = button{165, 265, 80, 33, T_OK, 0};

    void* saveunder = frameopen(133, 143, 426, 326);
    drawtext(165, 160, BLACK, gb("题目选择"));
    drawtext(150, 190, BLACK, gb("请在右边框中"));
    drawtext(150, 210, BLACK, gb("选择题目，确"));
    drawtext(150, 230, BLACK, gb("定后进入测试。"));
    drawbutton(okbutton, LOOK_PLAIN);
    drawlistframe();
    drawlistitems();
    mouseshow();

    const actioncode result = focusloop(SCR_SELECT, 2, runselectwidget, othercode);
    frameclose(133, 143, saveunder, 0);

    // An empty list still reports ACT_OK; only a name from the table starts a test.
    const int16_t chosen = listbox.selected;
    if (result == ACT_OK && chosen >= 0 && chosen < int16_t(textcount)) runtest(textnames[chosen]);
    screenid = SCR_MAIN;
    focusindex = 0;
}
