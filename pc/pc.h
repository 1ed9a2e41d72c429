// The virtual PC as hosts and tests see it: power-on, running the program's entry, feeding
// input, reading the screen and the pointer, and the faults tests inject. Each device keeps
// its own state in its own file; their services and power-on are in pc/devices.h, for pc/ only.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace pc {

struct wallclock {
    int year = 1998, month = 8, day = 8;       // local date
    int hour = 0, minute = 0, second = 0;      // local time of day
    int hundredths = 0;
    int64_t epoch = 0;                         // calendar time, seconds
};

// What a host gives the PC. The PC calls safepoint() at the start of every software
// interrupt; a host feeds input there, paces itself, and may throw hostquit.
class host {
public:
    virtual ~host() = default;
    virtual uint64_t micros() = 0;              // monotonic host time since power-on
    virtual wallclock wall() = 0;               // local date and time now
    virtual void safepoint() {}
    virtual void graphicsmode(bool open) { (void)open; }
    virtual void standardoutput(std::string_view text) { (void)text; }
    virtual void standarderror(std::string_view text);  // the process's standard error
    // The working directory changed: the file `name` (a host name in it) was written to and
    // closed, or removed, or was renamed from `oldname`. A host that keeps the folder elsewhere
    // (the browser's storage) stores or removes those files there then.
    virtual void filechanged(std::string_view name, std::string_view oldname = {}) {
        (void)name, (void)oldname;
    }
    // DOS's file sharing for a host whose folder others share through a store of its own (the
    // browser's tabs): takes the lock of the file `name`, waiting at most `wait` microseconds, or
    // with `take` false lets it go. Before it returns with the lock, the host brings in what the
    // others stored meanwhile. Empty: the PC locks through the host system's record locks.
    virtual std::optional<bool> sharedlock(std::string_view name, bool take, uint64_t wait) {
        (void)name, (void)take, (void)wait;
        return std::nullopt;
    }
};

// Where typed text comes from: the keys alone, the built-in input method, a desktop's method or
// the browser's.
enum class textsource : uint8_t { keyboard = 0, pinyin = 1, wubi = 2, desktop = 3, browser = 4 };

struct exitsignal { int status; };  // thrown by dosexit, caught by run()
struct hostquit {};                 // thrown by a host at a safe point: end as a normal end

// What a host hands over at power-on. Everything else starts as the hardware does, so that
// nothing of an earlier power-on in the same process is left.
struct poweronsettings {
    std::string directory = "";              // the DOS working directory; empty: the process's
    std::string unifont = VELMORIN_UNIFONT;  // the Chinese system's glyphs; none there: no system
    bool mousepresent = true;                // whether a mouse driver answers its reset
    textsource method = textsource::desktop; // where Chinese text comes from until told
};

// Resets every device to its power-on state with these settings and attaches the host.
void poweron(host& h, const poweronsettings& settings = {});
host& currenthost();

// Runs the program's entry; returns its exit status (0 for a normal return or hostquit).
// After hostquit the PC closes the graphics mode and puts the power-on timer vector back.
int run(void (*entry)());

