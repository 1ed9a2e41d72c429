// The headless host: a virtual clock, a script of keys, text and mouse states due at virtual
// times through the input routing of every host (the built-in input method included), and the
// screen captured as colour numbers, RGB or a PNG file, as the program left it or composed
// with the input method's bar.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/bar.h"
#include "host/core/pacing.h"
#include "host/core/translator.h"
#include "host/ime/router.h"
#include "pc/pc.h"

namespace host {

// A key pressed and released on a US keyboard with modifiers held. As a number it is the word
// that the press gives the BIOS, for tests that expect a key or push it directly.
struct keystroke {
    constexpr keystroke(host::key k, modifiers m = {}) : key(k), held(m) {}
    constexpr operator uint16_t() const { return usword(key, held); }
    host::key key;
    modifiers held;
};

// Thrown at a safe point when the script is used up and the program kept polling past the limit.
struct scriptexhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class headless : public pc::host, private pacedhost {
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
    // A key as a player presses it: through the translation of every host, with the US
    // layout's character when it types one.
    headless& key(keystroke k);
    headless& key(uint16_t word);  // a word as given, for words no key gives
    // Presses the key at once, as key() does when due: for a call() that reads the input
    // method's bar between keys.
    void press(keystroke k);
    // Typed text through the same translation: ASCII as its key's word (Enter, Tab, Backspace
    // and Esc pressed for their control characters), others as GB2312 pairs pushed together.
    // std::invalid_argument for a character that cannot be typed so.
    headless& text(std::string_view utf8);
    headless& mouse(int x, int y, uint16_t buttons);
    headless& clockjump(uint64_t microseconds);
    headless& call(std::function<void()> action);
    bool scriptdone() const;
    // Virtual time allowed past the end of the script before scriptexhausted (default 30 s).
    void setlimit(uint64_t microseconds);

    // The built-in input method on this data, off until chosen (input().choose()); the bar in
    // these fonts (default: the BIOS font and the Chinese system's glyphs).
    void useime(const std::string& shareddir, const std::string& userdir);
    void setbarfonts(barfonts fonts);
    // A running test's keystroke figures in the band, as the desktop shows them (off here
    // unless a test turns them on).
    void showfigures(bool on) { figures_ = on; }
    ime::router& input() { return *router_; }
    // The frame as a player sees it: the program's screen with the bar over it.
    std::vector<uint8_t> composedcolours() const;
    std::vector<uint32_t> composedrgb() const;

    std::string output() const;  // everything written to standard output
    bool graphicsshown() const;
    // Safe points passed so far; read from another thread too (a watchdog in real time).
    uint64_t safepoints() const { return safepoints_; }

    // Paced as the desktop is: keys, text and mouse states go through the pacing core of every
    // host instead of straight into the PC, frames are counted, and a waiting program sleeps:
    // the clock jumps to the next tick or the next event. Off by default: the clock steps.
    void setpaced(bool on);
    pacing* paced() { return pacing_.get(); }

private:
    uint64_t now() override { return now_; }
    void waituntil(uint64_t wake) override;
    void takeinput() override { rundue(); }
    void present() override {}
    void rundue();
    void push(const std::vector<keyentry>& entries);
    void setmouse(int x, int y, uint16_t buttons);

    struct event {
        uint64_t due;
        std::function<void()> action;
    };
    void schedule(std::function<void()> action);  // at the cursor's time, after its equals
    std::unique_ptr<ime::router> router_;
    barfonts fonts_;
    bool figures_ = false;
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
    std::unique_ptr<pacing> pacing_;
};

// Screen capture.
std::vector<uint8_t> capturecolours();     // 640 x 480 colour numbers, row by row
std::vector<uint32_t> capturergb();        // 640 x 480 0xRRGGBB through palette and DAC
std::vector<uint32_t> torgb(const std::vector<uint8_t>& colours);  // colour numbers so

// The word of an ASCII character typed on a US keyboard (its control characters of Enter,
// Tab, Backspace and Esc included), 0 for one that no key types.
constexpr uint16_t asciikey(char c) {
    if (const key k = controlkey(c); k != key::none) return usword(k, {});
    const uint8_t scan = asciiscan(c);
    return scan ? uint16_t(scan << 8 | uint8_t(c)) : 0;
}

// The named keys tests use.
constexpr keystroke KEY_ENTER{key::enter}, KEY_ESC{key::escape}, KEY_BACKSPACE{key::backspace},
    KEY_TAB{key::tab}, KEY_SHIFTTAB{key::tab, {.shift = true}}, KEY_UP{key::up}, KEY_DOWN{key::down},
    KEY_LEFT{key::left}, KEY_RIGHT{key::right}, KEY_HOME{key::home}, KEY_END{key::end},
    KEY_PGUP{key::pageup}, KEY_PGDN{key::pagedown}, KEY_CTRLBACKSPACE{key::backspace, {.ctrl = true}};

}  // namespace host
