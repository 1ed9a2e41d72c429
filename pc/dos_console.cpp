// Standard output and the text cursor. The host always gets the text; while the graphics
// mode is open it also shows on the screen in the BIOS font, as a PC console does.
#include <algorithm>
#include <string_view>

#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/vga.h"

namespace pc {
namespace {

constexpr int CONSOLE_COLUMNS = SCREEN_WIDTH / 8;   // 80
constexpr int CONSOLE_ROWS = SCREEN_HEIGHT / 16;    // 30
constexpr uint8_t CONSOLE_INK = 15;
constexpr uint8_t CONSOLE_PAPER = 0;

struct consolestate {
    int column = 0, row = 0;  // 0-based
};
consolestate console;

void drawcharacter(uint8_t c) {
    const uint8_t* glyph = &biosfont[c * 16];
    int x0 = console.column * 8, y0 = console.row * 16;
    for (int r = 0; r < 16; ++r)
        for (int k = 0; k < 8; ++k)
            setpixel(x0 + k, y0 + r, glyph[r] & (0x80 >> k) ? CONSOLE_INK : CONSOLE_PAPER);
}

// Past the last row nothing more is shown; the console does not scroll the picture.
void show(uint8_t c) {
    switch (c) {
    case '\n':
        console.column = 0;
        ++console.row;
        return;
    case '\r':
        console.column = 0;
        return;
    default:
        if (console.column >= CONSOLE_COLUMNS) {
            console.column = 0;
            ++console.row;
        }
        if (console.row < CONSOLE_ROWS) drawcharacter(c);
        ++console.column;
    }
}

}  // namespace

namespace dos {
void resetconsole() { console = consolestate{}; }
}  // namespace dos

}  // namespace pc

void dosgotoxy(int column, int row) {
    pc::console.column = std::clamp(column, 1, pc::CONSOLE_COLUMNS) - 1;
    pc::console.row = std::clamp(row, 1, pc::CONSOLE_ROWS) - 1;
}

void dosputs(const char* text) {
    if (!text) return;
    std::string_view s(text);
    pc::currenthost().standardoutput(s);
    if (!pc::graphicsopen()) return;
    for (char c : s) pc::show(uint8_t(c));
}

// Standard error is the process's own, as a DOS program's is when it is redirected: it never
// shows on the screen.
void doserrputs(const char* text) {
    if (text) pc::currenthost().standarderror(text);
}
