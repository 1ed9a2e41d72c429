// The practice texts: the table of "*.qv" file names, and the model text of a run, taken
// from a random line start of the chosen file in lines of 60 bytes of A0h and above.
#include <cstring>

#include "typing/typing.h"

char* textnames[TEXTSLOTS] = {};
uint16_t textcount = 0;
dosfile* textfile = nullptr;
char linebuffer[61] = {};
uint8_t modeltextfound = 0;

namespace {

bool ismodel(int c) { return c >= 0xA0; }

// The stream ends at its end, and also where a read fails: that returns DOS_EOF with no end
// reported, and a loop that waited for the end there would never stop.
bool streamended(int c) { return c == DOS_EOF || doseof(textfile); }

// One pass over the stream from its start to its end, the physical end or the first Ctrl-Z
// (where the stream keeps its position), which it leaves in `end`. Tells whether a model
// byte lies before that end: a file without one must not start a run, and fetchline would
// never fill a line.
bool scanstream(long& end) {
    dosseek(textfile, 0, DOS_SEEK_SET);
    bool model = false;
    for (;;) {
        int c = dosgetc(textfile);
        if (streamended(c)) {
            end = dostell(textfile);
            return model;
        }
        if (ismodel(c)) model = true;
    }
}

}  // namespace

void findtexts(const char* pattern) {
    // The drive and directory of the pattern are everything up to its last separator.
    size_t keep = 0;
    for (size_t i = 0; pattern[i]; ++i)
        if (pattern[i] == '\\' || pattern[i] == '/' || pattern[i] == ':') keep = i + 1;

    findrecord found;
    int more = findfirst(pattern, &found, FA_NORMAL);
    while (more == 0) {
        if (textcount >= TEXTSLOTS) return;  // the table is full: the rest are not offered
        size_t length = keep + std::strlen(found.name);
        auto name = static_cast<char*>(dosalloc(uint32_t(length + 1)));
        if (!name) return;
        std::memcpy(name, pattern, keep);
        std::strcpy(name + keep, found.name);
        textnames[textcount] = name;
        more = findnext(&found);
        ++textcount;
    }
}

void randomstart() {
    dossrand(unsigned(calendartime() & 0xFFFF));
    dosseek(textfile, 0, DOS_SEEK_END);
    long length = dostell(textfile);
    long end = length;
    modeltextfound = length > 0 && scanstream(end);
    if (!modeltextfound) {
        dosseek(textfile, 0, DOS_SEEK_SET);
        return;
    }
    // A seek behind a Ctrl-Z would read the bytes there, which are no text: the draw falls on
    // the text or on its Ctrl-Z, where the stream ends and wraps as at the physical end.
    if (end < length) length = end + 1;
    dosseek(textfile, long(dosrand()) % length, DOS_SEEK_SET);

    // Look for a line end: a line feed, or 8Dh 8Ah. The end of the stream wraps to the start;
    // meeting it a second time means the whole stream from its start has no line end, and the
    // run then starts at the beginning.
    int ends = 0;
    for (;;) {
        int c = dosgetc(textfile);
        if (streamended(c)) {
            dosseek(textfile, 0, DOS_SEEK_SET);
            if (++ends == 2) return;
            continue;
        }
        if (c == 0x0A) return;
        if (c == 0x8D && dosgetc(textfile) == 0x8A) return;
    }
}

void fetchline() {
    linebuffer[0] = 0;
    if (!modeltextfound) return;
    int i = 0;
    int emptyends = 0;  // ends of the stream met since the last model byte
    while (i < 60) {
        int c = dosgetc(textfile);
        if (streamended(c)) {
            dosseek(textfile, 0, DOS_SEEK_SET);
            // A whole pass from the start without a model byte: the file has none left.
            if (++emptyends == 2) {
                modeltextfound = 0;
                linebuffer[0] = 0;
                return;
            }
            continue;
        }
        if (ismodel(c)) {
            linebuffer[i++] = char(c);
            emptyends = 0;
        }
    }
    linebuffer[60] = 0;
}

void resettexts() {
    for (auto& name : textnames) name = nullptr;
    textcount = 0;
    textfile = nullptr;
    std::memset(linebuffer, 0, sizeof linebuffer);
    modeltextfound = 0;
}
