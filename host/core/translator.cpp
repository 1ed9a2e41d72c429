// Key events and text to BIOS key entries, through the shared UTF-8 reader and GB2312 codec.
#include "host/core/translator.h"

#include "codec/gb2312.h"
#include "codec/utf8.h"
#include "pc/pc.h"

namespace host {

// Turns key presses and typed text into BIOS key entries. For a key with a BIOS word, key()
// returns the entry at once; for another it keeps the scan code, which the next text() uses for
// its first character and then clears, so text must arrive before any further key event. An ASCII
// entry has the scan code in its high byte and the character in its low one.
std::optional<keyentry> textentry(char32_t codepoint, uint8_t scan) {
    if (codepoint < 0x80) {
        if (codepoint < 0x20 || codepoint == 0x7F) return std::nullopt;
        const uint8_t s = scan ? scan : asciiscan(char(codepoint));
        return keyentry{uint16_t(s << 8 | codepoint), 0, false};
    }
    const auto pair = codec::togb2312(codepoint);
    if (!pair) return std::nullopt;
    return keyentry{pair->first, pair->second, true};
}

std::vector<keyentry> textentries(std::string_view utf8, uint8_t scan) {
    std::vector<keyentry> entries;
    for (bool first = true; !utf8.empty(); first = false) {
        const codec::utf8char c = codec::decodeutf8(utf8);
        if (c.codepoint)
            if (auto entry = textentry(*c.codepoint, first ? scan : 0)) entries.push_back(*entry);
        utf8.remove_prefix(c.length);
    }
    return entries;
}

namespace {

// Shift, Ctrl and Alt alone are no presses; nor are the keys the BIOS never reports, the logo
// keys among them.
bool counts(key k) {
    switch (k) {
    case key::none: case key::leftshift: case key::rightshift: case key::leftctrl:
    case key::rightctrl: case key::leftalt: case key::rightalt:
        return false;
    default: return true;
    }
}

}  // namespace

void countpress(const keyevent& e) {
    if (e.down && counts(e.key)) pc::keypressed();
}

void textorigin(origin from) {
    switch (from) {
    case origin::pinyin: pc::textfrom(pc::textsource::pinyin); break;
    case origin::wubi: pc::textfrom(pc::textsource::wubi); break;
    case origin::desktop: pc::textfrom(pc::textsource::desktop); break;
    case origin::browser: pc::textfrom(pc::textsource::browser); break;
    }
}

std::vector<keyentry> translator::key(const keyevent& e) {
    // The keyboard controller sees every press, also those an input method then takes.
    countpress(e);
    textscan_ = 0;
    if (!e.down || composing_) return {};
    if (const uint16_t word = biosword(e.key, e.held, e.symbol)) return {{word, 0, false}};
    textscan_ = textscan(e.key);
    return {};
}

std::vector<keyentry> translator::text(std::string_view utf8) {
    const uint8_t scan = composing_ ? 0 : textscan_;
    textscan_ = 0;
    return textentries(utf8, scan);
}

void translator::compositionstart() {
    composing_ = true;
    textscan_ = 0;
}

void translator::compositionend() { composing_ = false; }

}  // namespace host
