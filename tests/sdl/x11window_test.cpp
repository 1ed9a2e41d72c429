// The desktop host in a real X11 window on a private Xvfb: what the window shows, read back
// from the X server through a connection of the test's own, pixel for pixel against the PC's
// screen as the window's letterboxed view maps it, nearest-neighbour, black around it.
#include "sdl/sdltest.h"  // GoogleTest before Xlib, whose macros (None, Bool) it would meet

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/layout.h"
#include "support/png.h"

// A sanitizer build checks for leaks at the end; SDL's session-bus library (there is no bus
// here) leaks one allocation of its own, which is not the host's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using namespace sdltest;
using testing_support::image;
using namespace std::chrono_literals;

constexpr int WIDTH = pc::SCREEN_WIDTH, HEIGHT = pc::SCREEN_HEIGHT;
constexpr uint32_t RGB_BLACK = 0x000000, RGB_WHITE = 0xFFFFFF;

// The host's arrow covers 11 x 18 screen pixels from its hot spot. Inside that box the window
// may show the arrow's black or white or the picture; at these cells it must show the one
// named (-1: the picture), which places the arrow and tells its way round.
constexpr int ARROW_W = 11, ARROW_H = 18;
struct arrowcell {
    int dx, dy;
    int64_t rgb;
};
constexpr arrowcell ARROW_CELLS[] = {
    {0, 0, RGB_BLACK},   // the tip
    {1, 4, RGB_WHITE},   // inside, below the tip
    {9, 1, -1},          // right of the tip: no arrow there
    {7, 17, RGB_BLACK},  // the tail's end
    {0, 17, -1},         // left of the tail
};
// An expected pixel that may be the arrow's black or white, or the picture's colour below.
constexpr uint32_t UNDERARROW = 0x01000000;

bool accepts(uint32_t want, uint32_t got) {
    if (!(want & UNDERARROW)) return want == got;
    return got == RGB_BLACK || got == RGB_WHITE || got == (want & 0xFFFFFF);
}

// The screen pixel that a window pixel inside the view shows: nearest-neighbour, the pixel
// whose span the window pixel's left and top edges fall in.
host::screenpoint source(const host::viewport& view, int x, int y) {
    return {int((long long)(x - view.x) * WIDTH / view.w), int((long long)(y - view.y) * HEIGHT / view.h)};
}

// The window as it should look now: the PC's screen through its colours, nearest-neighbour
// into the view that fits the window, black around it, and the pointer's box where the
// driver shows it.
image expectedwindow(int width, int height) {
    std::vector<uint8_t> screen(size_t(WIDTH) * HEIGHT);
    pc::framerows(screen.data(), 0, HEIGHT);
    std::array<uint32_t, 16> colours;
    pc::currentcolours(colours.data());
    const pc::pointerview pointer = pc::pointer();
    const host::viewport view = host::fitpicture(width, height);
    image want{width, height, std::vector<uint32_t>(size_t(width) * height, RGB_BLACK)};
    for (int ty = view.y; ty < view.y + view.h; ++ty)
        for (int tx = view.x; tx < view.x + view.w; ++tx) {
            const host::screenpoint s = source(view, tx, ty);
            uint32_t rgb = colours.at(screen[size_t(s.y) * WIDTH + s.x]);
            const int dx = s.x - pointer.x, dy = s.y - pointer.y;
            if (pointer.visible && dx >= 0 && dx < ARROW_W && dy >= 0 && dy < ARROW_H) {
                uint32_t under = rgb | UNDERARROW;
                for (const arrowcell& c : ARROW_CELLS)
                    if (c.dx == dx && c.dy == dy) under = c.rgb < 0 ? rgb : uint32_t(c.rgb);
                rgb = under;
            }
            want.rgb[size_t(ty) * width + tx] = rgb;
        }
    return want;
}

std::string hex(uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFF);
    return text;
}

