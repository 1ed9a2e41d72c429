// Fuzz target: drawtext with any byte string at any place inside the screen, in both builds.
// It paints only in the text's colour, a second drawing changes nothing, and a text that fits
// on its row stays in its rectangle, from y to y + 16.
#include <cstring>
#include <string>

#include "fuzzpc.h"
#include "pc/pc.h"
#include "toolkit/toolkit.h"

using namespace fuzzing;

namespace {
screen before, once, twice;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    freshpc();
    const int x = (data[0] | data[1] << 8) % 633;  // a cell's own place: 0..632, 0..463
    const int y = (data[2] | data[3] << 8) % 464;
    const uint8_t colour = data[4] & 15;
    const uint8_t background = colour == BLACK ? LIGHTGRAY : BLACK;
    const std::string text(reinterpret_cast<const char*>(data + 5), size - 5);  // ends at a 0
    openscreen();  // a black screen
    if (background != BLACK) {
        setfillstyle(SOLID_FILL, background);
        bar(0, 0, 639, 479);
    }

    snapshot(before);
    drawtext(int16_t(x), int16_t(y), colour, text.c_str());
    snapshot(once);
    drawtext(int16_t(x), int16_t(y), colour, text.c_str());
    snapshot(twice);
    check(same(once, twice), "drawing the same text twice changed the screen again");

    const int width = 8 * int(std::strlen(text.c_str()));
    if (x + width <= 640)
        check(changedoutside(before, once, x, y, x + width - 1, y + 16) < 0,
              "a text that fits drew outside its rectangle");
    check(changednotto(before, once, colour) < 0, "a text pixel in another colour");
    return 0;
}
