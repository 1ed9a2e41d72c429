// Real-mode memory: one MiB addressed by segment:offset, with the VGA window at A000h and the
// video BIOS ROM (which holds the 8 x 16 font) at C000h.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {

constexpr uint32_t MEMORY_BYTES = 0x100000;
constexpr uint32_t VGAWINDOW_START = 0xA0000;  // 64 KiB that go to the VGA device
constexpr uint32_t VGAWINDOW_BYTES = 0x10000;
constexpr uint32_t VIDEOROM_START = 0xC0000;   // 32 KiB that the program cannot write
constexpr uint32_t VIDEOROM_BYTES = 0x8000;
constexpr uint16_t ROMFONT_SEGMENT = 0xC000;   // where the BIOS 8 x 16 font lies
constexpr uint16_t ROMFONT_OFFSET = 0x0000;

// An 8086 without the A20 line: addresses past the first MiB wrap to its start.
constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
    return (uint32_t(segment) * 16 + offset) & (MEMORY_BYTES - 1);
}

// As the CPU sees memory: the VGA window goes to the VGA device, the ROM ignores writes.
uint8_t readmemory(uint32_t address);
void writememory(uint32_t address, uint8_t value);

// For services that place data (glyph records, tables) in RAM or ROM: the bytes of the
// array itself, bypassing the VGA window and the ROM's write protection; wraps at 1 MiB.
void copytomemory(uint32_t address, const void* from, size_t count);
void copyfrommemory(uint32_t address, void* to, size_t count);

}  // namespace pc
