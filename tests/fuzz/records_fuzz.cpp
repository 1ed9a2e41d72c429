// Fuzz target: "test.dat" of any length. It loads as the leading bytes of the table, the side
// panel and the leaderboard draw its texts inside their fields and restore what they cover,
// and a result entered into it is saved as the 60-byte image of the new table. The byte after
// the table, which the program never reads, chooses what else the folder holds: "test.dat" as
// no ordinary file (then the defaults load), leftovers of saves old and recent, a directory
// under the old temporary name, a step of the save that fails.
#include <algorithm>
#include <cstring>

#include "fuzzpc.h"
#include "records/records.h"
#include "shell/shell.h"
#include "toolkit/gbtext.h"
#include "typing/typing.h"

using namespace fuzzing;

namespace {

std::string image() { return std::string(reinterpret_cast<const char*>(&hiscoretable), 60); }

bool defaulttable() {
    for (int k = 0; k < 3; ++k)
        if (std::strcmp(hiscoretable.names[k], gb("佚名")) != 0 || hiscoretable.speeds[k] != 30 ||
            std::strcmp(hiscoretable.dates[k], "98.08.08") != 0)
            return false;
    return true;
}

constexpr const char* STALE = "0badf00d.$$$";   // a save's leftover, two hours old
constexpr const char* RECENT = "1234abcd.$$$";  // one that could be a save in progress
constexpr const char* STEPS[] = {"write", "commit", "close", "rename", "syncdirectory"};

screen before, after;

// Runs the leaderboard, closed by Enter, and checks that it leaves the screen as it found it.
void leaderboardrestores(host::headless& h, const char* when) {
    h.at(h.micros() + 20'000).key(host::KEY_ENTER);
    snapshot(before);
    leaderboard();
    snapshot(after);
    check(same(before, after), std::string("the leaderboard did not restore the screen ") + when);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::headless& h = freshpc();
    const uint8_t extra = size > 60 ? data[60] : 0;
    const int kind = extra & 3;  // ordinary file, FIFO, link to /dev/zero, link to nowhere
    if (kind == 0) putfile("test.dat", data, size);
    else if (kind == 1) putfifo("test.dat");
    else putlink("test.dat", kind == 2 ? "/dev/zero" : "/nonexistent/test.dat");
    std::vector<std::string> kept = {"test.dat"};
    if (extra & 4) {
        putfile(STALE, "old");
        agefile(STALE, 2 * 3600);
    }
    if (extra & 8) {
        putfile(RECENT, "recent");
        kept.push_back(RECENT);
    }
    if (extra & 16) {
        putdirectory("test.new");
        kept.push_back("test.new");
    }
    const unsigned failing = extra >> 5;  // 1 to 5: that step of the save fails
    openscreen();
    kept.push_back("hzk16");
    kept.push_back("test.lck");  // the records' lock, which stays
    std::sort(kept.begin(), kept.end());

    loadrecords();
    if (kind == 0) {
        std::string want(60, '\0');
        std::memcpy(want.data(), data, size < 60 ? size : 60);
        check(image() == want, "the table is not the file's leading 60 bytes, zero behind them");
    } else {
        check(defaulttable(), "test.dat is no ordinary file, yet not the default table");
    }
    check(!fileexists(STALE), "a stale leftover of a save survived the start");

    drawmainscreen();
    snapshot(before);
    showbest();
    snapshot(after);
    // Boxes 8 and 9 of the side panel, inside their bevels.
    check(changedoutside(before, after, 536, 386, 614, 429) < 0,
          "showbest drew outside the two record boxes");
    leaderboardrestores(h, "from the menu");

    // A run of ten minutes at the third place's speed always earns a place.
    const std::string old = image();
    std::strcpy(playername, "fuzzer");
    runstats.elapsed = 600;
    runstats.speed = int16_t(hiscoretable.speeds[2]);
    h.at(h.micros() + 20'000).key(host::KEY_ENTER);
    if (failing >= 1 && failing <= 5) {
        pc::onfilestep([failing](std::string_view step, const std::string&) {
            return step != STEPS[failing - 1];
        });
    }
    enterresult();
    pc::onfilestep(nullptr);
    const bool replaced = failing == 0 || failing >= 5;  // no step before the rename failed
    if (replaced) {
        check(regularfile("test.dat"), "the save did not put an ordinary test.dat in place");
        check(readfile("test.dat") == image(),
              "test.dat is not the image of the table after a result");
    } else if (kind == 0) {
        check(readfile("test.dat") == std::string(reinterpret_cast<const char*>(data), size),
              "a save that failed changed test.dat");
    } else {
        check(!regularfile("test.dat"), "a save that failed replaced test.dat");
    }
    check(filenames() == kept, "the save left something behind, or took what was not its own");
    // Above every strictly slower place, below the equal ones of places 1 and 2.
    const uint16_t s = uint16_t(runstats.speed);
    uint16_t speeds[3];
    std::memcpy(speeds, old.data() + 27, sizeof speeds);
    const int place = s > speeds[0] ? 0 : s > speeds[1] ? 1 : 2;
    check(std::memcmp(hiscoretable.names[place], "fuzzer\0\0\0", 9) == 0 &&
              hiscoretable.speeds[place] == s,
          "the result is not in its place, with its name and the rest of the field zero");
    check(std::memchr(hiscoretable.dates[place], 0, 9) != nullptr, "the entered date has no end");
    // The places above keep their bytes; those below are the old ones moved down whole.
    for (int k = 0; k < 3; ++k) {
        if (k == place) continue;
        int from = k < place ? k : k - 1;
        check(std::memcmp(hiscoretable.names[k], old.data() + 9 * from, 9) == 0 &&
                  std::memcmp(hiscoretable.dates[k], old.data() + 33 + 9 * from, 9) == 0 &&
                  hiscoretable.speeds[k] == speeds[from],
              "an old place did not move down whole");
    }
    leaderboardrestores(h, "after the result");
    return 0;
}
