// The keyboard BIOS: services 0 and 1, the Chinese system's request and the ring of keys.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace {

struct Keyboard : ::testing::Test {
    testing_support::machine pc;

    // Service 1: the waiting word, or nullopt with ZF set.
    std::optional<uint16_t> peek() {
        regpack r;
        r.ax.x = 0x0100;
        r.flags.x = 0;
        intcall(0x16, r);
        if (r.flags.x & FLAG_ZERO) return std::nullopt;
        return r.ax.x;
    }
    uint16_t take() {
        regpack r;
        r.ax.x = 0x0000;
        intcall(0x16, r);
        return r.ax.x;
    }
};

TEST_F(Keyboard, KeysComeOutInOrderAndPeekingLeavesThem) {
    EXPECT_EQ(peek(), std::nullopt);
    pc::pushkey(0x1E61);
    pc::pushkey(0x011B);
    EXPECT_EQ(peek(), 0x1E61);
    EXPECT_EQ(peek(), 0x1E61);
    EXPECT_EQ(take(), 0x1E61);
    EXPECT_EQ(peek(), 0x011B);
    EXPECT_EQ(take(), 0x011B);
    EXPECT_EQ(peek(), std::nullopt);
}

TEST_F(Keyboard, ServiceOneClearsZeroFlagThatWasSetBefore) {
    pc::pushkey(0x0000);  // a waiting word of 0 is still a waiting key
    regpack r;
    r.ax.x = 0x0100;
    r.flags.x = FLAG_ZERO | FLAG_CARRY;
    intcall(0x16, r);
    EXPECT_EQ(r.flags.x & FLAG_ZERO, 0);
    EXPECT_EQ(r.flags.x & FLAG_CARRY, FLAG_CARRY);  // other flags untouched
    EXPECT_EQ(r.ax.x, 0);
}

TEST_F(Keyboard, TakingFromAnEmptyRingGivesZeroAndDoesNotWait) {
    EXPECT_EQ(take(), 0);
    pc::pushkey(0x3920);
    EXPECT_EQ(take(), 0x3920);
    EXPECT_EQ(take(), 0);
}

TEST_F(Keyboard, PairIsWaitingWholeWhenFirstHalfIsRead) {
    pc::pushkeypair(0x00B0, 0x00A1);
    EXPECT_EQ(take(), 0x00B0);
    EXPECT_EQ(peek(), 0x00A1);
    EXPECT_EQ(take(), 0x00A1);
}

TEST_F(Keyboard, FullRingDropsKeysAndNeverSplitsAPair) {
    for (int i = 0; i < 4096; ++i) pc::pushkey(uint16_t(0x1000 + i));
    // The first ones are kept, in order, at least 256 of them; the rest are lost.
    int kept = 0;
    while (peek()) {
        EXPECT_EQ(take(), uint16_t(0x1000 + kept));
        ++kept;
    }
    EXPECT_GE(kept, 256);
    EXPECT_LT(kept, 4096);

    // Fill to one free place: a pair does not fit, so neither half goes in.
    for (int i = 0; i < kept - 1; ++i) pc::pushkey(0x2000);
    pc::pushkeypair(0x00B0, 0x00A1);
    pc::pushkey(0x3920);  // the single free place is still there
    int n = 0;
    uint16_t last = 0;
    while (peek()) {
        last = take();
        EXPECT_NE(last, 0x00B0);
        EXPECT_NE(last, 0x00A1);
        ++n;
    }
    EXPECT_EQ(n, kept);
    EXPECT_EQ(last, 0x3920);
}

TEST_F(Keyboard, ChineseSystemRequestIsAcceptedAndChangesNothing) {
    pc::pushkey(0x1E61);
    regpack r;
    r.ax.x = 0xFF07;
    r.bx.x = 0x1234;
    intcall(0x16, r);
    EXPECT_EQ(r.ax.x, 0xFF07);
    EXPECT_EQ(r.bx.x, 0x1234);
    EXPECT_EQ(peek(), 0x1E61);
}

TEST_F(Keyboard, PowerOnEmptiesTheRing) {
    pc::pushkey(0x1E61);
    pc.poweron();
    EXPECT_EQ(peek(), std::nullopt);
}

}  // namespace
