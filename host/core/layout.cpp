// The picture's place in the window and the mapping of window points to screen pixels.
#include "host/core/layout.h"

#include <algorithm>

namespace host {
namespace {

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr int TITLEBAR = 48;  // room left for the window's decorations when it opens

}  // namespace

viewport fitpicture(int windoww, int windowh) {
    windoww = std::max(windoww, 1);
    windowh = std::max(windowh, 1);
    viewport v;
    const int scale = std::min(windoww / WIDTH, windowh / HEIGHT);
    if (scale >= 1) {
        v.w = WIDTH * scale;
        v.h = HEIGHT * scale;
    } else if (windoww * HEIGHT <= windowh * WIDTH) {
        v.w = windoww;
        v.h = std::max(1, windoww * HEIGHT / WIDTH);
    } else {
        v.h = windowh;
        v.w = std::max(1, windowh * WIDTH / HEIGHT);
    }
    v.x = (windoww - v.w) / 2;
    v.y = (windowh - v.h) / 2;
    return v;
}

screenpoint toscreen(const viewport& view, int windowx, int windowy) {
    auto map = [](int offset, int extent, int pixels) {
        return std::clamp(int((long long)offset * pixels / extent), 0, pixels - 1);
    };
    return {map(windowx - view.x, view.w, WIDTH), map(windowy - view.y, view.h, HEIGHT)};
}

int startscale(int usablew, int usableh) {
    return std::max(1, std::min(usablew / WIDTH, (usableh - TITLEBAR) / HEIGHT));
}

}  // namespace host
