// What the desktop host's suites share: the PC powered on with host::sdl, a routine run as the
// program's entry, and the calls such a routine makes as the program would.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "host/sdl/sdlhost.h"
#include "platform/platform.h"

namespace sdltest {

using clocktime = std::chrono::steady_clock;

inline host::sdl* current = nullptr;  // the host of the running test, for settle()

// The PC on a desktop host; the video driver is the suite's choice, set before start().
class poweredhost : public ::testing::Test {
protected:
    void start(host::sdloptions options = {}) {
        if (options.scale == 0) options.scale = 2;
        machine = std::make_unique<host::sdl>(options);
        current = machine.get();
        pc::poweron(*machine);
    }
    void TearDown() override {
        if (machine) {
            pc::poweron(idlehost);  // nothing may call into a host that is gone
            machine.reset();
        }
    }
    // Runs `body` as the program's entry.
    int run(std::function<void()> body) {
        routine = std::move(body);
        return pc::run([] { routine(); });
    }

    static inline std::function<void()> routine;
    std::unique_ptr<host::sdl> machine;
    struct : pc::host {
        uint64_t micros() override { return 0; }
        pc::wallclock wall() override { return {}; }
    } idlehost;
};

// ---- what the routines call, as the program would ---------------------------------------------
inline void opengraphics() {
    int driver = DETECT, mode = 0;
    registerbgidriver(egavgadriver);
    initgraph(&driver, &mode, "");
}

inline regpack mouse(uint16_t service) {
    regpack r;
    r.ax.x = service;
    intcall(0x33, r);
    return r;
}

// One pass of a widget loop: mouse, keyboard, time of day.
inline void pass() {
    mouse(3);
    takekey();
    regpack r;
    r.ax.sethi(0x2C);
    intcall(0x21, r);
}

// Polls for a while, and until the host has handed over all pending events and the program
// has gone round its loop a few times since, so that changes are shown however busy the
// machine is. A waiting pass sleeps up to the next tick.
inline void settle(std::chrono::milliseconds time = std::chrono::milliseconds(20)) {
    const auto end = clocktime::now() + time;
    int quiet = 0;
    for (; quiet < 4 || clocktime::now() < end; ++quiet) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 || current->inputwaiting())
            quiet = 0;
        pass();
    }
}

// Sets DAC register `index` to the 6-bit red, green and blue, through the video BIOS.
inline void setdac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    regpack r;
    r.ax.x = 0x1010;
    r.bx.x = index;
    r.dx.sethi(red);
    r.cx.sethi(green);
    r.cx.setlo(blue);
    intcall(0x10, r);
}

}  // namespace sdltest
