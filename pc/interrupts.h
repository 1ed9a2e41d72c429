// The interrupt machinery inside the PC: safe points and the timer tick.
#pragma once
#include <cstdint>

namespace pc {

constexpr uint8_t VECTOR_TIMER = 0x1C;

// Lets the host run, then delivers every timer tick that is due (none while a tick
// handler runs: those wait for the next safe point after it returns).
void safepoint();
uint64_t ticksdelivered();
uint64_t ticksdue(uint64_t micros);  // ticks due after this much host time since power-on
void restoretimervector();           // the power-on handler back in vector 1Ch

}  // namespace pc
