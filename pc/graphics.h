// The graphics library's state: current colour, fill, line style and write mode.
#pragma once
#include <cstdint>

namespace pc {

struct graphicsstate {
    bool open = false;
    int colour = 15;
    int fillpattern = 1;      // SOLID_FILL
    int fillcolour = 15;
    int linestyle = 0;        // SOLID_LINE
    uint16_t userpattern = 0xFFFF;
    int thickness = 1;
    int writemode = 0;        // COPY_PUT
};

const graphicsstate& graphics();

}  // namespace pc
