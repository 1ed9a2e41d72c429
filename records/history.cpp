// The run history: every run that reaches its end, one line appended to "history.csv" in one
// write (two games in one folder never mix lines, and none needs the records' lock), with the
// keys the keyboard counted while the run's clock ran, the Backspaces that took an entry back
// and the wrong entries that stand at its end.
#include <cstring>
#include <initializer_list>

#include "records/records.h"
#include "toolkit/build.h"
#include "toolkit/toolkit.h"

namespace {

constexpr const char* HISTORYFILE = "history.csv";
constexpr const char* HEADER =
    "start,name,build,text,seconds,right,wrong,backspaces,speed,accuracy,keys,method,missed\n";
constexpr const char* HISTORYNOTICE =
    "velmorin: history.csv cannot be appended to (it is no ordinary file, or not writable "
    "here): this game's runs are not added to the history\n";
constexpr const char* METHODS[] = {"", "pinyin", "wubi", "desktop", "browser"};
constexpr int MISSEDROOM = 4000;  // wrong entries kept for a run's line

struct historyrun {
    bool on;
    char start[20];  // YYYY-MM-DD HH:MM:SS
    char text[80];   // the practice file's name, GB2312
    uint16_t backspaces;
    int missed;
    char missedpairs[MISSEDROOM][4];  // model pair, typed pair
};
historyrun current = {};
bool historywarned = false;
// The line, at most: the header, the fixed fields, and per missed entry two characters of up
// to three bytes of UTF-8, a slash and a space, each doubled where a field's quotes double it.
char linetext[2048 + MISSEDROOM * 16];
char pairtext[MISSEDROOM * 8];

void twodigits(char* at, unsigned v) {
    at[0] = char('0' + v / 10 % 10);
    at[1] = char('0' + v % 10);
}

struct linewriter {
    char* at = linetext;
    char* end = linetext + sizeof linetext - 1;
    void raw(const char* s, size_t n) {
        while (n-- && at < end) *at++ = *s++;
    }
    void raw(const char* s) { raw(s, std::strlen(s)); }
    void number(uint32_t v) {
        char digits[12];
        int n = 0;
        do digits[n++] = char('0' + v % 10);
        while (v /= 10);
        while (n) raw(&digits[--n], 1);
    }
    // A field of UTF-8 text, quoted when it holds what CSV quotes.
    void quoted(const char* utf8, size_t n) {
        bool quotes = false;
        for (size_t i = 0; i < n; ++i) quotes = quotes || std::strchr(",\"\r\n", utf8[i]);
        if (!quotes) return raw(utf8, n);
        raw("\"");
        for (size_t i = 0; i < n; ++i) raw(utf8[i] == '"' ? "\"\"" : &utf8[i], utf8[i] == '"' ? 2 : 1);
        raw("\"");
    }
    void field(const char* gb, size_t length) {
        char utf8[256];
        quoted(utf8, dostohosttext(gb, length, utf8, sizeof utf8));
    }
    void comma() { raw(","); }
};

// The calendar time as YYYY-MM-DD HH:MM:SS (days to a date by the proleptic Gregorian rule).
void stampstart() {
    const uint32_t now = calendartime();
    const int32_t days = int32_t(now / 86400);
    const uint32_t second = now % 86400;
    const int32_t z = days + 719468;
    const int32_t era = z / 146097;
    const uint32_t dayofera = uint32_t(z - era * 146097);
    const uint32_t yearofera = (dayofera - dayofera / 1460 + dayofera / 36524 - dayofera / 146096) / 365;
    const uint32_t dayofyear = dayofera - (365 * yearofera + yearofera / 4 - yearofera / 100);
    const uint32_t mp = (5 * dayofyear + 2) / 153;
    const uint32_t day = dayofyear - (153 * mp + 2) / 5 + 1;
    const uint32_t month = mp < 10 ? mp + 3 : mp - 9;
    const uint32_t year = yearofera + uint32_t(era) * 400 + (month <= 2 ? 1 : 0);
    std::memcpy(current.start, "0000-00-00 00:00:00", 20);
    twodigits(current.start, year / 100);
    twodigits(current.start + 2, year % 100);
    twodigits(current.start + 5, month);
    twodigits(current.start + 8, day);
    twodigits(current.start + 11, second / 3600);
    twodigits(current.start + 14, second / 60 % 60);
    twodigits(current.start + 17, second % 60);
}

long filesize(dosfile* f) { return dosseek(f, 0, DOS_SEEK_END) == 0 ? dostell(f) : -1; }

// Appends the line whole; a line cut off by a program killed in its write is ended first, so
// that it spoils no line after it. The first line of a new file comes after the header: games
// that find the file empty take turns through a lock of its first byte, so that only one of
// them writes the header.
bool append(size_t length) {
    dosfile* f = dosopen(HISTORYFILE, "a+b");
    if (!f) return false;
    long size = filesize(f);
    bool locked = false;
    if (size == 0) {
        dossharingretry(1000, 1);
        locked = doslock(f, 0, 1) == 0;
        size = filesize(f);
    }
    if (size > 0 && dosseek(f, -1, DOS_SEEK_END) == 0) {
        if (dosgetc(f) != '\n') {
            std::memmove(linetext + 1, linetext, length);
            linetext[0] = '\n';
            ++length;
        }
    } else if (size == 0) {
        const size_t header = std::strlen(HEADER);
        std::memmove(linetext + header, linetext, length);
        std::memcpy(linetext, HEADER, header);
        length += header;
    }
    const bool ok = size >= 0 && doswrite(linetext, 1, length, f) == length;
    if (locked) dosunlock(f, 0, 1);
    return dosclose(f) == 0 && ok;
}

}  // namespace

