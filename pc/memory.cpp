// Real-mode memory and the far-memory calls of the program.
#include "pc/memory.h"

#include <array>

#include "pc/devices.h"
#include "pc/vga.h"

namespace pc {
namespace {

// Keeps the PC's one MiB in a single array and routes access to it. Byte reads and writes, which
// peekb and pokeb reach through linear(), are diverted to the VGA device inside its window, while
// the bulk copies always use the array itself.
std::array<uint8_t, MEMORY_BYTES> ram;

bool invgawindow(uint32_t address) {
    return address >= VGAWINDOW_START && address < VGAWINDOW_START + VGAWINDOW_BYTES;
}
bool inrom(uint32_t address) {
    return address >= VIDEOROM_START && address < VIDEOROM_START + VIDEOROM_BYTES;
}

}  // namespace

uint8_t readmemory(uint32_t address) {
    // Wrapping must come before the window test: 1A0000h becomes A0000h and so reaches the VGA.
    // The mask works because MEMORY_BYTES is a power of two.
    address &= MEMORY_BYTES - 1;
    if (invgawindow(address)) return vgaread(uint16_t(address - VGAWINDOW_START));
    return ram[address];
}

void writememory(uint32_t address, uint8_t value) {
    address &= MEMORY_BYTES - 1;
    if (invgawindow(address)) {
        vgawrite(uint16_t(address - VGAWINDOW_START), value);
    } else if (!inrom(address)) {
        ram[address] = value;
    }
}

void copytomemory(uint32_t address, const void* from, size_t count) {
    auto bytes = static_cast<const uint8_t*>(from);
    for (size_t i = 0; i < count; ++i) ram[(address + i) & (MEMORY_BYTES - 1)] = bytes[i];
}

void copyfrommemory(uint32_t address, void* to, size_t count) {
    auto bytes = static_cast<uint8_t*>(to);
    for (size_t i = 0; i < count; ++i) bytes[i] = ram[(address + i) & (MEMORY_BYTES - 1)];
}

// The font goes in through copytomemory because writememory would drop every byte aimed at the
// ROM.
void resetmemory() {
    ram.fill(0);
    copytomemory(linear(ROMFONT_SEGMENT, ROMFONT_OFFSET), biosfont, sizeof biosfont);
}

}  // namespace pc

uint8_t peekb(uint16_t segment, uint16_t offset) {
    return pc::readmemory(pc::linear(segment, offset));
}

void pokeb(uint16_t segment, uint16_t offset, uint8_t value) {
    pc::writememory(pc::linear(segment, offset), value);
}
