// The keyboard BIOS, interrupt 16h: a ring of key words that the host fills.
#include <array>

#include "pc/devices.h"

namespace pc {
namespace {

constexpr size_t KEYRING_WORDS = 512;

struct keyboardstate {
    std::array<uint16_t, KEYRING_WORDS> ring{};
    size_t head = 0;   // next word to take
    size_t count = 0;  // words waiting
    uint64_t emptypolls = 0;
};
keyboardstate keyboard;

void put(uint16_t word) {
    keyboard.ring[(keyboard.head + keyboard.count) % KEYRING_WORDS] = word;
    ++keyboard.count;
}

}  // namespace

void resetkeyboard() { keyboard = keyboardstate{}; }

uint32_t keyswaiting() { return uint32_t(keyboard.count); }

uint64_t keyboardemptypolls() { return keyboard.emptypolls; }

// A full ring drops the key, as the BIOS does when its buffer is full.
void pushkey(uint16_t word) {
    if (keyboard.count < KEYRING_WORDS) put(word);
}

// Both halves of a character or neither: half a character would pair with the next key.
void pushkeypair(uint16_t first, uint16_t second) {
    if (keyboard.count + 2 > KEYRING_WORDS) return;
    put(first);
    put(second);
}

void keyboardservice(regpack& r) {
    switch (r.ax.hi()) {
    case 0x00:
        // Service 0 would wait for a key; nothing here may block, so an empty ring gives 0.
        if (keyboard.count == 0) {
            ++keyboard.emptypolls;
            r.ax.x = 0;
            return;
        }
        r.ax.x = keyboard.ring[keyboard.head];
        keyboard.head = (keyboard.head + 1) % KEYRING_WORDS;
        --keyboard.count;
        return;
    case 0x01:
        if (keyboard.count == 0) {
            ++keyboard.emptypolls;
            r.flags.x |= FLAG_ZERO;
        } else {
            r.flags.x &= uint16_t(~FLAG_ZERO);
            r.ax.x = keyboard.ring[keyboard.head];
        }
        return;
    default:
        // AX = FF07h, a request of the Chinese system's keyboard layer, and anything else:
        // accepted, no effect.
        return;
    }
}

}  // namespace pc
