// The desktop programs' checks of an installation, for velmorin --check: each part gives one
// line for the player and a status, 0 when the part works.
#pragma once
#include <string>

#include "host/core/bar.h"
#include "host/ime/ime.h"

namespace host {

struct checked {
    int status;  // 0, or STATUS_UNAVAILABLE
    std::string line;
};
constexpr int STATUS_UNAVAILABLE = 69;

// The font file hzk16 as velmorin-hz reads it: every character of GB2312 drawn.
checked checkhzk16(const std::string& file);
// GNU Unifont as velmorin-uc's Chinese system serves it, from the file it reads.
checked checkunifont(const std::string& file);
// The glyphs of GB2312's 6763 characters that a font draws with some ink.
int inkedcharacters(const hanzifont& glyphs);

// The engine's library, opened.
checked checklibrime(const ime::Api& api);
// The engine started on the data folder with a user folder of its own, removed afterwards
// (the player's learning is left alone), and asked for the candidates of a syllable in each
// schema.
checked checkime(const ime::Api& api, const std::string& data);

// A window opened, hidden, as the game opens its own.
checked checkdisplay();

}  // namespace host
