// The desktop host: window, events into BIOS keys and mouse states, presenting, idling.
#include "host/sdl/sdlhost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "host/sdl/x11watch.h"

namespace host {
namespace {

constexpr uint64_t PUMP_MICROS = 250;    // events are taken at least this often while busy
constexpr uint64_t SETTLE = 64;          // quiet safe points after which the program is polling
constexpr uint64_t IDLE = 512;           // quiet safe points after which the host sleeps
constexpr uint64_t BUTTONHOLD = 100'000; // a button change waits for quiet no longer than this
constexpr double TICK_MICROS = 65536e6 / 1193182.0;

uint16_t buttonbit(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "velmorin: cannot open a window: %s\n", why.c_str());
    throw nodisplay(why);
}

bool requested(const std::string& driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && std::string_view(asked).find(driver) != std::string_view::npos;
}

bool samepointer(const pc::pointerview& a, const pc::pointerview& b) {
    return a.visible == b.visible && a.x == b.x && a.y == b.y;
}

}  // namespace

sdl::sdl(sdloptions options)
    : options_(std::move(options)),
      start_(std::chrono::steady_clock::now()),
      router_(options_.imedata.empty() ? nullptr : &ime::rime(), options_.imedata, options_.imeuser) {
    startime();
}

// The player's last choice, or the one asked for at start; the engine starts only if it is on.
void sdl::startime() {
    if (options_.imedata.empty()) return;
    router_.failed = [](const std::string& why) { std::fprintf(stderr, "velmorin: %s\n", why.c_str()); };
    router_.chosen = [file = options_.imechoicefile](const ime::choice& c) {
        if (!ime::savechoice(file, c)) std::fprintf(stderr, "velmorin: cannot keep the input method's setting in %s\n", file.c_str());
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
    awaiteffect();
    idle_ = 0;
}

sdl::~sdl() { closewindow(); }

uint64_t sdl::micros() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start_)
                        .count());
}

pc::wallclock sdl::wall() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    pc::wallclock w;
    w.year = local.tm_year + 1900;
    w.month = local.tm_mon + 1;
    w.day = local.tm_mday;
    w.hour = local.tm_hour;
    w.minute = local.tm_min;
    w.second = local.tm_sec;
    w.hundredths = int(millis / 10);
    w.epoch = int64_t(t) + local.tm_gmtoff;  // calendar time counts local seconds
    return w;
}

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
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        fail("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail(SDL_GetError());
    // SDL falls back to drivers that show nothing; those only when they are asked for.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !requested(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        fail("no display (SDL found only its " + driver + " driver)");
    }
    // On X11 the shared-memory framebuffer updates just the changed rectangles, with no
    // GPU and no wait for vertical sync.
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
        fail(why);
    }
    if (driver == "x11") watchx11(window_);
    SDL_SetWindowMinimumSize(window_, 160, 120);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    SDL_DisplayMode mode;
    const int refresh = SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0;
    framegap_ = uint64_t(1'000'000 / (refresh > 0 ? refresh : 60));
    pc::setmousepresent(options_.mouse >= 0 ? options_.mouse == 1 : SDL_GetDefaultCursor() != nullptr);

    keys_.clear();
    mice_.clear();
    buttons_ = 0;
    router_.resetkeys();
    handed_.clear();
    quit_ = false;
    picture_ = picture();
    barshown_ = 0;
    repaint_ = true;
    lastpump_ = micros();
    present();  // the first frame at once
}

void sdl::closewindow() {
    if (!window_) return;
    if (shadow_) SDL_FreeSurface(shadow_);
    shadow_ = nullptr;
    unwatchx11();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void sdl::safepoint() {
    const uint64_t now = micros();
    if (window_ && now - lastpump_ >= PUMP_MICROS) pump(now);
    if (quit_) {
        quit_ = false;  // once: closing the graphics mode passes safe points too
        throw pc::hostquit{};
    }
    const bool handed = feed();

    const uint64_t changes = pc::videochanges();
    const pc::pointerview pointer = pc::pointer();
    ++sincebutton_;
    if (changes != seenchanges_ || !samepointer(pointer, seenpointer_) || router_.barversion() != seenbar_) {
        seenchanges_ = changes;
        seenpointer_ = pointer;
        seenbar_ = router_.barversion();
        if (!dirty_) dirtysince_ = now;
        dirty_ = true;
        settle_ = 0;
        idle_ = 0;
    } else {
        ++settle_;
        idle_ = handed ? 0 : idle_ + 1;
    }

    if (window_ && (dirty_ || repaint_)) {
        // A frame waits for the program to settle, so that it never shows half of a drawing
        // that began after a quiet spell; one that keeps drawing is shown every two refreshes.
        // A new bar over a screen that the window shows already has nothing to wait for.
        const bool settled = settle_ >= SETTLE;
        const uint64_t since = now - lastpresent_;
        const bool baronly = barwaiting_ && changes == shownchanges_;
        if (repaint_ || baronly || (settled && (inputshown_ || since >= framegap_)) ||
            now - dirtysince_ >= 2 * framegap_)
            present();
    }
    if (window_ && idle_ >= IDLE) sleep(now);
}

void sdl::pump(uint64_t now) {
    lastpump_ = now;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, now);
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
        case SDL_WINDOWEVENT_MAXIMIZED: repaint_ = true; break;
        default: break;
        }
        break;
    case SDL_SYSWMEVENT: endifdestroyed(e); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: key(e.key, now); break;
    case SDL_TEXTINPUT: {
        const uint64_t bar = router_.barversion();
        for (const keyentry& entry : router_.text(e.text.text)) keys_.push_back({entry, now});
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
        }
        return;
    }
    for (const keyentry& entry : entries) keys_.push_back({entry, now});
}

