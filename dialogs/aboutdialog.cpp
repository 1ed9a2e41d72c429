// The About dialog: the program's name, version and credits with a picture.
#include "dialogs/dialogs.h"
#include "toolkit/build.h"
#include "toolkit/gbtext.h"
#include "toolkit/toolkit.h"

namespace {

static constexpr auto T_CLOSE = gb("不看了");
button closebutton;

actioncode runclose(int8_t) { return runbutton(closebutton); }

}  // namespace

void aboutdialog() {
    closebutton = button{320, 240, 70, 30, T_CLOSE, 0};

    void* saveunder = frameopen(130, 165, 415, 350);
    if constexpr (HZBUILD) {
        drawtext(220, 180, LIGHTRED, "Velmorin");
        drawtext(260, 200, LIGHTRED, "Ver 2.0");
    } else {
        // Yellow name with a black shadow; black version line with a white edge.
        drawtext(221, 181, BLACK, "Velmorin");
        drawtext(220, 180, YELLOW, "Velmorin");
        drawtext(240, 205, WHITE, "Ver 2.1 for UCDOS");
        drawtext(239, 204, BLACK, "Ver 2.1 for UCDOS");
    }
    drawtext(150, 240, BLUE, gb("有梦的日子，"));
    drawtext(150, 260, BLUE, gb("我们一起走过……"));
    loadpicture("test1.pic", 160, 185);
    drawbutton(closebutton, LOOK_PLAIN);
    mouseshow();

    focusloop(SCR_INFO, 1, runclose);
    frameclose(130, 165, saveunder, 1);
}
