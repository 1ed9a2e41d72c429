// The graphics library: its calls drawn straight into the VGA planes, so that they never
// disturb the graphics controller registers the program sets for its own text.
#include "pc/graphics.h"

#include <algorithm>
#include <cstdlib>

#include "pc/devices.h"
#include "pc/vga.h"

namespace pc {
namespace {

graphicsstate state;

constexpr int OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4;

// The library's coordinates are 16-bit ints, as on the PC; this also bounds every loop.
int coordinate(int v) { return int16_t(v); }

// One line of the current style: pixel i (counting from the start point, which is 0) is
// drawn when bit 15 - i mod 16 of the pattern is set; pixels outside first..last are skipped,
// so that a rectangle's sides leave its corners to the top and bottom lines.
void patternline(int x1, int y1, int x2, int y2, int first, int last) {
    if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= SCREEN_WIDTH && x2 >= SCREEN_WIDTH) ||
        (y1 >= SCREEN_HEIGHT && y2 >= SCREEN_HEIGHT))
        return;  // wholly off one side of the screen
    uint16_t pattern = state.linestyle == USERBIT_LINE ? state.userpattern : 0xFFFF;
    uint8_t colour = uint8_t(state.colour & 15);
    bool exclusive = state.writemode == XOR_PUT;
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (int i = 0, x = x1, y = y1;; ++i) {
        if (i >= first && i <= last && ((pattern >> (15 - i % 16)) & 1)) {
            if (exclusive) xorpixel(x, y, colour);
            else setpixel(x, y, colour);
        }
        if (x == x2 && y == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

// Width in bytes of one plane row of an image block.
uint32_t rowbytes(int width) { return uint32_t(width + 7) / 8; }

}  // namespace

const graphicsstate& graphics() { return state; }

void resetgraphics() { state = graphicsstate{}; }

bool graphicsopen() noexcept { return state.open; }

}  // namespace pc

using namespace pc;

void egavgadriver() {}

int registerbgidriver(void (*driver)()) { return driver ? VGA : -4; }

void initgraph(int* driver, int* mode, const char* path) {
    (void)path;  // the driver is linked in: no file is read
    if (driver) *driver = VGA;
    if (mode) *mode = VGAHI;
    modeset();
    bool wasopen = state.open;
    state = graphicsstate{};
    state.open = true;
    if (!wasopen) currenthost().graphicsmode(true);
}

void closegraph() {
    // The picture stays in the planes, so a host can still show or capture the last screen.
    if (!state.open) return;
    state.open = false;
    currenthost().graphicsmode(false);
}

void setcolor(int colour) { state.colour = colour & 15; }

void setfillstyle(int pattern, int colour) {
    state.fillpattern = pattern;
    state.fillcolour = colour & 15;
}

void setlinestyle(int style, unsigned pattern, int thickness) {
    state.linestyle = style;
    state.userpattern = uint16_t(pattern);
    state.thickness = thickness;
}

void setwritemode(int mode) { state.writemode = mode == XOR_PUT ? XOR_PUT : COPY_PUT; }

void line(int x1, int y1, int x2, int y2) {
    patternline(coordinate(x1), coordinate(y1), coordinate(x2), coordinate(y2), 0, 1 << 30);
}

void rectangle(int x1, int y1, int x2, int y2) {
    x1 = coordinate(x1), y1 = coordinate(y1), x2 = coordinate(x2), y2 = coordinate(y2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Each pixel once, so that an exclusive-or rectangle drawn twice leaves nothing.
    int height = y2 - y1;
    patternline(x1, y1, x2, y1, 0, 1 << 30);
    if (height > 0) patternline(x1, y2, x2, y2, 0, 1 << 30);
    if (height > 1) {
        patternline(x1, y1, x1, y2, 1, height - 1);
        if (x2 > x1) patternline(x2, y1, x2, y2, 1, height - 1);
    }
}

void bar(int x1, int y1, int x2, int y2) {
    x1 = coordinate(x1), y1 = coordinate(y1), x2 = coordinate(x2), y2 = coordinate(y2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    uint8_t colour = state.fillpattern == EMPTY_FILL ? 0 : uint8_t(state.fillcolour & 15);
    for (int y = std::max(y1, 0); y <= std::min(y2, SCREEN_HEIGHT - 1); ++y)
        fillspan(y, x1, x2, colour);
}

void putpixel(int x, int y, int colour) {
    setpixel(coordinate(x), coordinate(y), uint8_t(colour & 15));
}

unsigned imagesize(int x1, int y1, int x2, int y2) {
    int width = std::abs(coordinate(x2) - coordinate(x1)) + 1;
    int height = std::abs(coordinate(y2) - coordinate(y1)) + 1;
    return 6 + unsigned(height) * 4 * rowbytes(width);
}

void getimage(int x1, int y1, int x2, int y2, void* buffer) {
    x1 = coordinate(x1), y1 = coordinate(y1), x2 = coordinate(x2), y2 = coordinate(y2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    int width = x2 - x1 + 1, height = y2 - y1 + 1;
    uint32_t b = rowbytes(width);
    auto out = static_cast<uint8_t*>(buffer);
    out[0] = uint8_t((width - 1) & 0xFF);
    out[1] = uint8_t((width - 1) >> 8);
    out[2] = uint8_t((height - 1) & 0xFF);
    out[3] = uint8_t((height - 1) >> 8);
    // Pixels off the screen come out as colour 0.
    for (int r = 0; r < height; ++r) {
        uint8_t* row = out + 4 + size_t(r) * 4 * b;
        std::fill(row, row + 4 * b, uint8_t(0));
        for (int i = 0; i < width; ++i) {
            uint8_t colour = pixel(x1 + i, y1 + r);
            uint8_t bit = uint8_t(0x80 >> (i & 7));
            for (int p = 0; p < 4; ++p)
                if ((colour >> p) & 1) row[size_t(3 - p) * b + size_t(i / 8)] |= bit;
        }
    }
}

void putimage(int x, int y, const void* buffer, int op) {
    x = coordinate(x), y = coordinate(y);
    auto in = static_cast<const uint8_t*>(buffer);
    int width = (in[0] | in[1] << 8) + 1;
    int height = (in[2] | in[3] << 8) + 1;
    // As the library does: nothing at all when the block starts above or left of the
    // screen or reaches past its right edge; rows below the bottom edge are cut off.
    if (x < 0 || y < 0 || x + width > SCREEN_WIDTH) return;
    int rows = std::min(height, SCREEN_HEIGHT - y);
    uint32_t b = rowbytes(width);
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = in + 4 + size_t(r) * 4 * b;
        for (int i = 0; i < width; ++i) {
            uint8_t bit = uint8_t(0x80 >> (i & 7));
            uint8_t colour = 0;
            for (int p = 0; p < 4; ++p)
                if (row[size_t(3 - p) * b + size_t(i / 8)] & bit) colour |= uint8_t(1 << p);
            switch (op) {
            case XOR_PUT: colour ^= pixel(x + i, y + r); break;
            case OR_PUT: colour |= pixel(x + i, y + r); break;
            case AND_PUT: colour &= pixel(x + i, y + r); break;
            case NOT_PUT: colour = uint8_t(~colour & 15); break;
            default: break;
            }
            setpixel(x + i, y + r, colour);
        }
    }
}
