// The bar's drawing: a line of text in the BIOS font and the build's Chinese font, in the
// game's colours, cut where it would leave the band.
#include "host/core/bar.h"

#include <algorithm>
#include <cstdio>

#include <fstream>
#include <iterator>
#include <memory>

#include "codec/gb2312.h"
#include "codec/utf8.h"

namespace host {
namespace {

// Colour numbers of the game's 16-colour palette.
constexpr uint8_t LIGHTGRAY = 7, LIGHTGREEN = 10, LIGHTCYAN = 11, LIGHTRED = 12, YELLOW = 14, WHITE = 15;
constexpr int MARGIN = 4;
// (29 - 16) / 2 gives 6, so glyphs fill band rows 6 to 21 and cell needs no check on rows, only on
// x.
constexpr int GLYPHTOP = (BAR_ROWS - 16) / 2;
constexpr int PAGEMARKS = 24;  // room kept at the right for the page marks

// Draws into a band of its own that starts out all BAR_CLEAR. It keeps only a reference to the
// fonts, so they must outlive it.
class painter {
public:
    painter(const barfonts& fonts) : fonts_(fonts), band_(size_t(BAR_WIDTH) * BAR_ROWS, BAR_CLEAR) {}

    // The width of a text in pixels: ASCII 8, GB2312 16, anything else as a question mark.
    static int width(std::string_view utf8) {
        // Must count exactly as text() advances, since drawbar places the figures and fits
        // candidates by it.
        int w = 0;
        while (!utf8.empty()) {
            const codec::utf8char c = codec::decodeutf8(utf8);
            // The decoder takes at least one byte even from a malformed sequence, so the loop
            // always ends.
            utf8.remove_prefix(c.length);
            w += c.codepoint && *c.codepoint >= 0x80 && codec::togb2312(*c.codepoint) ? 16 : 8;
        }
        return w;
    }

    // Draws at x; returns the x after it.
    int text(int x, std::string_view utf8, uint8_t colour) {
        while (!utf8.empty()) {
            const codec::utf8char c = codec::decodeutf8(utf8);
            utf8.remove_prefix(c.length);
            const char32_t cp = c.codepoint.value_or(U'?');
            if (cp >= 0x80) {
                if (const auto pair = codec::togb2312(cp)) {
                    uint8_t glyph[32] = {};
                    if (fonts_.hanzi && fonts_.hanzi(pair->first, pair->second, glyph))
                        for (int r = 0; r < 16; ++r) cell(x, r, uint16_t(glyph[2 * r] << 8 | glyph[2 * r + 1]), 16, colour);
                    // Advances even when the font has no glyph: the character leaves a blank of
                    // its full width and the layout holds.
                    x += 16;
                    continue;
                }
            }
            const uint8_t ch = cp >= 0x20 && cp < 0x7F ? uint8_t(cp) : uint8_t('?');
            // The byte moves to the high half because cell reads bit 15 as the leftmost pixel; the
            // zero low half paints nothing.
            if (fonts_.ascii)
                for (int r = 0; r < 16; ++r) cell(x, r, uint16_t(fonts_.ascii[ch * 16 + r] << 8), 16, colour);
            x += 8;
        }
        return x;
    }

    // Gives the band away, so nothing may be drawn afterwards.
    std::vector<uint8_t> take() { return std::move(band_); }

private:
    // One glyph row, bit 15 leftmost, `pixels` wide.
    void cell(int x, int row, uint16_t bits, int pixels, uint8_t colour) {
        uint8_t* out = band_.data() + size_t(GLYPHTOP + row) * BAR_WIDTH;
        for (int i = 0; i < pixels; ++i)
            if (bits >> (15 - i) & 1 && x + i >= 0 && x + i < BAR_WIDTH) out[x + i] = colour;
    }

