// Measures the input method: the time from create to the first candidate page, the memory
// it adds when it starts, and the cost of one key (with reading the bar, as a host does
// after each key) over the practice texts typed through pinyin and through wubi.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "imetest.h"
#include "keynames.h"

namespace {

using clockt = std::chrono::steady_clock;

// Resident memory of its own (RssAnon) and mapped from files (RssFile: libraries, and the
// dictionaries, which librime maps), in KiB.
struct resident {
    long anon = 0, file = 0;
};

resident residentkib() {
    std::ifstream status("/proc/self/status");
    resident r;
    for (std::string field; status >> field;) {
        if (field == "RssAnon:") status >> r.anon;
        if (field == "RssFile:") status >> r.file;
    }
    return r;
}

void report(const char* when, resident r, resident base) {
    std::printf("resident memory %s: own %ld KiB (%+ld), from files %ld KiB (%+ld)\n", when,
                r.anon, r.anon - base.anon, r.file, r.file - base.file);
}

double microseconds(clockt::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Wraps the engine so that every key and the bar read after it are timed.
struct timedapi {
    static std::vector<double> costs;
    static bool key(ime::Engine* e, std::uint32_t code) {
        auto start = clockt::now();
        bool taken = ime::rime().key(e, code);
        ime::rime().bar(e);
        costs.push_back(microseconds(clockt::now() - start));
        return taken;
    }
};
std::vector<double> timedapi::costs;

void reportcosts(const char* what, std::vector<double> costs) {
    std::sort(costs.begin(), costs.end());
    auto at = [&](double q) { return costs[static_cast<size_t>(q * (costs.size() - 1))]; };
    std::printf("%s: %zu keys, median %.0f us, p99 %.0f us, max %.0f us\n", what, costs.size(),
                at(0.5), at(0.99), costs.back());
}

}  // namespace

int main() {
    const ime::Api& api = ime::rime();
    imetest::tempfolder user;
    imetest::codebook pinyin = imetest::readings("pinyin_simp");
    imetest::codebook wubi = imetest::readings("wubi86");
    std::vector<std::string> lines = imetest::practicelines();
    timedapi::costs.reserve(100000);
    malloc_trim(0);  // the heap the codebooks left free is not the engine's
    resident before = residentkib();
    auto start = clockt::now();
    ime::Engine* engine = api.create(imetest::DATA.string(), user.path.string());
    resident created = residentkib();
    bool running = api.start(engine);
    double startup = microseconds(clockt::now() - start);
    api.key(engine, 'd');
    ime::Bar bar = api.bar(engine);
    double firstpage = microseconds(clockt::now() - start);
    resident started = residentkib();
    if (!running || bar.candidates.empty()) {
        std::fprintf(stderr, "no candidates: %s\n", api.failure(engine).c_str());
        return 1;
    }
    std::printf("create to first candidate page: %.1f ms (%.1f ms of it starting)\n",
                firstpage / 1000, startup / 1000);
    report("before create", before, before);
    report("created", created, before);
    report("at the first page", started, before);
    api.key(engine, ime::key::escape);

    ime::Api timed = api;
    timed.key = timedapi::key;
    for (const std::string& line : lines)
        for (const std::string& character : imetest::characters(line))
            imetest::typecharacter(timed, engine, character, pinyin);
    reportcosts("pinyin", timedapi::costs);

    timedapi::costs.clear();
    api.selectschema(engine, ime::Schema::wubi86);
    for (const std::string& line : lines)
        for (const std::string& character : imetest::characters(line)) {
            auto found = wubi.find(character);
            if (found == wubi.end()) continue;
            imetest::type(timed, engine, imetest::spaced(found->second.front()) + " Space");
        }
    reportcosts("wubi86", timedapi::costs);
    report("after typing", residentkib(), before);
    api.destroy(engine);

    // Again on the same user folder, its database now made, with librime already loaded.
    std::vector<double> restarts;
    for (int i = 0; i < 9; ++i) {
        auto again = clockt::now();
        engine = api.create(imetest::DATA.string(), user.path.string());
        api.key(engine, 'd');
        if (api.bar(engine).candidates.empty()) return 1;
        restarts.push_back(microseconds(clockt::now() - again) / 1000);
        api.destroy(engine);
    }
    std::sort(restarts.begin(), restarts.end());
    std::printf("restarted to first candidate page: median %.1f ms, min %.1f ms, max %.1f ms\n",
                restarts[4], restarts.front(), restarts.back());
    return 0;
}
