// The browser host: input into the pacing core, changed parts onto the canvas, saves, the locks
// between tabs, the wait.
#include "host/web/webhost.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "host/core/bar.h"
#include "host/core/wallclock.h"
#include "host/web/keys.h"

namespace host::web {
namespace {

constexpr uint64_t FRAMEGAP = 16'667;  // frames at most this often
constexpr uint64_t TURNGAP = 8'000;    // a busy program still gives the page its turn this often
constexpr uint64_t PAGEPOLL = 100'000; // the page wakes the program when a lock or save is done

// The one place the program waits: the page runs until the time is up (the page's
// velmorinWait, told whether the wait ends at the PC's next tick) or input wakes it.
// Asyncify's own sleep, with no promises between the timer or the page's event and the
// program going on (an import of Asyncify's, named in host/web/CMakeLists.txt). Its functions
// are made once (the page's velmorinDone ends the wait), not at every wait, for the page's
// garbage.
EM_JS(void, pagetimer, (double millis, bool attick), {
    Module.velmorinMillis = millis;
    Module.velmorinAtTick = attick;
    Asyncify.handleSleep(Module.velmorinSleep || (Module.velmorinSleep = wakeUp => {
        Module.velmorinWakeUp = wakeUp;
        Module.velmorinWait(Module.velmorinMillis, Module.velmorinAtTick);
    }));
});

EM_JS(void, pageshow, (const void* pixels, int x, int y, int w, int h), {
    Module.velmorinShow(HEAPU8, pixels, x, y, w, h);
});

// `files`: the names of the changed files, each followed by a '/', which no name contains.
EM_JS(void, pagesave, (const char* files), {
    Module.velmorinSave(UTF8ToString(files));
});

// The lock of a file among the page's tabs: asked for, how it stands (0 asked, 1 held with
// the other tabs' stores brought in, 2 not had in time), let go.
EM_JS(void, pagelock, (const char* name, double millis), {
    Module.velmorinLock(UTF8ToString(name), millis);
});
EM_JS(int, pagelockstate, (const char* name), {
    return Module.velmorinLockState(UTF8ToString(name));
});
EM_JS(void, pageunlock, (const char* name), {
    Module.velmorinUnlock(UTF8ToString(name));
});

EM_JS(void, pageprint, (const char* text, int length), {
    Module.velmorinPrint(UTF8ToString(text, length));
});

// A running test's figures in the page's text, empty while no test runs.
EM_JS(void, pagefigures, (const char* text), {
    Module.velmorinFigures(UTF8ToString(text));
});

// The page's date, milliseconds since the epoch: what the C library's clock reads too, but
// without the C library's clock and its exception trampolines around it at every wake.
EM_JS(double, pagedate, (), { return Date.now(); });

// How many times faster than the page's clock the PC's timer runs: 1, or what a test asked for.
EM_JS(double, pageclockrate, (), {
    return Module.velmorinClockRate || 1;
});

}  // namespace

webhost::webhost(bool storage)
    : pacing_(*this), saves_(storage), pixels_(size_t(pc::SCREEN_WIDTH) * pc::SCREEN_HEIGHT),
      rate_(pageclockrate()) {}

uint64_t webhost::micros() { return uint64_t(double(pagemicros()) * rate_); }

uint64_t webhost::pagemicros() {
    static const double start = emscripten_get_now();
    return uint64_t((emscripten_get_now() - start) * 1000.0);
}

pc::wallclock webhost::wall() { return localwallclock(int64_t(pagedate())); }

void webhost::standardoutput(std::string_view text) {
    if (!open_) pageprint(text.data(), int(text.size()));
}

void webhost::graphicsmode(bool open) {
    open_ = open;
    picture_ = picture();
    if (open) pacing_.reset(FRAMEGAP);  // presents the first frame at once
}

void webhost::filechanged(std::string_view name, std::string_view oldname) {
    saves_.changed(name);
    if (!oldname.empty()) saves_.changed(oldname);
    startsave();
}

void webhost::startsave() {
    const auto files = saves_.startnow();
    if (!files) return;
    std::string list;
    for (const std::string& name : *files) list += name + '/';
    pagesave(list.c_str());
}

// The program waits here in the page's time, whatever its clock's rate: the other tabs' saves
// take that time.
std::optional<bool> webhost::sharedlock(std::string_view name, bool take, uint64_t wait) {
    const std::string file(name);
    if (take) {
        pagelock(file.c_str(), double(wait) / 1000.0);
        int state;
        while ((state = pagelockstate(file.c_str())) == 0) pagewait(PAGEPOLL);
        return state == 1;
    }
    // A tab that takes the lock next must find what this one changed under it.
    while (saves_.busy()) {
        startsave();
        pagewait(PAGEPOLL);
    }
    pageunlock(file.c_str());
    return true;
}

void webhost::saved(bool ok) {
    saves_.finished(ok);
    startsave();  // a change made during that save
}

bool webhost::key(std::string_view code, char32_t symbol, unsigned flags, bool down) {
    const keyevent e = domkeyevent(code, symbol, flags, down);
    if (browserkeeps(e, flags)) return false;
    for (const keyentry& entry : translator_.key(e)) pacing_.key(entry, now());
    return gametakes(e, flags);
}

// Such a key never reaches the translator, which counts the others: counted here, once.
void webhost::press(std::string_view code, unsigned flags) {
    const keyevent e = domkeyevent(code, 0, flags, true);
    if (!browserkeeps(e, flags)) countpress(e);
    showfigures();
}

// Made anew only when the count changed, and handed to the page only when its text did: the
// page is told at presents and waits the program makes anyway, never woken for it.
void webhost::showfigures() {
    const uint64_t changes = pc::runchanges();
    if (changes == figurechanges_) return;
    figurechanges_ = changes;
    std::string text = figuretext(pc::currentrun());
    if (text == figures_) return;
    figures_ = std::move(text);
    pagefigures(figures_.c_str());
}

void webhost::text(std::string_view utf8) {
    if (std::any_of(utf8.begin(), utf8.end(), [](char c) { return uint8_t(c) >= 0x80; }))
        textorigin(origin::browser);
    for (const keyentry& entry : translator_.text(utf8)) pacing_.key(entry, now());
}

void webhost::mouse(int x, int y, uint16_t buttons) {
    pacing_.mouse(x, y, buttons, buttons == pagebuttons_);
    pagebuttons_ = buttons;
}

void webhost::safepoint() {
    if (open_)
        pacing_.safepoint();
    else
        takeinput();
}

void webhost::takeinput() {
    if (pagemicros() - lastturn_ >= TURNGAP) pagewait(0);
}

void webhost::waituntil(uint64_t wake) {
    showfigures();
    const uint64_t at = now();
    if (wake > at) pagewait(uint64_t(double(wake - at) / rate_), wake == pc::nexttick());
}

// Until the time is up or the page's input wakes the program; the page's events run meanwhile.
void webhost::pagewait(uint64_t micros, bool attick) {
    pagetimer(double(micros) / 1000.0, attick);
    lastturn_ = pagemicros();
}

void webhost::present() {
    showfigures();
    const std::vector<area> parts = picture_.refresh();
    // The canvas's bytes are R, G, B, A: as a little-endian word, A B G R.
    const uint32_t* rgb = picture_.colours();
    inks ink;
    for (int c = 0; c < 16; ++c)
        ink.colour[c] = 0xFF000000u | (rgb[c] & 0xFF) << 16 | (rgb[c] & 0xFF00) | (rgb[c] >> 16 & 0xFF);
    ink.white = 0xFFFFFFFFu;
    ink.black = 0xFF000000u;
    for (const area& part : parts) {
        picture_.paint(pixels_.data(), pc::SCREEN_WIDTH, viewport{}, part, ink);
        pageshow(pixels_.data(), part.x1, part.y1, part.x2 - part.x1, part.y2 - part.y1);
    }
}

}  // namespace host::web
