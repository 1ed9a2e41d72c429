// What the program may call: software interrupts with registers, ports, far memory,
// interrupt vectors, the graphics library, DOS files and the C run-time of the machine.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Registers and software interrupts -------------------------------------------------
struct reg16 {
    uint16_t x = 0;
    uint8_t lo() const { return uint8_t(x & 0xFF); }
    uint8_t hi() const { return uint8_t(x >> 8); }
    void setlo(uint8_t v) { x = uint16_t((x & 0xFF00) | v); }
    void sethi(uint8_t v) { x = uint16_t((x & 0x00FF) | (v << 8)); }
};
struct regpack {
    reg16 ax, bx, cx, dx, si, di, bp, es, flags;
};
constexpr uint16_t FLAG_CARRY = 0x0001;
constexpr uint16_t FLAG_ZERO = 0x0040;

// Calls software interrupt `vector` with the registers in r; results come back in r.
void intcall(uint8_t vector, regpack& r);

// Takes the next key word from the keyboard BIOS (INT 16h services 1 and 0); 0 when none waits.
inline uint16_t takekey() {
    regpack r;
    r.ax.x = 0x0100;
    intcall(0x16, r);
    if (r.flags.x & FLAG_ZERO) return 0;
    r.ax.x = 0;
    intcall(0x16, r);
    return r.ax.x;
}

// ---- Ports ------------------------------------------------------------------------------
void outportb(uint16_t port, uint8_t value);
void outport(uint16_t port, uint16_t value);  // low byte to port, high byte to port + 1
uint8_t inportb(uint16_t port);

// ---- Far memory (real-mode segment:offset) ---------------------------------------------------
uint8_t peekb(uint16_t segment, uint16_t offset);
void pokeb(uint16_t segment, uint16_t offset, uint8_t value);

// ---- Interrupt vectors --------------------------------------------------------------------
using isrfunc = void (*)();
isrfunc getvect(uint8_t vector);
void setvect(uint8_t vector, isrfunc handler);
void callisr(isrfunc handler);  // calls a handler as an interrupt call, as a chain does

// ---- Graphics library ----------------------------------------------------------------------
enum graphcolour : int {
    BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
    DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};
constexpr int DETECT = 0;         // initgraph: find the adapter
constexpr int VGA = 9;            // driver number initgraph reports for VGA
constexpr int VGAHI = 2;          // 640 x 480, 16 colours
constexpr int EMPTY_FILL = 0;
constexpr int SOLID_FILL = 1;
constexpr int SOLID_LINE = 0;
constexpr int USERBIT_LINE = 4;
constexpr int NORM_WIDTH = 1;
constexpr int COPY_PUT = 0;
constexpr int XOR_PUT = 1;

void egavgadriver();                          // the 16-colour driver linked into the program
int registerbgidriver(void (*driver)());      // >= 0 on success
void initgraph(int* driver, int* mode, const char* path);
void closegraph();
void setcolor(int colour);
void setfillstyle(int pattern, int colour);
void setlinestyle(int style, unsigned pattern, int thickness);
void setwritemode(int mode);                  // COPY_PUT or XOR_PUT, for lines and rectangles
void line(int x1, int y1, int x2, int y2);
void rectangle(int x1, int y1, int x2, int y2);
void bar(int x1, int y1, int x2, int y2);
void putpixel(int x, int y, int colour);
unsigned imagesize(int x1, int y1, int x2, int y2);  // 6 + height * 4 * ((width + 7) / 8)
void getimage(int x1, int y1, int x2, int y2, void* buffer);
void putimage(int x, int y, const void* buffer, int op);

// ---- Keyboard controller ------------------------------------------------------------------------
// This machine's count of a test run's key presses, which its keyboard controller sees whatever
// input method then takes them. `how` 0: a run starts (the count from zero); 1: its clock stops
// (presses no longer count); 2: it runs again; 3: the run's figures now, `entries` judged in
// `seconds` of test time, for what the host shows beside the screen; 4: the run is over. Each
// answers with the count so far, the input method of the run's last text (0 none, 1 pinyin,
// 2 wubi, 3 a desktop's method, 4 the browser's) and whether the count says nothing (a desktop
// method typed: its keys never reached the machine). No safe point: nothing else runs meanwhile.
struct keycountrecord {
    uint32_t presses;
    uint8_t method;
    bool unknown;
};
keycountrecord keycount(uint8_t how, uint16_t entries, uint16_t seconds);

