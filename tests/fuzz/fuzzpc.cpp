// The fuzz targets' virtual PC: a headless host per input, a private working directory,
// screen snapshots of colour numbers, and the check that stops the fuzzer.
#include "fuzzpc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "shell/shell.h"
#include "toolkit/toolkit.h"

namespace fuzzing {
namespace {

namespace fs = std::filesystem;

// Never destroyed: the exit handler that removes the folder runs after the statics made
// before it was registered are gone.
fs::path& directory() {
    static fs::path& dir = *new fs::path([] {
        // In memory where there is such a folder: a save commits its file and the folder to
        // the disk, which would cost most of each input's time there.
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path();
        std::string templ = (base / "velmorin-fuzz-XXXXXX").string();
        if (!mkdtemp(templ.data())) {
            std::fprintf(stderr, "fuzz: cannot make a working directory\n");
            std::abort();
        }
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(directory(), ec);
        });
        return fs::path(templ);
    }());
    return dir;
}

std::unique_ptr<host::headless> current;
bool fontinplace = false;  // "hzk16" is the built font file: kept from input to input

}  // namespace

host::headless& freshpc() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory(), ec))
        if (!(fontinplace && entry.path().filename() == "hzk16")) fs::remove_all(entry.path(), ec);
    current = std::make_unique<host::headless>();
    pc::poweron(*current, {.directory = directory().string()});
    resetprogram();
    return *current;
}

void putfile(const std::string& name, const uint8_t* data, size_t size) {
    if (name == "hzk16") fontinplace = false;
    std::ofstream out(directory() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    check(bool(out), "cannot write " + name + " into the working directory");
}

void putfile(const std::string& name, const std::string& bytes) {
    putfile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string readfile(const std::string& name) {
    if (!regularfile(name)) return {};  // a FIFO would hold the read up
    std::ifstream in(directory() / name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool fileexists(const std::string& name) {
    std::error_code ec;
    return fs::exists(directory() / name, ec);
}

bool regularfile(const std::string& name) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(directory() / name, ec));
}

void putfifo(const std::string& name) {
    check(mkfifo((directory() / name).c_str(), 0644) == 0, "cannot make the FIFO " + name);
}

void putlink(const std::string& name, const std::string& target) {
    std::error_code ec;
    fs::create_symlink(target, directory() / name, ec);
    check(!ec, "cannot make the link " + name);
}

void putdirectory(const std::string& name) {
    std::error_code ec;
    check(fs::create_directory(directory() / name, ec), "cannot make the directory " + name);
}

void agefile(const std::string& name, int seconds) {
    std::error_code ec;
    fs::last_write_time(directory() / name,
                        fs::file_time_type::clock::now() - std::chrono::seconds(seconds), ec);
    check(!ec, "cannot set the time of " + name);
}

std::vector<std::string> filenames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory(), ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void puthzk16() {
    static const std::string font = [] {
        std::ifstream in(VELMORIN_HZK16, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }();
    check(!font.empty(), std::string("the built font file is missing: ") + VELMORIN_HZK16);
    if (fontinplace) return;
    putfile("hzk16", font);
    fontinplace = true;
}

void openscreen() {
#ifdef VELMORIN_HZ
    if (!fileexists("hzk16")) puthzk16();  // the hzk16 target has put its own
    check(fontsetup("hzk16"), "fontsetup(\"hzk16\") failed");
#else
    check(fontsetup(), "fontsetup() failed: no Chinese system");
#endif
    startgraphics();
}

void snapshot(screen& into) {
    into.colours.resize(size_t(pc::SCREEN_WIDTH) * pc::SCREEN_HEIGHT);
    pc::frame(into.colours.data());
}

namespace {
// The first pixel, row by row, that differs between the two and that `counts`; -1 when none.
// Rows that are the same are passed over whole.
template <class Counts>
long firstchange(const screen& before, const screen& after, Counts counts) {
    const size_t width = pc::SCREEN_WIDTH;
    for (size_t row = 0; row < after.colours.size(); row += width) {
        if (std::memcmp(before.colours.data() + row, after.colours.data() + row, width) == 0) continue;
        for (size_t i = row; i < row + width; ++i)
            if (before.colours[i] != after.colours[i] && counts(i)) return long(i);
    }
    return -1;
}
}  // namespace

long changedoutside(const screen& before, const screen& after, int x1, int y1, int x2, int y2) {
    return firstchange(before, after, [&](size_t i) {
        const int x = int(i % pc::SCREEN_WIDTH), y = int(i / pc::SCREEN_WIDTH);
        return x < x1 || x > x2 || y < y1 || y > y2;
    });
}

bool same(const screen& a, const screen& b) { return a.colours == b.colours; }

long changednotto(const screen& before, const screen& after, uint8_t colour) {
    return firstchange(before, after, [&](size_t i) { return after.colours[i] != colour; });
}

void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "\nfuzz: property failed: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzzing
