// The window's picture: the PC's frame, change detection, scaled painting with the pointer
// drawn over it.
#include "host/core/picture.h"

#include "host/core/bar.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Keeps its own copy of the PC's frame, one colour number a byte, and paints window pixels from
// it. refresh() composes the rows written since the last look, lays the input method's bar over
// them, compares them with the copy and returns the areas that differ. paint() reads only that
// copy and the pointer refresh() stored, so a change shows after a refresh() and then a paint() of
// what it returned.
constexpr int WIDTH = pc::SCREEN_WIDTH, HEIGHT = pc::SCREEN_HEIGHT;
constexpr int BANDGAP = 16;  // unchanged rows that part two bands; the rows of a text line do not

// Our own arrow: '#' black edge, '.' white inside; the hot spot is the top-left corner.
constexpr int ARROW_W = 11, ARROW_H = 18;
constexpr const char* ARROW[ARROW_H] = {
    "#          ",
    "##         ",
    "#.#        ",
    "#..#       ",
    "#...#      ",
    "#....#     ",
    "#.....#    ",
    "#......#   ",
    "#.......#  ",
    "#........# ",
    "#.........#",
    "#......####",
    "#...#..#   ",
    "#..##..#   ",
    "#.#  #..#  ",
    "##   #..#  ",
    "      #..# ",
    "      ###  ",
};

// Clipped to the screen: a pointer at x = 635 gives columns 635 to 639. One wholly outside gives
// crossed edges, which empty() reports.
area arrowarea(const pc::pointerview& p) {
    if (!p.visible) return {};
    return {std::max(p.x, 0), std::max(p.y, 0), std::min(p.x + ARROW_W, WIDTH),
            std::min(p.y + ARROW_H, HEIGHT)};
}

// First target pixel whose source lies at or past screen coordinate `edge`.
int targetedge(int edge, int extent, int pixels) {
    // Rounds up, to match the rounding down in paint(): with 640 columns drawn 960 wide, edge 1
    // gives (960 + 639) / 640 = 2, and target pixel 2 is the first that reads column 1.
    return int(((long long)edge * extent + pixels - 1) / pixels);
}

}  // namespace

void area::add(const area& other) {
    if (other.empty()) return;
    if (empty()) {
        *this = other;
        return;
    }
    x1 = std::min(x1, other.x1);
    y1 = std::min(y1, other.y1);
    x2 = std::max(x2, other.x2);
    y2 = std::max(y2, other.y2);
}

picture::picture() : screen_(size_t(WIDTH) * HEIGHT, 0) {}

std::vector<area> picture::refresh() {
    std::vector<area> changed;
    const uint64_t changes = pc::videochanges();
    if (fresh_ || changes != changes_ || newband_) {
        const bool bandrows = newband_;
        newband_ = false;
        area band;  // in columns of eight pixels while it grows
        uint8_t composed[WIDTH];
        for (int y = 0; y < HEIGHT; ++y) {
            // Only the rows written since the last look are composed again.
            const bool inband = y >= BAR_TOP && y < BAR_TOP + BAR_ROWS;
            // A new bar leaves video memory unwritten, so its rows are composed again regardless;
            // that also brings back what an old bar covered.
            if (!fresh_ && pc::rowchanged(y) <= changes_ && !(bandrows && inband)) continue;
            pc::framerows(composed, y, 1);
            if (inband) overlaybar(composed, y, 1, band_);
            uint8_t* row = screen_.data() + size_t(y) * WIDTH;
            int left = WIDTH / 8, right = -1;
            for (int column = 0; column < WIDTH / 8; ++column) {
                if (std::memcmp(row + column * 8, composed + column * 8, 8) == 0) continue;
                std::memcpy(row + column * 8, composed + column * 8, 8);
                left = std::min(left, column);
                right = column;
            }
            if (right < 0) continue;
            // y2 is the first row below the band: after a change in row 10, one in row 26 has 15
            // unchanged rows before it and joins; one in row 27 starts a new band.
            if (!band.empty() && y - band.y2 >= BANDGAP) {
                changed.push_back({band.x1 * 8, band.y1, band.x2 * 8, band.y2});
                band = {};
            }
            band.add({left, y, right + 1, y + 1});
        }
        if (!band.empty()) changed.push_back({band.x1 * 8, band.y1, band.x2 * 8, band.y2});
        changes_ = changes;
        uint32_t now[16];
        pc::currentcolours(now);
        if (std::memcmp(now, rgb_, sizeof now) != 0) {
            std::memcpy(rgb_, now, sizeof now);
            // New colours alter pixels whose numbers stayed the same, so the whole screen replaces
            // the bands found so far.
            changed = {WHOLESCREEN};
        }
    }
    const pc::pointerview p = pc::pointer();
    if (p.visible != pointer_.visible || p.x != pointer_.x || p.y != pointer_.y) {
        for (const area& a : {arrowarea(pointer_), arrowarea(p)})
            if (!a.empty()) changed.push_back(a);
        pointer_ = p;
    }
    // The copy starts as all zeros, so rows of colour 0 in the first frame would otherwise count
    // as unchanged.
    if (fresh_) changed = {WHOLESCREEN};
    fresh_ = false;
    return changed;
}

