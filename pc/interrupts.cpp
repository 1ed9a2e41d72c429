// Software interrupts, the vector table and the timer tick taken at safe points.
#include "pc/interrupts.h"

#include <array>

#include "pc/devices.h"

namespace pc {
namespace {

constexpr uint64_t PIT_HZ = 1193182;
constexpr uint64_t PIT_DIVISOR = 65536;
constexpr uint64_t TICKSCALE = PIT_DIVISOR * 1'000'000;  // ticks = micros x PIT_HZ / TICKSCALE

void poweronhandler() {}

struct interruptstate {
    std::array<isrfunc, 256> vectors;
    uint64_t start = 0;       // host time at power-on
    uint64_t delivered = 0;   // ticks handed to vector 1Ch so far
    bool inhandler = false;
};
interruptstate state;

// Keeps further ticks waiting while a handler runs, even when it leaves by an exception.
struct handlerscope {
    handlerscope() { state.inhandler = true; }
    ~handlerscope() { state.inhandler = false; }
    handlerscope(const handlerscope&) = delete;
    handlerscope& operator=(const handlerscope&) = delete;
};

void delivertimer() {
    if (state.inhandler) return;
    uint64_t now = currenthost().micros();
    uint64_t due = ticksdue(now >= state.start ? now - state.start : 0);
    while (state.delivered < due) {
        ++state.delivered;
        handlerscope scope;
        callisr(state.vectors[VECTOR_TIMER]);
    }
}

}  // namespace

uint64_t ticksdue(uint64_t micros) {
    // Tick n is due at n * 65536 / 1193182 s; split the product so it cannot overflow.
    return micros / TICKSCALE * PIT_HZ + micros % TICKSCALE * PIT_HZ / TICKSCALE;
}

uint64_t ticksdelivered() { return state.delivered; }

uint64_t nexttick() {
    // The first microsecond at which ticksdue() reaches the next tick.
    const uint64_t tick = state.delivered + 1;
    return state.start + tick / PIT_HZ * TICKSCALE + (tick % PIT_HZ * TICKSCALE + PIT_HZ - 1) / PIT_HZ;
}

void safepoint() {
    currenthost().safepoint();
    delivertimer();
}

void restoretimervector() { state.vectors[VECTOR_TIMER] = poweronhandler; }

void resetinterrupts() {
    state.vectors.fill(poweronhandler);
    state.start = currenthost().micros();
    state.delivered = 0;
    state.inhandler = false;
}

}  // namespace pc

void intcall(uint8_t vector, regpack& r) {
    pc::safepoint();
    switch (vector) {
    case 0x10: pc::videoservice(r); break;
    case 0x16: pc::keyboardservice(r); break;
    case 0x1A: pc::rtcservice(r); break;
    case 0x21: pc::dosservice(r); break;
    case 0x2F: pc::multiplexservice(r); break;
    case 0x33: pc::mouseservice(r); break;
    case 0x7F: pc::chineseservice(r); break;
    default: break;
    }
}

isrfunc getvect(uint8_t vector) { return pc::state.vectors[vector]; }

void setvect(uint8_t vector, isrfunc handler) { pc::state.vectors[vector] = handler; }

void callisr(isrfunc handler) {
    if (handler) handler();
}
