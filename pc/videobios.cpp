// The video BIOS, interrupt 10h: the address of the 8 x 16 font and the DAC registers.
#include "pc/devices.h"
#include "pc/memory.h"
#include "pc/vga.h"

namespace pc {

void videoservice(regpack& r) {
    if (r.ax.x == 0x1130 && r.bx.hi() == 0x06) {
        // The font lies in the video ROM, copied there at power-on.
        r.es.x = ROMFONT_SEGMENT;
        r.bp.x = ROMFONT_OFFSET;
        r.cx.x = 16;                                         // bytes per character
        r.dx.setlo(uint8_t(SCREEN_HEIGHT / 16 - 1));         // character rows - 1
    } else if (r.ax.x == 0x1010) {
        // The DAC index port is 8 bits wide: BL selects the register, as the BIOS does.
        setdac(r.bx.lo(), r.dx.hi(), r.cx.hi(), r.cx.lo());
    }
}

}  // namespace pc
