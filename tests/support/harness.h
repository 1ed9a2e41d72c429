// One fresh virtual PC per test: headless host, its own working directory, files in and out,
// and screen comparison against reviewed PNGs.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "host/headless/headless.h"
#include "support/png.h"

namespace testing_support {

class machine {
public:
    // Powers the PC on with a headless host and a fresh, empty working directory, the other
    // settings as given.
    explicit machine(pc::poweronsettings settings = {});
    ~machine();  // removes the directory
    machine(const machine&) = delete;
    machine& operator=(const machine&) = delete;

    host::headless host;
    std::filesystem::path dir;

    // Powers the PC on again with these settings; without a directory, in this one.
    void poweron(pc::poweronsettings settings = {});

    void put(const std::string& name, const std::string& bytes);  // a file in the working dir
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // What is no ordinary file, under `name`: a FIFO with nobody at either end, a socket, a
    // link to a character device, a directory.
    enum class special { fifo, socket, linktonull, linktozero, directory };
    void putspecial(const std::string& name, special kind);
    void putlink(const std::string& name, const std::string& target);
    void age(const std::string& name, std::chrono::seconds by);  // last written that long ago
    void puthzk16();                        // copies the built "hzk16" in
    void putdata(const std::string& name);  // copies a shipped file from data/ in
    // pc::run on this machine. A routine that goes 30 s of real time without a safe point
    // (a loop that calls no interrupt) would stop the virtual clock and the script: the
    // process then ends at once with a message, as no test could go on.
    int run(void (*entry)());
};

// A fresh, empty folder under the system's temporary one, removed with everything in it.
struct scratchfolder {
    scratchfolder();
    ~scratchfolder();
    scratchfolder(const scratchfolder&) = delete;
    scratchfolder& operator=(const scratchfolder&) = delete;
    const std::filesystem::path dir;
};

// A file's bytes, empty when it cannot be read.
std::string readfile(const std::filesystem::path& path);

// "a FIFO", "a socket", ...: for the traces of tests over the kinds.
const char* describe(machine::special kind);

// Ends the process with a message when it is not destroyed within `limit`, so that a call that
// blocks (on a FIFO, say) fails its test instead of hanging the suite.
class deadline {
public:
    deadline(std::chrono::seconds limit, std::string what);
    ~deadline();
    deadline(const deadline&) = delete;
    deadline& operator=(const deadline&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable met_;
    bool done_ = false;
    std::thread thread_;
};

// Where screens are compared: the reviewed references in the source tree, and the folder under
// the build where the actual screen of a failing comparison is written (one per suite).
struct screenfolders {
    std::filesystem::path references, written;
    static screenfolders standard();  // tests/data/screens, and <build>/screens/<suite>
};

// Compares the screen with the reference <name>.png pixel for pixel. On a difference the
// actual screen is written as <name>.png in the written folder and the first differing pixel
// is named. With VELMORIN_REGEN_SCREENS=1 in the environment every screen is written there
// instead and the comparison passes (tools/regen-screens.sh takes them from there).
::testing::AssertionResult screenmatches(const std::string& name,
                                         const screenfolders& where = screenfolders::standard());

// Compares the screen with a reference once `after` microseconds of the script have passed;
// until then `matched` says that it never was.
struct screencheck {
    screencheck(host::headless& host, uint64_t after, std::string name);
    screencheck(const screencheck&) = delete;
    screencheck& operator=(const screencheck&) = delete;
    ::testing::AssertionResult matched = ::testing::AssertionFailure() << "the screen was never captured";
};

// The face of a routine that waits for a key: runs `routine` with `key` pressed 20 ms in, and
// compares the screen `at` microseconds into the script with the reference <name>.png.
::testing::AssertionResult routineface(host::headless& host, const std::string& name, uint64_t at,
                                       uint16_t key, const std::function<void()>& routine);

// The screen as the player sees it (640 x 480, through palette and DAC), and as a PNG file.
image screen();
bool savescreen(const std::string& path);

// GB2312 bytes of a UTF-8 text, through iconv: a reference apart from the PC's own codec,
// for building fixtures and expectations.
std::string gb2312(const std::string& utf8);

// Whether a Chinese system answers its installation check (INT 2Fh, AX = DB00h).
bool chineseresident();
// The 32-byte glyph record the Chinese system hands out for a GB2312 pair (INT 7Fh).
std::array<uint8_t, 32> chineseglyph(uint8_t first, uint8_t second);

}  // namespace testing_support
