// The mouse driver: reset, the show counter, position and buttons, no mouse at all.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace {

regpack mousecall(uint16_t service) {
    regpack r;
    r.ax.x = service;
    intcall(0x33, r);
    return r;
}

struct Mouse : ::testing::Test {
    testing_support::machine pc;
};

TEST_F(Mouse, ResetReportsTwoButtonsAndHidesThePointer) {
    EXPECT_FALSE(pc::pointer().visible);  // no reset yet
    mousecall(1);
    EXPECT_FALSE(pc::pointer().visible);
    regpack r = mousecall(0);
    EXPECT_EQ(r.ax.x, 0xFFFF);
    EXPECT_EQ(r.bx.x, 2);
    EXPECT_FALSE(pc::pointer().visible);
    mousecall(1);
    EXPECT_TRUE(pc::pointer().visible);
}

TEST_F(Mouse, HidesNestAndShowNeverGoesAboveVisible) {
    mousecall(0);
    mousecall(1);
    mousecall(1);  // already visible: stays at 0, so one hide is enough to hide it
    mousecall(1);
    mousecall(2);
    EXPECT_FALSE(pc::pointer().visible);
    mousecall(1);
    EXPECT_TRUE(pc::pointer().visible);
    mousecall(2);
    mousecall(2);
    mousecall(1);
    EXPECT_FALSE(pc::pointer().visible);
    mousecall(1);
    EXPECT_TRUE(pc::pointer().visible);
    mousecall(0);  // a reset hides it again
    EXPECT_FALSE(pc::pointer().visible);
}

TEST_F(Mouse, PositionAndButtonsAsTheHostSetThem) {
    mousecall(0);
    mousecall(1);
    pc::setmouse(123, 456, 2);
    regpack r = mousecall(3);
    EXPECT_EQ(r.bx.x, 2);
    EXPECT_EQ(r.cx.x, 123);
    EXPECT_EQ(r.dx.x, 456);
    auto p = pc::pointer();
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, 456);
    pc::setmouse(-5, 900, 0);  // the driver keeps the pointer on the screen
    r = mousecall(3);
    EXPECT_EQ(r.cx.x, 0);
    EXPECT_EQ(r.dx.x, 479);
}

TEST_F(Mouse, WithoutAMouseResetAnswersZeroAndNothingShows) {
    pc::setmousepresent(false);
    regpack r = mousecall(0);
    EXPECT_EQ(r.ax.x, 0);
    mousecall(1);
    EXPECT_FALSE(pc::pointer().visible);
    pc::setmouse(10, 10, 1);
    r.ax.x = 3;
    r.bx.x = 0x7777;
    intcall(0x33, r);
    EXPECT_EQ(r.bx.x, 0x7777);  // no driver: nothing answers
}

TEST_F(Mouse, PowerOnBringsTheMouseBack) {
    pc::setmousepresent(false);
    pc.poweron();
    EXPECT_EQ(mousecall(0).ax.x, 0xFFFF);
}

}  // namespace