void picture::overlay(std::vector<uint8_t> band) {
    band_ = std::move(band);
    newband_ = true;
}

area targetarea(const viewport& view, const area& part) {
    if (part.empty()) return {};
    // Both edges round the same way, so adjoining parts meet without gap or overlap. In a shrunk
    // picture a one-pixel part may come out empty.
    return {view.x + targetedge(part.x1, view.w, WIDTH), view.y + targetedge(part.y1, view.h, HEIGHT),
            view.x + targetedge(part.x2, view.w, WIDTH), view.y + targetedge(part.y2, view.h, HEIGHT)};
}

area picture::paint(uint32_t* target, int pitch, const viewport& view, const area& part, const inks& ink,
                    int top, int bottom) const {
    const area cover = targetarea(view, part);
    if (cover.empty()) return cover;
    const area arrow = arrowarea(pointer_);
    uint32_t source[WIDTH];
    int sourcerow = -1;
    const uint32_t* previous = nullptr;
    for (int ty = std::max(cover.y1, top); ty < std::min(cover.y2, bottom); ++ty) {
        // pitch counts pixels, not bytes. Rows count from top, while columns stay those of the
        // whole target.
        uint32_t* out = target + size_t(ty - top) * pitch;
        const int sy = int((long long)(ty - view.y) * HEIGHT / view.h);
        if (sy == sourcerow && previous) {
            // The same screen row again: a copy of the target row above.
            std::memcpy(out + cover.x1, previous + cover.x1, size_t(cover.x2 - cover.x1) * 4);
            previous = out;
            continue;
        }
        sourcerow = sy;
        const uint8_t* colours = screen_.data() + size_t(sy) * WIDTH;
        for (int x = part.x1; x < part.x2; ++x) source[x] = ink.colour[colours[x] & 15];
        if (sy >= arrow.y1 && sy < arrow.y2) {
            // Clipping keeps this index in range: with the pointer at y = -3, screen row 0 takes
            // arrow row 3.
            const char* shape = ARROW[sy - pointer_.y];
            for (int x = std::max(arrow.x1, part.x1); x < std::min(arrow.x2, part.x2); ++x) {
                const char c = shape[x - pointer_.x];
                if (c == '#') source[x] = ink.black;
                if (c == '.') source[x] = ink.white;
            }
        }
        // Step through the source columns without a division per pixel.
        long long start = (long long)(cover.x1 - view.x) * WIDTH;
        int sx = int(start / view.w), rest = int(start % view.w);
        for (int tx = cover.x1; tx < cover.x2; ++tx) {
            out[tx] = source[sx];
            // rest is the remainder of the column division: at triple width it goes 0, 640, 1280
            // and wraps at 1920 to the next column; at half width each step moves sx by two.
            for (rest += WIDTH; rest >= view.w; rest -= view.w) ++sx;
        }
        previous = out;
    }
    return cover;
}

}  // namespace host
