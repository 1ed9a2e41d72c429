// Key names of the input method tests and their typist: a single character is its own key,
// and the others take their X keysym names.
#pragma once

#include <cstdint>
#include <string>

#include "host/ime/ime.h"

inline std::uint32_t keycode(const std::string& name) {
    if (name.size() == 1) return static_cast<unsigned char>(name[0]);
    if (name == "Space") return ' ';
    if (name == "BackSpace") return ime::key::backspace;
    if (name == "Return") return ime::key::enter;
    if (name == "Escape") return ime::key::escape;
    if (name == "Page_Up") return ime::key::pageup;
    if (name == "Page_Down") return ime::key::pagedown;
    if (name == "Shift") return ime::key::shift;
    return 0;
}
