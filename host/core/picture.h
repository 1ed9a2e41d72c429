// The picture the window shows: the PC's frame of colour numbers, what changed since the
// last look, and painting a part of it, pointer included, scaled into 32-bit pixels.
#pragma once
#include <climits>
#include <cstdint>
#include <vector>

#include "host/core/layout.h"
#include "pc/pc.h"

namespace host {

// A rectangle of screen pixels, right and bottom edges excluded.
struct area {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool empty() const { return x2 <= x1 || y2 <= y1; }
    void add(const area& other);
    friend bool operator==(const area&, const area&) = default;
};
constexpr area WHOLESCREEN{0, 0, 640, 480};

// The target pixels that show the screen pixels of `part` when the picture fills `view`.
area targetarea(const viewport& view, const area& part);

// The 16 colours followed by the pointer's white and black, in the target's pixel format.
struct inks {
    uint32_t colour[16];
    uint32_t white, black;
};

class picture {
public:
    picture();

    // Looks at video memory, the colours and the pointer as they are now and returns the
    // parts of the screen that differ from the last look: bands of rows apart from each
    // other, so that a few small changes far apart are painted and sent as small areas.
    std::vector<area> refresh();
    // The input method's bar (host/core's band) laid over the frame from the next look on;
    // video memory never holds it.
    void overlay(std::vector<uint8_t> band);
    // The 16 colours of the last look, 0xRRGGBB.
    const uint32_t* colours() const { return rgb_; }

    // Paints the screen pixels of `part`, as of the last look and with the pointer over
    // them, into a 32-bit target whose picture rectangle is `view`, nearest-neighbour.
    // The target may hold only the target rows [top, bottom), its first row being `top`:
    // rows of `part` outside are left out. Returns targetarea(view, part).
    area paint(uint32_t* target, int pitch, const viewport& view, const area& part, const inks& ink,
               int top = 0, int bottom = INT_MAX) const;

private:
    std::vector<uint8_t> screen_;  // colour numbers, 640 per row
    std::vector<uint8_t> band_;    // the bar over it
    bool newband_ = false;
    uint32_t rgb_[16] = {};
    pc::pointerview pointer_{false, 0, 0};
    uint64_t changes_ = 0;
    bool fresh_ = true;
};

}  // namespace host
