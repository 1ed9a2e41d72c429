// The desktop host: window, events into BIOS keys and mouse states, presenting, idling.
#include "host/sdl/sdlhost.h"
#include "i18n/i18n.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "host/core/wallclock.h"
#include "host/core/wholefile.h"
#include "host/sdl/x11present.h"
#include "host/sdl/x11watch.h"

namespace host {
namespace {

uint16_t buttonbit(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, _("velmorin: cannot open a window: %s\n"), why.c_str());
    throw nodisplay(why);
}

bool requested(const std::string& driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && std::string_view(asked).find(driver) != std::string_view::npos;
}

}  // namespace

std::string startvideo() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        return _("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SDL_GetError();
    // SDL falls back to drivers that show nothing; those only when they are asked for.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !requested(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return i18n::format(_("no display (SDL found only its %s driver)"), driver.c_str());
    }
    return "";
}

sdl::sdl(sdloptions options)
    : options_(std::move(options)),
      start_(std::chrono::steady_clock::now()),
      router_(options_.imedata.empty() ? nullptr : &ime::rime(), options_.imedata, options_.imeuser),
      pacing_(*this) {
    pacing_.presented = options_.presented;
    pacing_.keyshown = options_.keyshown;
    pacing_.typed = options_.typed;
    startime();
}

bool loadfigurechoice(const std::string& file) {
    std::ifstream in(file);
    std::string word;
    return !(in >> word) || word != "off";
}

void savefigurechoice(const std::string& file, bool on) {
    if (!writewhole(file, on ? "on\n" : "off\n"))
        std::fprintf(stderr, _("velmorin: cannot keep the figures' setting in %s\n"), file.c_str());
}

// The player's last choice, or the one asked for at start; the engine starts only if it is on.
void sdl::startime() {
    if (options_.imedata.empty()) return;
    router_.failed = [](const std::string& why) { std::fprintf(stderr, "velmorin: %s\n", why.c_str()); };
    router_.chosen = [file = options_.imechoicefile](const ime::choice& c) {
        if (!ime::savechoice(file, c)) std::fprintf(stderr, _("velmorin: cannot keep the input method's setting in %s\n"), file.c_str());
    };
    const std::optional<ime::choice> saved = ime::loadchoice(options_.imechoicefile);
    if (options_.imestart) {
        router_.choose(*options_.imestart);
        if (saved != options_.imestart) router_.chosen(*options_.imestart);
    } else if (saved) {
        router_.choose(*saved);
    }
}

// A key changed the bar: shown at once, as the effect of input is.
void sdl::barchanged(uint64_t received) {
    if (!barwaiting_) barreceived_ = received;
    barwaiting_ = router_.barversion();
    pacing_.wantframe();
}

sdl::~sdl() { closewindow(); }

uint64_t sdl::micros() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start_)
                        .count());
}

pc::wallclock sdl::wall() { return localwallclock(); }