void historystart(const char* textname) {
    current.on = true;
    current.backspaces = 0;
    current.missed = 0;
    std::memset(current.text, 0, sizeof current.text);
    for (size_t i = 0; i + 1 < sizeof current.text && textname[i]; ++i) current.text[i] = textname[i];
    stampstart();
    keycount(0, 0, 0);
}

void historypause() { keycount(1, 0, 0); }
void historyresume() { keycount(2, 0, 0); }
void historybackspace() { ++current.backspaces; }

void historyfigures() {
    if (current.on) keycount(3, uint16_t(runstats.correct + runstats.wrong), runstats.elapsed);
}

void historyline(const char* model, const char* typed) {
    for (int k = 0; model[k] && typed[k] && model[k + 1]; k += 2) {
        if (typed[k] == model[k] && typed[k + 1] == model[k + 1]) continue;
        if (current.missed == MISSEDROOM) return;
        char* pair = current.missedpairs[current.missed++];
        pair[0] = model[k];
        pair[1] = model[k + 1];
        pair[2] = typed[k];
        // A single-byte entry is kept with a blank after it.
        pair[3] = uint8_t(typed[k]) > 0xA0 ? typed[k + 1] : 0;
    }
}

void historyend() {
    if (!current.on) return;
    current.on = false;
    const keycountrecord keys = keycount(4, 0, 0);
    linewriter w;
    w.raw(current.start);
    w.comma();
    w.field(playername, sizeof playername);
    w.comma();
    w.raw(HZBUILD ? "hz" : "uc");
    w.comma();
    w.field(current.text, sizeof current.text);
    for (uint32_t v : {uint32_t(runstats.elapsed), runstats.correct, uint32_t(runstats.wrong),
                       uint32_t(current.backspaces), uint32_t(uint16_t(runstats.speed)),
                       uint32_t(uint16_t(runstats.accuracy))}) {
        w.comma();
        w.number(v);
    }
    w.comma();
    if (!keys.unknown) w.number(keys.presses);
    w.comma();
    w.raw(keys.method < 5 ? METHODS[keys.method] : "");
    w.comma();
    // The pairs as one field.
    linewriter pairs;
    pairs.at = pairtext;
    pairs.end = pairtext + sizeof pairtext;
    for (int i = 0; i < current.missed; ++i) {
        const char* p = current.missedpairs[i];
        char utf8[16];
        if (i) pairs.raw(" ");
        pairs.raw(utf8, dostohosttext(p, 2, utf8, sizeof utf8));
        pairs.raw("/");
        pairs.raw(utf8, dostohosttext(p + 2, p[3] ? 2 : 1, utf8, sizeof utf8));
    }
    w.quoted(pairtext, size_t(pairs.at - pairtext));
    w.raw("\n");
    if (!append(size_t(w.at - linetext)) && !historywarned) {
        doserrputs(HISTORYNOTICE);
        historywarned = true;
    }
}

void resethistory() {
    current.on = false;
    current.backspaces = 0;
    current.missed = 0;
    historywarned = false;
}
