// Start values of the toolkit's globals, as when the program is loaded.
#include "toolkit/toolkit.h"

void resettoolkit() {
    mousestate = {};
    keystate = 0;
    centitime = 0;
    screenid = SCR_MAIN;
    focusindex = 0;
    romfontsegment = 0;
    romfontoffset = 0;
#ifdef VELMORIN_HZ
    hzkfile = nullptr;  // the PC closes its files at power-on
#endif
    listbox = {};
    clickindex = 0;
    clicktime = 0;
    lastblink = 0;
    oldtickvector = nullptr;
}
