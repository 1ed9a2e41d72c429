// The VGA device: planes, graphics controller, latches, attribute palette, DAC and ports.
#include "pc/vga.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "pc/devices.h"

namespace pc {
namespace {

// Plane bytes change through store, or in bulk in clearplanes and resetvga, which mark the rows
// themselves; a new way of writing must also keep changes and rowchanged in step.
vgadevice device;

constexpr uint8_t POWERON_ATTRIBUTE[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
constexpr uint8_t POWERON_GC[GC_REGISTERS] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};

// The five levels of one ramp of the 256-colour part of the power-on DAC, by brightness
// (high, medium, low) and saturation (strong, middle, pale).
constexpr uint8_t RAMPS[3][3][5] = {
    {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}},
    {{0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28}},
    {{0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16}},
};
constexpr uint8_t GREYS[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Level 0..4 of one component at a step of the 24-hue circle (blue, magenta, red, yellow,
// green, cyan): rising over 4 steps, high over 8, falling over 4, low over 8.
int huelevel(int step) {
    // The remainder of a negative number is negative in C++, and hue passes steps down to -8: that
    // becomes 16, level 0.
    step = (step % 24 + 24) % 24;
    if (step <= 4) return step;
    if (step <= 12) return 4;
    if (step <= 16) return 16 - step;
    return 0;
}

// Red, green and blue read the same circle a third of a turn apart. Step 0 gives levels 0, 0, 4
// (blue), step 4 gives 4, 0, 4 (magenta), step 8 gives 4, 0, 0 (red).
void hue(int step, const uint8_t* levels, uint8_t out[3]) {
    out[0] = levels[huelevel(step)];
    out[1] = levels[huelevel(step - 8)];
    out[2] = levels[huelevel(step + 8)];
}

void loaddefaultdac() {
    // The 256-colour palette first, then the 64 EGA colours over its first quarter.
    for (int i = 0; i < 16; ++i) std::memset(device.dac[16 + i], GREYS[i], 3);
    // Nine blocks of 24 hues fill registers 32 to 247; the loop below blacks out the last eight.
    for (int block = 0; block < 9; ++block)
        for (int step = 0; step < 24; ++step)
            hue(step, RAMPS[block / 3][block % 3], device.dac[32 + block * 24 + step]);
    for (int i = 248; i < 256; ++i) std::memset(device.dac[i], 0, 3);
    // This must come last, as it overwrites registers 0 to 63, greys included. Bits 2, 1, 0 of the
    // index add 42 to red, green, blue and bits 5, 4, 3 add 21: index 20 (binary 010100) gives 42,
    // 21, 0.
    for (int i = 0; i < 64; ++i) {
        device.dac[i][0] = uint8_t(42 * ((i >> 2) & 1) + 21 * ((i >> 5) & 1));
        device.dac[i][1] = uint8_t(42 * ((i >> 1) & 1) + 21 * ((i >> 4) & 1));
        device.dac[i][2] = uint8_t(42 * (i & 1) + 21 * ((i >> 3) & 1));
    }
}

void store(int plane, uint32_t offset, uint8_t value) {
    uint8_t& byte = device.planes[plane][offset];
    // Rewriting the same value leaves the counters alone, so a host sees no change. Bytes past the
    // visible 38,400 raise changes but belong to no row.
    if (byte != value) {
        byte = value;
        ++device.changes;
        if (offset < SCREEN_PLANEBYTES) device.rowchanged[offset / SCREEN_ROWBYTES] = device.changes;
    }
}

uint8_t rotateright(uint8_t v, int count) {
    return count ? uint8_t((v >> count) | (v << (8 - count))) : v;
}

bool onscreen(int x, int y) {
    return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT;
}

// framerows copies whole words out, so the leftmost pixel must sit in the lowest byte and that
// byte must come first in memory.
static_assert(std::endian::native == std::endian::little, "eight colour numbers per word");

// Byte b of a plane spread to eight pixels, one byte each, leftmost pixel (bit 7) first.
constexpr std::array<uint64_t, 256> SPREAD = [] {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (0x80 >> i)) t[b] |= uint64_t(1) << (8 * i);
    return t;
}();

}  // namespace

const vgadevice& vga() { return device; }

uint8_t vgaread(uint16_t offset) {
    // Every read loads all four latches, whatever the read mode; a later vgawrite combines with
    // them.
    for (int p = 0; p < 4; ++p) device.latches[p] = device.planes[p][offset];
    if (device.gc[GC_MODE] & 0x08) {
        // Read mode 1: a bit is set where the pixel's colour matches the compare colour
        // in every plane that "colour don't care" selects.
        uint8_t result = 0xFF;
        for (int p = 0; p < 4; ++p) {
            if (!((device.gc[GC_COLOURDONTCARE] >> p) & 1)) continue;
            uint8_t want = ((device.gc[GC_COLOURCOMPARE] >> p) & 1) ? 0xFF : 0x00;
            // XOR leaves 0 where latch and wanted bit agree, so the inversion keeps just the
            // matching pixels. With no plane selected the result stays FFh.
            result &= uint8_t(~(device.latches[p] ^ want));
        }
        return result;
    }
    return device.latches[device.gc[GC_READMAP] & 3];
}

void vgawrite(uint16_t offset, uint8_t value) {
    const uint8_t* gc = device.gc;
    int mode = gc[GC_MODE] & 3;
    int function = (gc[GC_ROTATE] >> 3) & 3;
    uint8_t rotated = rotateright(value, gc[GC_ROTATE] & 7);
    // In write mode 3 the CPU's byte narrows the bit mask, and the colour comes from set/reset
    // whatever its enable bits say.
    uint8_t mask = mode == 3 ? uint8_t(gc[GC_BITMASK] & rotated) : gc[GC_BITMASK];
    for (int p = 0; p < 4; ++p) {
        uint8_t latch = device.latches[p];
        // Mode 1 copies the latches as they are, ignoring value, function and mask: a read and a
        // write move eight pixels in all planes.
        if (mode == 1) {
            store(p, offset, latch);
            continue;
        }
        uint8_t setreset = ((gc[GC_SETRESET] >> p) & 1) ? 0xFF : 0x00;
        uint8_t v;
        if (mode == 0) v = ((gc[GC_ENABLESETRESET] >> p) & 1) ? setreset : rotated;
        else if (mode == 2) v = ((value >> p) & 1) ? 0xFF : 0x00;
        else v = setreset;
        switch (function) {
        case 1: v &= latch; break;
        case 2: v |= latch; break;
        case 3: v ^= latch; break;
        default: break;
        }
        // Bits outside the mask come from the latch, not from the byte at offset, so a program
        // reads the address first to keep them. With v = FFh, mask 0Fh and latch A0h, AFh is
        // stored.
        store(p, offset, uint8_t((v & mask) | (latch & ~mask)));
    }
}

void setpixel(int x, int y, uint8_t colour) {
    if (!onscreen(x, y)) return;
    uint32_t offset = uint32_t(y * SCREEN_ROWBYTES + x / 8);
    uint8_t bit = uint8_t(0x80 >> (x & 7));
    for (int p = 0; p < 4; ++p) {
        uint8_t byte = device.planes[p][offset];
        store(p, offset, ((colour >> p) & 1) ? uint8_t(byte | bit) : uint8_t(byte & ~bit));
    }
}

void xorpixel(int x, int y, uint8_t colour) {
    if (!onscreen(x, y)) return;
    uint32_t offset = uint32_t(y * SCREEN_ROWBYTES + x / 8);
    uint8_t bit = uint8_t(0x80 >> (x & 7));
    // Planes whose colour bit is 0 stay untouched, so drawing the same pixel twice restores it.
    for (int p = 0; p < 4; ++p)
        if ((colour >> p) & 1) store(p, offset, uint8_t(device.planes[p][offset] ^ bit));
}

void fillspan(int y, int x1, int x2, uint8_t colour) {
    if (y < 0 || y >= SCREEN_HEIGHT) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, SCREEN_WIDTH - 1);
    for (int x = x1; x <= x2;) {
        uint32_t offset = uint32_t(y * SCREEN_ROWBYTES + x / 8);
        int last = std::min(x2, x | 7);  // the last pixel of this byte to fill
        // The left factor drops pixels before x, the right one those after last. A span 3..12
        // takes 1Fh in its first byte and F8h in its second.
        uint8_t bits = uint8_t((0xFF >> (x & 7)) & (0xFF << (7 - (last & 7))));
        for (int p = 0; p < 4; ++p) {
            uint8_t byte = device.planes[p][offset];
            store(p, offset, ((colour >> p) & 1) ? uint8_t(byte | bits) : uint8_t(byte & ~bits));
        }
        x = last + 1;
    }
}

