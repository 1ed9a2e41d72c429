// The local date and time as the PC's clock gives them, for the hosts that run on a real clock.
#pragma once
#include "pc/pc.h"

namespace host {

// Now, in local time. The program reads the time of day in its loops, many times a second:
// the conversion to local time is made once a second.
pc::wallclock localwallclock();

}  // namespace host
