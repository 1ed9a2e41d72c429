// The headless host: virtual clock, scripted input, screen capture.
#include "host/headless/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "codec/utf8.h"

namespace host {
namespace {

std::string seconds(uint64_t micros) {
    // Even the largest uint64_t gives 14 digits before the point, so 32 bytes hold it; 1,500,000
    // becomes "1.500 s".
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", double(micros) / 1e6);
    return text;
}

}  // namespace

// Into the keyboard BIOS, a GB2312 character's two words together; or to the pacing core.
void headless::push(const std::vector<keyentry>& entries) {
    for (const keyentry& e : entries) {
        // Paced, entries only queue here, stamped with virtual time, and feed() hands over one
        // whenever the BIOS ring is empty. Unpaced, they all go in at once.
        if (pacing_)
            pacing_->key(e, now_);
        else if (e.pair)
            pc::pushkeypair(e.first, e.second);
        else
            pc::pushkey(e.first);
    }
}

void headless::setmouse(int x, int y, uint16_t buttons) {
    if (pacing_)
        pacing_->mouse(x, y, buttons, false);
    else
        pc::setmouse(x, y, buttons);
}

void headless::setpaced(bool on) {
    // The cast is made here because pacedhost is a private base, which make_unique could not
    // convert to itself. Either way the old core goes, with any input still queued in it.
    pacing_ = on ? std::make_unique<pacing>(static_cast<pacedhost&>(*this)) : nullptr;
    if (pacing_) pacing_->reset(16'667);
}

void headless::waituntil(uint64_t wake) {
    // Sleeping is a jump of the clock, cut short by the next event: at 5,000 with wake 50,000 and
    // an event due at 20,000 it ends at 20,000. The event itself runs at a later safe point. An
    // overdue event must not turn the clock back, hence the max below.
    if (next_ < script_.size()) wake = std::min(wake, script_[next_].due);
    now_ = std::max(now_, wake);
}

headless::headless() : router_(std::make_unique<ime::router>()) {
    start_ = {2026, 12, 22, 9, 0, 0, 0, 0};
    fonts_.ascii = pc::biosfont;
    fonts_.hanzi = pc::chineseglyph;
}

void headless::useime(const std::string& shareddir, const std::string& userdir) {
    // The old router is destroyed, so a reference taken from input() earlier is no longer valid.
    router_ = std::make_unique<ime::router>(&ime::rime(), shareddir, userdir);
}

void headless::setbarfonts(barfonts fonts) { fonts_ = std::move(fonts); }

std::vector<uint8_t> headless::composedcolours() const {
    std::vector<uint8_t> out = capturecolours();
    barview view = router_->bar();
    if (figures_) view.figures = figuretext(pc::currentrun());
    overlaybar(out.data(), 0, pc::SCREEN_HEIGHT, drawbar(view, fonts_));
    return out;
}

std::vector<uint32_t> headless::composedrgb() const { return torgb(composedcolours()); }

uint64_t headless::micros() { return now_; }

pc::wallclock headless::wall() {
    using std::chrono::days, std::chrono::hours, std::chrono::minutes, std::chrono::seconds,
        std::chrono::microseconds, std::chrono::sys_days, std::chrono::sys_time, std::chrono::year;
    using centiseconds = std::chrono::duration<int64_t, std::centi>;
    // Local time is computed as if it were UTC, so no time zone or daylight saving of the real
    // machine enters: 09:00 plus 15 virtual hours is 00:00 of the next day.
    const sys_days startday{year{start_.year} / start_.month / start_.day};
    const sys_time<centiseconds> start = startday + hours{start_.hour} + minutes{start_.minute} +
                                         seconds{start_.second} + centiseconds{start_.hundredths};
    // Cut down to whole hundredths: 1,239,999 microseconds add 1.23 s.
    const auto now = start + std::chrono::duration_cast<centiseconds>(microseconds{int64_t(now_)});
    const sys_days today = std::chrono::floor<days>(now);
    const std::chrono::year_month_day date{today};
    const std::chrono::hh_mm_ss time{now - today};
    pc::wallclock w;
    w.year = int(date.year());
    w.month = int(unsigned(date.month()));
    w.day = int(unsigned(date.day()));
    w.hour = int(time.hours().count());
    w.minute = int(time.minutes().count());
    w.second = int(time.seconds().count());
    w.hundredths = int(time.subseconds().count());
    // Counts local seconds, as localwallclock() does; the epoch field of start_ is not used.
    w.epoch = std::chrono::floor<seconds>(now).time_since_epoch().count();
    return w;
}

void headless::safepoint() {
    ++safepoints_;
    // Time passes before events are looked at, so one due exactly at the new time fires in this
    // safe point.
    now_ += step_;
    if (pacing_)
        pacing_->safepoint();  // runs what is due through takeinput()
    else
        rundue();
    // The limit runs from the last event, or from 0 with an empty script: with the default 30 s, a
    // script that ended at 2 s throws at the first safe point past 32 s.
    if (next_ == script_.size() && now_ > doneat_ + limit_) {
        throw scriptexhausted("headless host: the script ended at " + seconds(doneat_) +
                              " of virtual time, and the program was still running " +
                              seconds(limit_) + " later (at " + seconds(now_) +
                              "); the run waits for input the script does not give, or "
                              "needs a longer setlimit()");
    }
}

void headless::rundue() {
    while (next_ < script_.size() && script_[next_].due <= now_) {
        // Moved out and stepped past before it runs, because an action may schedule more events,
        // and that insertion can reallocate script_ or shift its elements.
        auto action = std::move(script_[next_].action);
        ++next_;
        action();
        // Checked after the action, which may have moved the clock or lengthened the script.
        if (next_ == script_.size()) doneat_ = std::max(now_, doneat_);
    }
}

void headless::graphicsmode(bool open) { graphics_ = open; }

void headless::standardoutput(std::string_view text) { output_.append(text); }

void headless::setstep(uint64_t microseconds) { step_ = microseconds; }
void headless::jump(uint64_t microseconds) { now_ += microseconds; }
void headless::setwallstart(const pc::wallclock& start) { start_ = start; }

headless& headless::at(uint64_t microseconds) {
    // The cursor stays until moved again: at(1000).key(a).after(500).key(b).key(c) puts a at 1000
    // and both b and c at 1500.
    cursor_ = microseconds;
    return *this;
}

headless& headless::after(uint64_t microseconds) {
    cursor_ += microseconds;
    return *this;
}

headless& headless::key(keystroke k) {
    schedule([this, k] { press(k); });
    return *this;
}

headless& headless::key(uint16_t word) {
    // Goes round the router, so neither the translation nor the input method sees it.
    schedule([this, word] { push({keyentry{word, 0, false}}); });
    return *this;
}

// Down, the character the US layout types with it, up: the events of a desktop.
void headless::press(keystroke k) {
    // The order matters: the translator keeps the key's scan code only until the next key event,
    // so the text has to come before the release.
    push(router_->key({k.key, k.held, true, 0}));
    if (const char c = ustext(k.key, k.held)) push(router_->text(std::string(1, c)));
    push(router_->key({k.key, k.held, false, 0}));
}

headless& headless::text(std::string_view utf8) {
    // Checked now, so that a text the PC cannot take fails where the test wrote it.
    struct typed {
        ::host::key control;  // pressed for a control character
        // An owned copy, since the caller's view may be gone when the event fires.
        std::string character;
    };
    std::vector<typed> steps;
    while (!utf8.empty()) {
        const codec::utf8char c = codec::decodeutf8(utf8);
        const std::string character(utf8.substr(0, c.length));
        utf8.remove_prefix(c.length);
        // Malformed UTF-8 has no code point, so it ends as key::none and is refused below.
        const ::host::key control = c.codepoint && *c.codepoint < 0x80 ? controlkey(char(*c.codepoint)) : key::none;
        if (control == key::none && !(c.codepoint && textentry(*c.codepoint, 0)))
            throw std::invalid_argument("headless host: \"" + character + "\" has no key or GB2312 form to type");
        steps.push_back({control, character});
    }
    // The whole text is one event, so all its characters are typed at the same virtual time.
    schedule([this, steps] {
        for (const typed& step : steps) {
            if (step.control != key::none)
                press({step.control});
            else
                push(router_->text(step.character));
        }
    });
    return *this;
}

headless& headless::mouse(int x, int y, uint16_t buttons) {
    schedule([this, x, y, buttons] { setmouse(x, y, buttons); });
    return *this;
}

headless& headless::clockjump(uint64_t microseconds) {
    // Later events keep their absolute times; those jumped over run in the same rundue() loop, in
    // order.
    schedule([this, microseconds] { jump(microseconds); });
    return *this;
}

headless& headless::call(std::function<void()> action) {
    schedule(std::move(action));
    return *this;
}

// Kept in order of time; events of the same time stay in the order they were given.
void headless::schedule(std::function<void()> action) {
    // The search starts at next_, so an event timed in the past still goes among those to come.
    // With 1000, 2000 and 3000 waiting, another 2000 lands just before 3000.
    auto place = std::upper_bound(script_.begin() + ptrdiff_t(next_), script_.end(), cursor_,
                                  [](uint64_t due, const event& e) { return due < e.due; });
    script_.insert(place, event{cursor_, std::move(action)});
}

// Already true while the last action runs; when paced, its input may still be queued in the core.
bool headless::scriptdone() const { return next_ >= script_.size(); }
void headless::setlimit(uint64_t microseconds) { limit_ = microseconds; }
std::string headless::output() const { return output_; }
bool headless::graphicsshown() const { return graphics_; }

std::vector<uint8_t> capturecolours() {
    std::vector<uint8_t> out(size_t(pc::SCREEN_WIDTH) * pc::SCREEN_HEIGHT);
    pc::frame(out.data());
    return out;
}

std::vector<uint32_t> capturergb() { return torgb(capturecolours()); }

std::vector<uint32_t> torgb(const std::vector<uint8_t>& numbers) {
    uint32_t colours[16];
    // The colours are those of now, not of when the numbers were captured, so convert before the
    // program changes its palette.
    pc::currentcolours(colours);
    std::vector<uint32_t> out(numbers.size());
    // The mask keeps the index inside the 16 colours.
    for (size_t i = 0; i < numbers.size(); ++i) out[i] = colours[numbers[i] & 15];
    return out;
}

}  // namespace host
