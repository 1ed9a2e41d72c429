// Time from the host's wall clock: DOS time of day, the real-time clock's BCD date and the
// calendar time.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace {

// Sets the machine's wall clock to a known date and time, asks for the time through an interrupt
// or calendartime(), and compares exact values. The interrupt tests put the service number in the
// high byte of AX and read the answer from CX and DX.
struct DosClock : ::testing::Test {
    testing_support::machine pc;
};

TEST_F(DosClock, TimeOfDayFollowsTheVirtualClock) {
    pc.host.setwallstart({2026, 12, 31, 23, 59, 58, 95, 0});
    pc.host.setstep(0);
    pc.host.jump(30'000);  // 3 hundredths on: 23:59:58.98
    regpack r;
    r.ax.x = 0x2C00;
    intcall(0x21, r);
    EXPECT_EQ(r.cx.hi(), 23);
    EXPECT_EQ(r.cx.lo(), 59);
    EXPECT_EQ(r.dx.hi(), 58);
    EXPECT_EQ(r.dx.lo(), 98);
    // 58.98 s plus 1.02 s is exactly 60, so every time field becomes zero.
    pc.host.jump(1'020'000);  // past midnight, into the new year
    r.ax.x = 0x2C00;
    intcall(0x21, r);
    EXPECT_EQ(r.cx.x, 0x0000);
    EXPECT_EQ(r.dx.x, 0x0000);
    r.ax.x = 0x0400;
    // Set beforehand, so the last check shows that the service clears it.
    r.flags.x = FLAG_CARRY;
    intcall(0x1A, r);
    EXPECT_EQ(r.cx.x, 0x2027);
    EXPECT_EQ(r.dx.x, 0x0101);
    EXPECT_EQ(r.flags.x & FLAG_CARRY, 0);
}

// The decimal digits are read as hex digits: 1998 gives 0x1998, where plain binary would be
// 0x07CE.
TEST_F(DosClock, DateIsBcd) {
    struct { int year, month, day; uint16_t cx, dx; } cases[] = {
        {1998, 8, 8, 0x1998, 0x0808},
        {2026, 12, 22, 0x2026, 0x1222},
        {2000, 2, 29, 0x2000, 0x0229},
        {1999, 10, 31, 0x1999, 0x1031},
    };
    for (auto c : cases) {
        pc.host.setwallstart({c.year, c.month, c.day, 12, 0, 0, 0, 0});
        regpack r;
        r.ax.x = 0x0400;
        intcall(0x1A, r);
        EXPECT_EQ(r.cx.x, c.cx) << c.year;
        EXPECT_EQ(r.dx.x, c.dx) << c.year;
    }
}

TEST_F(DosClock, CalendarTimeCountsLocalSecondsSince1970) {
    pc.host.setwallstart({1970, 1, 2, 0, 0, 1, 0, 0});
    pc.host.setstep(0);
    // One full day of 86400 seconds plus one.
    EXPECT_EQ(calendartime(), 86401u);
    pc.host.setwallstart({2026, 12, 22, 9, 0, 0, 0, 0});
    EXPECT_EQ(calendartime(), 1797930000u);
    // 61.5 seconds on, the count grows by 61: the fraction is dropped.
    pc.host.jump(61'500'000);
    EXPECT_EQ(calendartime(), 1797930061u);
}

TEST_F(DosClock, OtherServicesLeaveRegistersAlone) {
    regpack r;
    r.ax.x = 0x0200;
    r.cx.x = 0x1234;
    r.dx.x = 0x5678;
    intcall(0x1A, r);
    r.ax.x = 0x3000;
    intcall(0x21, r);
    EXPECT_EQ(r.cx.x, 0x1234);
    EXPECT_EQ(r.dx.x, 0x5678);
}

}  // namespace
