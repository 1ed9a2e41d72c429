// Fuzz target: a font file "hzk16" of any bytes and length through drawhanzi. Each glyph
// paints exactly the ink bits of its record where the file holds them, nothing where it does
// not, and nothing outside its 16 x 16 cell.
#include <string>
#include <vector>

#include "fuzzpc.h"
#include "pc/pc.h"
#include "toolkit/toolkit.h"

using namespace fuzzing;

namespace {

constexpr uint8_t INK = BLUE;
screen before, after;

struct cell {
    uint8_t b1, b2;
    int x, y;
};

// The cell's pixels: ink exactly where the record's bits are set and the file holds them.
void showsrecord(const uint8_t* data, size_t size, const cell& c) {
    const size_t record =
        size_t((uint8_t(c.b1 - 0xA1) & 0x7F) * 94 + (uint8_t(c.b2 - 0xA1) & 0x7F));
    for (int r = 0; r < 16; ++r)
        for (int k = 0; k < 16; ++k) {
            const size_t at = record * 32 + size_t(2 * r + k / 8);
            const bool ink = at < size && (data[at] & (0x80 >> (k % 8)));
            check(pc::pixel(c.x + k, c.y + r) == (ink ? INK : LIGHTGRAY),
                  "a glyph pixel is not its record's bit");
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    freshpc();
    putfile("hzk16", data, size);
    openscreen();
    // The first and last characters, pairs outside the GB2312 range by the mod-128 rule, and
    // pairs taken from the input itself, each in a cell of its own, byte-aligned or not.
    static const uint8_t fixed[][2] = {{0xA1, 0xA1}, {0xA1, 0xA2}, {0xB0, 0xA1}, {0xF7, 0xFE},
                                       {0xFE, 0xFE}, {0xFF, 0xFF}, {0x80, 0x80}, {0xA0, 0xA0},
                                       {0xA1, 0xFF}, {0xFF, 0xA1}};
    std::vector<cell> cells;
    for (const auto& p : fixed) cells.push_back({p[0], p[1], 0, 0});
    for (size_t i = 0; i + 1 < size && i < 48; i += 2)
        cells.push_back({uint8_t(data[i] | 0x80), uint8_t(data[i + 1] | 0x80), 0, 0});
    for (size_t n = 0; n < cells.size(); ++n) {
        cells[n].x = 26 * int(n % 24) + int(n % 8);
        cells[n].y = 100 + 30 * int(n / 24);
    }

    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(0, 0, 639, 479);
    snapshot(before);
    for (const cell& c : cells) {
        const char pair[3] = {char(c.b1), char(c.b2), 0};
        drawhanzi(int16_t(c.x), int16_t(c.y), INK, pair);
    }
    for (const cell& c : cells) showsrecord(data, size, c);
    // Nothing outside the cells: clear them and the rest must be as before.
    for (const cell& c : cells) bar(c.x, c.y, c.x + 15, c.y + 15);
    snapshot(after);
    check(same(before, after), "drawhanzi drew outside its cell");
    return 0;
}
