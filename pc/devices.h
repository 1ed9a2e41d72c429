// Inside the PC: the services that the interrupt dispatcher hands each vector to, and the
// power-on of each device, which the machine calls. Only pc/ includes this; hosts and tests
// see the PC through pc/pc.h.
#pragma once
#include "pc/pc.h"

namespace pc {

void attach(host& h);  // the host currenthost() gives from now on (power-on)

// ---- device services, dispatched by intcall ------------------------------------------------
void videoservice(regpack& r);      // 10h
void keyboardservice(regpack& r);   // 16h
void rtcservice(regpack& r);        // 1Ah
void dosservice(regpack& r);        // 21h
void multiplexservice(regpack& r);  // 2Fh
void mouseservice(regpack& r);      // 33h
void chineseservice(regpack& r);    // 7Fh

// ---- polls that found nothing, which emptypolls() sums --------------------------------------
uint64_t keyboardemptypolls() noexcept;
uint64_t mouseemptypolls() noexcept;

// ---- power-on of each device ----------------------------------------------------------------------
void resetmemory();
void resetinterrupts();
void resetvga();
void resetgraphics();
void resetkeyboard(textsource method);
void resetmouse(bool present);
void resetdos(const std::string& directory);  // empty: the process's working directory
void resetchinese(const std::string& unifont);

}  // namespace pc