void sdl::mouse(int windowx, int windowy, uint16_t buttons, bool motion) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const screenpoint p = toscreen(fitpicture(w, h), windowx, windowy);
    if (motion && !mice_.empty() && mice_.back().motion) {
        mice_.back().x = p.x;
        mice_.back().y = p.y;
        return;
    }
    mice_.push_back({p.x, p.y, buttons, motion});
}

bool sdl::feed() {
    bool handed = false;
    if (!keys_.empty() && biosringempty()) {
        const keyitem& k = keys_.front();
        if (k.entry.pair)
            pc::pushkeypair(k.entry.first, k.entry.second);
        else
            pc::pushkey(k.entry.first);
        if (options_.keyshown) handed_.push_back({k.received, pc::videochanges(), 0});
        if (options_.typed) options_.typed(k.entry);
        keys_.pop_front();
        handed = true;
        awaiteffect();
    }
    // Moves go at once; a button change waits until the program has been polling since the
    // last one, so that every press and every release is seen by a poll.
    while (!mice_.empty()) {
        const mouseitem m = mice_.front();
        const bool change = m.buttons != given_.buttons;
        if (change && sincebutton_ < BUTTONHOLD && (settle_ < SETTLE || sincebutton_ < SETTLE)) break;
        pc::setmouse(m.x, m.y, m.buttons);
        given_ = m;
        mice_.pop_front();
        handed = true;
        if (change) {
            sincebutton_ = 0;
            awaiteffect();
            break;
        }
    }
    return handed;
}

void sdl::awaiteffect() {
    inputshown_ = true;
    inputchanges_ = pc::videochanges();
    inputat_ = micros();
}

bool sdl::biosringempty() { return pc::keyswaiting() == 0; }

void sdl::present() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    SDL_Surface* target = surface;
    if (surface->format->BytesPerPixel != 4) {
        if (!shadow_ || shadow_->w != surface->w || shadow_->h != surface->h) {
            if (shadow_) SDL_FreeSurface(shadow_);
            shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
            if (!shadow_) return;
            repaint_ = true;
        }
        target = shadow_;
    }
    if (router_.barversion() != barshown_) {
        barshown_ = router_.barversion();
        picture_.overlay(drawbar(router_.bar(), {pc::biosfont, options_.barglyphs}));
    }
    std::vector<area> parts = picture_.refresh();
    if (target->w != viewsize_.x || target->h != viewsize_.y) repaint_ = true;
    if (repaint_) {
        view_ = fitpicture(target->w, target->h);
        viewsize_ = {target->w, target->h};
        parts = {WHOLESCREEN};
    }
    dirty_ = false;
    const uint64_t changes = pc::videochanges();
    if (parts.empty()) {
        // The window shows the screen as it is already.
        if (changes != shownchanges_) {
            shownchanges_ = changes;
            shownsince_ = micros();
        }
        keysshown();
        return;
    }

    inks ink;
    const uint32_t* rgb = picture_.colours();
    for (int c = 0; c < 16; ++c)
        ink.colour[c] = SDL_MapRGB(target->format, uint8_t(rgb[c] >> 16), uint8_t(rgb[c] >> 8), uint8_t(rgb[c]));
    ink.white = SDL_MapRGB(target->format, 255, 255, 255);
    ink.black = SDL_MapRGB(target->format, 0, 0, 0);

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
    repaint_ = false;
    ++presents_;
    lastpresent_ = micros();
    // Changes after input are shown at once until the program waits again (sleep), or for a
    // frame gap when it never does.
    if (changes != inputchanges_ && lastpresent_ - inputat_ >= framegap_) inputshown_ = false;
    if (changes != shownchanges_) {
        shownchanges_ = changes;
        shownsince_ = lastpresent_;
    }
    if (options_.presented) options_.presented(lastpresent_);
    if (barwaiting_ && barshown_ >= barwaiting_) {
        if (options_.barshown) options_.barshown(lastpresent_ - barreceived_);
        barwaiting_ = 0;
    }
    keysshown();
}

void sdl::keysdone() {
    const uint64_t changes = pc::videochanges();
    std::erase_if(handed_, [&](const handedkey& k) { return k.done == 0 && k.handed == changes; });
    for (handedkey& k : handed_)
        if (k.done == 0) k.done = changes;
    keysshown();
}

void sdl::keysshown() {
    std::erase_if(handed_, [&](const handedkey& k) {
        if (k.done == 0 || k.done > shownchanges_) return false;
        options_.keyshown(shownsince_ - k.received);
        return true;
    });
}

void sdl::sleep(uint64_t now) {
    idle_ = 0;
    if (pc::videochanges() != inputchanges_) inputshown_ = false;  // the effect of input is over
    if (!handed_.empty()) keysdone();
    // The next timer tick, or the next frame when a change waits for one.
    const double ticks = std::floor(double(now) / TICK_MICROS) + 1;
    uint64_t wake = uint64_t(std::ceil(ticks * TICK_MICROS));
    if (dirty_) wake = std::min(wake, lastpresent_ + framegap_);
    if (wake <= now) return;
    ++sleeps_;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, int((wake - now + 999) / 1000))) {
        const uint64_t woke = micros();
        handle(e, woke);
        pump(woke);
    }
}

}  // namespace host
