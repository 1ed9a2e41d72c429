// The push button: its three looks, press tracking and the run of a focused button.
#include <cstring>

#include "toolkit/toolkit.h"

void drawbutton(button& b, uint8_t look) {
    // Eight pixels a byte, so a two-byte character takes 16. A four-byte caption is 32 wide and
    // starts 24 pixels into a button of width 80.
    const int16_t tw = int16_t(8 * std::strlen(b.caption));
    const int16_t tx = int16_t(b.x + (b.width - tw) / 2);
    const int16_t ty = int16_t(b.y + b.height / 2 - 8);
    // Both edges are themselves drawn, so the button covers width + 1 by height + 1 pixels.
    const int right = b.x + b.width, bottom = b.y + b.height;

    mousehide();
    setcolor(BLACK);
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    // The border leaves the four corner pixels out, which rounds the button.
    line(b.x + 1, b.y, right - 1, b.y);
    line(b.x, b.y + 1, b.x, bottom - 1);
    line(right, b.y + 1, right, bottom - 1);
    line(b.x + 1, bottom, right - 1, bottom);
    switch (look) {
    case LOOK_PLAIN:
        thickbevel(int16_t(b.x + 1), int16_t(b.y + 1), int16_t(right - 1), int16_t(bottom - 1), 2, 0);
        bar(b.x + 3, b.y + 3, right - 3, bottom - 3);
        drawtext(tx, ty, BLACK, b.caption);
        break;
    case LOOK_FOCUSED:
        setcolor(BLACK);
        rectangle(b.x + 1, b.y + 1, right - 1, bottom - 1);
        thickbevel(int16_t(b.x + 2), int16_t(b.y + 2), int16_t(right - 2), int16_t(bottom - 2), 2, 0);
        // The same area as in the plain look, but the bevel sits one pixel further in, so this
        // covers its inner line and leaves it one pixel thick.
        bar(b.x + 3, b.y + 3, right - 3, bottom - 3);
        drawtext(tx, ty, BLACK, b.caption);
        focusoutline(int16_t(tx - 2), int16_t(ty - 1), int16_t(tx + tw + 1), int16_t(ty + 17), DARKGRAY);
        break;
    case LOOK_PRESSED:
        setcolor(BLACK);
        rectangle(b.x + 1, b.y + 1, right - 1, bottom - 1);
        setcolor(LIGHTGRAY);
        rectangle(b.x + 2, b.y + 2, right - 2, bottom - 2);
        bar(b.x + 3, b.y + 3, right - 2, bottom - 2);  // one further: no bevel remains
        // Caption and outline both move one pixel right and down, which makes the button look
        // pushed in.
        drawtext(int16_t(tx + 1), int16_t(ty + 1), BLACK, b.caption);
        focusoutline(int16_t(tx - 1), ty, int16_t(tx + tw + 2), int16_t(ty + 18), DARKGRAY);
        break;
    }
    mouseshow();
}

// The bounds are exclusive: a pointer on the border itself is outside.
int mouseinside(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return x1 < mousestate.x && mousestate.x < x2 && y1 < mousestate.y && mousestate.y < y2;
}

namespace {
int insidebutton(const button& b) {
    return mouseinside(b.x, b.y, int16_t(b.x + b.width), int16_t(b.y + b.height));
}
}  // namespace

// Returns 0 if no left press is on the button. Otherwise it holds control until the release and
// returns 100 if that came inside, 99 if outside.
int trackbutton(button& b) {
    pollmouse();
    if (mousestate.buttons != 1 || !insidebutton(b)) return 0;
    bool pressed = false;
    while (mousestate.buttons == 1) {
        pollmouse();
        const bool inside = insidebutton(b);
        // Redraws only when the pointer crosses the edge. The poll that sees the release is judged
        // too, so the final position decides.
        if (inside && !pressed) {
            drawbutton(b, LOOK_PRESSED);
            pressed = true;
        } else if (!inside && pressed) {
            drawbutton(b, LOOK_FOCUSED);
            pressed = false;
        }
    }
    drawbutton(b, LOOK_FOCUSED);
    return pressed ? 100 : 99;
}

actioncode runbutton(button& b) {
    drawbutton(b, LOOK_FOCUSED);
    actioncode result = ACT_NONE;
    while (result <= 0) {
        // Comes before hoverfocus, which ignores presses on the focused widget. A press dragged
        // off the button gives 99 and the loop goes on.
        if (trackbutton(b) == 100) {
            result = ACT_OK;
            break;
        }
        pollkey();
        result = keyaction();
        if (result > 0) break;
        result = hoverfocus();
        if (result > 0) break;
        if (keyascii() == 13) result = ACT_OK;
    }
    drawbutton(b, LOOK_PLAIN);
    b.result = result;
    return result;
}