void clearplanes() {
    for (auto& plane : device.planes) {
        // An already empty plane counts as no change.
        if (std::all_of(plane, plane + PLANE_BYTES, [](uint8_t b) { return b == 0; })) continue;
        std::memset(plane, 0, PLANE_BYTES);
        ++device.changes;
        std::fill(std::begin(device.rowchanged), std::end(device.rowchanged), device.changes);
    }
}

void setdac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t* entry = device.dac[index];
    uint8_t values[3] = {uint8_t(red & 63), uint8_t(green & 63), uint8_t(blue & 63)};
    // A colour change raises changes but marks no row: the pixels' colour numbers are the same.
    if (std::memcmp(entry, values, 3) != 0) {
        std::memcpy(entry, values, 3);
        ++device.changes;
    }
}

void resetpalette() {
    std::memcpy(device.attribute, POWERON_ATTRIBUTE, sizeof POWERON_ATTRIBUTE);
    loaddefaultdac();
    ++device.changes;
}

void currentcolours(uint32_t colours[16]) noexcept {
    for (int c = 0; c < 16; ++c) colours[c] = rgb(uint8_t(c));
}

void modeset() {
    std::memcpy(device.gc, POWERON_GC, sizeof POWERON_GC);
    device.gcindex = 0;
    std::memset(device.latches, 0, sizeof device.latches);
    resetpalette();
    clearplanes();
}

