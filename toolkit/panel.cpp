// The side panel's text strip: paneltext, through which the name entry, the typing test and
// the records write into the panel's boxes.
#include <cstring>

#include "toolkit/toolkit.h"

void paneltext(int16_t y, const char* text, uint8_t colour) {
    mousehide();
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(536, y, 614, y + 16);
    // Width in 8 bits, 8 pixels a byte; the panel's texts are at most 9 bytes.
    uint8_t w = uint8_t(8 * std::strlen(text));
    int16_t x = int16_t(536 + (78 - w) / 2);
    drawtext(x, y, colour, text);
    mouseshow();
}