// Where `shown` differs from `want`: empty when it does not, else the count, the rectangle
// around them and the first few, each with the screen pixel it shows.
std::string differences(const image& shown, const image& want) {
    if (shown.width != want.width || shown.height != want.height)
        return "the window is " + std::to_string(shown.width) + " x " + std::to_string(shown.height);
    const host::viewport view = host::fitpicture(want.width, want.height);
    std::ostringstream first;
    long count = 0;
    int x1 = want.width, y1 = want.height, x2 = -1, y2 = -1;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            const uint32_t w = want.rgb[size_t(y) * want.width + x], got = shown.rgb[size_t(y) * want.width + x];
            if (accepts(w, got)) continue;
            if (count++ < 8) {
                first << "\n  (" << x << ", " << y << ") shows " << hex(got) << ", not "
                      << (w & UNDERARROW ? "black, white or " : "") << hex(w);
                if (x >= view.x && x < view.x + view.w && y >= view.y && y < view.y + view.h)
                    first << " (screen pixel " << source(view, x, y).x << ", " << source(view, x, y).y << ")";
                else
                    first << " (border)";
            }
            x1 = std::min(x1, x);
            y1 = std::min(y1, y);
            x2 = std::max(x2, x);
            y2 = std::max(y2, y);
        }
    if (count == 0) return {};
    std::ostringstream all;
    all << count << " pixels differ, within (" << x1 << ", " << y1 << ") - (" << x2 << ", " << y2
        << ") of the " << want.width << " x " << want.height << " window whose view is " << view.w
        << " x " << view.h << " at (" << view.x << ", " << view.y << "); the first:" << first.str();
    return all.str();
}

// Xlib's errors on the test's own connection, recorded instead of ending the process.
int lasterror = 0;
int recorderror(Display*, XErrorEvent* e) {
    lasterror = e->error_code;
    return 0;
}

class X11Window : public poweredhost {
protected:
    void SetUp() override {
        if (std::getenv("VELMORIN_NO_XVFB")) GTEST_SKIP() << "VELMORIN_NO_XVFB is set";
        startserver();
        if (HasFatalFailure()) return;
        setenv("DISPLAY", displayname.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        display = XOpenDisplay(displayname.c_str());
        ASSERT_NE(display, nullptr) << "cannot connect to the Xvfb at " << displayname;
        // The real pointer away from where the window opens: no crossing moves the PC's.
        XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 0, 0);
        XSync(display, False);
    }
    void TearDown() override {
        poweredhost::TearDown();
        if (display) XCloseDisplay(display);
        display = nullptr;
        stopserver();
    }