    const barfonts& fonts_;
    std::vector<uint8_t> band_;
};

}  // namespace

hanzifont hzk16font(std::string path) {
    struct file {
        std::string path;
        bool read = false;
        std::string bytes;
    };
    // Shared, because copies of a std::function copy its captures: all copies use one loaded file.
    auto font = std::make_shared<file>();
    font->path = std::move(path);
    return [font](uint8_t first, uint8_t second, uint8_t glyph[32]) {
        if (!font->read) {
            std::ifstream in(font->path, std::ios::binary);
            font->bytes.assign(std::istreambuf_iterator<char>(in), {});
            // Set even when the file could not be opened; every glyph then fails the size check
            // below, and the file is not tried again.
            font->read = true;
        }
        if (first < 0xA1 || first > 0xFE || second < 0xA1 || second > 0xFE) return false;
        // 94 glyphs of 32 bytes to each first byte: B0h A1h gives (15 * 94 + 0) * 32 = 45120.
        const size_t offset = (size_t(first - 0xA1) * 94 + size_t(second - 0xA1)) * 32;
        if (offset + 32 > font->bytes.size()) return false;
        std::copy_n(font->bytes.data() + offset, 32, glyph);
        return true;
    };
}

std::vector<uint8_t> drawbar(const barview& view, const barfonts& fonts) {
    painter p(fonts);
    // Candidates end at 612 without figures. Figures 160 pixels wide start at 476 and pull the
    // limit back to 436, leaving 24 for the page marks and 16 clear.
    int right = BAR_WIDTH - MARGIN - PAGEMARKS;
    if (!view.figures.empty()) {
        const int at = BAR_WIDTH - MARGIN - painter::width(view.figures);
        p.text(at, view.figures, LIGHTGREEN);
        right = at - 16 - PAGEMARKS;
    }
    // Comes after the figures, which show even with the method off.
    if (!view.shown) return p.take();
    int x = p.text(MARGIN, "[" + view.method + (view.chinese ? " 中]" : " 英]"), LIGHTCYAN);
    if (!view.message.empty()) {
        p.text(x + 8, view.message, LIGHTRED);
        return p.take();
    }
    if (!view.preedit.empty()) x = p.text(x + 8, view.preedit, WHITE);
    x += 16;
    for (size_t i = 0; i < view.candidates.size() && i < 10; ++i) {
        // The tenth candidate, i = 9, gets the label "0.".
        const std::string label = std::to_string((i + 1) % 10) + ".";
        const std::string& text = view.candidates[i];
        // Stops at the first that does not fit rather than trying shorter ones, so the numbers
        // shown have no gaps.
        if (x + painter::width(label) + painter::width(text) > right) break;
        x = p.text(x, label, LIGHTGRAY);
        x = p.text(x, text, int(i) == view.highlighted ? YELLOW : WHITE) + 12;
    }
    if (view.earlier) p.text(right + 4, "<", LIGHTGRAY);
    if (view.later) p.text(right + 4 + 12, ">", LIGHTGRAY);
    return p.take();
}

std::string figuretext(const pc::runfigures& run) {
    if (!run.inrun) return {};
    auto ratio = [&](uint32_t over) {
        if (run.unknown || over == 0) return std::string("-");
        // Rounds to the nearest hundredth in whole numbers: 2 presses over 3 give (200 + 1) / 3 =
        // 67, shown as 0.67. The 64-bit product keeps presses * 100 from overflowing.
        const uint32_t hundredths = uint32_t((uint64_t(run.presses) * 100 + over / 2) / over);
        char text[16];
        std::snprintf(text, sizeof text, "%u.%02u", hundredths / 100, hundredths % 100);
        return std::string(text);
    };
    return "击键 " + ratio(run.seconds) + "  码长 " + ratio(run.entries);
}

void overlaybar(uint8_t* rows, int first, int count, const std::vector<uint8_t>& band) {
    if (band.size() != size_t(BAR_WIDTH) * BAR_ROWS) return;
    // Visits only the rows that both the slice and the band cover: with first 440 and count 20,
    // rows 451 to 459, the first of them 11 rows into `rows`.
    for (int y = std::max(first, BAR_TOP); y < std::min(first + count, BAR_TOP + BAR_ROWS); ++y) {
        const uint8_t* bar = band.data() + size_t(y - BAR_TOP) * BAR_WIDTH;
        uint8_t* out = rows + size_t(y - first) * BAR_WIDTH;
        for (int x = 0; x < BAR_WIDTH; ++x)
            if (bar[x] != BAR_CLEAR) out[x] = bar[x];
    }
}

}  // namespace host
