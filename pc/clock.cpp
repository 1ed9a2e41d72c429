// The real-time clock's date (interrupt 1Ah, 04h), in BCD from the host's wall clock.
#include "pc/devices.h"

namespace pc {
namespace {

uint8_t bcd(int value) { return uint8_t((value / 10 % 10) << 4 | value % 10); }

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

}  // namespace pc
