// Time: the DOS time of day (interrupt 21h, 2Ch), the real-time clock's date (interrupt 1Ah,
// 04h) and the C run-time's calendar time, all from the host's wall clock.
#include "pc/pc.h"

namespace pc {
namespace {

uint8_t bcd(int value) { return uint8_t((value / 10 % 10) << 4 | value % 10); }

void timeofday(regpack& r) {
    wallclock w = currenthost().wall();
    r.cx.sethi(uint8_t(w.hour));
    r.cx.setlo(uint8_t(w.minute));
    r.dx.sethi(uint8_t(w.second));
    r.dx.setlo(uint8_t(w.hundredths));
}

}  // namespace

void rtcservice(regpack& r) {
    if (r.ax.hi() != 0x04) return;
    wallclock w = currenthost().wall();
    r.cx.sethi(bcd(w.year / 100));
    r.cx.setlo(bcd(w.year % 100));
    r.dx.sethi(bcd(w.month));
    r.dx.setlo(bcd(w.day));
    r.flags.x &= uint16_t(~FLAG_CARRY);
}

void dosservice(regpack& r) {
    if (r.ax.hi() == 0x2C) timeofday(r);
}

}  // namespace pc

uint32_t calendartime() { return uint32_t(pc::currenthost().wall().epoch); }
