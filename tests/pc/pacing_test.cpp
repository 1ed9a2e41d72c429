// The pacing core that every host shares, on the headless host's virtual clock: when the
// program may sleep, how input goes in so that none is lost, and that frames show whole drawings.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/headless/headless.h"
#include "pc/interrupts.h"
#include "platform/platform.h"
#include "support/harness.h"

namespace {


struct Pacing : ::testing::Test {
    void SetUp() override { pc.host.setpaced(true); }
    host::pacing& core() { return *pc.host.paced(); }
    // Runs `body` as the program's entry.
    void run(std::function<void()> body) {
        routine = std::move(body);
        pc.run([] { routine(); });
    }
    static inline std::function<void()> routine;
    testing_support::machine pc;
};

regpack mouse(uint16_t service) {
    regpack r;
    r.ax.x = service;
    intcall(0x33, r);
    return r;
}

void timeofday() {
    regpack r;
    r.ax.sethi(0x2C);
    intcall(0x21, r);
}

// Polls as the program's widget loops do until the virtual time has come.
void polluntil(uint64_t micros) {
    while (pc::currenthost().micros() < micros) {
        mouse(3);
        takekey();
        timeofday();
    }
}

TEST_F(Pacing, AProgramThatOnlyPollsSleepsFromTickToTickAndMissesNone) {
    run([] {
        mouse(0);
        polluntil(10'000'000);
    });
    EXPECT_EQ(pc::ticksdelivered(), pc::ticksdue(pc.host.micros()));
    EXPECT_GE(core().sleeps(), 180u);  // one a tick, 18.2 a second
    // A few passes of the loop a tick: it went round once without work, then slept.
    EXPECT_LT(pc.host.safepoints(), 182u * 12);
}

TEST_F(Pacing, AProgramThatDrawsBetweenItsPollsIsNotWaiting) {
    run([] {
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        for (int i = 0; pc::currenthost().micros() < 1'000'000; ++i) {
            putpixel(i % 640, 0, 1 + i % 15);  // a change every time
            takekey();
        }
        closegraph();
    });
    EXPECT_EQ(core().sleeps(), 0u);
}

TEST_F(Pacing, ClicksShorterThanAPollAreEachSeenDownAndUp) {
    // Three clicks whose press and release come at the same moment, and one of a program that
    // reads only the keyboard for a while: none is lost, none holds the program up.
    for (int click = 0; click < 3; ++click) pc.host.at(100'000).mouse(10, 10, 1).mouse(10, 10, 0);
    std::vector<uint16_t> states;
    run([&] {
        mouse(0);
        const auto watch = [&] {
            while (pc::currenthost().micros() < 1'000'000) {
                const uint16_t b = mouse(3).bx.x;
                if (states.empty() || states.back() != b) states.push_back(b);
                takekey();
                timeofday();
            }
        };
        watch();
    });
    EXPECT_EQ(states, (std::vector<uint16_t>{0, 1, 0, 1, 0, 1, 0}));

    pc.poweron();
    pc.host.setpaced(true);
    const uint64_t start = pc.host.micros();  // the virtual clock runs on over power-ons
    pc.host.at(start + 100'000).mouse(10, 10, 1).mouse(10, 10, 0).mouse(10, 10, 1);
    uint16_t last = 0;
    run([&] {
        mouse(0);
        while (pc::currenthost().micros() < start + 1'000'000) takekey();  // no mouse reads
        last = mouse(3).bx.x;
    });
    EXPECT_EQ(last, 1);
}

TEST_F(Pacing, KeysGoInOneAtATimeAndAFrameShowsAWholeDrawing) {
    pc.host.at(100'000).text("ab");
    std::vector<std::pair<uint8_t, uint8_t>> frames;  // two pixels a key draws, at each frame
    core().presented = [&](uint64_t) { frames.push_back({pc::pixel(10, 20), pc::pixel(600, 400)}); };
    std::vector<uint32_t> waiting;
    run([&] {
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        while (pc::currenthost().micros() < 1'000'000) {
            waiting.push_back(pc::keyswaiting());
            if (const uint16_t k = takekey()) {
                // Two drawings with software interrupts that are no polls between them, both
                // keys' within the bound of two frame gaps after which a busy program is shown.
                const int colour = (k & 0xFF) == 'a' ? WHITE : RED;
                putpixel(10, 20, colour);
                for (int i = 0; i < 10; ++i) timeofday();
                putpixel(600, 400, colour);
            }
            mouse(3);
        }
        closegraph();
    });
    for (uint32_t w : waiting) EXPECT_LE(w, 1u);
    ASSERT_FALSE(frames.empty());
    for (const auto& [first, second] : frames) EXPECT_EQ(first, second) << "half a drawing shown";
    EXPECT_EQ(frames.back(), (std::pair<uint8_t, uint8_t>{RED, RED}));
}

}  // namespace
