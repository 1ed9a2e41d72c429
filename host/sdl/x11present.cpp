// The X11 presenter: libX11 as SDL loaded it, through dlsym, so that the game needs no link to
// it; one band buffer of a quarter of a megabyte in place of SDL's window-sized framebuffer.
#include "host/sdl/x11present.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <algorithm>
#include <bit>

namespace host {
namespace {

constexpr int BANDPIXELS = 64 * 1024;  // the band buffer's size, in pixels

template <typename F>
bool find(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

}  // namespace

struct x11present::xlib {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    GC gc = nullptr;
    Status (*getwindowattributes)(Display*, Window, XWindowAttributes*) = nullptr;
    GC (*creategc)(Display*, Drawable, unsigned long, XGCValues*) = nullptr;
    int (*freegc)(Display*, GC) = nullptr;
    XImage* (*createimage)(Display*, Visual*, unsigned, int, int, char*, unsigned, unsigned, int, int) = nullptr;
    int (*putimage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned) = nullptr;
    int (*fillrectangle)(Display*, Drawable, GC, int, int, unsigned, unsigned) = nullptr;
    int (*flush)(Display*) = nullptr;
};

std::unique_ptr<x11present> x11present::open(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return nullptr;
    auto x = std::make_unique<xlib>();
    const bool found = find(library, "XGetWindowAttributes", x->getwindowattributes) &&
                       find(library, "XCreateGC", x->creategc) && find(library, "XFreeGC", x->freegc) &&
                       find(library, "XCreateImage", x->createimage) && find(library, "XPutImage", x->putimage) &&
                       find(library, "XFillRectangle", x->fillrectangle) && find(library, "XFlush", x->flush);
    dlclose(library);  // SDL keeps it loaded as long as its window lives
    if (!found) return nullptr;
    x->display = info.info.x11.display;
    x->window = info.info.x11.window;
    XWindowAttributes attributes;
    if (!x->getwindowattributes(x->display, x->window, &attributes)) return nullptr;
    const Visual* v = attributes.visual;
    // SDL picks a direct-colour visual where there is one, with a colour map that passes the
    // pixels through as they are, as true colour does.
    const bool rgb = v->c_class == TrueColor || v->c_class == DirectColor;
    if (attributes.depth != 24 || !rgb || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF)
        return nullptr;
    x->visual = attributes.visual;
    uint32_t pixel = 0;  // the server's pixels of depth 24 must be 32 bits wide, as ours are
    XImage* probe = x->createimage(x->display, x->visual, 24, ZPixmap, 0, reinterpret_cast<char*>(&pixel), 1, 1, 32, 4);
    if (!probe) return nullptr;
    const bool wide = probe->bits_per_pixel == 32;
    probe->data = nullptr;
    XDestroyImage(probe);
    if (!wide) return nullptr;
    XGCValues values{};
    values.foreground = 0;  // black, for the border
    values.graphics_exposures = False;
    x->gc = x->creategc(x->display, x->window, GCForeground | GCGraphicsExposures, &values);
    if (!x->gc) return nullptr;
    std::unique_ptr<x11present> present(new x11present);
    present->x_ = std::move(x);
    return present;
}

x11present::~x11present() {
    dropimage();
    if (x_ && x_->gc) x_->freegc(x_->display, x_->gc);
}

void x11present::put(const area& cover, int windoww, const painter& paint) {
    if (cover.empty() || windoww <= 0) return;
    if (!image_ || image_->width != windoww) {
        dropimage();
        const int rows = std::max(1, BANDPIXELS / windoww);
        band_.assign(size_t(windoww) * rows, 0);
        image_ = x_->createimage(x_->display, x_->visual, 24, ZPixmap, 0, reinterpret_cast<char*>(band_.data()),
                                 unsigned(windoww), unsigned(rows), 32, windoww * 4);
        if (!image_) return;
        // The pixels are in this machine's order; Xlib turns them round for a server of the other.
        image_->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    }
    for (int top = cover.y1; top < cover.y2; top += image_->height) {
        const int bottom = std::min(top + image_->height, cover.y2);
        paint(band_.data(), windoww, top, bottom);
        x_->putimage(x_->display, x_->window, x_->gc, image_, cover.x1, 0, cover.x1, top,
                     unsigned(cover.x2 - cover.x1), unsigned(bottom - top));
    }
}

void x11present::dropimage() {
    if (!image_) return;
    image_->data = nullptr;  // the band is ours
    XDestroyImage(image_);
    image_ = nullptr;
}

void x11present::border(const viewport& view, int windoww, int windowh) {
    const auto fill = [&](int x, int y, int w, int h) {
        if (w > 0 && h > 0) x_->fillrectangle(x_->display, x_->window, x_->gc, x, y, unsigned(w), unsigned(h));
    };
    fill(0, 0, windoww, view.y);
    fill(0, view.y + view.h, windoww, windowh - view.y - view.h);
    fill(0, view.y, view.x, view.h);
    fill(view.x + view.w, view.y, windoww - view.x - view.w, view.h);
}

void x11present::flush() { x_->flush(x_->display); }

}  // namespace host