    // A private Xvfb, its display number read from the descriptor it writes it to; it ends
    // with the test process if that dies first.
    void startserver() {
        char log[] = "/tmp/velmorin-xvfb-XXXXXX";
        const int logfd = mkstemp(log);
        ASSERT_GE(logfd, 0);
        serverlog = log;
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const pid_t parent = getpid();
        const std::string fd = std::to_string(ends[1]);
        server = fork();
        ASSERT_GE(server, 0);
        if (server == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            close(ends[0]);
            dup2(logfd, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24",
                   "-nolisten", "tcp", "-noreset", nullptr);
            _exit(127);
        }
        close(logfd);
        close(ends[1]);
        std::string number;
        pollfd from{ends[0], POLLIN, 0};
        const auto end = clocktime::now() + 10s;
        char c = 0;
        while (clocktime::now() < end && poll(&from, 1, 100) >= 0) {
            if (!(from.revents & (POLLIN | POLLHUP))) continue;
            if (read(ends[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(ends[0]);
        if (c != '\n' || number.empty()) {
            int status = 0;
            bool ended = false;
            for (int i = 0; i < 100 && !ended; ++i) {
                ended = waitpid(server, &status, WNOHANG) == server;
                if (!ended) usleep(10'000);
            }
            if (ended) server = 0;
            const bool missing = ended && WIFEXITED(status) && WEXITSTATUS(status) == 127;
            FAIL() << (missing ? "no Xvfb to run (tools/deps.sh --test installs it)"
                               : "Xvfb did not start: " + readlog());
        }
        displayname = ":" + number;
    }
    void stopserver() {
        if (server > 0) {
            kill(server, SIGTERM);  // asked, so that it removes its socket and lock file
            // A server that does not end when asked (seen once, idle in its event loop) is
            // ended, so that no test waits on it for good.
            for (int tries = 0; waitpid(server, nullptr, WNOHANG) == 0; ++tries) {
                if (tries == 100) kill(server, SIGKILL);
                usleep(100'000);
            }
        }
        server = 0;
        if (!serverlog.empty()) std::filesystem::remove(serverlog);
        serverlog.clear();
    }
    std::string readlog() const {
        std::ifstream in(serverlog);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Opens the graphics mode in an x11 window; the test reads that window back.
    void opengraphicswindow() {
        opengraphics();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(machine->window(), &info)) << SDL_GetError();
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        window = info.info.x11.window;
    }

    // The window's size as the server has it, {0, 0} while it is not viewable.
    std::pair<int, int> windowsize() {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return {0, 0};
        return {a.width, a.height};
    }

    // What the window shows now, 0xRRGGBB, or none while it cannot be read.
    std::optional<image> shown() {
        const auto [width, height] = windowsize();
        if (width == 0) return std::nullopt;
        lasterror = 0;
        const auto before = XSetErrorHandler(recorderror);
        XImage* x = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
        XSync(display, False);
        XSetErrorHandler(before);
        if (!x || lasterror) {
            if (x) XDestroyImage(x);
            return std::nullopt;
        }
        image got{width, height, std::vector<uint32_t>(size_t(width) * height)};
        for (int y = 0; y < height; ++y)
            for (int px = 0; px < width; ++px) {
                const unsigned long p = XGetPixel(x, px, y);
                got.rgb[size_t(y) * width + px] = uint32_t(channel(p, x->red_mask) << 16 |
                                                           channel(p, x->green_mask) << 8 |
                                                           channel(p, x->blue_mask));
            }
        XDestroyImage(x);
        return got;
    }
    static unsigned long channel(unsigned long pixel, unsigned long mask) {
        if (!mask) return 0;
        return (pixel & mask) >> __builtin_ctzl(mask) & 0xFF;
    }

    // The window shows the PC's screen exactly, as `expectedwindow` has it. The server may take
    // the game's requests after a read: the program keeps polling and the window is read
    // again, for two seconds and three reads at least. On failure both pictures are written
    // under the build folder.
    ::testing::AssertionResult showsthescreen(const std::string& when) {
        const auto end = clocktime::now() + 2s;
        std::string why;
        std::optional<image> got;
        image want;
        for (int reads = 1;; ++reads) {
            pass();
            pass();
            got = shown();
            if (got) {
                want = expectedwindow(got->width, got->height);
                why = differences(*got, want);
                if (why.empty()) return ::testing::AssertionSuccess();
            } else {
                why = "the window cannot be read";
            }
            if (reads >= 3 && clocktime::now() >= end) break;
        }
        ::testing::AssertionResult failure = ::testing::AssertionFailure() << when << ": " << why;
        if (got) {
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            const std::filesystem::path folder = std::filesystem::path(VELMORIN_SCREENS_OUT) / "x11window";
            std::filesystem::create_directories(folder);
            const std::string stem = (folder / test->name()).string() + "-" + std::to_string(++written);
            for (uint32_t& p : want.rgb) p &= 0xFFFFFF;
            if (testing_support::savepng(stem + "-shown.png", *got) && testing_support::savepng(stem + "-expected.png", want))
                failure << "\n  written: " << stem << "-shown.png and -expected.png";
        }
        return failure;
    }

    // Resizes the window and waits until the server, SDL and so the host have the new size.
    ::testing::AssertionResult resize(int width, int height) {
        SDL_SetWindowSize(machine->window(), width, height);
        const auto end = clocktime::now() + 2s;
        for (;;) {
            settle();
            int w = 0, h = 0;
            SDL_GetWindowSize(machine->window(), &w, &h);
            if (windowsize() == std::pair{width, height} && w == width && h == height)
                return ::testing::AssertionSuccess();
            if (clocktime::now() > end)
                return ::testing::AssertionFailure() << "the window is " << windowsize().first << " x "
                                                     << windowsize().second << " (SDL: " << w << " x " << h
                                                     << "), not " << width << " x " << height;
        }
    }

    // Moves the real pointer to a point of the window, and waits until the PC's has followed.
    ::testing::AssertionResult pointto(int x, int y) {
        XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
        XSync(display, False);
        const auto [width, height] = windowsize();
        const host::screenpoint want = host::toscreen(host::fitpicture(width, height), x, y);
        const auto end = clocktime::now() + 2s;
        for (;;) {
            pass();
            const regpack r = mouse(3);
            if (r.cx.x == want.x && r.dx.x == want.y) return ::testing::AssertionSuccess();
            if (clocktime::now() > end)
                return ::testing::AssertionFailure() << "the PC's pointer is at " << r.cx.x << ", " << r.dx.x
                                                     << ", not " << want.x << ", " << want.y;
        }
    }

    std::string displayname;
    std::string serverlog;
    pid_t server = 0;
    Display* display = nullptr;
    Window window = 0;
    int written = 0;  // pictures written on failure
};

// ---- drawings ------------------------------------------------------------------------------------

// Detail at every scale: bars of many colours, the console's text, lines solid, dashed and
// exclusive-or, a checkerboard of single pixels and the screen's four edges.
void variedpicture() {
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(0, 0, 639, 479);
    for (int i = 0; i < 16; ++i) {
        setfillstyle(SOLID_FILL, i);
        bar(20 + i * 37, 60 + i * 3, 50 + i * 37, 130 + i * 5);
    }
    dosputs("Velmorin in an X11 window\r\n0123456789 ABCDEFGHIJ abcdefghij\r\n");
    setcolor(RED);
    line(0, 479, 639, 150);
    setlinestyle(USERBIT_LINE, 0xF0F0, NORM_WIDTH);
    setcolor(BLUE);
    rectangle(100, 250, 540, 440);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setwritemode(XOR_PUT);
    setcolor(YELLOW);
    line(90, 300, 560, 300);
    line(320, 200, 320, 470);
    setwritemode(COPY_PUT);
    for (int y = 330; y < 378; ++y)
        for (int x = 400; x < 464; ++x) putpixel(x, y, (x + y) % 2 ? WHITE : BLACK);
    setcolor(GREEN);
    rectangle(0, 0, 639, 479);
}

struct change {
    const char* what;
    std::function<void()> make;  // in the routine, with the test's window at hand
};

TEST_F(X11Window, EachChangeOfThePictureIsShownExactly) {
    start();
    run([&] {
        ASSERT_NO_FATAL_FAILURE(opengraphicswindow());
        const std::vector<change> changes = {
            {"the window just opened", [] {}},
            {"a picture with bars, text and lines", variedpicture},
            // Far apart: each is a part of its own, sent to its own place.
            {"two pixels at rows 20 and 400", [] {
                 putpixel(10, 20, WHITE);
                 putpixel(600, 400, MAGENTA);
             }},
            {"a bar", [] {
                 setfillstyle(SOLID_FILL, CYAN);
                 bar(203, 181, 229, 193);
             }},
            {"the DAC register behind the background", [] { setdac(7, 40, 10, 50); }},
            {"the DAC register behind colour 0", [] { setdac(0, 5, 20, 12); }},
            // Xvfb keeps no backing: the uncovered part shows the other window until the host
            // paints it again.
            {"another window over it and gone", [&] {
                 const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 400, 300,
                                                          500, 400, 0, 0, 0xFF00FF);
                 XMapRaised(display, other);
                 XSync(display, False);
                 settle();
                 XDestroyWindow(display, other);
                 XSync(display, False);
             }},
        };
        for (const change& c : changes) {
            c.make();
            EXPECT_TRUE(showsthescreen(c.what));
        }
    });
}

TEST_F(X11Window, AResizedWindowShowsThePictureLetterboxedExactly) {
    struct size {
        int width, height;
    };
    // Borders at a whole scale, and sizes below the picture's, where it shrinks by a scale
    // that is no whole number.
    const std::vector<size> sizes = {{1000, 700}, {700, 1000}, {500, 300}, {300, 500}, {1300, 1000}, {1280, 960}};
    start();
    run([&] {
        ASSERT_NO_FATAL_FAILURE(opengraphicswindow());
        variedpicture();
        setdac(0, 5, 20, 12);  // colour 0 apart from the borders' black
        int n = 0;
        for (const size& s : sizes) {
            const std::string at = std::to_string(s.width) + " x " + std::to_string(s.height);
            ASSERT_TRUE(resize(s.width, s.height));
            EXPECT_TRUE(showsthescreen("resized to " + at));
            // A small change at this scale: its part painted alone must meet the rest.
            putpixel(37 + 71 * n, 11 + 53 * n, WHITE);
            setfillstyle(SOLID_FILL, n % 2 ? RED : BLUE);
            bar(501 - 40 * n, 397 - 30 * n, 509 - 40 * n, 402 - 30 * n);
            EXPECT_TRUE(showsthescreen("a pixel and a bar at " + at));
            ++n;
        }
    });
}

TEST_F(X11Window, ThePointerIsDrawnWhereItIsAndLeavesNoTrace) {
    struct step {
        const char* what;
        int width, height;  // the window's size
        int x, y;           // the real pointer, in the window
        int service;        // the mouse driver's service called after moving: 1 show, 2 hide, 0 none
    };
    const std::vector<step> steps = {
        {"moved while hidden", 1280, 960, 200, 200, 0},
        {"shown", 1280, 960, 200, 200, 1},
        {"moved far", 1280, 960, 600, 400, 0},
        {"moved by a few pixels", 1280, 960, 608, 406, 0},
        {"at the screen's corner", 1280, 960, 1275, 955, 0},
        {"hidden again", 1280, 960, 1275, 955, 2},
        {"shown in a shrunk window", 500, 300, 150, 100, 1},
        {"moved by a few pixels there", 500, 300, 153, 102, 0},
    };
    host::sdloptions options;
    options.mouse = 1;
    start(options);
    run([&] {
        ASSERT_NO_FATAL_FAILURE(opengraphicswindow());
        variedpicture();
        mouse(0);
        bool visible = false;
        for (const step& s : steps) {
            if (windowsize() != std::pair{s.width, s.height}) {
                ASSERT_TRUE(resize(s.width, s.height));
            }
            ASSERT_TRUE(pointto(s.x, s.y)) << s.what;
            if (s.service) mouse(uint16_t(s.service));
            visible = s.service ? s.service == 1 : visible;
            ASSERT_EQ(pc::pointer().visible, visible) << s.what;
            EXPECT_TRUE(showsthescreen(s.what));
        }
    });
}

// SDL turns SIGTERM into a quit event when it next looks at its events; a signal that comes
// while the program is busy, not while the host waits on the X connection, must still end the
// game at its next wait, never be left until a key or the window's close.
TEST_F(X11Window, AQuitSignalThatComesWhileTheProgramIsBusyEndsTheGameAtItsNextWait) {
    start();
    bool ranout = false;
    const int status = run([&] {
        ASSERT_NO_FATAL_FAILURE(opengraphicswindow());
        settle();
        const auto sent = clocktime::now();
        raise(SIGTERM);
        while (clocktime::now() - sent < 3s) pass();  // a widget loop, waiting between ticks
        ranout = true;
    });
    EXPECT_FALSE(ranout) << "the program polled on for three seconds after SIGTERM";
    EXPECT_EQ(status, 0);
}

}  // namespace
