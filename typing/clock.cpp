// The test clock: the timer-tick handler that counts test seconds and shows them in the side
// panel, and the typing test's start values.
#include "toolkit/toolkit.h"
#include "typing/digits.h"
#include "typing/typing.h"

uint8_t tickcount = 0;
uint8_t secondofminute = 0;
char timetext[8] = {};

namespace {

// Centred in the panel column; the difference is taken unsigned and halved by a shift.
int16_t clockx() {
    uint16_t length = 0;
    while (timetext[length] != 0) ++length;
    return int16_t(536 + (uint16_t(78 - 8 * length) >> 1));
}

}  // namespace

// The virtual PC takes ticks only at the start of a software interrupt, and no cell or
// graphics call contains one, so this drawing never splits one of the main flow's.
void clocktick() {
    if (oldtickvector != nullptr) callisr(oldtickvector);
    if (runstats.clockrunning != 1) return;

    ++tickcount;
    const uint8_t ticks = secondofminute % 5 == 0 ? 19 : 18;  // 91 ticks per 5 seconds
    if (tickcount < ticks) return;
    ++runstats.elapsed;
    tickcount = 0;
    if (++secondofminute == 60) secondofminute = 0;

    drawtext(clockx(), 255, LIGHTGRAY, timetext);
    char* end = putdecimal(timetext, runstats.elapsed / 60u);
    *end++ = ':';
    putdecimal(end, runstats.elapsed % 60u);
    drawtext(clockx(), 255, LIGHTRED, timetext);
    historyfigures();
}

void resettyping() {
    tickcount = 0;
    secondofminute = 0;
    for (char& c : timetext) c = 0;
    for (char& c : typedline) c = 0;
    resettexts();
}
