// Host-neutral key events and typed text into BIOS key entries: the one translation that the
// desktop, the browser, the headless host and the built-in input method share.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/core/keys.h"

namespace host {

// One entry for the BIOS ring: a single word, or a GB2312 character's two words that are
// pushed together.
struct keyentry {
    uint16_t first = 0;
    uint16_t second = 0;
    bool pair = false;
    friend bool operator==(const keyentry&, const keyentry&) = default;
};

// A key going down or up. `symbol` is the character the host's layout puts on the key
// (unshifted), for Ctrl+letter; 0 when the host does not know it: the US keyboard's then.
struct keyevent {
    host::key key = key::none;
    modifiers held;
    bool down = true;
    char32_t symbol = 0;
};

// One typed character's entry: a printable ASCII character is one word with scan code `scan`
// (the US keyboard's when 0), any other its GB2312 pair with scan code 0. nullopt for control
// codes and characters without a GB2312 form.
std::optional<keyentry> textentry(char32_t codepoint, uint8_t scan);

// Typed UTF-8 text as entries: `scan` for the first character when the text came from that
// key (non-zero), the US keyboard's for the rest. What textentry() refuses and malformed
// UTF-8 are dropped.
std::vector<keyentry> textentries(std::string_view utf8, uint8_t scan);

// The keyboard controller's count of a test run's presses: a key that goes down counts, also one
// that an input method of the host's own takes before anything is translated; Shift, Ctrl,
// Alt and the keys the BIOS never reports (the logo keys among them) alone do not.
void countpress(const keyevent& e);

// Where the Chinese text now going in comes from, for the keyboard's count of a test run (whose
// figures say nothing when a desktop's method typed: its keys never reach the machine).
enum class origin { pinyin, wubi, desktop, browser };
void textorigin(origin from);

// A host's stream of events, in order. A key that types a character gives nothing by itself
// and leaves its scan code for the text that follows it, until the next key event. While an
// input method composes, keys are its own: they give nothing, and its text has no key behind it.
class translator {
public:
    std::vector<keyentry> key(const keyevent& e);
    std::vector<keyentry> text(std::string_view utf8);
    void compositionstart();
    void compositionend();
    bool composing() const { return composing_; }  // an input method's composition is open

private:
    uint8_t textscan_ = 0;
    bool composing_ = false;
};

}  // namespace host
