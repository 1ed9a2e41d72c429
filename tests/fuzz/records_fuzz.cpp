// Fuzz target: "test.dat" of any length. It loads as the leading bytes of the table, the side
// panel and the leaderboard draw its texts inside their fields and restore what they cover,
// and a result entered into it is saved as the 60-byte image of the new table.
#include <cstring>

#include "fuzzpc.h"
#include "records/records.h"
#include "shell/shell.h"
#include "typing/typing.h"

using namespace fuzzing;

namespace {

std::string image() { return std::string(reinterpret_cast<const char*>(&hiscoretable), 60); }

planes before, after;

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
    putfile("test.dat", data, size);
    openscreen();

    loadrecords();
    std::string want(60, '\0');
    std::memcpy(want.data(), data, size < 60 ? size : 60);
    check(image() == want, "the table is not the file's leading 60 bytes, zero behind them");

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
    enterresult();
    check(readfile("test.dat") == image(), "test.dat is not the image of the table after a result");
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
