// The program's entry: each build's start-up checks and order, the main menu loop, shutdown,
// and the start values of every subsystem.
#include "dialogs/dialogs.h"
#include "records/records.h"
#include "shell/shell.h"
#include "toolkit/build.h"
#include "typing/typing.h"

void startgraphics() {
    registerbgidriver(egavgadriver);  // linked in: no driver file is read
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
}

void setgreys() {
    struct grey {
        uint8_t index, level;
    };
    static constexpr grey greys[3] = {{56, 32}, {7, 48}, {63, 56}};  // DARKGRAY, LIGHTGRAY, WHITE
    for (const grey& g : greys) {
        regpack r;
        r.ax.x = 0x1010;
        r.bx.x = g.index;
        r.dx.sethi(g.level);
        r.cx.sethi(g.level);
        r.cx.setlo(g.level);
        intcall(0x10, r);
    }
}

uint8_t menudispatch(uint8_t index) {
    switch (index) {
    case 0: selectdialog(); return 0;
    case 1: aboutdialog(); return 0;
    case 2: return exitdialog();
    case 3: leaderboard(); return 0;
    default: return 0;
    }
}

void mainmenu() {
    screenid = SCR_MAIN;
    focusindex = 0;
    uint8_t done = 0;
    while (done == 0) {
        const actioncode r = runbutton(mainbuttons[focusindex]);
        if (r == ACT_OK) done = menudispatch(uint8_t(focusindex));
        else if (r == ACT_NEXT) ++focusindex;
        else if (r == ACT_PREV) --focusindex;
        else if (r == ACT_ESCAPE) done = exitdialog();
        if (focusindex < 0) focusindex = 3;
        if (focusindex > 3) focusindex = 0;
    }
}

namespace {

// The glyph source's set-up takes the font file's name in velmorin-hz only.
bool glyphsready() {
#ifdef VELMORIN_HZ
    return fontsetup("hzk16");
#else
    return fontsetup();
#endif
}

// Everything from the graphics mode up to the name entry, the same in both builds.
void setupscreen() {
    startgraphics();
    setgreys();
    mouseinit();
    loadrecords();
    drawmainscreen();
    initmainbuttons();
}

// From the name entry on: pointer, clock, menu, and down again in reverse order.
void runandclose() {
    if (mousestate.present != 0) mouseshow();
    runstats.clockrunning = 0;
    oldtickvector = getvect(0x1C);
    setvect(0x1C, clocktick);
    mainmenu();
    closegraph();
    setvect(0x1C, oldtickvector);
    oldtickvector = nullptr;  // nothing for a later stop to put back
}

}  // namespace

void velmorin() {
    if constexpr (HZBUILD) {
        // Without the font file nothing Chinese could be drawn: stop while still in text mode.
        if (!glyphsready()) {
            dosputs("Not found hzk16 !\n");
            dosexit(4);
        }
        setupscreen();
        askname();
        findtexts("*.qv");
    } else {
        if (!glyphsready()) {
            dosputs("Please run UCDOS first !\n");
            dosexit(1);
        }
        findtexts("*.qv");
        if (textcount == 0) {
            dosputs("Not found test file !\n");
            dosexit(2);
        }
        setupscreen();
        regpack r;  // the Chinese system's keyboard request; its answer is not needed
        r.ax.x = 0xFF07;
        intcall(0x16, r);
        askname();
    }
    runandclose();
}

void resetshell() {
    for (button& b : mainbuttons) b = button{};
}

void resetprogram() {
    resettoolkit();
    resettyping();
    resetrecords();
    resetshell();
}
