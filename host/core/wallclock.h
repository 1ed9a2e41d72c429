// The local date and time as the PC's clock gives them, for the hosts that run on a real clock.
#pragma once
#include "pc/pc.h"

namespace host {

// Now, in local time. The program reads the time of day in its loops, many times a second:
// the conversion to local time is made once a second.
pc::wallclock localwallclock();
// The same at `millis` since the epoch (a host whose system clock is read more cheaply so).
pc::wallclock localwallclock(int64_t millis);

}  // namespace host
