// The test harness: one fresh virtual PC per test with its own working directory, files in
// and out, and screens compared with reviewed PNGs.
#include "support/harness.h"

#include <errno.h>  // program_invocation_short_name
#include <iconv.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// mkdtemp writes the unique suffix over the six X's in place, which is why the path is held in a
// string it can modify. On failure the test is marked failed and the shared temporary directory
// itself is returned; the destructors compare against that value before they delete anything.
fs::path freshdirectory() {
    std::string templ = (fs::temp_directory_path() / "velmorin-XXXXXX").string();
    if (!mkdtemp(templ.data())) {
        ADD_FAILURE() << "cannot make a working directory under " << fs::temp_directory_path();
        return fs::temp_directory_path();
    }
    return templ;
}

// Replaces an existing file, and reports failure through the result instead of throwing, so each
// caller can say in its own words what is missing.
bool copyinto(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

// The mask drops anything above the 24 colour bits and the zeros are kept: 0x00AA00 gives
// "#00AA00".
std::string hexcolour(uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
    return text;
}

}  // namespace

// The base directory must exist before poweron() runs, because poweron() falls back on it when the
// settings name none.
machine::machine(pc::poweronsettings settings) : dir(freshdirectory()) { poweron(std::move(settings)); }

// Can be called again within a test: the same host and directory are used, so files the earlier
// session left are still there for the next one.
void machine::poweron(pc::poweronsettings settings) {
    if (settings.directory.empty()) settings.directory = dir.string();
    pc::poweron(host, settings);
}

machine::~machine() {
    pc::restartdos();  // closes what the program left open before the directory goes
    std::error_code ec;
    // If freshdirectory() fell back to the shared temporary directory, removing it would delete
    // other programs' files, so only a directory of our own goes. The error code keeps a failed
    // removal from throwing out of the destructor.
    if (dir != fs::temp_directory_path()) fs::remove_all(dir, ec);
}

void machine::put(const std::string& name, const std::string& bytes) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // A file that could not be opened also fails the write, so this one check covers both.
    if (!out) ADD_FAILURE() << "cannot write " << (dir / name);
}

std::string machine::read(const std::string& name) const { return readfile(dir / name); }

scratchfolder::scratchfolder() : dir(freshdirectory()) {}

scratchfolder::~scratchfolder() {
    std::error_code ec;
    if (dir != fs::temp_directory_path()) fs::remove_all(dir, ec);
}

// A file that is missing or cannot be opened reads as an empty string, just as an empty file does;
// use exists() where the difference matters.
std::string readfile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool machine::exists(const std::string& name) const {
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling link counts as existing.
    return fs::exists(fs::symlink_status(dir / name, ec));
}

// Whatever a plain remove can take away under that name goes first, since creating a FIFO, socket
// or link fails on a name in use. Each case sets `made`, and the one check at the end reports
// failure for them all.
void machine::putspecial(const std::string& name, special kind) {
    const fs::path path = dir / name;
    std::error_code ec;
    fs::remove(path, ec);
    bool made = false;
    switch (kind) {
    case special::fifo:
        made = mkfifo(path.c_str(), 0644) == 0;
        break;
    case special::socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // The path must leave room for a terminating zero, which the zeroed address supplies after
        // the copy. A longer path fails here rather than being cut short and bound under another
        // name.
        made = fd >= 0 && path.string().size() < sizeof address.sun_path;
        if (made) {
            path.string().copy(address.sun_path, sizeof address.sun_path - 1);
            made = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        }
        // Closing the descriptor leaves the name bound in the directory, so the test gets a socket
        // file with nothing listening on it.
        if (fd >= 0) close(fd);
        break;
    }
    case special::linktonull:
    case special::linktozero:
        fs::create_symlink(kind == special::linktonull ? "/dev/null" : "/dev/zero", path, ec);
        made = !ec;
        break;
    case special::directory:
        made = fs::create_directory(path, ec);
        break;
    }
    if (!made) ADD_FAILURE() << "cannot make the special file " << path;
}

// The target is stored as given and need not exist; a relative one is resolved from the machine's
// directory, where the link lies.
void machine::putlink(const std::string& name, const std::string& target) {
    std::error_code ec;
    fs::remove(dir / name, ec);
    fs::create_symlink(target, dir / name, ec);
    if (ec) ADD_FAILURE() << "cannot link " << (dir / name) << " to " << target;
}

void machine::age(const std::string& name, std::chrono::seconds by) {
    std::error_code ec;
    fs::last_write_time(dir / name, fs::file_time_type::clock::now() - by, ec);
    if (ec) ADD_FAILURE() << "cannot set the time of " << (dir / name);
}

