// Helpers for the main screen, records and dialog tests: a screen like the program's after
// its start-up, pixel regions, and picture files made on the spot.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "pc/pc.h"
#include "shell/shell.h"
#include "support/harness.h"
#include "toolkit/build.h"
#include "toolkit/toolkit.h"

namespace screentests {

// Graphics mode, softened greys, mouse and the build's glyph source, as start-up sets them.
inline void opengraphics(testing_support::machine& m) {
    startgraphics();
    setgreys();
    mouseinit();
#ifdef VELMORIN_HZ
    m.puthzk16();
    ASSERT_TRUE(fontsetup("hzk16"));
#else
    (void)m;
    ASSERT_TRUE(fontsetup());
#endif
}

// The main screen with its buttons, from the records now in the table.
inline void mainscreen(testing_support::machine& m) {
    opengraphics(m);
    drawmainscreen();
    initmainbuttons();
}

// Colour numbers of the rectangle (x1, y1)-(x2, y2), both corners included, row by row.
inline std::vector<uint8_t> region(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) out.push_back(pc::pixel(x, y));
    return out;
}

// How many pixels of the rectangle have the colour.
inline int count(int x1, int y1, int x2, int y2, uint8_t colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += pc::pixel(x, y) == colour;
    return n;
}

// A picture file's bytes: a width x height image block of one colour.
inline std::string pictureblock(int width, int height, uint8_t colour) {
    std::string block;
    block += char((width - 1) & 0xFF);
    block += char((width - 1) >> 8);
    block += char((height - 1) & 0xFF);
    block += char((height - 1) >> 8);
    const int b = (width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int plane = 3; plane >= 0; --plane)
            for (int i = 0; i < b; ++i) {
                uint8_t bits = 0;
                for (int k = 0; k < 8; ++k)
                    if (i * 8 + k < width && (colour >> plane & 1)) bits |= uint8_t(0x80 >> k);
                block += char(bits);
            }
    return block;
}

// Schedules the characters of a UTF-8 text as keys, one every `gap` microseconds.
inline void typetext(host::headless& h, const std::string& utf8, uint64_t gap = 20'000) {
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        h.after(gap).text(utf8.substr(i, len));
        i += len;
    }
}

inline const char* buildname() { return HZBUILD ? "hz" : "uc"; }

}  // namespace screentests
