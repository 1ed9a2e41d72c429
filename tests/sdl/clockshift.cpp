// A test's hand on the desktop game's clock, preloaded into the game (LD_PRELOAD): the monotonic
// clock, from which the host takes its time, runs as it does plus the seconds that the file named
// by VELMORIN_CLOCKSHIFT holds, read again every tenth of a second; a test raises them to let ten
// minutes pass at once, the game itself unchanged. System calls only, no allocation: it serves
// calls made before the C library and a sanitizer's runtime are ready.
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<long> shift{0};     // seconds
std::atomic<long> readat{-1};   // tenth of a second of the last read

long readshift() {
    const char* path = std::getenv("VELMORIN_CLOCKSHIFT");
    if (!path) return 0;
    const long fd = syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return shift.load();
    char text[24];
    const long got = syscall(SYS_read, fd, text, sizeof text - 1);
    syscall(SYS_close, fd);
    long seconds = 0;
    for (long i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) seconds = seconds * 10 + (text[i] - '0');
    return seconds;
}

}  // namespace

extern "C" int clock_gettime(clockid_t id, timespec* ts) {
    const long status = syscall(SYS_clock_gettime, id, ts);
    if (status != 0 || id != CLOCK_MONOTONIC) return int(status);
    const long tenth = ts->tv_sec * 10 + ts->tv_nsec / 100'000'000;
    if (readat.exchange(tenth) != tenth) shift = readshift();
    ts->tv_sec += shift.load();
    return 0;
}
