// The keyboard BIOS, interrupt 16h: a ring of key words that the host fills; and the keyboard
// controller's count of the presses of a test run, which sees every key, whatever input method
// then takes it (this machine's own service, keycount).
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

struct runcountstate {
    runfigures now;
    textsource latest = textsource::keyboard;  // where the last text came from
    uint64_t changes = 0;
};
runcountstate counter;

void changed() { ++counter.changes; }

void put(uint16_t word) {
    keyboard.ring[(keyboard.head + keyboard.count) % KEYRING_WORDS] = word;
    ++keyboard.count;
}

}  // namespace

void resetkeyboard(textsource method) {
    keyboard = keyboardstate{};
    counter = runcountstate{};
    counter.latest = method;
}

void keypressed() {
    if (!counter.now.counting) return;
    ++counter.now.presses;
    changed();
}

void textfrom(textsource source) {
    counter.latest = source;
    if (!counter.now.inrun) return;
    counter.now.method = source;
    // Such a method's keys never reach the machine: this run's count says nothing.
    if (source == textsource::desktop && !counter.now.unknown) {
        counter.now.unknown = true;
        changed();
    }
}

runfigures currentrun() { return counter.now; }
uint64_t runchanges() { return counter.changes; }

uint32_t keyswaiting() noexcept { return uint32_t(keyboard.count); }

uint64_t keyboardemptypolls() noexcept { return keyboard.emptypolls; }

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

keycountrecord keycount(uint8_t how, uint16_t entries, uint16_t seconds) {
    using namespace pc;
    runfigures& f = counter.now;
    switch (how) {
    case 0: f = runfigures{true, true, 0, 0, 0, counter.latest, false}; break;
    case 1: f.counting = false; break;
    case 2: f.counting = f.inrun; break;
    case 3:
        f.entries = entries;
        f.seconds = seconds;
        break;
    case 4: f.inrun = f.counting = false; break;
    default: break;
    }
    changed();
    return {f.presses, uint8_t(f.method), f.unknown};
}
