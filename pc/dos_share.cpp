// DOS's file sharing: streams open to every program, and region locks on them. Locks are the
// host system's open-file-description record locks (each stream its own, so that two PCs in one
// process lock against each other as two programs do; a process that ends lets go of all of its
// own), or the host's own where it keeps the folder in a store of its own.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "pc/dos.h"
#include "pc/hostfile.h"
#include "pc/pc.h"

namespace pc {
namespace {

struct sharingstate {
    uint16_t retries = 3;  // as DOS starts
    uint16_t pause = 1;    // milliseconds between tries
};
sharingstate sharing;

bool overlaps(const dosfile::region& a, uint32_t offset, uint32_t length) {
    return uint64_t(offset) < uint64_t(a.offset) + a.length &&
           uint64_t(a.offset) < uint64_t(offset) + length;
}

uint64_t retrywait() { return uint64_t(sharing.retries) * sharing.pause * 1000; }

#ifndef __EMSCRIPTEN__
// One try at the host system's lock; false when another holds part of the region.
bool systemlock(dosfile* f, uint32_t offset, uint32_t length, bool take) {
    struct flock lock {};
    lock.l_type = take ? F_WRLCK : F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(offset);
    lock.l_len = off_t(length);
    return fcntl(fileno(f->file), F_OFD_SETLK, &lock) == 0;
}
#else
bool systemlock(dosfile*, uint32_t, uint32_t, bool) { return true; }  // one program a page
#endif

}  // namespace

namespace dos {

void releaselocks(dosfile* f) {
    // The host system lets go of its own locks with the stream; a host's store is told.
    if (!f->locked.empty()) currenthost().sharedlock(f->name, false, 0);
    f->locked.clear();
}

void resetsharing() { sharing = sharingstate{}; }

}  // namespace dos
}  // namespace pc

dosfile* dosopenshared(const char* name) {
    if (!name || pc::dos::readonly()) return nullptr;
    auto path = pc::dos::target(name);
    if (!path) return nullptr;
    // Read and write, never truncated; a device or a FIFO is no file to share.
    const int fd = pc::openregular(path->c_str(), O_RDWR | O_CREAT);
    if (fd < 0) return nullptr;
    dosfile* f = pc::dos::openstream(fd, "r+b", *path, false);
    if (f) f->writes = false;  // only locked, never written: its close changes nothing
    return f;
}

void dossharingretry(uint16_t retries, uint16_t pause) { pc::sharing = {retries, pause}; }

int doslock(dosfile* f, uint32_t offset, uint32_t length) {
    if (!pc::dos::isopen(f)) return DOS_EHANDLE;
    if (length == 0) return DOS_EFUNCTION;
    for (const dosfile::region& held : f->locked)
        if (pc::overlaps(held, offset, length)) return DOS_ELOCKVIOLATION;
    // A host with a store of its own locks the file as a whole, once for all its regions.
    if (f->locked.empty()) {
        if (auto taken = pc::currenthost().sharedlock(f->name, true, pc::retrywait())) {
            if (!*taken) return DOS_ELOCKVIOLATION;
            f->locked.push_back({offset, length});
            return 0;
        }
    }
    for (int tries = 0;; ++tries) {
        if (pc::systemlock(f, offset, length, true)) {
            f->locked.push_back({offset, length});
            return 0;
        }
        if (tries >= pc::sharing.retries) return DOS_ELOCKVIOLATION;
        std::this_thread::sleep_for(std::chrono::milliseconds(pc::sharing.pause));
    }
}

int dosunlock(dosfile* f, uint32_t offset, uint32_t length) {
    if (!pc::dos::isopen(f)) return DOS_EHANDLE;
    // Only a region locked as a whole is unlocked, as DOS does.
    auto held = std::find_if(f->locked.begin(), f->locked.end(), [&](const dosfile::region& r) {
        return r.offset == offset && r.length == length;
    });
    if (held == f->locked.end()) return DOS_ELOCKVIOLATION;
    f->locked.erase(held);
    if (f->locked.empty() && pc::currenthost().sharedlock(f->name, false, 0)) return 0;
    pc::systemlock(f, offset, length, false);
    return 0;
}
