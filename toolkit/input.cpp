// Input, focus and clock services: the mouse driver, the keyboard BIOS, the time of day,
// navigation keys as action codes and the hot regions by which a press moves the focus.
#include <cstdio>

#include "toolkit/toolkit.h"

mouserecord mousestate = {};
uint16_t keystate = 0;
int32_t centitime = 0;
uint8_t screenid = SCR_MAIN;
int8_t focusindex = 0;

const hotscreen hotscreens[5] = {
    {4, 0},   // SCR_MAIN
    {2, 4},   // SCR_SELECT
    {2, 6},   // SCR_QUIT
    {2, 8},   // SCR_EXIT
    {1, 10},  // SCR_INFO
};

// Data of its own: several regions differ from their widget's rectangle on purpose.
const hotregion hotregions[11] = {
    {535, 50, 615, 80},    // main: "测试"
    {535, 85, 615, 115},   // main: "关于"
    {535, 120, 615, 150},  // main: "退出"
    {535, 155, 615, 185},  // main: "龙虎榜"
    {280, 160, 410, 310},  // select: list box
    {165, 265, 245, 300},  // select: "确定"
    {185, 240, 265, 270},  // quit: "继续测试"
    {285, 240, 355, 270},  // quit: "不玩了"
    {310, 205, 380, 235},  // exit: "继续练"
    {310, 245, 390, 275},  // exit: "休息休息"
    {310, 300, 380, 320},  // info: "OK!"
};

void mouseinit() {
    regpack r;
    r.ax.x = 0x0000;
    intcall(0x33, r);
    mousestate.present = r.ax.x == 0 ? 0 : r.bx.lo();
}

void mouseshow() {
    if (!mousestate.present) return;
    regpack r;
    r.ax.x = 0x0001;
    intcall(0x33, r);
}

void mousehide() {
    if (!mousestate.present) return;
    regpack r;
    r.ax.x = 0x0002;
    intcall(0x33, r);
}

void pollmouse() {
    if (!mousestate.present) {
        mousestate.buttons = 0;
        return;
    }
    regpack r;
    r.ax.x = 0x0003;
    intcall(0x33, r);
    mousestate.x = int16_t(r.cx.x);
    mousestate.y = int16_t(r.dx.x);
    mousestate.buttons = r.bx.x;
    if (mousestate.buttons == 2) {  // the right button alone shows where the pointer is
        char text[16];
        std::snprintf(text, sizeof text, "%d,%d", mousestate.x, mousestate.y);
        dosgotoxy(1, 1);
        dosputs(text);
    }
}

void pollkey() { keystate = takekey(); }

actioncode keyaction() {
    switch (keyscan()) {
    case 0x0F: return keyascii() == 0 ? ACT_PREV : ACT_NEXT;
    case 0x01: return ACT_ESCAPE;
    }
    if (screenid == SCR_SELECT) return ACT_NONE;  // the list box takes the arrows itself
    switch (keyscan()) {
    case 0x48:
    case 0x4B: return ACT_PREV;
    case 0x50:
    case 0x4D: return ACT_NEXT;
    }
    return ACT_NONE;
}

actioncode hoverfocus() {
    pollmouse();
    if (mousestate.buttons != 1) return ACT_NONE;
    if (screenid >= sizeof hotscreens / sizeof hotscreens[0]) return ACT_NONE;
    const hotscreen& s = hotscreens[screenid];
    for (int i = 0; i < s.count; ++i) {
        if (i == focusindex) continue;  // a press on the focused widget is its own affair
        const hotregion& h = hotregions[s.first + i];
        if (h.x1 < mousestate.x && mousestate.x < h.x2 && h.y1 < mousestate.y &&
            mousestate.y < h.y2) {
            focusindex = int8_t(i);
            return ACT_HOVER;
        }
    }
    return ACT_NONE;
}

void centiclock() {
    regpack r;
    r.ax.x = 0x2C00;
    intcall(0x21, r);
    centitime = int32_t(r.cx.hi()) * 360000 + int32_t(r.cx.lo()) * 6000 +
                int32_t(r.dx.hi()) * 100 + int32_t(r.dx.lo());
}