void sdl::standardoutput(std::string_view text) {
    // In the graphics mode the PC shows the text on its screen; the terminal gets the rest.
    if (window_) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void sdl::graphicsmode(bool open) {
    if (open)
        openwindow();
    else
        closewindow();
}

void sdl::openwindow() {
    if (window_) return;
    // The input method shows its own preedit: the program has no place for it.
    SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    holdquitsignals();  // before SDL's threads, which take the mask over
    if (const std::string why = startvideo(); !why.empty()) {
        releasequitsignals();
        fail(why);
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    // Where the host's own X11 presenting cannot serve, SDL's framebuffer: without a GPU and
    // a wait for vertical sync.
    if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int scale = options_.scale;
    if (scale <= 0) {
        SDL_Rect usable;
        scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? startscale(usable.w, usable.h) : 2;
    }
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               640 * scale, 480 * scale, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        releasequitsignals();
        fail(why);
    }
    // Without the wait on the connection, SDL's own wait takes the signals in.
    if (driver != "x11" || !watchx11(window_)) releasequitsignals();
    if (driver == "x11") x11_ = x11present::open(window_);
    SDL_SetWindowMinimumSize(window_, 160, 120);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    SDL_DisplayMode mode;
    const int refresh = SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0;
    const uint64_t framegap = uint64_t(1'000'000 / (refresh > 0 ? refresh : 60));
    pc::setmousepresent(options_.mouse >= 0 ? options_.mouse == 1 : SDL_GetDefaultCursor() != nullptr);

    SDL_AddEventWatch(eventqueued, this);
    sdlqueued_ = xlibread_ = true;
    buttons_ = 0;
    router_.resetkeys();
    quit_ = false;
    picture_ = picture();
    barshown_ = 0;
    repaint_ = true;
    pacing_.reset(framegap);  // presents the first frame at once
}

void sdl::closewindow() {
    if (!window_) return;
    if (shadow_) SDL_FreeSurface(shadow_);
    shadow_ = nullptr;
    x11_.reset();
    SDL_DelEventWatch(eventqueued, this);
    unwatchx11();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    releasequitsignals();
}

void sdl::safepoint() {
    if (window_) pacing_.safepoint();
    if (quit_) {
        quit_ = false;  // once: closing the graphics mode passes safe points too
        throw pc::hostquit{};
    }
}

uint64_t sdl::now() { return micros(); }

void sdl::takeinput() {
    const uint64_t now = micros();
    xlibread_ = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, now);
}

int SDLCALL sdl::eventqueued(void* host, SDL_Event*) {
    static_cast<sdl*>(host)->sdlqueued_ = true;
    return 0;
}

void sdl::waituntil(uint64_t wake) {
    const uint64_t now = micros();
    if (wake <= now) return;
    const int milliseconds = int((wake - now + 999) / 1000);
    // Events SDL holds already are taken at once; on X11 the host waits on the connection.
    // A wake for the next tick, with nothing asked of SDL or Xlib since the last wait, finds
    // their queues as that wait left them: empty. So they are looked at only after something.
    if (sdlqueued_.exchange(false) && SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        return takeinput();
    const int x11 = waitx11(milliseconds, xlibread_);
    xlibread_ = false;
    if (x11 >= 0) {
        if (x11 > 0) takeinput();
        return;
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, milliseconds)) {
        handle(e, micros());
        takeinput();
    }
}

void sdl::handle(const SDL_Event& e, uint64_t now) {
    switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            repaint_ = true;
            pacing_.wantframe();
            break;
        default: break;
        }
        break;
    case SDL_SYSWMEVENT: endifdestroyed(e); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: key(e.key, now); break;
    case SDL_TEXTINPUT: {
        const uint64_t bar = router_.barversion();
        for (const keyentry& entry : router_.text(e.text.text)) pacing_.key(entry, now);
        if (router_.barversion() != bar) barchanged(now);
        break;
    }
    case SDL_TEXTEDITING:
        // A desktop input method composing: the built-in one stays out of its way meanwhile.
        if (e.edit.text[0])
            router_.compositionstart();
        else
            router_.compositionend();
        break;
    case SDL_MOUSEMOTION: mouse(e.motion.x, e.motion.y, buttons_, true); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const uint16_t bit = buttonbit(e.button.button);
        if (!bit) break;
        buttons_ = e.type == SDL_MOUSEBUTTONDOWN ? buttons_ | bit : buttons_ & ~bit;
        mouse(e.button.x, e.button.y, buttons_, false);
        break;
    }
    default: break;
    }
}

void sdl::key(const SDL_KeyboardEvent& e, uint64_t now) {
    const SDL_Scancode scancode = e.keysym.scancode;
    const uint64_t bar = router_.barversion();
    const std::vector<keyentry> entries = router_.key(sdlkeyevent(e));
    if (router_.barversion() != bar) barchanged(now);
    if (e.type == SDL_KEYDOWN && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) &&
        (e.keysym.mod & KMOD_ALT)) {
        if (!e.repeat) {
            const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            repaint_ = true;
            pacing_.wantframe();
        }
        return;
    }
    for (const keyentry& entry : entries) pacing_.key(entry, now);
}

