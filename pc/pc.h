// The virtual PC as hosts and tests see it: power-on, running the program's entry,
// feeding input, reading the screen. Each device keeps its own state in its own file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace pc {

struct wallclock {
    int year = 1998, month = 8, day = 8;       // local date
    int hour = 0, minute = 0, second = 0;      // local time of day
    int hundredths = 0;
    int64_t epoch = 0;                         // calendar time, seconds
};

// What a host gives the PC. The PC calls safepoint() at the start of every software
// interrupt; a host feeds input there, paces itself, and may throw hostquit.
class host {
public:
    virtual ~host() = default;
    virtual uint64_t micros() = 0;              // monotonic host time since power-on
    virtual wallclock wall() = 0;               // local date and time now
    virtual void safepoint() {}
    virtual void graphicsmode(bool open) { (void)open; }
    virtual void standardoutput(std::string_view text) { (void)text; }
};

struct exitsignal { int status; };  // thrown by dosexit, caught by run()
struct hostquit {};                 // thrown by a host at a safe point: end as a normal end

// Resets every device to its power-on state and attaches the host.
void poweron(host& h);
host& currenthost();

// Runs the program's entry; returns its exit status (0 for a normal return or hostquit).
// After hostquit the PC closes the graphics mode and puts the power-on timer vector back.
int run(void (*entry)());

// ---- device services, dispatched by intcall ------------------------------------------------
void videoservice(regpack& r);      // 10h
void keyboardservice(regpack& r);   // 16h
void rtcservice(regpack& r);        // 1Ah
void dosservice(regpack& r);        // 21h
void multiplexservice(regpack& r);  // 2Fh
void mouseservice(regpack& r);      // 33h
void chineseservice(regpack& r);    // 7Fh

// ---- power-on of each device ----------------------------------------------------------------------
void resetmemory();
void resetinterrupts();
void resetvga();
void resetgraphics();
void resetkeyboard();
void resetmouse();
void resetdos();
void resetchinese();

// The BIOS 8 x 16 font, code page 437, made from Unifont at build time.
extern const uint8_t biosfont[256 * 16];

}  // namespace pc
