// The name entry at start-up: a box on the main screen, an edit field of at most 8 bytes,
// and the confirmed name shown in the side panel's first box.
#include <cstring>

#include "records/records.h"
#include "toolkit/build.h"
#include "toolkit/gbtext.h"
#include "toolkit/toolkit.h"

char playername[10] = {};

namespace {

constexpr uint8_t NAMEROOM = 8;

bool highbyte(char c) { return uint8_t(c) > 0xA0; }

// True when the name ends in the first byte of a character whose second byte is still to
// come; pairs are counted from the start of the name.
bool leadopen(uint8_t n) {
    uint8_t i = 0;
    while (i < n) {
        if (highbyte(playername[i])) {
            if (i + 1 == n) return true;
            if (highbyte(playername[i + 1])) {
                i += 2;
                continue;
            }
        }
        ++i;
    }
    return false;
}

void showfield() {
    mousehide();
    setfillstyle(SOLID_FILL, WHITE);
    bar(91, 131, 199, 149);
    drawtext(95, 132, BLACK, playername);
    mouseshow();
}

}  // namespace

void askname() {
    std::memset(playername, 0, sizeof playername);
    mousehide();
    bevel(81, 88, 250, 200, 0);
    bevel(80, 87, 251, 201, 0);
    drawtext(90, 100, BLACK, gb("请问尊姓大名:"));
    drawtext(110, 160, BLACK, gb("输入完成请回车"));
    setfillstyle(SOLID_FILL, WHITE);
    bar(91, 131, 199, 149);
    setcolor(BLUE);
    rectangle(90, 130, 200, 150);
    mouseshow();

    uint8_t n = 0;
    for (;;) {
        caretblink(int16_t(95 + 8 * n), 132);
        pollkey();
        if (keystate == 0) continue;
        if (keyascii() == 0x0D && n > 0) {
            paneltext(205, playername, HZBUILD ? BLUE : LIGHTBLUE);
            mousehide();
            setfillstyle(SOLID_FILL, LIGHTGRAY);
            bar(80, 87, 251, 201);
            mouseshow();
            return;
        }
        if (keyscan() == 0x0E) {
            if (n > 0) {
                char removed = playername[--n];
                playername[n] = 0;
                // The second byte of a Chinese character takes its first byte with it.
                if (highbyte(removed) && n > 0) playername[--n] = 0;
            }
        } else if (n < NAMEROOM && keyascii() > 0x1F) {
            // A first byte needs room for its second: at 7 bytes it is refused, and so is
            // the second byte that follows it, so no half character enters the name.
            bool refused = highbyte(char(keyascii())) && n == NAMEROOM - 1 && !leadopen(n);
            if (!refused) playername[n++] = char(keyascii());
        }
        playername[n] = 0;
        showfield();
    }
}
