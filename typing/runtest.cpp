// One test run: four model lines ahead in a window of nine rows that wraps, line after line,
// until the player quits in the quit dialog.
#include "toolkit/toolkit.h"
#include "typing/typing.h"

namespace {

void copyline(char* slot) {
    for (int k = 0; k < 61; ++k) slot[k] = linebuffer[k];
}

void closetext() {
    dosclose(textfile);
    textfile = nullptr;
}

}  // namespace

uint8_t runtest(const char* name) {
    runstats.wrong = 0;
    runstats.correct = 0;
    runstats.elapsed = 0;

    // A file that cannot be read, or that has no model text, gives no run: nothing is drawn
    // and the clock is never started, so not even the clock text appears.
    textfile = dosopen(name, "rt");
    if (textfile == nullptr) return 0;
    randomstart();
    if (modeltextfound == 0) {
        closetext();
        return 0;
    }
    runstats.clockrunning = 1;
    historystart(name);

    mousehide();
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(25, 45, 525, 235);
    bar(25, 250, 525, 435);

    char lineslot[4][62] = {};
    for (int k = 0; k < 4; ++k) {
        fetchline();
        copyline(lineslot[k]);
        drawtext(33, int16_t(50 + 20 * k), BLACK, lineslot[k]);
    }

    uint8_t p = 0;  // slot of the line being typed
    uint8_t q = 0;  // row it is typed in
    for (;;) {
        const uint8_t quit = typeline(q, lineslot[p]);
        historyline(lineslot[p], typedline);
        if (quit == 1) {
            closetext();
            historyend();
            return 1;
        }
        fetchline();
        if (linebuffer[0] == 0) {
            // The file lost its model text during the run (changed on disk): no line is left
            // to type, and an empty line would never poll a key, so the run ends here.
            runstats.clockrunning = 0;
            closetext();
            historyend();
            mouseshow();
            return 0;
        }
        copyline(lineslot[p]);
        const uint8_t s = uint8_t((q + 4) % 9);  // the row four below, where the oldest line was
        bar(33, 50 + 20 * s, 520, 66 + 20 * s);
        bar(33, 250 + 20 * s, 520, 266 + 20 * s);
        drawtext(33, int16_t(50 + 20 * s), BLACK, lineslot[p]);
        showstats();
        p = uint8_t((p + 1) % 4);
        q = uint8_t((q + 1) % 9);
    }
}
