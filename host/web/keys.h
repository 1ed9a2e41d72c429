// The browser's keys (KeyboardEvent.code and its modifier flags) to host/core's key events,
// and which keys the page hands to the game rather than to the browser or its text field.
#pragma once
#include <string_view>

#include "host/core/translator.h"

namespace host::web {

// The page's modifier flags, as page.js packs them.
enum domflags : unsigned { DOM_SHIFT = 1, DOM_CTRL = 2, DOM_ALT = 4, DOM_META = 8, DOM_NUMLOCK = 16 };

host::key domkey(std::string_view code);  // key::none for a code no PC key has
keyevent domkeyevent(std::string_view code, char32_t symbol, unsigned flags, bool down);

// Keys the browser keeps for itself: closing, opening and switching tabs and windows,
// reloading, the address bar, fullscreen and the developer tools. The game never sees them.
bool browserkeeps(const keyevent& e, unsigned flags);

// Whether the page stops the browser's own handling of a key the game takes: keys that give
// a BIOS word by themselves (Enter, Esc, Tab, Backspace, arrows, F1-F10, Ctrl+letter). Keys
// that type characters are left to the text field, whose input events carry their text.
bool gametakes(const keyevent& e, unsigned flags);

}  // namespace host::web
