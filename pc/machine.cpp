// The machine as a whole: power-on of every device, the attached host, running the entry.
#include "pc/devices.h"
#include "pc/interrupts.h"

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

void poweron(host& h) {
    attached = &h;
    resetmemory();
    resetinterrupts();
    resetvga();
    resetgraphics();
    resetkeyboard();
    resetmouse();
    resetdos();
    resetchinese();
}

host& currenthost() { return *attached; }

int run(void (*entry)()) {
    try {
        entry();
        return 0;
    } catch (const exitsignal& e) {
        return e.status;
    } catch (const hostquit&) {
        if (graphicsopen()) closegraph();
        restoretimervector();
        return 0;
    }
}

}  // namespace pc
