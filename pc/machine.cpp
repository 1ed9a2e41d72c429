// The machine as a whole: power-on of every device and running the entry. It calls the
// devices; they reach the host through hostlink.cpp, never back into the machine.
#include "pc/devices.h"
#include "pc/interrupts.h"

namespace pc {

void poweron(host& h, const poweronsettings& settings) {
    attach(h);
    resetmemory();
    resetinterrupts();
    resetvga();
    resetgraphics();
    resetkeyboard(settings.method);
    resetmouse(settings.mousepresent);
    resetdos(settings.directory);
    resetchinese(settings.unifont);
}

uint64_t emptypolls() noexcept { return keyboardemptypolls() + mouseemptypolls(); }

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