// ---- DOS files ------------------------------------------------------------------------------
constexpr int FA_NORMAL = 0;  // find ordinary files only
struct findrecord {
    uint8_t attrib = 0;
    uint32_t size = 0;
    char name[80] = {};       // GB2312, zero-terminated
    uint32_t search = 0;      // the search this record belongs to (kept by DOS)
    uint32_t next = 0;
};
int findfirst(const char* pattern, findrecord* record, int attrib);  // 0 found, -1 none
int findnext(findrecord* record);                                    // 0 found, -1 none

struct dosfile;  // an open stream, owned by DOS
constexpr int DOS_EOF = -1;
constexpr int DOS_SEEK_SET = 0;
constexpr int DOS_SEEK_CUR = 1;
constexpr int DOS_SEEK_END = 2;
// mode "r" or "rt": text stream (carriage returns dropped, Ctrl-Z ends it until the next seek);
// "rb": raw bytes; "wb": raw bytes, created or truncated; "ab" (and "a+b", reading too): raw
// bytes, created where missing, every write put whole at the end, never through a link. nullptr when it cannot be opened; only
// ordinary files open (never a device), and an open never waits.
dosfile* dosopen(const char* name, const char* mode);
// Create unique file: a new file in the working directory, for writing raw bytes, under a name
// no entry had (eight hex digits and the extension $$$, written into `name`). nullptr when none
// can be created.
constexpr size_t DOS_UNIQUENAME = 13;
dosfile* doscreateunique(char name[DOS_UNIQUENAME]);
int doscommit(dosfile* f);  // commit file: what was written is on the disk; 0 on success
int dosclose(dosfile* f);
int dosgetc(dosfile* f);                                   // a byte 0..255 or DOS_EOF
size_t dosread(void* buffer, size_t size, size_t count, dosfile* f);
size_t doswrite(const void* buffer, size_t size, size_t count, dosfile* f);
int dosseek(dosfile* f, long offset, int whence);          // 0 on success
long dostell(dosfile* f);                                  // raw byte offset
int doseof(dosfile* f);                                    // non-zero once a read met the end
// Replaces `to` in one step (whatever happens, `to` is the old file or the new one); 0 once
// the change is on the disk.
int dosrename(const char* from, const char* to);
int dosremove(const char* name);
// Removes `name` only if it is an ordinary file of this user that nothing has written for
// `seconds`: what a program left behind. Links, directories and others' files stay. 0 if removed.
int dosremovestale(const char* name, uint32_t seconds);

// File sharing, as SHARE gives it to DOS (INT 21h 5Ch, 440Bh): a stream opened with
// dosopenshared is open for reading and writing with every other program allowed in too (deny
// none), created empty where there was no file; a region of it locked by one program cannot be
// locked by another until it is unlocked, closed or that program ends. A lock that conflicts is
// tried again `retries` times, `pause` milliseconds apart (DOS starts with 3 and 1), then refused.
constexpr int DOS_EFUNCTION = 0x01;      // a region of no bytes
constexpr int DOS_EHANDLE = 0x06;        // no open stream
constexpr int DOS_ELOCKVIOLATION = 0x21; // another program holds part of the region; or an
                                         // unlock of a region this stream did not lock
dosfile* dosopenshared(const char* name);
int doslock(dosfile* f, uint32_t offset, uint32_t length);    // 0 or a DOS error code
int dosunlock(dosfile* f, uint32_t offset, uint32_t length);  // 0 or a DOS error code
void dossharingretry(uint16_t retries, uint16_t pause);
void doserrputs(const char* text);  // writes the text to standard error as it is

// The host's text: GB2312 bytes (up to a zero byte or `length`) as UTF-8 into `out`, zero-ended
// within `room`, as DOS hands its names to the host; a byte pair that is no character is "?".
// The bytes written, without the zero.
size_t dostohosttext(const char* gb, size_t length, char* out, size_t room);

// ---- Memory ----------------------------------------------------------------------------------
void* dosalloc(uint32_t size);  // nullptr when the memory cannot be had
void dosfree(void* block);

// ---- Run-time ---------------------------------------------------------------------------------
uint32_t calendartime();         // seconds since 1970-01-01, local time
void dossrand(unsigned seed);
int dosrand();                   // 0..32767
void dosgotoxy(int column, int row);  // text cursor, 1-based
void dosputs(const char* text);       // writes the text to standard output as it is
[[noreturn]] void dosexit(int status);
