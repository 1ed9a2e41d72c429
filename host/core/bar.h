// The input method's bar as every host shows it: its content as plain text, drawn in colour
// numbers into the band below the game's window, and laid over the presented frame only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace host {

constexpr int BAR_TOP = 451;    // the band the program never draws on: rows 451 to 479
constexpr int BAR_ROWS = 29;
constexpr int BAR_WIDTH = 640;
constexpr uint8_t BAR_CLEAR = 0xFF;  // a bar pixel that leaves the frame's own showing

// What the bar shows. Nothing at all while `shown` is false.
struct barview {
    bool shown = false;
    std::string method;   // 拼音, 五笔86
    bool chinese = true;  // Chinese or English mode
    std::string preedit;  // the letters typed so far
    std::vector<std::string> candidates;  // numbered 1 to 9, then 0
    int highlighted = -1;
    bool earlier = false, later = false;  // pages before and after this one
    std::string message;  // why the method cannot run, shown in its stead
    std::string figures;  // a running test's keystroke figures, at the right end; shown also
                          // while the method is off
    friend bool operator==(const barview&, const barview&) = default;
};

// A 16 x 16 glyph of a GB2312 pair: 16 rows of two bytes, the leftmost pixel the first byte's
// bit 7. False when the font has none.
using hanzifont = std::function<bool(uint8_t first, uint8_t second, uint8_t glyph[32])>;

// The glyphs of a font file in GB2312 order (hzk16), read at the first glyph asked for.
hanzifont hzk16font(std::string path);

struct barfonts {
    const uint8_t* ascii = nullptr;  // 256 glyphs of 8 x 16, one byte a row (the BIOS font)
    hanzifont hanzi;
};

// The band's BAR_WIDTH x BAR_ROWS pixels, row by row: colour numbers of the game's palette,
// BAR_CLEAR where nothing is drawn. Candidates that do not fit are left out.
std::vector<uint8_t> drawbar(const barview& view, const barfonts& fonts);

// A running test's figures as the band shows them: 击键, key presses a second, and 码长, key
// presses a character, "-" where the count says nothing; empty while no test runs.
std::string figuretext(const pc::runfigures& run);

// Lays the band over rows of a 640 x 480 frame of colour numbers: `rows` holds the frame's
// rows [first, first + count).
void overlaybar(uint8_t* rows, int first, int count, const std::vector<uint8_t>& band);

}  // namespace host
