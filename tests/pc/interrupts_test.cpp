// Software interrupts, the vector table, the timer tick at safe points, power-on and run.
#include <stdexcept>

#include "corehost.h"
#include "pc/interrupts.h"

namespace {

using coretest::powered;

int ticks = 0;
void counttick() { ++ticks; }

regpack nothing() { return regpack{}; }

void poll() {
    regpack r = nothing();
    intcall(0x10, r);  // any software interrupt is a safe point
}

class Timer : public powered {
protected:
    void SetUp() override {
        powered::SetUp();
        ticks = 0;
        setvect(pc::VECTOR_TIMER, counttick);
    }
};

TEST_F(Timer, TicksAtTheTimerRate) {
    // Tick n is due at n * 65536 / 1193182 s: the first at 54925.4 us.
    host.now = 54925;
    poll();
    EXPECT_EQ(ticks, 0);
    host.now = 54926;
    poll();
    EXPECT_EQ(ticks, 1);
    // Over five seconds in steps of a millisecond: floor(5 * 1193182 / 65536) = 91.
    host.now = 0;
    pc::poweron(host);
    setvect(pc::VECTOR_TIMER, counttick);
    ticks = 0;
    host.step = 1000;
    while (host.now < 5'000'000) poll();
    EXPECT_EQ(host.now, 5'000'000u);
    EXPECT_EQ(ticks, 91);
    EXPECT_EQ(pc::ticksdelivered(), 91u);
}

TEST_F(Timer, NoTickLostOverABusyStretch) {
    poll();
    EXPECT_EQ(ticks, 0);
    host.now = 7'000'000;  // the program drew for seven seconds without a safe point
    poll();
    EXPECT_EQ(ticks, 127);  // floor(7 * 1193182 / 65536), all at once
    poll();
    EXPECT_EQ(ticks, 127);
    // An hour in many uneven jumps gives the same count as one jump.
    for (uint64_t t = 7'000'000; t <= 3'600'000'000; t += 123'457) {
        host.now = t;
        poll();
    }
    host.now = 3'600'000'000;
    poll();
    EXPECT_EQ(ticks, 65543);  // floor(3600 * 1193182 / 65536)
}

TEST_F(Timer, TickCountHasNoDriftOrOverflow) {
    EXPECT_EQ(pc::ticksdue(0), 0u);
    EXPECT_EQ(pc::ticksdue(65'536'000'000), 1'193'182u);  // 65,536 s
    EXPECT_EQ(pc::ticksdue(65'536'000'000 - 1), 1'193'181u);
    const uint64_t big = 18'000'000'000'000'000'000u;      // about 570,000 years
    EXPECT_EQ(pc::ticksdue(big), uint64_t((unsigned __int128)big * 1193182 / 65'536'000'000));
}

TEST_F(Timer, HandlerIsNotEnteredAgainWhileItRuns) {
    static int depth, deepest, inner;
    depth = deepest = inner = 0;
    setvect(pc::VECTOR_TIMER, [] {
        ++depth;
        deepest = std::max(deepest, depth);
        ++inner;
        poll();  // a safe point inside the handler takes no tick
        --depth;
    });
    host.now = 1'000'000;
    poll();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(inner, 18);  // the ticks due at the safe point, one after another
    // Ticks that fall due while handlers run wait for the next safe point after them.
    host.step = 30'000;  // every safe point, inside a handler too, takes 30 ms
    host.now = 2'000'000;
    poll();               // at 2.03 s: ticks 19..36, during which 540 ms pass
    EXPECT_EQ(inner, 36);
    poll();               // at 2.60 s: ticks 37..47
    EXPECT_EQ(inner, 47);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(uint64_t(inner), pc::ticksdelivered());
}

TEST_F(Timer, HandlerLeavingByExceptionLetsTicksIn) {
    setvect(pc::VECTOR_TIMER, [] { throw std::runtime_error("from the handler"); });
    host.now = 100'000;
    EXPECT_THROW(poll(), std::runtime_error);
    setvect(pc::VECTOR_TIMER, counttick);
    host.now = 1'000'000;
    poll();
    EXPECT_EQ(ticks, 17);  // 18 due, the first taken by the handler that threw
}

TEST_F(Timer, VectorsAndChaining) {
    pc::poweron(host);
    isrfunc original = getvect(pc::VECTOR_TIMER);
    ASSERT_NE(original, nullptr);
    callisr(original);  // the power-on handler does nothing
    static isrfunc previous;
    previous = original;
    setvect(pc::VECTOR_TIMER, [] {
        ++ticks;
        callisr(previous);
    });
    host.now = 200'000;
    poll();
    EXPECT_EQ(ticks, 3);
    // Other vectors can be set and read back; intcall still goes to the device.
    setvect(0x10, counttick);
    EXPECT_EQ(getvect(0x10), counttick);
    regpack r;
    r.ax.x = 0x1130;
    r.bx.x = 0x0600;
    intcall(0x10, r);
    EXPECT_EQ(ticks, 3);
    EXPECT_NE(r.es.x, 0);
    // A null vector is not called.
    setvect(pc::VECTOR_TIMER, nullptr);
    host.now = 400'000;
    poll();
    callisr(nullptr);
}

TEST_F(Timer, UnknownInterruptChangesNothing) {
    regpack r;
    r.ax.x = 0x1234;
    r.bx.x = 0x5678;
    for (int v : {0x00, 0x13, 0x20, 0x1C, 0x80, 0xFF}) intcall(uint8_t(v), r);
    EXPECT_EQ(r.ax.x, 0x1234);
    EXPECT_EQ(r.bx.x, 0x5678);
}

void returns() {}
void exitswith7() { throw pc::exitsignal{7}; }
void quits() {
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    setvect(pc::VECTOR_TIMER, counttick);
    throw pc::hostquit{};
}
void exitsingraphics() {
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    setvect(pc::VECTOR_TIMER, counttick);
    throw pc::exitsignal{3};
}

TEST_F(Timer, RunGivesTheExitStatus) {
    EXPECT_EQ(pc::run(returns), 0);
    EXPECT_EQ(pc::run(exitswith7), 7);
    // A host's quit ends as a normal end: graphics closed, the power-on tick handler back.
    pc::poweron(host);
    isrfunc original = getvect(pc::VECTOR_TIMER);
    EXPECT_EQ(pc::run(quits), 0);
    EXPECT_FALSE(pc::graphicsopen());
    EXPECT_EQ(host.opened, 1);
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(getvect(pc::VECTOR_TIMER), original);
    // The program's own exit leaves what it left.
    EXPECT_EQ(pc::run(exitsingraphics), 3);
    EXPECT_TRUE(pc::graphicsopen());
    EXPECT_EQ(getvect(pc::VECTOR_TIMER), counttick);
}

TEST(SafePoint, HostRunsAtEverySoftwareInterrupt) {
    coretest::clockhost h;
    pc::poweron(h);
    int calls = 0;
    h.atsafepoint = [&] { ++calls; };
    poll();
    poll();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(&pc::currenthost(), &h);
    // Port and memory accesses and library drawing are no safe points.
    outport(0x3CE, 0x0005);
    pokeb(0xA000, 0, 1);
    (void)peekb(0xA000, 0);
    putpixel(1, 1, 1);
    EXPECT_EQ(calls, 2);
}

}  // namespace
