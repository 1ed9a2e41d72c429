// Where the 640 x 480 picture sits in the window, and window points back to screen pixels.
#pragma once

namespace host {

struct viewport {
    int x = 0, y = 0, w = 640, h = 480;  // the picture's rectangle in window pixels
};
struct screenpoint {
    int x = 0, y = 0;
};

// The picture centred in a window of this size: at the largest whole-number scale that
// fits, so that every screen pixel is the same square; below 1 it shrinks to fit, keeping
// the aspect. The rest of the window is border.
viewport fitpicture(int windoww, int windowh);

// The screen pixel under a window point, held to 0-639 and 0-479 (a point on the border
// gives the nearest edge pixel).
screenpoint toscreen(const viewport& view, int windowx, int windowy);

// The scale a new window opens with: the largest whole number at which the picture and a
// title bar fit into the usable area of the display, at least 1.
int startscale(int usablew, int usableh);

}  // namespace host
