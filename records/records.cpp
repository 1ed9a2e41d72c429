// The figures of the run in progress, the records table of the three best runs, its file
// "test.dat", the ranking of a finished run (into the table as the file holds it then, under
// the records' lock, so that games sharing one folder keep each other's records) and the date
// stamp from the real-time clock.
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
// Games sharing the folder take turns at entering a result: each locks the first byte of this
// file (DOS's file sharing), reads the table as it is then, enters its result and saves. The
// lock cannot be on "test.dat" itself, which every save replaces. A game that does not let go
// (one that hangs) holds the others up for RECORDLOCKWAIT milliseconds at most: they then save
// their own table as it is, without the others' records since their start.
constexpr const char* LOCKFILE = "test.lck";
constexpr uint16_t RECORDLOCKWAIT = 3000;
constexpr const char* LOCKNOTICE =
    "velmorin: another game has held the records' lock (test.lck) for 3 seconds; this record is "
    "saved without the records other games have set since this one started\n";
bool lockwarned = false;
// One result as the table holds it.
struct result {
    char name[9];
    uint16_t speed;
    char date[9];
};
// This game's results that earned a place but are not on the disk (their save failed): the
// table in memory has them, and a save that reads the file again enters them again.
result unsaved[3];
int unsavedcount = 0;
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

// Writes the table to "test.dat"; false when it is not on the disk.
bool writerecords() {
    if (keepfileasitis) return false;
    char newfile[DOS_UNIQUENAME];
    dosfile* f = doscreateunique(newfile);
    if (!f) return false;
    const bool written = doswrite(&hiscoretable, 1, sizeof hiscoretable, f) == sizeof hiscoretable;
    const bool committed = written && doscommit(f) == 0;
    const bool closed = dosclose(f) == 0;
    if (committed && closed && dosrename(newfile, RECORDFILE) == 0) return true;
    dosremove(newfile);
    return false;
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

// Enters a result by the ranking's rules: above every entry of a lower speed, below those of
// places 1 and 2 with the same speed, at place 3 over the old entry. The place, 0 to 2.
int enterplace(const result& r) {
    const uint16_t s = r.speed;
    const int place = s > hiscoretable.speeds[0] ? 0 : s > hiscoretable.speeds[1] ? 1 : 2;
    if (place == 2 && s < hiscoretable.speeds[2]) return -1;
    for (int to = 2; to > place; --to) moveplace(to - 1, to);
    std::memcpy(hiscoretable.names[place], r.name, 9);
    std::memcpy(hiscoretable.dates[place], r.date, 9);
    hiscoretable.speeds[place] = s;
    return place;
}

bool intable(const result& r) {
    for (int i = 0; i < 3; ++i)
        if (hiscoretable.speeds[i] == r.speed && std::memcmp(hiscoretable.names[i], r.name, 9) == 0 &&
            std::memcmp(hiscoretable.dates[i], r.date, 9) == 0)
            return true;
    return false;
}

// A result whose save failed, to be entered again with the next one; of more than three, the
// three fastest are all that can matter.
void keepunsaved(const result& r) {
    if (unsavedcount < 3) {
        unsaved[unsavedcount++] = r;
        return;
    }
    int slowest = 0;
    for (int i = 1; i < 3; ++i)
        if (unsaved[i].speed < unsaved[slowest].speed) slowest = i;
    if (r.speed > unsaved[slowest].speed) {
        for (int i = slowest; i < 2; ++i) unsaved[i] = unsaved[i + 1];
        unsaved[2] = r;
    }
}

void removeleftovers() {
    findrecord found;
    for (int more = findfirst(LEFTOVERS, &found, FA_NORMAL); more == 0; more = findnext(&found))
        dosremovestale(found.name, LEFTOVERAGE);
    dosremovestale(OLDNEWRECORDFILE, LEFTOVERAGE);
}

// Takes the records' lock; nullptr when it cannot be had.
dosfile* lockrecords() {
    dossharingretry(RECORDLOCKWAIT, 1);
    dosfile* lock = dosopenshared(LOCKFILE);
    if (!lock) return nullptr;
    if (doslock(lock, 0, 1) != 0) {
        dosclose(lock);
        if (!lockwarned) doserrputs(LOCKNOTICE);
        lockwarned = true;
        return nullptr;
    }
    return lock;
}

void unlockrecords(dosfile* lock) {
    if (!lock) return;
    dosunlock(lock, 0, 1);
    dosclose(lock);
}

// The table as "test.dat" holds it now, when the file can be read whole: the other games'
// records with it. One that cannot (gone, damaged, no ordinary file) leaves the table as it is.
bool takecurrentrecords() {
    dosfile* f = dosopen(RECORDFILE, "rb");
    if (!f) return false;
    hiscorerecord current = {};
    const bool whole = dosread(&current, 1, sizeof current, f) == sizeof current;
    dosclose(f);
    if (!whole) return false;
    hiscoretable = current;
    keepfileasitis = false;  // what could not be read at the start can be now
    return true;
}

bool samebest(const hiscorerecord& a, const hiscorerecord& b) {
    return a.speeds[0] == b.speeds[0] && std::memcmp(a.names[0], b.names[0], 9) == 0 &&
           std::memcmp(a.dates[0], b.dates[0], 9) == 0;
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

void saverecords() { writerecords(); }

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
    // Another game in the folder may have saved since this one read the table: enter into the
    // table as it is now, with this game's results that are not on the disk yet.
    const hiscorerecord shown = hiscoretable;
    dosfile* lock = lockrecords();
    if (lock && takecurrentrecords())
        for (int i = 0; i < unsavedcount; ++i)
            if (!intable(unsaved[i])) enterplace(unsaved[i]);
    if (s < hiscoretable.speeds[2]) {
        unlockrecords(lock);
        if (!samebest(shown, hiscoretable)) showbest();
        return;
    }
    stampdate();
    result mine = {};
    putfield(mine.name, playername, sizeof playername);
    putfield(mine.date, datetext, sizeof datetext);
    mine.speed = s;
    const int place = enterplace(mine);
    if (place == 0 || !samebest(shown, hiscoretable)) showbest();
    if (writerecords()) {
        unsavedcount = 0;
    } else {
        keepunsaved(mine);
    }
    unlockrecords(lock);
    leaderboard();
}

void resetrecords() {
    runstats = {};
    hiscoretable = {};
    keepfileasitis = false;
    lockwarned = false;
    unsavedcount = 0;
    resethistory();
    std::memcpy(datetext, "  .  .  ", 9);
    std::memset(playername, 0, sizeof playername);
}