void sdl::mouse(int windowx, int windowy, uint16_t buttons, bool motion) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const screenpoint p = toscreen(fitpicture(w, h), windowx, windowy);
    pacing_.mouse(p.x, p.y, buttons, motion);
}

void sdl::present() {
    // The target: the X window itself, or SDL's window surface (through a 32-bit shadow when
    // the surface has another depth).
    SDL_Surface* surface = nullptr;
    SDL_Surface* target = nullptr;
    screenpoint size;
    if (x11_) {
        SDL_GetWindowSize(window_, &size.x, &size.y);
    } else {
        surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        target = surface;
        if (surface->format->BytesPerPixel != 4) {
            if (!shadow_ || shadow_->w != surface->w || shadow_->h != surface->h) {
                if (shadow_) SDL_FreeSurface(shadow_);
                shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
                if (!shadow_) return;
                repaint_ = true;
            }
            target = shadow_;
        }
        size = {target->w, target->h};
    }
    const std::string figures = options_.figures ? figuretext(pc::currentrun()) : std::string();
    if (router_.barversion() != barshown_ || figures != figuresshown_) {
        barshown_ = router_.barversion();
        figuresshown_ = figures;
        barview view = router_.bar();
        view.figures = figures;
        picture_.overlay(drawbar(view, {pc::biosfont, options_.barglyphs}));
    }
    std::vector<area> parts = picture_.refresh();
    if (size.x != viewsize_.x || size.y != viewsize_.y) repaint_ = true;
    if (repaint_) {
        view_ = fitpicture(size.x, size.y);
        viewsize_ = size;
        parts = {WHOLESCREEN};
    }
    if (parts.empty()) return;  // the window shows the screen as it is already

    inks ink;
    const uint32_t* rgb = picture_.colours();
    if (x11_) {
        std::copy(rgb, rgb + 16, ink.colour);
        ink.white = 0xFFFFFF;
        ink.black = 0;
        if (repaint_) x11_->border(view_, size.x, size.y);
        for (const area& part : parts)
            x11_->put(targetarea(view_, part), size.x, [&](uint32_t* band, int pitch, int top, int bottom) {
                picture_.paint(band, pitch, view_, part, ink, top, bottom);
            });
        x11_->flush();
        xlibread_ = true;  // Xlib reads the connection after it sends
    } else {
        for (int c = 0; c < 16; ++c)
            ink.colour[c] = SDL_MapRGB(target->format, uint8_t(rgb[c] >> 16), uint8_t(rgb[c] >> 8), uint8_t(rgb[c]));
        ink.white = SDL_MapRGB(target->format, 255, 255, 255);
        ink.black = SDL_MapRGB(target->format, 0, 0, 0);
        presentsurface(surface, target, parts, ink);
    }
    repaint_ = false;
    if (barwaiting_ && barshown_ >= barwaiting_) {
        if (options_.barshown) options_.barshown(micros() - barreceived_);
        barwaiting_ = 0;
    }
}

void sdl::presentsurface(SDL_Surface* surface, SDL_Surface* target, const std::vector<area>& parts, const inks& ink) {
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    if (repaint_) SDL_FillRect(target, nullptr, ink.black);
    std::vector<SDL_Rect> rects;
    for (const area& part : parts) {
        const area cover = picture_.paint(static_cast<uint32_t*>(target->pixels), target->pitch / 4, view_, part, ink);
        rects.push_back({cover.x1, cover.y1, cover.x2 - cover.x1, cover.y2 - cover.y1});
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (repaint_) rects = {SDL_Rect{0, 0, target->w, target->h}};
    if (target != surface)
        for (SDL_Rect& rect : rects) SDL_BlitSurface(target, &rect, surface, &rect);
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
}

}  // namespace host
