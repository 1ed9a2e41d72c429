// The desktop host on SDL's dummy video driver, driven by synthetic SDL events: keys and text
// into the keyboard BIOS, the mouse through a scaled window, the picture, closing, idling.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/sdlhost.h"
#include "platform/platform.h"
#include "sdl/sdltest.h"
#include "support/harness.h"

namespace {

using namespace sdltest;

class Desktop : public poweredhost {
protected:
    void start(host::sdloptions options = {}) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        poweredhost::start(options);
    }
};

// Polls the keyboard until `count` keys came or the time is up.
std::vector<uint16_t> readkeys(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(2)) {
    std::vector<uint16_t> keys;
    const auto end = clocktime::now() + limit;
    while (keys.size() < count && clocktime::now() < end)
        if (uint16_t k = takekey()) keys.push_back(k);
    return keys;
}

// Software interrupts that are no polls, as a drawing between its parts makes (glyph reads,
// the time of day), for `time` at least.
void busy(int calls, std::chrono::microseconds time = {}) {
    const auto end = clocktime::now() + time;
    for (int i = 0; i < calls || clocktime::now() < end; ++i) {
        regpack r;
        r.ax.sethi(0x2C);
        intcall(0x21, r);
    }
}

// Polls as a widget loop does while `busy` holds, for two seconds at most.
void pollwhile(const std::function<bool()>& busy) {
    const auto end = clocktime::now() + std::chrono::seconds(2);
    while (busy() && clocktime::now() < end) pass();
}

// ---- synthetic SDL events ----------------------------------------------------------------------
void pushkey(SDL_Scancode scancode, SDL_Keycode symbol, uint16_t modifiers = 0, bool down = true) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = symbol;
    e.key.keysym.mod = modifiers;
    SDL_PushEvent(&e);
}

void pushtext(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
}

// A key that types a character: its key event, then its text.
void typekey(SDL_Scancode scancode, SDL_Keycode symbol, uint16_t modifiers, const char* text) {
    pushkey(scancode, symbol, modifiers);
    pushtext(text);
    pushkey(scancode, symbol, modifiers, false);
}

void pushmotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void pushbutton(uint8_t button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void pushwindowevent(SDL_Window* window, uint8_t event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = event;
    SDL_PushEvent(&e);
}

// ---- keys and text ------------------------------------------------------------------------------

TEST_F(Desktop, KeyEventsAndTextReachTheProgramAsBiosWords) {
    start();
    std::vector<uint16_t> keys;
    EXPECT_EQ(run([&] {
        opengraphics();
        pushkey(SDL_SCANCODE_RETURN, SDLK_RETURN);
        pushkey(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM);
        pushkey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        pushkey(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT);
        pushkey(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
        typekey(SDL_SCANCODE_A, SDLK_a, 0, "a");
        typekey(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A");
        typekey(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8");  // NumLock on: a digit
        pushkey(SDL_SCANCODE_KP_8, SDLK_KP_8, 0);              // NumLock off: Up
        pushkey(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);  // nothing by itself
        pushkey(SDL_SCANCODE_F12, SDLK_F12);                     // unknown to the BIOS
        pushtext("的，");                                        // an input method's commit
        pushtext("😀x");                                         // no GB2312 form: dropped
        keys = readkeys(14);
        const auto extra = readkeys(1, std::chrono::milliseconds(50));
        keys.insert(keys.end(), extra.begin(), extra.end());
    }), 0);
    const std::vector<uint16_t> expected = {0x1C0D, 0x1C0D, 0x011B, 0x0F00, 0x2E03, 0x1E61, 0x1E41,
                                            0x4838, 0x4800, 0x00B5, 0x00C4, 0x00A3, 0x00AC, 0x2D78};
    EXPECT_EQ(keys, expected);
}

TEST_F(Desktop, BothWordsOfAChineseCharacterWaitTogether) {
    start();
    std::vector<int> words;
    run([&] {
        opengraphics();
        pushtext("你");
        pollwhile([] {
            regpack r;
            r.ax.x = 0x0100;
            intcall(0x16, r);
            return bool(r.flags.x & FLAG_ZERO);
        });
        regpack r;
        r.ax.x = 0;
        intcall(0x16, r);
        words.push_back(r.ax.x);
        // Counted without a safe point, where the host could add a word: the second is there.
        if (pc::keyswaiting() == 0) {
            words.push_back(-1);
        } else {
            r.ax.x = 0;
            intcall(0x16, r);
            words.push_back(r.ax.x);
        }
    });
    EXPECT_EQ(words, (std::vector<int>{0x00C4, 0x00E3}));
}

TEST_F(Desktop, AWindowEventStormLosesNoKeysAndNeverGetsInTheWayOfTheProgram) {
    start();
    std::vector<uint16_t> keys;
    std::vector<uint16_t> expected;
    const auto began = clocktime::now();
    run([&] {
        opengraphics();
        SDL_Window* w = machine->window();
        for (int i = 0; i < 300; ++i) {
            const char letter[2] = {char('a' + i % 26), 0};
            typekey(SDL_Scancode(SDL_SCANCODE_A + i % 26), SDLK_a + i % 26, 0, letter);
            expected.push_back(uint16_t(host::textscan(host::sdlkey(SDL_Scancode(SDL_SCANCODE_A + i % 26))) << 8 | letter[0]));
            if (i % 3 == 0) {
                pushtext("中");
                expected.push_back(0x00D6);
                expected.push_back(0x00D0);
            }
            pushwindowevent(w, SDL_WINDOWEVENT_FOCUS_LOST);
            pushwindowevent(w, SDL_WINDOWEVENT_FOCUS_GAINED);
            pushwindowevent(w, SDL_WINDOWEVENT_EXPOSED);
            if (i % 50 == 0) SDL_SetWindowSize(w, 700 + i, 500 + i);
        }
        keys = readkeys(expected.size());
        const auto extra = readkeys(1, std::chrono::milliseconds(50));
        keys.insert(keys.end(), extra.begin(), extra.end());
    });
    EXPECT_EQ(keys, expected);
    EXPECT_LT(clocktime::now() - began, std::chrono::seconds(2));
}

// ---- mouse ------------------------------------------------------------------------------------

TEST_F(Desktop, TheMouseIsMappedThroughAScaledLetterboxedWindow) {
    host::sdloptions options;
    options.mouse = 1;
    start(options);
    struct sample {
        int x, y, buttons;
    };
    std::vector<sample> seen;
    run([&] {
        opengraphics();
        EXPECT_EQ(mouse(0).ax.x, 0xFFFF);
        SDL_SetWindowSize(machine->window(), 1400, 1200);  // 1280 x 960 at (60, 120)
        auto at = [&](int x, int y, uint8_t button = 0, bool down = false) {
            if (button)
                pushbutton(button, down, x, y);
            else
                pushmotion(x, y);
            settle();
            const regpack r = mouse(3);
            seen.push_back({r.cx.x, r.dx.x, r.bx.x});
        };
        at(60 + 200, 120 + 100);
        at(60 + 1279, 120 + 959);
        at(10, 10);                          // on the border: the nearest edge
        at(1399, 600);
        at(60 + 2 * 320 + 1, 120 + 2 * 240, SDL_BUTTON_LEFT, true);
        at(60 + 2 * 320 + 1, 120 + 2 * 240, SDL_BUTTON_RIGHT, true);
        at(60 + 2 * 320 + 1, 120 + 2 * 240, SDL_BUTTON_MIDDLE, true);
        at(60 + 2 * 320 + 1, 120 + 2 * 240, SDL_BUTTON_LEFT, false);
        at(60 + 2 * 10, 120 + 2 * 20, SDL_BUTTON_RIGHT, false);
        at(60 + 2 * 10, 120 + 2 * 20, SDL_BUTTON_X1, true);  // no such button on the PC
    });
    const std::vector<std::vector<int>> expected = {
        {100, 50, 0}, {639, 479, 0}, {0, 0, 0}, {639, 240, 0}, {320, 240, 1},
        {320, 240, 3}, {320, 240, 7}, {320, 240, 6}, {10, 20, 4}, {10, 20, 4}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ((std::vector<int>{seen[i].x, seen[i].y, seen[i].buttons}), expected[i]) << "sample " << i;
}

TEST_F(Desktop, AVeryShortClickIsSeenDownByAPollAndThenUp) {
    host::sdloptions options;
    options.mouse = 1;
    start(options);
    std::vector<uint16_t> states;
    run([&] {
        opengraphics();
        mouse(0);
        for (int click = 0; click < 3; ++click) {
            // Press and release arrive together, as from a tool that clicks.
            pushbutton(SDL_BUTTON_LEFT, true, 100, 100);
            pushbutton(SDL_BUTTON_LEFT, false, 100, 100);
        }
        const auto limit = clocktime::now() + std::chrono::milliseconds(300);
        while (clocktime::now() < limit) {
            const uint16_t b = mouse(3).bx.x;
            if (states.empty() || states.back() != b) states.push_back(b);
            takekey();  // other services between the polls, as in the program's loops
            regpack r;
            r.ax.sethi(0x2C);
            intcall(0x21, r);
        }
    });
    EXPECT_EQ(states, (std::vector<uint16_t>{0, 1, 0, 1, 0, 1, 0}));
}

TEST_F(Desktop, NoMouseIsPresentWhenSdlHasNone) {
    start();  // the dummy driver has no pointer device
    uint16_t answer = 1;
    run([&] {
        opengraphics();
        answer = mouse(0).ax.x;
    });
    EXPECT_EQ(answer, 0);
}

// ---- the window and the picture ---------------------------------------------------------------

uint32_t surfacepixel(SDL_Window* window, int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    const uint32_t p = static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
    uint8_t r, g, b;
    SDL_GetRGB(p, s->format, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

TEST_F(Desktop, TheWindowShowsTheScreenThroughPaletteAndDacAtItsScale) {
    host::sdloptions options;
    options.mouse = 1;
    options.title = "Velmorin (test)";
    start(options);
    std::vector<uint32_t> before, after;
    int width = 0, height = 0;
    std::string title;
    run([&] {
        opengraphics();
        SDL_GetWindowSize(machine->window(), &width, &height);
        title = SDL_GetWindowTitle(machine->window());
        putpixel(10, 20, BLUE);
        putpixel(639, 479, WHITE);
        auto presented = [] { settle(std::chrono::milliseconds(50)); };  // past two frames
        presented();
        before = {surfacepixel(machine->window(), 20, 40), surfacepixel(machine->window(), 21, 41),
                  surfacepixel(machine->window(), 22, 40), surfacepixel(machine->window(), 1279, 959)};
        // The DAC register behind colour 1 changes: the pixel shows the new colour at once.
        setdac(1, 1, 32, 63);
        presented();
        after = {surfacepixel(machine->window(), 20, 40), surfacepixel(machine->window(), 21, 41)};
    });
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 960);
    EXPECT_EQ(title, "Velmorin (test)");
    EXPECT_EQ(before, (std::vector<uint32_t>{0x0000AA, 0x0000AA, 0x000000, 0xFFFFFF}));
    EXPECT_EQ(after, (std::vector<uint32_t>{0x0482FF, 0x0482FF}));  // 6-bit 1, 32, 63 to 8 bits
}

TEST_F(Desktop, ThePointerIsDrawnOverTheShownPictureWhileTheDriverShowsIt) {
    host::sdloptions options;
    options.mouse = 1;
    start(options);
    std::vector<uint32_t> hidden, shown, moved;
    run([&] {
        opengraphics();
        setfillstyle(SOLID_FILL, LIGHTGRAY);
        bar(0, 0, 639, 479);
        mouse(0);
        pushmotion(2 * 100, 2 * 100);
        auto sample = [&](std::vector<uint32_t>& into) {
            settle(std::chrono::milliseconds(50));  // past two frames: every change is shown
            SDL_Window* w = machine->window();
            // The tip (edge), inside the arrow (white), and beside it (the picture).
            into = {surfacepixel(w, 200, 200), surfacepixel(w, 2 * 101, 2 * 104), surfacepixel(w, 2 * 109, 2 * 101)};
        };
        sample(hidden);
        mouse(1);
        sample(shown);
        pushmotion(2 * 300, 2 * 200);
        sample(moved);
        moved.push_back(surfacepixel(machine->window(), 2 * 301, 2 * 204));
    });
    EXPECT_EQ(hidden, (std::vector<uint32_t>{0xAAAAAA, 0xAAAAAA, 0xAAAAAA}));
    EXPECT_EQ(shown, (std::vector<uint32_t>{0x000000, 0xFFFFFF, 0xAAAAAA}));
    // Moved on: the old place shows the picture again, the new one the arrow.
    EXPECT_EQ(moved, (std::vector<uint32_t>{0xAAAAAA, 0xAAAAAA, 0xAAAAAA, 0xFFFFFF}));
}

TEST_F(Desktop, TheWindowOpensAndClosesWithTheGraphicsMode) {
    start();
    bool before = true, during = false, after = true;
    int cursor = SDL_ENABLE;
    run([&] {
        before = machine->window() != nullptr;
        opengraphics();
        during = machine->window() != nullptr;
        cursor = SDL_ShowCursor(SDL_QUERY);  // our own arrow stands in for it
        closegraph();
        after = machine->window() != nullptr;
    });
    EXPECT_FALSE(before);
    EXPECT_TRUE(during);
    EXPECT_EQ(cursor, SDL_DISABLE);
    EXPECT_FALSE(after);
}

TEST_F(Desktop, AltEnterTogglesFullScreenAndTypesNothing) {
    start();
    std::vector<bool> fullscreen;
    std::vector<uint16_t> keys;
    run([&] {
        opengraphics();
        auto toggle = [&] {
            pushkey(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
            settle();
            fullscreen.push_back(SDL_GetWindowFlags(machine->window()) & SDL_WINDOW_FULLSCREEN);
        };
        toggle();
        toggle();
        keys = readkeys(1, std::chrono::milliseconds(50));
    });
    EXPECT_EQ(fullscreen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(keys.empty());
}

TEST_F(Desktop, WithNoDisplayTheHostSaysItInOneLineAndEndsWithAStatusOfItsOwn) {
    start();
    setenv("SDL_VIDEODRIVER", "nosuchdisplay", 1);
    ::testing::internal::CaptureStderr();
    bool thrown = false;
    try {
        run([] {
            opengraphics();
            dosexit(5);  // not reached: the program never runs unseen
        });
    } catch (const host::nodisplay&) {
        thrown = true;
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(said.rfind("velmorin: cannot open a window: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(Desktop, TextBeforeTheGraphicsModeGoesToTheTerminalAsItIs) {
    start();
    ::testing::internal::CaptureStdout();
    run([&] {
        dosputs("Not found test file !\r\n");
        opengraphics();
        dosputs("12,34");  // on the PC's screen only
        closegraph();
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Not found test file !\r\n");
}

// Polls until the host ends it; left alone for two seconds it ends with status 99.
void quietloop() {
    const auto end = clocktime::now() + std::chrono::seconds(2);
    while (clocktime::now() < end) takekey();
    dosexit(99);
}
void mytick() {}

TEST_F(Desktop, ClosingTheWindowEndsTheProgramAsANormalEnd) {
    for (uint8_t how : {uint8_t(SDL_WINDOWEVENT_CLOSE), uint8_t(0)}) {
        start();
        isrfunc poweron = getvect(0x1C);
        const int status = run([&] {
            setvect(0x1C, mytick);
            opengraphics();
            if (how)
                pushwindowevent(machine->window(), how);
            else {
                SDL_Event e{};
                e.type = SDL_QUIT;
                SDL_PushEvent(&e);
            }
            quietloop();
        });
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(pc::graphicsopen());
        EXPECT_EQ(machine->window(), nullptr);
        EXPECT_EQ(getvect(0x1C), poweron);
        TearDown();
    }
}

TEST_F(Desktop, AQuietProgramLetsTheHostSleepBetweenTicks) {
    start();
    uint64_t polls = 0;
    run([&] {
        opengraphics();
        const auto limit = clocktime::now() + std::chrono::milliseconds(300);
        while (clocktime::now() < limit) {
            takekey();
            ++polls;
        }
    });
    // Without sleeping the loop polls millions of times in this time; the host sleeps up to
    // each tick (18.2 a second) after a few hundred quiet polls.
    EXPECT_GT(machine->sleeps(), 2u);
    EXPECT_LT(polls, 100'000u);
}

// ---- frames after input --------------------------------------------------------------------------

// The two pixels that the routines below draw in answer to a key, as the window shows them.
std::pair<uint32_t, uint32_t> effect(SDL_Window* window) {
    return {surfacepixel(window, 2 * 10, 2 * 20), surfacepixel(window, 2 * 600, 2 * 400)};
}
constexpr std::pair<uint32_t, uint32_t> BOTH{0xFFFFFF, 0xFFFFFF};

TEST_F(Desktop, AfterAQuietSpellTheFirstFrameAfterAKeyShowsItsWholeEffect) {
    host::sdloptions options;
    bool keyed = false;
    std::vector<std::pair<uint32_t, uint32_t>> frames;
    options.presented = [&](uint64_t) {
        if (keyed) frames.push_back(effect(machine->window()));
    };
    start(options);
    run([&] {
        opengraphics();
        settle(std::chrono::milliseconds(60));  // nothing shown for more than two frame gaps
        keyed = true;
        pushkey(SDL_SCANCODE_RETURN, SDLK_RETURN);
        readkeys(1);
        // Two drawings with a few software interrupts between them, as a glyph read has.
        putpixel(10, 20, WHITE);
        busy(8);
        putpixel(600, 400, WHITE);
        settle(std::chrono::milliseconds(60));
    });
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), BOTH);
}

TEST_F(Desktop, AKeysTimeIsTakenToTheFirstFrameThatShowsAllItDrew) {
    host::sdloptions options;
    std::vector<std::pair<uint64_t, std::pair<uint32_t, uint32_t>>> frames;  // host time, effect
    std::vector<uint64_t> latencies;
    std::vector<std::pair<uint32_t, uint32_t>> shownwhengiven;
    options.presented = [&](uint64_t at) { frames.emplace_back(at, effect(machine->window())); };
    options.keyshown = [&](uint64_t latency) {
        latencies.push_back(latency);
        shownwhengiven.push_back(effect(machine->window()));
    };
    start(options);
    uint64_t pushed = 0, drawn = 0;
    run([&] {
        opengraphics();
        settle();
        frames.clear();
        pushed = machine->micros();
        pushkey(SDL_SCANCODE_RETURN, SDLK_RETURN);
        readkeys(1);
        // A pause long enough for a frame of the first drawing alone (a program that keeps
        // drawing is shown every two frame gaps), without polls: no waiting.
        putpixel(10, 20, WHITE);
        busy(50, std::chrono::milliseconds(40));
        putpixel(600, 400, WHITE);
        drawn = machine->micros();
        settle(std::chrono::milliseconds(60));
        pushkey(SDL_SCANCODE_RETURN, SDLK_RETURN);  // draws nothing: no time for it
        readkeys(1);
        settle(std::chrono::milliseconds(60));
    });
    ASSERT_EQ(latencies.size(), 1u);
    EXPECT_EQ(shownwhengiven.front(), BOTH);
    const auto whole = std::find_if(frames.begin(), frames.end(), [](const auto& f) { return f.second == BOTH; });
    ASSERT_NE(whole, frames.end());
    EXPECT_GE(whole->first - latencies.front(), pushed);  // from the event on, not from before it
    EXPECT_LE(whole->first - latencies.front(), frames.front().first);
    // Until the program waits again, what it draws is shown at once, not a frame gap later.
    EXPECT_LT(whole->first - drawn, 10'000u);
}

// ---- the picture's changed parts -----------------------------------------------------------------

TEST_F(Desktop, ChangesFarApartArePaintedAsBandsOfTheirOwn) {
    struct step {
        std::vector<std::pair<int, int>> pixels;  // drawn in white
        std::vector<host::area> parts;
    };
    const std::vector<step> steps = {
        {{}, {}},
        {{{10, 20}}, {{8, 20, 16, 21}}},
        {{{10, 20}}, {}},  // the same colour again changes nothing
        {{{11, 30}, {600, 400}}, {{8, 30, 16, 31}, {600, 400, 608, 401}}},
        {{{100, 50}, {300, 66}}, {{96, 50, 304, 67}}},                      // 15 rows between: one band
        {{{100, 80}, {300, 97}}, {{96, 80, 104, 81}, {296, 97, 304, 98}}},  // 16 rows: two
    };
    start();
    std::vector<std::vector<host::area>> got;
    run([&] {
        opengraphics();
        host::picture picture;
        got.push_back(picture.refresh());
        for (const step& s : steps) {
            for (auto [x, y] : s.pixels) putpixel(x, y, WHITE);
            got.push_back(picture.refresh());
        }
        setdac(1, 0, 0, 0);  // a colour changes: all of it
        got.push_back(picture.refresh());
    });
    ASSERT_EQ(got.size(), steps.size() + 2);
    EXPECT_EQ(got.front(), std::vector<host::area>{host::WHOLESCREEN});
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(got[i + 1], steps[i].parts) << "step " << i;
    EXPECT_EQ(got.back(), std::vector<host::area>{host::WHOLESCREEN});
}

// A band buffer holds only some target rows: painted band by band, every size of band gives
// the pixels of one whole painting, and nothing outside the band's rows is written.
TEST_F(Desktop, PaintingABandAtATimeGivesThePixelsOfOneWholePainting) {
    host::sdloptions options;
    options.mouse = 1;
    start(options);
    std::vector<std::string> failures;
    run([&] {
        opengraphics();
        setfillstyle(SOLID_FILL, LIGHTGRAY);
        bar(0, 0, 639, 479);
        setfillstyle(SOLID_FILL, BLUE);
        bar(100, 50, 300, 67);
        setcolor(RED);
        line(0, 479, 639, 0);
        for (int x = 10; x < 80; x += 3) putpixel(x, 460 + x % 7, WHITE);  // single pixels
        mouse(1);
        pushmotion(2 * 200, 2 * 30);  // the pointer over the blue bar
        settle();
        host::picture picture;
        picture.refresh();
        host::inks ink;
        for (int c = 0; c < 16; ++c) ink.colour[c] = 0x010101u * uint32_t(c + 1);
        ink.white = 0xFFFFFF;
        ink.black = 0x0F0F0F;
        const uint32_t UNTOUCHED = 0xDEADBEEF;
        for (auto [w, h] : std::vector<std::pair<int, int>>{{1280, 960}, {1000, 700}, {500, 400}}) {
            const host::viewport view = host::fitpicture(w, h);
            for (const host::area& part : {host::WHOLESCREEN, host::area{96, 20, 320, 70}}) {
                std::vector<uint32_t> whole(size_t(w) * h, UNTOUCHED);
                const host::area cover = picture.paint(whole.data(), w, view, part, ink);
                EXPECT_EQ(cover, host::targetarea(view, part));
                for (int rows : {1, 7, 64}) {
                    std::vector<uint32_t> banded(size_t(w) * h, UNTOUCHED);
                    for (int top = cover.y1; top < cover.y2; top += rows) {
                        // One row more on each side than the band: those must stay untouched.
                        std::vector<uint32_t> band(size_t(w) * (rows + 2), UNTOUCHED);
                        const int bottom = std::min(top + rows, cover.y2);
                        picture.paint(band.data() + w, w, view, part, ink, top, bottom);
                        for (int x = 0; x < w; ++x)
                            if (band[x] != UNTOUCHED || band[size_t(w) * (bottom - top + 1) + x] != UNTOUCHED) {
                                failures.push_back("a row outside the band was written");
                                break;
                            }
                        std::copy(band.begin() + w, band.begin() + w * (bottom - top + 1), banded.begin() + size_t(w) * top);
                    }
                    if (banded != whole)
                        failures.push_back(std::to_string(w) + "x" + std::to_string(h) + " in bands of " +
                                           std::to_string(rows) + " rows differs");
                }
            }
        }
    });
    EXPECT_EQ(failures, std::vector<std::string>{});
}

}  // namespace

// ---- the built-in input method ------------------------------------------------------------------

class DesktopIme : public Desktop {
protected:
    void SetUp() override {
        char templ[] = "/tmp/velmorin-ime-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        folder = templ;
    }
    void TearDown() override {
        Desktop::TearDown();
        std::filesystem::remove_all(folder);
    }
    host::sdloptions imeoptions() {
        host::sdloptions options;
        options.imedata = VELMORIN_IMEDATA;
        options.imeuser = (folder / "ime").string();
        options.imechoicefile = (folder / "ime.cfg").string();
        return options;
    }
    // Rows of the window's bar band (at scale 2) that show anything but black.
    int barpixels() {
        int lit = 0;
        for (int y = 2 * 451; y < 2 * 480; y += 2)
            for (int x = 0; x < 1280; x += 2) lit += surfacepixel(machine->window(), x, y) != 0;
        return lit;
    }
    std::filesystem::path folder;
};

TEST_F(DesktopIme, RawKeysComposeTheBarShowsThemAndTheCommitReachesTheBios) {
    start(imeoptions());
    std::vector<uint16_t> keys;
    int off = -1, composing = -1;
    run([&] {
        opengraphics();
        settle(std::chrono::milliseconds(50));
        off = barpixels();
        pushkey(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LCTRL);
        pushkey(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LCTRL, false);
        typekey(SDL_SCANCODE_D, SDLK_d, 0, "d");
        typekey(SDL_SCANCODE_E, SDLK_e, 0, "e");
        settle(std::chrono::milliseconds(50));
        composing = barpixels();
        typekey(SDL_SCANCODE_SPACE, SDLK_SPACE, 0, " ");
        keys = readkeys(2);
        const auto extra = readkeys(1, std::chrono::milliseconds(50));
        keys.insert(keys.end(), extra.begin(), extra.end());
    });
    EXPECT_EQ(keys, (std::vector<uint16_t>{0x00B5, 0x00C4}));  // 的, and no letter
    EXPECT_EQ(off, 0);
    EXPECT_GT(composing, 100);
    EXPECT_EQ(ime::loadchoice((folder / "ime.cfg").string()), (ime::choice{true, ime::Schema::pinyin}));
}

TEST_F(DesktopIme, ADesktopMethodComposingKeepsItsKeysAndTextAndItsCommitPasses) {
    start(imeoptions());
    std::vector<uint16_t> keys;
    run([&] {
        opengraphics();
        pushkey(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LCTRL);
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        SDL_strlcpy(e.edit.text, "de", sizeof e.edit.text);
        SDL_PushEvent(&e);
        pushkey(SDL_SCANCODE_E, SDLK_e, 0);
        pushtext("的");
        e.edit.text[0] = 0;
        SDL_PushEvent(&e);
        keys = readkeys(2);
        settle();
    });
    EXPECT_EQ(keys, (std::vector<uint16_t>{0x00B5, 0x00C4}));
    EXPECT_TRUE(machine->input().bar().preedit.empty());
}

TEST_F(DesktopIme, TheSavedChoiceStartsItAndTheStartOptionOverridesIt) {
    const std::string file = (folder / "ime.cfg").string();
    ASSERT_TRUE(ime::savechoice(file, {true, ime::Schema::wubi86}));
    start(imeoptions());
    EXPECT_EQ(machine->input().current(), (ime::choice{true, ime::Schema::wubi86}));
    pc::poweron(idlehost);
    machine.reset();  // one engine in a process
    host::sdloptions options = imeoptions();
    options.imestart = ime::choice{true, ime::Schema::pinyin};
    machine = std::make_unique<host::sdl>(options);
    EXPECT_EQ(machine->input().current(), (ime::choice{true, ime::Schema::pinyin}));
    EXPECT_TRUE(machine->input().bar().message.empty()) << machine->input().bar().message;
    EXPECT_EQ(ime::loadchoice(file), (ime::choice{true, ime::Schema::pinyin}));
    pc::poweron(*machine);
}