const char* describe(machine::special kind) {
    switch (kind) {
    case machine::special::fifo: return "a FIFO";
    case machine::special::socket: return "a socket";
    case machine::special::linktonull: return "a link to /dev/null";
    case machine::special::linktozero: return "a link to /dev/zero";
    case machine::special::directory: return "a directory";
    }
    return "?";
}

// A thread of its own waits for the destructor's signal. It can touch mutex_, met_ and done_ as
// soon as it starts, so the class has to declare them ahead of thread_.
deadline::deadline(std::chrono::seconds limit, std::string what)
    : thread_([this, limit, what = std::move(what)] {
          std::unique_lock lock(mutex_);
          // The predicate covers both a spurious wakeup and a destructor that finished signalling
          // before this wait began. A false result means the limit passed with done_ still unset.
          if (met_.wait_for(lock, limit, [this] { return done_; })) return;
          const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
          std::fflush(stdout);
          std::fprintf(stderr, "harness: %s.%s: %s did not finish within %lld s\n",
                       test ? test->test_suite_name() : "?", test ? test->name() : "?",
                       what.c_str(), static_cast<long long>(limit.count()));
          // The stuck code runs on another thread and cannot be unwound from here, so the whole
          // process ends. Abort need not flush stdio, hence the fflush above.
          std::abort();
      }) {}