void resetvga() {
    // The counter survives the wipe and ends higher than before, so a host comparing it with an
    // older value notices the reset.
    uint64_t changes = device.changes;
    std::memset(&device, 0, sizeof device);
    modeset();
    device.changes = changes + 1;
    std::fill(std::begin(device.rowchanged), std::end(device.rowchanged), device.changes);
}

uint8_t pixel(int x, int y) noexcept {
    if (!onscreen(x, y)) return 0;
    uint32_t offset = uint32_t(y * SCREEN_ROWBYTES + x / 8);
    int shift = 7 - (x & 7);
    uint8_t colour = 0;
    for (int p = 0; p < 4; ++p) colour |= uint8_t(((device.planes[p][offset] >> shift) & 1) << p);
    return colour;
}

uint32_t rgb(uint8_t colour) noexcept {
    const uint8_t* entry = device.dac[device.attribute[colour & 15] & 63];
    uint32_t result = 0;
    // Scales 0..63 to 0..255 with rounding: 21 gives 85, 42 gives 170, 63 gives 255.
    for (int i = 0; i < 3; ++i) result = (result << 8) | uint32_t((entry[i] * 255 + 31) / 63);
    return result;
}

void frame(uint8_t* colours) noexcept { framerows(colours, 0, SCREEN_HEIGHT); }

// Nothing is clipped: the rows must lie on the screen, and colours needs room for count * 640
// bytes.
void framerows(uint8_t* colours, int first, int count) noexcept {
    // Eight pixels at a time: a host composes the rows that changed after every change it shows.
    const uint32_t begin = uint32_t(first) * SCREEN_ROWBYTES, end = uint32_t(first + count) * SCREEN_ROWBYTES;
    colours -= size_t(begin) * 8;
    for (uint32_t o = begin; o < end; ++o) {
        // Each spread byte is 0 or 1, so shifting by up to 3 never reaches the neighbouring pixel.
        const uint64_t eight = SPREAD[device.planes[0][o]] | SPREAD[device.planes[1][o]] << 1 |
                               SPREAD[device.planes[2][o]] << 2 | SPREAD[device.planes[3][o]] << 3;
        std::memcpy(colours + size_t(o) * 8, &eight, 8);
    }
}

uint64_t videochanges() noexcept { return device.changes; }

// The row is not checked: y must be 0..479.
uint64_t rowchanged(int y) noexcept { return device.rowchanged[y]; }

}  // namespace pc

void outportb(uint16_t port, uint8_t value) {
    using namespace pc;
    if (port == PORT_GCINDEX) {
        // Indexes 9 to 15 can be selected, but data written to them is dropped and reads give FFh.
        device.gcindex = value & 0x0F;
    } else if (port == PORT_GCDATA && device.gcindex < GC_REGISTERS) {
        device.gc[device.gcindex] = value;
    }
}

// The low byte goes first, so one word to the index port selects a register and then fills it:
// 0205h puts 2 into register 5.
void outport(uint16_t port, uint16_t value) {
    outportb(port, uint8_t(value & 0xFF));
    outportb(uint16_t(port + 1), uint8_t(value >> 8));
}

uint8_t inportb(uint16_t port) {
    using namespace pc;
    if (port == PORT_GCINDEX) return device.gcindex;
    if (port == PORT_GCDATA && device.gcindex < GC_REGISTERS) return device.gc[device.gcindex];
    return 0xFF;
}
