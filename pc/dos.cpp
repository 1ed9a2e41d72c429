// DOS and its C run-time: the DOS service (interrupt 21h: the time of day), the working
// directory and its names, memory blocks, calendar time, the pseudo-random generator and
// process exit. Streams, directory search and the console live in dos_files.cpp,
// dos_find.cpp and dos_console.cpp.
#include "pc/dos.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "pc/devices.h"
#include "codec/gb2312.h"
#include "codec/utf8.h"

namespace pc {
namespace {

std::filesystem::path workdir = ".";  // as the host handed it over at power-on

struct memorystate {
    std::unordered_set<void*> blocks;
    int failafter = -1;  // allocations to grant before one fails; -1 never
    std::function<void(void*, uint32_t)> allocated;  // watchers, for tests
    std::function<void(void*)> freed;
};
memorystate memory;

uint32_t randstate = 1;

bool present(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

void timeofday(regpack& r) {
    wallclock w = currenthost().wall();
    r.cx.sethi(uint8_t(w.hour));
    r.cx.setlo(uint8_t(w.minute));
    r.dx.sethi(uint8_t(w.second));
    r.dx.setlo(uint8_t(w.hundredths));
}

}  // namespace

void dosservice(regpack& r) {
    if (r.ax.hi() == 0x2C) timeofday(r);
}

namespace dos {

const std::filesystem::path& directory() { return workdir; }

bool plainname(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::optional<std::filesystem::path> existing(std::string_view gbname) {
    if (!plainname(gbname)) return std::nullopt;
    if (auto utf8 = codec::gbtoutf8(gbname); utf8 && plainname(*utf8) && present(workdir / *utf8))
        return workdir / *utf8;
    if (present(workdir / std::string(gbname))) return workdir / std::string(gbname);
    return std::nullopt;
}

std::optional<std::filesystem::path> target(std::string_view gbname) {
    if (auto found = existing(gbname)) return found;
    if (!plainname(gbname)) return std::nullopt;
    if (auto utf8 = codec::gbtoutf8(gbname); utf8 && plainname(*utf8)) return workdir / *utf8;
    return workdir / std::string(gbname);
}

void resetmemory() {
    for (void* block : memory.blocks) std::free(block);
    memory = memorystate{};
}

}  // namespace dos

void resetdos(const std::string& directory) {
    workdir = directory.empty() ? "." : directory;
    dos::resetfiles();
    dos::resetfind();
    dos::resetconsole();
    dos::resetmemory();
    randstate = 1;
}

void restartdos() { resetdos(workdir.string()); }

void failallocation(int after) { memory.failafter = after < 0 ? -1 : after; }

void watchmemory(std::function<void(void*, uint32_t)> allocated, std::function<void(void*)> freed) {
    memory.allocated = std::move(allocated);
    memory.freed = std::move(freed);
}

}  // namespace pc

void* dosalloc(uint32_t size) {
    auto& m = pc::memory;
    if (m.failafter == 0) {
        m.failafter = -1;
        return nullptr;
    }
    if (m.failafter > 0) --m.failafter;
    // Zeroed, so that a run does not depend on what the host's heap held before.
    void* block = std::calloc(size ? size : 1, 1);
    if (block) {
        m.blocks.insert(block);
        if (m.allocated) m.allocated(block, size);
    }
    return block;
}

void dosfree(void* block) {
    // A block DOS did not hand out (or one already freed) is left alone.
    auto& m = pc::memory;
    if (!block || !m.blocks.count(block)) return;
    if (m.freed) m.freed(block);
    m.blocks.erase(block);
    std::free(block);
}

uint32_t calendartime() { return uint32_t(pc::currenthost().wall().epoch); }

// The C library's classic generator: deterministic for a seed, 15 bits out.
void dossrand(unsigned seed) { pc::randstate = seed; }

int dosrand() {
    pc::randstate = pc::randstate * 1103515245u + 12345u;
    return int(pc::randstate / 65536 % 32768);
}

void dosexit(int status) { throw pc::exitsignal{status}; }

size_t dostohosttext(const char* gb, size_t length, char* out, size_t room) {
    if (!out || room == 0) return 0;
    std::string text;
    for (size_t i = 0; gb && i < length && gb[i]; ++i) {
        const auto c = uint8_t(gb[i]);
        if (c < 0x80) {
            text += char(c);
            continue;
        }
        const auto second = i + 1 < length ? uint8_t(gb[i + 1]) : uint8_t(0);
        const auto character = second ? codec::fromgb2312(c, second) : std::nullopt;
        if (character) {
            codec::appendutf8(text, *character);
            ++i;
        } else {
            text += '?';
        }
    }
    const size_t put = std::min(text.size(), room - 1);
    std::memcpy(out, text.data(), put);
    out[put] = 0;
    return put;
}
