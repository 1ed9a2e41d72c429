// The headless host: a virtual clock, a script of keys, text and mouse states due at virtual
// times, and the screen captured as colour numbers, RGB or a PNG file.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"

namespace host {

// Thrown at a safe point when the script is used up and the program kept polling past the limit.
struct scriptexhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class headless : public pc::host {
public:
    headless();

    uint64_t micros() override;
    pc::wallclock wall() override;
    void safepoint() override;
    void graphicsmode(bool open) override;
    void standardoutput(std::string_view text) override;

    // Clock: `step` microseconds pass at every safe point (default 1000); jump() moves it now.
    void setstep(uint64_t microseconds);
    void jump(uint64_t microseconds);
    // The local date and time at virtual time 0 (default 2026-12-22 09:00:00.00).
    void setwallstart(const pc::wallclock& start);

    // Script. Each event is due at an absolute virtual time: at() sets it, after() adds to the
    // time of the previous event. Events fire at the first safe point at or past their time.
    headless& at(uint64_t microseconds);
    headless& after(uint64_t microseconds);
    headless& key(uint16_t word);
    headless& text(std::string_view utf8);  // ASCII: one word with its key's scan code;
                                            // others: GB2312 pair pushed together
    headless& mouse(int x, int y, uint16_t buttons);
    headless& clockjump(uint64_t microseconds);
    headless& call(std::function<void()> action);
    bool scriptdone() const;
    // Virtual time allowed past the end of the script before scriptexhausted (default 30 s).
    void setlimit(uint64_t microseconds);

    std::string output() const;  // everything written to standard output
    bool graphicsshown() const;
    // Safe points passed so far; read from another thread too (a watchdog in real time).
    uint64_t safepoints() const { return safepoints_; }

private:
    struct event {
        uint64_t due;
        std::function<void()> action;
    };
    void schedule(std::function<void()> action);  // at the cursor's time, after its equals
    std::vector<event> script_;
    size_t next_ = 0;
    uint64_t cursor_ = 0;
    uint64_t now_ = 0;
    uint64_t step_ = 1000;
    uint64_t limit_ = 30'000'000;
    uint64_t doneat_ = 0;
    pc::wallclock start_;
    std::string output_;
    bool graphics_ = false;
    std::atomic<uint64_t> safepoints_{0};
};

// Screen capture.
std::vector<uint8_t> capturecolours();     // 640 x 480 colour numbers, row by row
std::vector<uint32_t> capturergb();        // 640 x 480 0xRRGGBB through palette and DAC
bool savepng(const std::string& path);     // RGB capture as a PNG file
bool loadpng(const std::string& path, std::vector<uint32_t>& rgb, int& width, int& height);

// Key words of the PC keyboard for ASCII characters and the named keys tests use.
uint16_t asciikey(char c);
constexpr uint16_t KEY_ENTER = 0x1C0D, KEY_ESC = 0x011B, KEY_BACKSPACE = 0x0E08,
                   KEY_TAB = 0x0F09, KEY_SHIFTTAB = 0x0F00, KEY_UP = 0x4800,
                   KEY_DOWN = 0x5000, KEY_LEFT = 0x4B00, KEY_RIGHT = 0x4D00,
                   KEY_HOME = 0x4700, KEY_END = 0x4F00, KEY_PGUP = 0x4900,
                   KEY_PGDN = 0x5100, KEY_CTRLBACKSPACE = 0x0E7F;

}  // namespace host