deadline::~deadline() {
    {
        // Setting the flag under the mutex keeps the change from falling between the waiter's
        // check and its sleep, where the notification would be lost and the join would last until
        // the limit.
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    met_.notify_one();
    thread_.join();
}

void machine::puthzk16() {
    if (!copyinto(VELMORIN_HZK16, dir / "hzk16"))
        ADD_FAILURE() << "the built font file " << VELMORIN_HZK16
                      << " is missing: build the whole project first (the font tool makes it)";
}

void machine::putdata(const std::string& name) {
    fs::path from = fs::path(VELMORIN_DATA) / name;
    if (!copyinto(from, dir / name)) ADD_FAILURE() << "the shipped file " << from << " is missing";
}

// Runs the program on the calling thread while a second thread watches the host's safepoint count.
// The watchdog's members are initialised in order, so `done` is ready before the thread reads it,
// and its destructor joins the thread after pc::run returns, which can take the rest of one 100 ms
// sleep.
int machine::run(void (*entry)()) {
    struct watchdog {
        const host::headless& watched;
        std::atomic<bool> done{false};
        std::thread thread{[this] {
            uint64_t seen = watched.safepoints();
            for (int still = 0; !done;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const uint64_t now = watched.safepoints();
                // Any movement of the count starts the wait afresh; 300 unchanged looks in a row,
                // 100 ms apart, make the 30 s. A long run that keeps making calls is therefore not
                // cut off.
                if (now != seen) seen = now, still = 0;
                else if (++still == 300) {
                    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
                    std::fflush(stdout);
                    std::fprintf(stderr, "harness: %s.%s: the program made no interrupt call for "
                                 "30 s of real time: it loops without polling\n",
                                 test ? test->test_suite_name() : "?", test ? test->name() : "?");
                    std::abort();
                }
            }
        }};
        ~watchdog() {
            done = true;
            thread.join();
        }
    } dog{host};
    return pc::run(entry);
}

screenfolders screenfolders::standard() {
    // The suite's own folder, as two suites run the same screen tests once per build.
    return {fs::path(VELMORIN_TESTDATA) / "screens",
            fs::path(VELMORIN_SCREENS_OUT) / program_invocation_short_name};
}

::testing::AssertionResult screenmatches(const std::string& name, const screenfolders& where) {
    const fs::path reference = where.references / (name + ".png");
    const fs::path written = where.written / (name + ".png");
    const fs::path unchanged = where.written / (name + ".unchanged");
    std::error_code ec;
    // Results of an earlier run go first, so that a picture or marker found afterwards belongs to
    // this one.
    fs::remove(written, ec);
    fs::remove(unchanged, ec);
    fs::create_directories(where.written, ec);
    const image got = screen();
    const std::optional<image> want = loadpng(reference.string());
    // An absent or unreadable reference leaves `want` empty and counts as different; the two are
    // told apart further down.
    const bool same = want && want->width == got.width && want->height == got.height &&
                      want->rgb == got.rgb;
    if (const char* regen = std::getenv("VELMORIN_REGEN_SCREENS"); regen && std::string(regen) == "1") {
        // Every screen is written, and marked when it is what the reference shows, so that
        // tools/regen-screens.sh can tell the changed ones and those two suites draw apart.
        if (!savescreen(written.string()))
            return ::testing::AssertionFailure() << "cannot write the screen " << written;
        // The temporary stream creates an empty file and closes it at once; the file's existence
        // is the whole message.
        if (same) std::ofstream{unchanged};
        return ::testing::AssertionSuccess() << "screen written to " << written;
    }
    if (same) return ::testing::AssertionSuccess();
    savescreen(written.string());
    if (!fs::exists(reference))
        return ::testing::AssertionFailure()
               << "no reference screen " << reference << "; the screen is in " << written
               << ". Review it, then make the reference with tools/regen-screens.sh";
    if (!want) return ::testing::AssertionFailure() << "cannot read the reference " << reference;
    if (want->width != got.width || want->height != got.height)
        return ::testing::AssertionFailure() << reference << " is " << want->width << " x "
                                             << want->height << ", the screen 640 x 480";
    // The sizes match here and the pictures do not, so at least one pixel differs and `first` ends
    // up a valid index. Index 1290, for example, is x = 1290 % 640 = 10 and y = 1290 / 640 = 2.
    size_t first = got.rgb.size(), differing = 0;
    for (size_t i = 0; i < got.rgb.size(); ++i) {
        if (got.rgb[i] == want->rgb[i]) continue;
        if (differing++ == 0) first = i;
    }
    int x = int(first % pc::SCREEN_WIDTH), y = int(first / pc::SCREEN_WIDTH);
    return ::testing::AssertionFailure()
           << "screen " << name << " differs from " << reference << " in " << differing
           << " pixels; the first is (" << x << ", " << y << "): expected "
           << hexcolour(want->rgb[first]) << ", got " << hexcolour(got.rgb[first])
           << " (colour number " << int(pc::pixel(x, y)) << "). The actual screen is in " << written;
}

// The scheduled call keeps `this`, so the object must stay where it is until the host has made the
// call. The result is in `matched` only after that.
screencheck::screencheck(host::headless& host, uint64_t after, std::string name) {
    host.after(after).call([this, name = std::move(name)] { matched = screenmatches(name); });
}

::testing::AssertionResult routineface(host::headless& host, const std::string& name, uint64_t at,
                                       uint16_t key, const std::function<void()>& routine) {
    // Both the comparison and the key are scheduled before the routine starts, as it holds the
    // thread until it returns. With `at` below 20'000 the screen is compared before the key
    // arrives.
    screencheck face(host, at, name);
    host.after(20'000).key(key);
    routine();
    return face.matched;
}

image screen() { return {pc::SCREEN_WIDTH, pc::SCREEN_HEIGHT, host::capturergb()}; }

bool savescreen(const std::string& path) { return savepng(path, screen()); }

// Converts test text written in UTF-8 to the program's bytes. Text that is malformed or has a
// character outside GB2312 fails the test and gives an empty string.
std::string gb2312(const std::string& utf8) {
    iconv_t cd = iconv_open("GB2312", "UTF-8");
    std::string out(utf8.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inleft = utf8.size();
    char* to = out.data();
    size_t outleft = out.size();
    const bool whole = cd != iconv_t(-1) && iconv(cd, &in, &inleft, &to, &outleft) != size_t(-1);
    if (cd != iconv_t(-1)) iconv_close(cd);
    if (!whole) {
        ADD_FAILURE() << "\"" << utf8 << "\" has no GB2312 form";
        return {};
    }
    // iconv lowers outleft by what it wrote, so the difference is the length. Two Chinese
    // characters are 6 bytes in and 4 out: the buffer starts at 20, 16 are left, 4 are kept.
    out.resize(out.size() - outleft);
    return out;
}

bool chineseresident() {
    regpack r;
    r.ax.x = 0xDB00;
    r.bx.x = 0x1111;
    intcall(0x2F, r);
    // BX either comes back as the resident's answer or stays as it was sent, meaning nobody
    // answered; any other value fails the test.
    EXPECT_TRUE(r.bx.x == 0x5450 || r.bx.x == 0x1111);
    return r.bx.x == 0x5450;
}

// The character's two bytes go in through DH and DL, and DX comes back as the segment whose first
// 32 bytes are the glyph. They are copied out at once, so the result does not depend on that
// memory later.
std::array<uint8_t, 32> chineseglyph(uint8_t first, uint8_t second) {
    regpack r;
    r.dx.sethi(first);
    r.dx.setlo(second);
    intcall(0x7F, r);
    std::array<uint8_t, 32> out;
    for (int i = 0; i < 32; ++i) out[size_t(i)] = peekb(r.dx.x, uint16_t(i));
    return out;
}

}  // namespace testing_support
