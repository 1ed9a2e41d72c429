// The browser host: input queues, presenting the changed parts, saves, and the one wait.
#include "host/web/webhost.h"

#include <emscripten.h>

#include <chrono>
#include <cmath>
#include <ctime>

#include "host/web/keys.h"

namespace host::web {
namespace {

constexpr uint64_t SETTLE = 64;          // quiet safe points after which the program is polling
constexpr uint64_t IDLE = 256;           // quiet safe points after which the host sleeps
constexpr uint64_t BUSYYIELD = 8'000;    // a busy program still gives the page its turn this often
constexpr uint64_t FRAMEGAP = 16'667;    // a program that keeps drawing is shown this often
constexpr uint64_t BUTTONHOLD = 100'000; // a button change waits for quiet no longer than this
constexpr double TICK_MICROS = 65536e6 / 1193182.0;

// The one place the program waits: the page runs until the time is up or input wakes it.
EM_ASYNC_JS(void, pagewait, (double millis), {
    await new Promise(resolve => {
        const timer = setTimeout(done, millis);
        function done() {
            clearTimeout(timer);
            Module.velmorinWake = null;
            resolve();
        }
        Module.velmorinWake = done;
    });
});

EM_JS(void, pageshow, (const void* pixels, int x, int y, int w, int h), {
    Module.velmorinShow(HEAPU8, pixels, x, y, w, h);
});

EM_JS(void, pagesave, (), {
    Module.velmorinSave();
});

EM_JS(void, pageprint, (const char* text, int length), {
    Module.velmorinPrint(UTF8ToString(text, length));
});

bool samepointer(const pc::pointerview& a, const pc::pointerview& b) {
    return a.visible == b.visible && a.x == b.x && a.y == b.y;
}

}  // namespace

webhost::webhost(bool storage) : saves_(storage), pixels_(size_t(pc::SCREEN_WIDTH) * pc::SCREEN_HEIGHT) {}

uint64_t webhost::micros() {
    static const double start = emscripten_get_now();
    return uint64_t((emscripten_get_now() - start) * 1000.0);
}

pc::wallclock webhost::wall() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
            local.tm_sec, int(millis / 10), int64_t(t) + local.tm_gmtoff};
}

void webhost::standardoutput(std::string_view text) {
    if (!open_) pageprint(text.data(), int(text.size()));
}

void webhost::graphicsmode(bool open) {
    open_ = open;
    picture_ = picture();
    dirty_ = open;
}

void webhost::filechanged() {
    saves_.changed();
    startsave();
}

void webhost::savefolder() { filechanged(); }

void webhost::startsave() {
    if (saves_.startnow()) pagesave();
}

void webhost::saved(bool ok) {
    saves_.finished(ok);
    startsave();  // a change made during that save
}

bool webhost::key(std::string_view code, char32_t symbol, unsigned flags, bool down) {
    const keyevent e = domkeyevent(code, symbol, flags, down);
    if (browserkeeps(e, flags)) return false;
    for (const keyentry& entry : translator_.key(e)) keys_.push_back(entry);
    return gametakes(e, flags);
}

void webhost::text(std::string_view utf8) {
    for (const keyentry& entry : translator_.text(utf8)) keys_.push_back(entry);
}

void webhost::mouse(int x, int y, uint16_t buttons) {
    if (!mice_.empty() && mice_.back().buttons == buttons &&
        (mice_.size() > 1 ? mice_[mice_.size() - 2].buttons : buttons_) == buttons) {
        mice_.back() = {x, y, buttons};  // moves merge
        return;
    }
    mice_.push_back({x, y, buttons});
}

bool webhost::feed() {
    bool handed = false;
    if (!keys_.empty() && pc::keyswaiting() == 0) {
        const keyentry k = keys_.front();
        keys_.pop_front();
        if (k.pair)
            pc::pushkeypair(k.first, k.second);
        else
            pc::pushkey(k.first);
        handed = true;
    }
    // A button change waits until the program has polled since the last one, so that every
    // press and release is seen.
    ++sincebutton_;
    while (!mice_.empty()) {
        const mouseitem m = mice_.front();
        const bool change = m.buttons != buttons_;
        if (change && sincebutton_ < BUTTONHOLD && (settle_ < SETTLE || sincebutton_ < SETTLE)) break;
        pc::setmouse(m.x, m.y, m.buttons);
        buttons_ = m.buttons;
        mice_.pop_front();
        handed = true;
        if (change) {
            sincebutton_ = 0;
            break;
        }
    }
    return handed;
}

void webhost::safepoint() {
    const uint64_t now = micros();
    const bool handed = feed();
    const uint64_t changes = pc::videochanges();
    const pc::pointerview pointer = pc::pointer();
    if (changes != seenchanges_ || !samepointer(pointer, seenpointer_)) {
        seenchanges_ = changes;
        seenpointer_ = pointer;
        if (!dirty_) dirtysince_ = now;
        dirty_ = true;
        settle_ = 0;
        idle_ = 0;
    } else {
        ++settle_;
        idle_ = handed ? 0 : idle_ + 1;
    }
    // A frame waits for the program to settle, so that it never shows half a drawing.
    if (open_ && dirty_ && (settle_ >= SETTLE || now - dirtysince_ >= FRAMEGAP)) present();
    if (idle_ >= IDLE && keys_.empty() && mice_.empty())
        pause(now, true);
    else if (now - lastyield_ >= BUSYYIELD)
        pause(now, false);
}

void webhost::present() {
    dirty_ = false;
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

void webhost::pause(uint64_t now, bool idle) {
    idle_ = 0;
    if (open_ && dirty_) present();
    double millis = 0;  // busy: only the page's turn
    if (idle) {
        // Until the next timer tick, unless input comes first.
        const double next = (std::floor(double(now) / TICK_MICROS) + 1) * TICK_MICROS;
        millis = (next - double(now)) / 1000.0;
    }
    pagewait(millis);
    lastyield_ = micros();
}

}  // namespace host::web
