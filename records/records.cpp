// The records table of the three best runs, its file "test.dat", the ranking of a finished
// run and the date stamp from the real-time clock.
#include <cstring>

#include "records/records.h"
#include "shell/shell.h"
#include "toolkit/gbtext.h"
#include "typing/typing.h"

hiscorerecord hiscoretable = {};
char datetext[9] = "  .  .  ";

namespace {

constexpr const char* RECORDFILE = "test.dat";
// The new table is written here first and then renamed over the records file, so that a
// failed or interrupted write never leaves the old records half overwritten.
constexpr const char* NEWRECORDFILE = "test.new";
// Set when "test.dat" was there but could not be read whole (a read error, not a short file):
// the records on disk are then left alone for the rest of the run, so that a table made of
// half a file is never saved over them.
bool keepfileasitis = false;

void defaultrecords() {
    for (int i = 0; i < 3; ++i) {
        std::memset(hiscoretable.names[i], 0, 9);
        std::strcpy(hiscoretable.names[i], gb("佚名"));
        hiscoretable.speeds[i] = 30;
        std::memset(hiscoretable.dates[i], 0, 9);
        std::strcpy(hiscoretable.dates[i], "98.08.08");
    }
}

// Moves place `from` to place `to`, whole fields: a text without a terminator stays within
// its 9 bytes.
void moveplace(int from, int to) {
    std::memcpy(hiscoretable.names[to], hiscoretable.names[from], 9);
    std::memcpy(hiscoretable.dates[to], hiscoretable.dates[from], 9);
    hiscoretable.speeds[to] = hiscoretable.speeds[from];
}

// Copies a text into a 9-byte field: at most 8 bytes and a terminator, the rest zero.
void putfield(char* field, const char* text, size_t room) {
    std::memset(field, 0, 9);
    for (size_t i = 0; i < 8 && i < room && text[i]; ++i) field[i] = text[i];
}

}  // namespace

void loadrecords() {
    dosfile* f = dosopen(RECORDFILE, "rb");
    if (!f) {
        defaultrecords();
        return;
    }
    hiscoretable = {};
    size_t got = dosread(&hiscoretable, 1, sizeof hiscoretable, f);
    if (got < sizeof hiscoretable && !doseof(f)) {
        keepfileasitis = true;
        defaultrecords();
    }
    dosclose(f);
}

void saverecords() {
    if (keepfileasitis) return;
    dosfile* f = dosopen(NEWRECORDFILE, "wb");
    if (!f) return;
    bool written = doswrite(&hiscoretable, 1, sizeof hiscoretable, f) == sizeof hiscoretable;
    bool closed = dosclose(f) == 0;
    if (!written || !closed || dosrename(NEWRECORDFILE, RECORDFILE) != 0) dosremove(NEWRECORDFILE);
}

void stampdate() {
    regpack r;
    r.ax.x = 0x0400;
    intcall(0x1A, r);
    uint8_t year = r.cx.lo(), month = r.dx.hi(), day = r.dx.lo();
    datetext[0] = char('0' + (year >> 4));
    datetext[1] = char('0' + (year & 0x0F));
    datetext[3] = char('0' + (month >> 4));
    datetext[4] = char('0' + (month & 0x0F));
    datetext[6] = char('0' + (day >> 4));
    datetext[7] = char('0' + (day & 0x0F));
}

void enterresult() {
    if (runstats.elapsed < 600) return;
    uint16_t s = uint16_t(runstats.speed);
    if (s < hiscoretable.speeds[2]) return;
    stampdate();
    int place = s > hiscoretable.speeds[0] ? 0 : s > hiscoretable.speeds[1] ? 1 : 2;
    for (int to = 2; to > place; --to) moveplace(to - 1, to);
    putfield(hiscoretable.names[place], playername, sizeof playername);
    putfield(hiscoretable.dates[place], datetext, sizeof datetext);
    hiscoretable.speeds[place] = s;
    if (place == 0) showbest();
    saverecords();
    leaderboard();
}

void resetrecords() {
    hiscoretable = {};
    keepfileasitis = false;
    std::memcpy(datetext, "  .  .  ", 9);
    std::memset(playername, 0, sizeof playername);
}
