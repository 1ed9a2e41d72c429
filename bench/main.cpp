// velmorin-bench: the polling routine, or with --program the program of velmorin-hz, in the
// desktop window, with the built-in input method on the build's data (on from the start with
// --ime); with --trace FILE it writes the time of the first frame (CLOCK_REALTIME,
// nanoseconds), each key entry typed into the PC, each key's time from its SDL event to the
// frame that shows its whole effect, for each key the method took the time to the frame that
// shows its bar, and totals.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "bench/poller.h"
#include "host/sdl/sdlhost.h"
#include "shell/entry.h"

int main(int argc, char** argv) {
    bool program = false;
    bool ime = false;
    std::FILE* trace = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--program") == 0) {
            program = true;
        } else if (std::strcmp(argv[i], "--ime") == 0) {
            ime = true;
        } else if (std::strcmp(argv[i], "--trace") == 0 && i + 1 < argc) {
            trace = std::fopen(argv[++i], "w");
            if (!trace) {
                std::perror(argv[i]);
                return 64;
            }
        } else {
            std::fprintf(stderr, "usage: velmorin-bench [--program] [--ime] [--trace FILE]\n");
            return 64;
        }
    }
    host::sdloptions options;
    options.title = program ? "Velmorin (velmorin-hz)" : "Velmorin (poller)";
    options.imedata = VELMORIN_BUILDIMEDATA;
    if (ime) options.imestart = ime::choice{true, ime::Schema::pinyin};
    if (program) options.barglyphs = host::hzk16font("hzk16");
    bool first = true;
    if (trace) {
        options.presented = [&](uint64_t) {
            if (!first) return;
            timespec now;
            clock_gettime(CLOCK_REALTIME, &now);
            std::fprintf(trace, "firstframe %lld\n", (long long)now.tv_sec * 1'000'000'000 + now.tv_nsec);
            std::fflush(trace);
            first = false;
        };
        options.keyshown = [&](uint64_t latency) {
            std::fprintf(trace, "key %llu\n", (unsigned long long)latency);
            std::fflush(trace);
        };
        options.barshown = [&](uint64_t latency) {
            std::fprintf(trace, "bar %llu\n", (unsigned long long)latency);
            std::fflush(trace);
        };
    }
    if (trace)
        options.typed = [&](const host::keyentry& k) {
            if (k.pair)
                std::fprintf(trace, "typed %02x%02x\n", k.first & 0xFF, k.second & 0xFF);
            else
                std::fprintf(trace, "typed %04x\n", k.first);
        };
    int status;
    {
        host::sdl desktop(options);
        pc::poweron(desktop);
        try {
            status = pc::run(program ? velmorin : poller);
        } catch (const host::nodisplay&) {
            status = host::STATUS_NODISPLAY;
        }
        if (trace)
            std::fprintf(trace, "presents %llu sleeps %llu status %d\n", (unsigned long long)desktop.presents(),
                         (unsigned long long)desktop.sleeps(), status);
    }
    if (trace) std::fclose(trace);
    return status;
}
