// Typing one model line: entries joined from the keyboard's bytes, judged at once, taken back
// with Backspace; Esc opens the quit dialog. Also the panel's number fields.
#include "toolkit/build.h"
#include "toolkit/toolkit.h"
#include "typing/digits.h"
#include "typing/typing.h"

char typedline[62] = {};

namespace {

constexpr uint8_t SCAN_ESC = 0x01;
constexpr uint8_t SCAN_BACKSPACE = 0x0E;

// One model character as a string of its own, so that drawtext stops after it.
struct pairtext {
    char s[3];
    explicit pairtext(const char* at) : s{at[0], at[0] ? at[1] : char(0), 0} {}
    operator const char*() const { return s; }
};

// The counts in the panel, and as the run's figures for what the host shows under the screen.
void showcorrect() {
    numfield(570, 280, int16_t(runstats.correct & 0xFFFF), 5, BLUE);
    historyfigures();
}
void showwrong() {
    numfield(570, 305, int16_t(runstats.wrong), 5, LIGHTRED);
    historyfigures();
}

}  // namespace

uint8_t typeline(uint8_t row, const char* model) {
    for (char& c : typedline) c = 0;
    uint16_t n = 0;
    while (model[n] != 0) ++n;
    const int16_t ym = int16_t(50 + 20 * row);
    const int16_t yt = int16_t(ym + 200);
    uint16_t i = 0;

    while (i < n) {
        const int16_t x = int16_t(33 + 8 * i);
        pollkey();
        caretblink(x, yt);
        // The key of this pass: the quit dialog polls keys of its own, and the pass goes on
        // with this one after it.
        const uint16_t key = keystate;
        if (int16_t(key) <= 0) continue;
        const uint8_t scan = uint8_t(key >> 8);
        const uint8_t b = uint8_t(key & 0xFF);

        if (scan == SCAN_ESC) {
            if constexpr (!HZBUILD) {
                // The erase also paints over the model character under the caret's upper lines.
                careterase(x, yt);
                drawtext(x, ym, BLACK, pairtext(model + i));
            }
            if (quitdialog() == 1) return 1;
        }

        if (scan == SCAN_BACKSPACE && i > 0) {
            historybackspace();
            if (typedline[i - 2] == model[i - 2] && typedline[i - 1] == model[i - 1]) {
                --runstats.correct;
                showcorrect();
            } else {
                --runstats.wrong;
                showwrong();
            }
            careterase(x, yt);
            i = uint16_t(i - 2);
            typedline[i] = 0;
            bar(33 + 8 * i, yt, 49 + 8 * i, yt + 16);
            drawtext(int16_t(33 + 8 * i), ym, BLACK, pairtext(model + i));
            if constexpr (!HZBUILD) drawtext(int16_t(49 + 8 * i), ym, BLACK, pairtext(model + i + 2));
            continue;
        }

        if (b <= 0x1F) continue;
        if (b == 0x20 && i > 0 && uint8_t(typedline[i - 2]) == 0x20) continue;

        typedline[i++] = char(b);
        const bool doublebyte = b > 0xA0;
        if (doublebyte) {
            // The trail byte is the very next key if the input method has put it there already.
            pollkey();
            typedline[i] = char(keystate & 0xFF);
        } else {
            typedline[i] = ' ';
        }
        ++i;
        const int16_t at = int16_t(33 + 8 * (i - 2));
        careterase(at, yt);
        drawtext(at, yt, BLACK, typedline + i - 2);
        uint8_t colour;
        if (doublebyte && typedline[i - 2] == model[i - 2] && typedline[i - 1] == model[i - 1]) {
            ++runstats.correct;
            showcorrect();
            colour = LIGHTBLUE;
        } else {
            ++runstats.wrong;
            showwrong();
            colour = LIGHTRED;
        }
        drawtext(at, ym, colour, pairtext(model + i - 2));
    }
    return 0;
}

void numfield(int16_t x, int16_t y, int16_t value, uint8_t cells, uint8_t colour) {
    if constexpr (HZBUILD) colour = LIGHTGREEN;  // this build's field has one colour
    char text[8];
    char* digits = text;
    uint32_t magnitude = uint32_t(value);
    if (value < 0) {
        *digits++ = '-';
        magnitude = uint32_t(-int32_t(value));
    }
    putdecimal(digits, magnitude);
    bar(x, y, x + 8 * cells, y + 16);
    drawtext(x, y, colour, text);
}
