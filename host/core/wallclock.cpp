// The local wall clock, its local time taken once a second.
#include "host/core/wallclock.h"

#include <chrono>
#include <ctime>

namespace host {

pc::wallclock localwallclock() {
    const auto now = std::chrono::system_clock::now();
    return localwallclock(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
}

pc::wallclock localwallclock(int64_t epochmillis) {
    const std::time_t t = std::time_t(epochmillis / 1000);
    static std::time_t seen = -1;
    static std::tm local{};
    if (t != seen) {
        localtime_r(&t, &local);
        seen = t;
    }
    const int64_t millis = epochmillis % 1000;
    pc::wallclock w;
    w.year = local.tm_year + 1900;
    w.month = local.tm_mon + 1;
    w.day = local.tm_mday;
    w.hour = local.tm_hour;
    w.minute = local.tm_min;
    w.second = local.tm_sec;
    w.hundredths = int(millis / 10);
    w.epoch = int64_t(t) + local.tm_gmtoff;  // calendar time counts local seconds
    return w;
}

}  // namespace host
