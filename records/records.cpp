// The figures of the run in progress, the records table of the three best runs, its file
// "test.dat", the ranking of a finished run and the date stamp from the real-time clock.
#include <cstring>

#include "records/records.h"
#include "toolkit/gbtext.h"
#include "toolkit/toolkit.h"

runrecord runstats = {};
hiscorerecord hiscoretable = {};
char datetext[9] = "  .  .  ";

namespace {

constexpr const char* RECORDFILE = "test.dat";
// A save writes the new table into a unique file of its own, commits it to the disk and renames
// it over the records file: the file is always a whole old table or a whole new one, however
// many programs save at once and wherever one of them is cut off. A program cut off during its
// save leaves that unique file behind; so did one killed while it saved the older way, through
// "test.new". Such leftovers go at start-up once they are an hour old: a save holds its unique
// file only for one write and one commit, so an hour-old one is no save's in progress (and if
// one were, its rename would fail and leave the old table whole).
constexpr const char* LEFTOVERS = "????????.$$$";
constexpr const char* OLDNEWRECORDFILE = "test.new";
constexpr uint32_t LEFTOVERAGE = 3600;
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

void removeleftovers() {
    findrecord found;
    for (int more = findfirst(LEFTOVERS, &found, FA_NORMAL); more == 0; more = findnext(&found))
        dosremovestale(found.name, LEFTOVERAGE);
    dosremovestale(OLDNEWRECORDFILE, LEFTOVERAGE);
}

}  // namespace

void loadrecords() {
    removeleftovers();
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
    char newfile[DOS_UNIQUENAME];
    dosfile* f = doscreateunique(newfile);
    if (!f) return;
    const bool written = doswrite(&hiscoretable, 1, sizeof hiscoretable, f) == sizeof hiscoretable;
    const bool committed = written && doscommit(f) == 0;
    const bool closed = dosclose(f) == 0;
    if (!committed || !closed || dosrename(newfile, RECORDFILE) != 0) dosremove(newfile);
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
    runstats = {};
    hiscoretable = {};
    keepfileasitis = false;
    std::memcpy(datetext, "  .  .  ", 9);
    std::memset(playername, 0, sizeof playername);
}
