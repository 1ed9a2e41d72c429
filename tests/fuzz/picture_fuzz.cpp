// Fuzz target: a picture file of any bytes. It is either not drawn at all, or drawn exactly as
// its image block says, inside the block's rectangle, cut at the bottom of the screen.
#include "fuzzpc.h"
#include "pc/pc.h"
#include "toolkit/toolkit.h"

using namespace fuzzing;

namespace {

// Colour of pixel (i, r) of an image block: plane rows 3, 2, 1, 0 of B bytes each.
uint8_t blockpixel(const uint8_t* block, uint32_t width, uint32_t i, uint32_t r) {
    const uint32_t b = (width + 7) / 8;
    const uint8_t* row = block + 4 + size_t(r) * 4 * b;
    uint8_t colour = 0;
    for (int p = 0; p < 4; ++p)
        if (row[size_t(3 - p) * b + i / 8] & (0x80 >> (i % 8))) colour |= uint8_t(1 << p);
    return colour;
}

screen before, after;

void drawnasannounced(const uint8_t* data, size_t size, int x, int y) {
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(0, 0, 639, 479);
    snapshot(before);
    loadpicture("test1.pic", int16_t(x), int16_t(y));
    snapshot(after);
    check(pc::openfiles() == 1, "loadpicture left the picture file open");  // hzk16 stays
    if (same(before, after)) return;  // not drawn: always allowed
    check(size >= 4, "a picture without a whole header was drawn");
    const uint32_t width = uint32_t(data[0] | data[1] << 8) + 1;
    const uint32_t height = uint32_t(data[2] | data[3] << 8) + 1;
    check(4 + uint64_t(height) * 4 * ((width + 7) / 8) <= size,
          "a picture was drawn from rows the file does not hold");
    check(changedoutside(before, after, x, y, x + int(width) - 1, y + int(height) - 1) < 0,
          "a picture drew outside its rectangle");
    for (uint32_t r = 0; r < height && y + int(r) < 480; ++r)
        for (uint32_t i = 0; i < width; ++i)
            check(pc::pixel(x + int(i), y + int(r)) == blockpixel(data, width, i, r),
                  "a picture's pixel is not the block's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    freshpc();
    putfile("test1.pic", data, size);
    openscreen();
    drawnasannounced(data, size, 160, 185);  // where the About dialog puts it
    drawnasannounced(data, size, 200, 175);  // where the leaderboard does
    return 0;
}
