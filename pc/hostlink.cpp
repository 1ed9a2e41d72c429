// The host the PC is attached to, which the devices ask the time and tell of the graphics mode
// and standard output. Power-on attaches it; the machine as a whole sits above the devices.
#include "pc/devices.h"

#include <cstdio>

namespace pc {
namespace {

// Stands in before a host is attached, so that nothing ever calls through a null host.
class nohost : public host {
public:
    uint64_t micros() override { return 0; }
    wallclock wall() override { return {}; }
};
nohost idle;
host* attached = &idle;

}  // namespace

void host::standarderror(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void attach(host& h) { attached = &h; }

host& currenthost() { return *attached; }

}  // namespace pc
