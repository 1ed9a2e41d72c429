// The mouse driver, interrupt 33h: reset, show and hide with the driver's counter, position
// and buttons as the host last set them.
#include <algorithm>

#include "pc/devices.h"
#include "pc/vga.h"

namespace pc {
namespace {

constexpr uint16_t MOUSE_BUTTONCOUNT = 2;

struct mousestate {
    bool present = true;   // whether a driver answers the next reset
    bool installed = false;  // a reset found the mouse
    int shown = -1;        // the driver's show counter; visible at 0
    int x = 0, y = 0;
    uint16_t buttons = 0;
    uint64_t reads = 0;       // service 3 calls
    uint64_t samereads = 0;   // of them, those that answered as the one before
    int readx = -1, ready = -1;
    uint16_t readbuttons = 0;
};
mousestate mouse;

}  // namespace

void resetmouse(bool present) { mouse = mousestate{.present = present}; }

void setmousepresent(bool present) { mouse.present = present; }

void setmouse(int x, int y, uint16_t buttons) {
    mouse.x = std::clamp(x, 0, SCREEN_WIDTH - 1);
    mouse.y = std::clamp(y, 0, SCREEN_HEIGHT - 1);
    mouse.buttons = buttons;
}

uint64_t mousereads() noexcept { return mouse.reads; }
uint64_t mouseemptypolls() noexcept { return mouse.samereads; }

pointerview pointer() noexcept {
    return {mouse.installed && mouse.shown == 0, mouse.x, mouse.y};
}

void mouseservice(regpack& r) {
    if (!mouse.installed && r.ax.x != 0) return;  // no driver: every other service is void
    switch (r.ax.x) {
    case 0:
        mouse.installed = mouse.present;
        mouse.shown = -1;
        if (mouse.present) {
            r.ax.x = 0xFFFF;
            r.bx.x = MOUSE_BUTTONCOUNT;
        } else {
            r.ax.x = 0;
        }
        return;
    case 1:
        if (mouse.shown < 0) ++mouse.shown;
        return;
    case 2:
        --mouse.shown;
        return;
    case 3:
        if (mouse.x == mouse.readx && mouse.y == mouse.ready && mouse.buttons == mouse.readbuttons)
            ++mouse.samereads;
        ++mouse.reads;
        mouse.readx = mouse.x;
        mouse.ready = mouse.y;
        mouse.readbuttons = mouse.buttons;
        r.bx.x = mouse.buttons;
        r.cx.x = uint16_t(mouse.x);
        r.dx.x = uint16_t(mouse.y);
        return;
    default:
        return;
    }
}

}  // namespace pc
