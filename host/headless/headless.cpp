// The headless host: virtual clock, scripted input, screen capture.
#include "host/headless/headless.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "codec/utf8.h"

namespace host {
namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysfromcivil(int64_t y, int m, int d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilfromdays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

std::string seconds(uint64_t micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", double(micros) / 1e6);
    return text;
}

// Into the keyboard BIOS, a GB2312 character's two words together.
void push(const std::vector<keyentry>& entries) {
    for (const keyentry& e : entries) {
        if (e.pair)
            pc::pushkeypair(e.first, e.second);
        else
            pc::pushkey(e.first);
    }
}

}  // namespace

headless::headless() { start_ = {2026, 12, 22, 9, 0, 0, 0, 0}; }

uint64_t headless::micros() { return now_; }

pc::wallclock headless::wall() {
    int64_t startdays = daysfromcivil(start_.year, start_.month, start_.day);
    int64_t startcs = ((startdays * 24 + start_.hour) * 60 + start_.minute) * 6000 +
                      start_.second * 100 + start_.hundredths;
    int64_t cs = startcs + int64_t(now_ / 10000);
    pc::wallclock w;
    int64_t days = cs / 8640000, inday = cs % 8640000;
    if (inday < 0) inday += 8640000, --days;
    civilfromdays(days, w.year, w.month, w.day);
    w.hour = int(inday / 360000);
    w.minute = int(inday / 6000 % 60);
    w.second = int(inday / 100 % 60);
    w.hundredths = int(inday % 100);
    w.epoch = cs / 100;
    return w;
}

void headless::safepoint() {
    ++safepoints_;
    now_ += step_;
    while (next_ < script_.size() && script_[next_].due <= now_) {
        auto action = std::move(script_[next_].action);
        ++next_;
        action();
        if (next_ == script_.size()) doneat_ = std::max(now_, doneat_);
    }
    if (next_ == script_.size() && now_ > doneat_ + limit_) {
        throw scriptexhausted("headless host: the script ended at " + seconds(doneat_) +
                              " of virtual time, and the program was still running " +
                              seconds(limit_) + " later (at " + seconds(now_) +
                              "); the run waits for input the script does not give, or "
                              "needs a longer setlimit()");
    }
}

void headless::graphicsmode(bool open) { graphics_ = open; }

void headless::standardoutput(std::string_view text) { output_.append(text); }

void headless::setstep(uint64_t microseconds) { step_ = microseconds; }
void headless::jump(uint64_t microseconds) { now_ += microseconds; }
void headless::setwallstart(const pc::wallclock& start) { start_ = start; }

headless& headless::at(uint64_t microseconds) {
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
    schedule([word] { pc::pushkey(word); });
    return *this;
}

// Down, the character the US layout types with it, up: the events of a desktop.
void headless::press(keystroke k) {
    push(translator_.key({k.key, k.held, true, 0}));
    if (const char c = ustext(k.key, k.held)) push(translator_.text(std::string(1, c)));
    push(translator_.key({k.key, k.held, false, 0}));
}

headless& headless::text(std::string_view utf8) {
    // Checked now, so that a text the PC cannot take fails where the test wrote it.
    struct typed {
        ::host::key control;  // pressed for a control character
        std::string character;
    };
    std::vector<typed> steps;
    while (!utf8.empty()) {
        const codec::utf8char c = codec::decodeutf8(utf8);
        const std::string character(utf8.substr(0, c.length));
        utf8.remove_prefix(c.length);
        const ::host::key control = c.codepoint && *c.codepoint < 0x80 ? controlkey(char(*c.codepoint)) : key::none;
        if (control == key::none && !(c.codepoint && textentry(*c.codepoint, 0)))
            throw std::invalid_argument("headless host: \"" + character + "\" has no key or GB2312 form to type");
        steps.push_back({control, character});
    }
    schedule([this, steps] {
        for (const typed& step : steps) {
            if (step.control != key::none)
                press({step.control});
            else
                push(translator_.text(step.character));
        }
    });
    return *this;
}

headless& headless::mouse(int x, int y, uint16_t buttons) {
    schedule([x, y, buttons] { pc::setmouse(x, y, buttons); });
    return *this;
}

headless& headless::clockjump(uint64_t microseconds) {
    schedule([this, microseconds] { jump(microseconds); });
    return *this;
}

headless& headless::call(std::function<void()> action) {
    schedule(std::move(action));
    return *this;
}

// Kept in order of time; events of the same time stay in the order they were given.
void headless::schedule(std::function<void()> action) {
    auto place = std::upper_bound(script_.begin() + ptrdiff_t(next_), script_.end(), cursor_,
                                  [](uint64_t due, const event& e) { return due < e.due; });
    script_.insert(place, event{cursor_, std::move(action)});
}

bool headless::scriptdone() const { return next_ >= script_.size(); }
void headless::setlimit(uint64_t microseconds) { limit_ = microseconds; }
std::string headless::output() const { return output_; }
bool headless::graphicsshown() const { return graphics_; }

std::vector<uint8_t> capturecolours() {
    std::vector<uint8_t> out(size_t(pc::SCREEN_WIDTH) * pc::SCREEN_HEIGHT);
    pc::frame(out.data());
    return out;
}

std::vector<uint32_t> capturergb() {
    uint32_t colours[16];
    pc::currentcolours(colours);
    std::vector<uint8_t> numbers = capturecolours();
    std::vector<uint32_t> out(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) out[i] = colours[numbers[i] & 15];
    return out;
}

bool savepng(const std::string& path) {
    std::vector<uint32_t> rgb = capturergb();
    std::vector<uint8_t> bytes(rgb.size() * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        bytes[3 * i] = uint8_t(rgb[i] >> 16);
        bytes[3 * i + 1] = uint8_t(rgb[i] >> 8);
        bytes[3 * i + 2] = uint8_t(rgb[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = pc::SCREEN_WIDTH;
    image.height = pc::SCREEN_HEIGHT;
    image.format = PNG_FORMAT_RGB;
    bool ok = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

bool loadpng(const std::string& path, std::vector<uint32_t>& rgb, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = int(image.width);
    height = int(image.height);
    rgb.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return true;
}

}  // namespace host
