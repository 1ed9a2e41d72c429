// Presenting on X11 without a window-sized copy: the changed rectangles painted a band of rows
// at a time into one small buffer and sent into the window with XPutImage.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/core/layout.h"
#include "host/core/picture.h"

struct _XImage;  // Xlib's, kept out of the host's headers with all of Xlib's names

namespace host {

class x11present {
public:
    // For SDL's x11 driver and a window of 24-bit true colour in 0xRRGGBB pixels (the usual
    // kind); otherwise null, and the host presents through SDL's window surface.
    static std::unique_ptr<x11present> open(SDL_Window* window);
    ~x11present();
    x11present(const x11present&) = delete;
    x11present& operator=(const x11present&) = delete;

    // Paints the window rectangle `cover` through `paint` (given a band buffer holding window
    // rows [top, bottom) at `pitch` pixels a row) and sends it, band by band.
    using painter = std::function<void(uint32_t* band, int pitch, int top, int bottom)>;
    void put(const area& cover, int windoww, const painter& paint);
    // Black over the window outside `view`.
    void border(const viewport& view, int windoww, int windowh);
    // Hands what was sent to the server: no reply is waited for, so presenting costs no wake.
    void flush();

private:
    struct xlib;
    x11present() = default;
    void dropimage();

    std::unique_ptr<xlib> x_;
    std::vector<uint32_t> band_;
    _XImage* image_ = nullptr;  // over band_
};

}  // namespace host