// ---- for hosts and tests -------------------------------------------------------------------------
void pushkey(uint16_t word);                     // one key word into the keyboard BIOS ring
void pushkeypair(uint16_t first, uint16_t second);  // both words at once: a GB2312 character
void setmousepresent(bool present);              // takes effect at the next mouse reset
void setmouse(int x, int y, uint16_t buttons);   // screen pixels; bit 0 left, 1 right, 2 middle
struct pointerview {
    bool visible;
    int x, y;
};
// What a host reads at every safe point and frame cannot throw, and says so: in the browser
// a call to a function that may throw goes out through JavaScript and back.
pointerview pointer() noexcept;                         // where the host draws the mouse pointer
bool graphicsopen() noexcept;
constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;
uint8_t pixel(int x, int y) noexcept;                   // colour number 0..15 from the four planes
uint32_t rgb(uint8_t colour) noexcept;                  // through attribute palette and DAC, 0xRRGGBB
void currentcolours(uint32_t colours[16]) noexcept;     // rgb() of each colour number
void frame(uint8_t* colours) noexcept;                  // the screen's 640 x 480 colour numbers, by rows
uint64_t videochanges() noexcept;                       // grows with every change of video memory or DAC
uint64_t rowchanged(int y) noexcept;                    // videochanges() at the last change of row y's pixels
void framerows(uint8_t* colours, int first, int count) noexcept;  // as frame(), rows first.. only
void failallocation(int after);                  // the (after + 1)-th dosalloc from now fails; -1 never
uint32_t openfiles();                            // streams open now
uint32_t keyswaiting() noexcept;                        // key words in the keyboard BIOS ring
// Polls that found nothing new: INT 16h asked with an empty ring, INT 33h service 3 answering
// what its last answer was. A host that sees it grow at a safe point knows that the service
// just before was such a poll: the program is waiting unless it draws between two of them.
uint64_t emptypolls() noexcept;
uint64_t mousereads() noexcept;
// The keyboard controller's count of a test run's presses: a host tells it of every key that
// goes down (not Shift, Ctrl, Alt or a logo key alone), also those an input method takes, and
// where the text it hands over comes from. The program starts, stops and reads the count.
void keypressed();
void textfrom(textsource source);
struct runfigures {
    bool inrun = false;     // a run is on (its clock may be stopped)
    bool counting = false;  // its clock runs: presses count
    uint32_t presses = 0;
    uint16_t entries = 0;   // judged so far, and test seconds, as the program last said
    uint16_t seconds = 0;
    textsource method = textsource::keyboard;
    bool unknown = false;   // a desktop method typed: its keys never reached the machine
};
runfigures currentrun();
uint64_t runchanges();  // grows with every change of currentrun()                           // INT 33h service 3 calls: the buttons were seen
uint64_t nexttick();                             // host time at which the next timer tick is due
// DOS as a new process finds it, with the rest of the machine as it is: the files the program
// left open closed, its memory freed, searches, console, faults and memory watchers as at
// power-on. For hosts that start the program again, or remove its working directory.
void restartdos();

// Faults of the disk, for tests; all are cleared at power-on, and `after` -1 lifts a limit.
// A failed read returns DOS_EOF (or a short count) with the end-of-file flag left clear, as a
// read error does.
void failwrites(long after);                     // writes take `after` more bytes, then fail
void failreads(long after, const std::string& name = {});  // reads (of that host file only,
                                                 // if named) give `after` more bytes, then fail
void readonlydirectory(bool on);                 // opening for writing, renaming, removing fail
void unreadable(const std::string& name, bool on = true);  // opening this host file name fails
// Each step on a file's way to the disk, for tests: called with "write", "commit", "close",
// "rename" or "syncdirectory" (after the rename, before the directory goes to the disk) and the
// host file's name, before the step is done. Returning false fails the step as a disk error
// would; a test may also end the process there, as a kill would. Empty: none.
void onfilestep(std::function<bool(std::string_view step, const std::string& name)> gate);
void uniquenames(uint64_t seed);  // the names doscreateunique tries from now, the same for a seed

// Watches the memory DOS hands out (tests): called after each granted dosalloc and before
// each dosfree of a block DOS handed out. Empty functions stop watching; power-on clears both.
void watchmemory(std::function<void(void* block, uint32_t size)> allocated,
                 std::function<void(void* block)> freed);

// The BIOS 8 x 16 font, code page 437, made from Unifont at build time.
extern const uint8_t biosfont[256 * 16];
// The Chinese system's 16 x 16 glyph of a GB2312 pair, as its service hands it out, for what a
// host draws beside the screen; false while no Chinese system is resident or for no pair.
bool chineseglyph(uint8_t first, uint8_t second, uint8_t glyph[32]);

}  // namespace pc
