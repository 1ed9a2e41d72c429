// The VGA device in the 640 x 480, 16-colour mode: four planes, the graphics controller with
// its latches, the attribute palette and the DAC.
#pragma once
#include <cstdint>

#include "pc/pc.h"

namespace pc {

constexpr int SCREEN_ROWBYTES = SCREEN_WIDTH / 8;
constexpr uint32_t SCREEN_PLANEBYTES = SCREEN_ROWBYTES * SCREEN_HEIGHT;  // 38,400
constexpr uint32_t PLANE_BYTES = 0x10000;  // the whole window, so any 16-bit offset is safe

constexpr uint16_t PORT_GCINDEX = 0x3CE;
constexpr uint16_t PORT_GCDATA = 0x3CF;

// Graphics controller register indexes.
enum : uint8_t {
    GC_SETRESET = 0,
    GC_ENABLESETRESET = 1,
    GC_COLOURCOMPARE = 2,
    GC_ROTATE = 3,        // bits 0-2 rotate count, bits 3-4 function: replace, AND, OR, XOR
    GC_READMAP = 4,
    GC_MODE = 5,          // bits 0-1 write mode, bit 3 read mode
    GC_MISC = 6,
    GC_COLOURDONTCARE = 7,
    GC_BITMASK = 8,
    GC_REGISTERS = 9
};

struct vgadevice {
    uint8_t planes[4][PLANE_BYTES];
    uint8_t latches[4];
    uint8_t gcindex;
    uint8_t gc[GC_REGISTERS];
    uint8_t attribute[16];   // colour number -> DAC register
    uint8_t dac[256][3];     // red, green, blue, 6 bits each
    uint64_t changes;        // every change of a plane byte, the palette or the DAC
    uint64_t rowchanged[SCREEN_HEIGHT];  // `changes` at the last change of each screen row
};

// Read access for the PC's own tests; every change goes through the functions below, and
// hosts see the screen through pc/pc.h.
const vgadevice& vga();

// The CPU's view of the window at A000h: a read loads the latches, a write goes through
// the graphics controller.
uint8_t vgaread(uint16_t offset);
void vgawrite(uint16_t offset, uint8_t value);

// Direct drawing into the planes, as the graphics library and the text console do; they
// leave the graphics controller alone. Pixels off the screen are ignored.
void setpixel(int x, int y, uint8_t colour);
void xorpixel(int x, int y, uint8_t colour);
void fillspan(int y, int x1, int x2, uint8_t colour);  // x1..x2 inclusive, clipped
void clearplanes();

void setdac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);  // 6-bit values
void resetpalette();  // attribute palette and DAC to their power-on values
// What the BIOS does when it sets the 640 x 480 mode: controller, palette and planes anew.
void modeset();

}  // namespace pc
