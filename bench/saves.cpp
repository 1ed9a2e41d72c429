// velmorin-savebench FOLDER [SAVES]: a headless PC on FOLDER enters SAVES results (default 200),
// each a new best, as a finished run does (enterresult), and prints for each, in microseconds,
// the time it held the records' lock: from taking it to the first safe point after letting it
// go, that is the lock, the table read as the file holds it, the new table written to its
// unique file, committed and renamed over the records file, and the unlock.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/headless/headless.h"
#include "records/records.h"

namespace {

using steady = std::chrono::steady_clock;

// The headless host, told of the lock as a host with a store of its own would be; the PC then
// locks through the host system's record locks all the same, as on the desktop.
class timedhost : public host::headless {
public:
    std::optional<bool> sharedlock(std::string_view, bool take, uint64_t) override {
        if (take)
            taken_ = steady::now();
        else
            released_ = true;
        return std::nullopt;
    }
    void safepoint() override {
        if (released_) {
            released_ = false;
            const auto held = std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - taken_);
            std::printf("%lld\n", (long long)held.count());
        }
        headless::safepoint();
    }

private:
    steady::time_point taken_;
    bool released_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: velmorin-savebench FOLDER [SAVES]\n");
        return 64;
    }
    const int saves = argc == 3 ? std::atoi(argv[2]) : 200;
    timedhost machine;
    pc::poweronsettings settings;
    settings.directory = argv[1];
    pc::poweron(machine, settings);
    loadrecords();
    std::strcpy(playername, "bench");
    for (int i = 0; i < saves; ++i) {
        runstats.elapsed = 600;
        runstats.speed = int16_t(100 + i);
        machine.after(0).key(host::KEY_ENTER);  // closes the leaderboard
        enterresult();
    }
    return 0;
}
