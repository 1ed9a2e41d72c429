// The headless host: its clock, the script of events, typed text, and screen images.
#include <gtest/gtest.h>

#include <errno.h>  // program_invocation_short_name

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/interrupts.h"
#include "platform/platform.h"
#include "pc/vga.h"
#include "support/harness.h"

namespace {

using testing_support::gb2312;

// The tests script keys, mouse moves, callbacks and clock jumps on the host, then let virtual time
// pass through safe points such as pc::safepoint, intcall and takekey, and compare what arrives
// with the expected words, times or pixels. Time moves by a fixed step per safe point, so the
// expected times are exact and the order and number of calls in a test matter. The later tests set
// the wall clock, or draw through the graphics library and compare the screen with PNG files.
struct Headless : ::testing::Test {
    // GoogleTest constructs the fixture anew for each test, so every test has a machine of its
    // own.
    testing_support::machine pc;
};

TEST_F(Headless, EventsFireInTimeOrderAtTheFirstSafePointAtOrPastTheirTime) {
    std::vector<std::pair<int, uint64_t>> fired;
    // Records n with the host's time at the moment of firing. The number is copied because mark
    // has returned long before the callback runs; fired and pc are held by reference and outlive
    // the script.
    auto mark = [&](int n) { return [&, n] { fired.push_back({n, pc.host.micros()}); }; };
    pc.host.setstep(1000);
    // The delay of after(0) counts from the event before it, so 3 is also due at 5000 and fires
    // behind 2 at the same safe point.
    pc.host.at(5000).call(mark(2)).after(0).call(mark(3));
    pc.host.at(2500).call(mark(1));   // given later, due earlier
    pc.host.at(20'000).call(mark(5));
    pc.host.at(9000).clockjump(10'000).call(mark(4));  // the jump takes effect at once
    // Nine steps of 1000 bring the clock to 9000. Event 1, due at 2500, has to wait for the safe
    // point at 3000. The jump then moves the clock to 19,000, still short of event 5, which the
    // tenth safe point reaches at 20,000.
    for (int i = 0; i < 9; ++i) pc::safepoint();
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[0], (std::pair<int, uint64_t>{1, 3000}));
    EXPECT_EQ(fired[1], (std::pair<int, uint64_t>{2, 5000}));
    EXPECT_EQ(fired[2], (std::pair<int, uint64_t>{3, 5000}));
    EXPECT_EQ(fired[3], (std::pair<int, uint64_t>{4, 19'000}));
    EXPECT_FALSE(pc.host.scriptdone());
    pc::safepoint();
    EXPECT_EQ(fired.back(), (std::pair<int, uint64_t>{5, 20'000}));
    EXPECT_TRUE(pc.host.scriptdone());
}

TEST_F(Headless, KeysAndMouseArriveWhenDue) {
    pc.host.at(3000).key(host::KEY_ESC).mouse(100, 200, 1);
    // Each call below costs one step, so adding or removing one shifts the moment at which the key
    // is seen.
    regpack r;
    r.ax.x = 0;
    intcall(0x33, r);                     // 1 ms
    EXPECT_EQ(takekey(), 0);              // 2 ms
    EXPECT_EQ(takekey(), host::KEY_ESC);  // 3 ms
    r.ax.x = 3;
    intcall(0x33, r);
    EXPECT_EQ(r.bx.x, 1);
    EXPECT_EQ(r.cx.x, 100);
    EXPECT_EQ(r.dx.x, 200);
}

TEST_F(Headless, TextBecomesKeyWordsAndChinesePairs) {
    pc.host.text("a1 Z\n的,");
    std::string gb = gb2312("的");
    // The high byte is the scan code and the low byte the character: 0x1E61 is key 0x1E with 'a'.
    // A Chinese character comes as two words with a zero high byte, one per GB2312 byte. The casts
    // to uint8_t keep a negative char such as 0xB5 from widening to 0xFFB5.
    std::vector<uint16_t> want{0x1E61, 0x0231, 0x3920, 0x2C5A, 0x1C0D, uint8_t(gb[0]),
                               uint8_t(gb[1]), 0x332C};
    std::vector<uint16_t> got;
    // An empty keyboard gives 0 without waiting, which ends the loop.
    for (uint16_t k; (k = takekey()) != 0;) got.push_back(k);
    EXPECT_EQ(got, want);
    // GB2312 has no code for this character, so it is refused.
    EXPECT_THROW(pc.host.text("😀"), std::invalid_argument);
}

TEST_F(Headless, AsciiKeysCarryTheirScanCodes) {
    // A shifted character keeps the scan code of its key: 'a' and 'A' share 0x1E, and '!' has the
    // 0x02 of '1'.
    struct { char c; uint16_t word; } cases[] = {
        {'a', 0x1E61}, {'A', 0x1E41}, {'q', 0x1071}, {'m', 0x326D}, {'0', 0x0B30}, {'9', 0x0A39},
        {'!', 0x0221}, {'-', 0x0C2D}, {'=', 0x0D3D}, {'/', 0x352F}, {'.', 0x342E}, {'`', 0x2960},
        {'\\', 0x2B5C}, {'\'', 0x2827}, {'[', 0x1A5B}, {'\t', 0x0F09}, {'\x1B', 0x011B}, {'\b', 0x0E08},
    };
    for (auto c : cases) EXPECT_EQ(host::asciikey(c.c), c.word) << c.c;
}

TEST_F(Headless, KeysArePressedThroughTheTranslationOfEveryHost) {
    using host::key;
    // An empty list means that the stroke gives the program no word, as for a modifier alone or
    // keypad 5 without NumLock.
    const struct {
        host::keystroke stroke;
        std::vector<uint16_t> words;
    } cases[] = {
        {host::KEY_SHIFTTAB, {0x0F00}},
        {host::KEY_CTRLBACKSPACE, {0x0E7F}},
        {{key::a}, {0x1E61}},                       // its text, with its key's scan code
        {{key::a, {.shift = true}}, {0x1E41}},
        {{key::c, {.ctrl = true}}, {0x2E03}},
        {{key::kp8, {.numlock = true}}, {0x4838}},
        {{key::kp8}, {0x4800}},
        {{key::kp5}, {}},
        {{key::leftshift, {.shift = true}}, {}},
        {{key::a, {.alt = true}}, {}},
        {{key::f11}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << uint16_t(c.stroke.key));
        pc.host.after(1000).key(c.stroke);
        std::vector<uint16_t> got;
        // Three takes step past the moment the key is due and would also reveal a surplus word.
        // Zeros are skipped, so the exact step of arrival is not checked here.
        for (int i = 0; i < 3; ++i)
            if (uint16_t k = takekey()) got.push_back(k);
        EXPECT_EQ(got, c.words);
        EXPECT_EQ(uint16_t(c.stroke), c.words.empty() ? 0 : c.words[0]);  // what the stroke stands for
    }
}

TEST_F(Headless, TextPressesTheKeysOfControlCharactersAndRefusesWhatCannotBeTyped) {
    pc.host.text("\t\x1B\b\r\n");
    std::vector<uint16_t> got;
    for (uint16_t k; (k = takekey()) != 0;) got.push_back(k);
    // Carriage return and line feed each press Enter, so "\r\n" gives 0x1C0D twice.
    EXPECT_EQ(got, (std::vector<uint16_t>{0x0F09, 0x011B, 0x0E08, 0x1C0D, 0x1C0D}));
    // The refused texts are two control characters without a key here, a UTF-8 sequence cut short
    // after a valid 'a', an overlong encoding of '/', and a character outside GB2312.
    for (const char* text : {"\x01", "\x7F", "a\xE7\x9A", "\xC0\xAF", "€"})
        EXPECT_THROW(pc.host.text(text), std::invalid_argument) << text;
}

// Service 1 only looks at the waiting key, so the scripted Enter stays in the ring and nothing
// ends this loop from inside.
void pollforever() {
    regpack r;
    for (;;) {
        // Set again on every pass because the service returns the waiting word in AX; a leftover
        // 0x1C0D would ask for service 0x1C.
        r.ax.x = 0x0100;
        intcall(0x16, r);
    }
}

TEST_F(Headless, ScriptExhaustedStopsARunThatWaitsForever) {
    pc.host.setstep(10'000);
    // The limit counts from the last scripted event: 1 s plus 2 s puts the stop just after 3 s,
    // and the bounds below allow two steps of 10 ms. The message names the time of that last
    // event.
    pc.host.setlimit(2'000'000);
    pc.host.at(1'000'000).key(host::KEY_ENTER);
    try {
        pc.run(pollforever);
        FAIL() << "the run did not stop";
    } catch (const host::scriptexhausted& e) {
        EXPECT_NE(std::string(e.what()).find("1.000 s"), std::string::npos) << e.what();
        EXPECT_GT(pc.host.micros(), 3'000'000u);
        EXPECT_LE(pc.host.micros(), 3'020'000u);
    }
}

TEST_F(Headless, WallClockStartsAtTheSetDateAndAdvancesWithVirtualTime) {
    pc::wallclock w = pc.host.wall();
    EXPECT_EQ((std::vector<int>{w.year, w.month, w.day, w.hour, w.minute}),
              (std::vector<int>{2026, 12, 22, 9, 0}));
    pc.host.setwallstart({2024, 2, 28, 23, 0, 0, 0, 0});
    // One hour and a quarter of a second after 23:00 on 28 February of a leap year is 00:00:00.25
    // on the 29th, hence 25 hundredths.
    pc.host.jump(3600ull * 1'000'000 + 250'000);
    w = pc.host.wall();
    EXPECT_EQ((std::vector<int>{w.year, w.month, w.day, w.hour, w.second, w.hundredths}),
              (std::vector<int>{2024, 2, 29, 0, 0, 25}));
}

TEST_F(Headless, WallClockCrossesDaysMonthsAndYearsAsTheCalendarDoes) {
    // Hundredths are cut off, not rounded: 1,009,999 us after 23:59:59 leaves 9,999 us, which
    // reads as 0. The year 2100 is no leap year, so 28 February runs into 1 March. The epoch reads
    // the wall time as UTC, and its value for 2100 no longer fits a signed 32-bit integer.
    struct {
        pc::wallclock start;
        uint64_t later;  // microseconds
        std::vector<int> date;  // year, month, day, hour, minute, second, hundredths
        int64_t epoch;
    } cases[] = {
        {{1999, 12, 31, 23, 59, 59, 99, 0}, 10'000, {2000, 1, 1, 0, 0, 0, 0}, 946684800},
        {{2100, 2, 28, 23, 59, 59, 0, 0}, 1'009'999, {2100, 3, 1, 0, 0, 0, 0}, 4107542400},
        {{2024, 2, 29, 12, 0, 0, 0, 0}, 12 * 3600'000'000ull, {2024, 3, 1, 0, 0, 0, 0}, 1709251200},
        {{1970, 1, 1, 0, 0, 0, 0, 0}, 0, {1970, 1, 1, 0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        // A separate host per case starts its virtual time at zero, so the jumps do not add up.
        host::headless clock;
        clock.setwallstart(c.start);
        clock.jump(c.later);
        const pc::wallclock w = clock.wall();
        EXPECT_EQ((std::vector<int>{w.year, w.month, w.day, w.hour, w.minute, w.second, w.hundredths}),
                  c.date)
            << c.start.year << "-" << c.start.month << "-" << c.start.day;
        EXPECT_EQ(w.epoch, c.epoch) << c.start.year;
    }
}

TEST_F(Headless, PngRoundTripKeepsEveryColour) {
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    for (int c = 0; c < 16; ++c) {
        setfillstyle(SOLID_FILL, c);
        // Sixteen bars of 40 pixels, with both corners included, fill the 640 columns, so column
        // 160 of the top row lies in bar 4, which is red.
        bar(c * 40, 0, c * 40 + 39, 479);
    }
    putpixel(639, 479, WHITE);
    std::string file = (pc.dir / "screen.png").string();
    ASSERT_TRUE(testing_support::savescreen(file));
    const auto back = testing_support::loadpng(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 640);
    EXPECT_EQ(back->height, 480);
    EXPECT_EQ(back->rgb, host::capturergb());
    EXPECT_EQ(back->rgb[0], pc::rgb(BLACK));
    EXPECT_EQ(back->rgb[size_t(40 * 4)], pc::rgb(RED));
    // A missing file and a malformed one both come back as an empty result, so callers must test
    // it before use.
    EXPECT_FALSE(testing_support::loadpng((pc.dir / "none.png").string()));
    pc.put("bad.png", "not a png");
    EXPECT_FALSE(testing_support::loadpng((pc.dir / "bad.png").string()));
}

TEST_F(Headless, ScreenComparisonNamesTheFirstDifferingPixel) {
    // A throwaway reference made here, so the comparison itself is under test.
    if (const char* regen = std::getenv("VELMORIN_REGEN_SCREENS"); regen && std::string(regen) == "1")
        GTEST_SKIP() << "compares nothing while references are being rewritten";
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    // Both folders lie in the machine's own directory, which keeps the real references and written
    // screens out of this test.
    const testing_support::screenfolders where{pc.dir / "references", pc.dir / "written"};
    const auto reference = where.references / "selftest.png";
    const auto actual = where.written / "selftest.png";
    std::filesystem::create_directories(where.references);
    ASSERT_TRUE(testing_support::savescreen(reference.string()));
    EXPECT_TRUE(testing_support::screenmatches("selftest", where));
    EXPECT_FALSE(std::filesystem::exists(actual));
    // The first difference is meant in row order: (17, 3) comes before (5, 400) although its
    // column is greater.
    putpixel(17, 3, YELLOW);
    putpixel(5, 400, YELLOW);
    auto result = testing_support::screenmatches("selftest", where);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("(17, 3)"), std::string::npos) << result.message();
    EXPECT_NE(std::string(result.message()).find("2 pixels"), std::string::npos) << result.message();
    ASSERT_TRUE(std::filesystem::exists(actual));
    EXPECT_EQ(testing_support::loadpng(actual.string())->rgb, host::capturergb());
    // A later match leaves no actual screen of an earlier failure behind.
    ASSERT_TRUE(testing_support::savescreen(reference.string()));
    EXPECT_TRUE(testing_support::screenmatches("selftest", where));
    EXPECT_FALSE(std::filesystem::exists(actual));
    // Without a reference the comparison fails rather than passes, tells how to make one, and
    // still writes the actual screen.
    std::filesystem::remove(reference);
    auto missing = testing_support::screenmatches("selftest", where);
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("regen-screens"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(actual));
}

TEST_F(Headless, ScreensAreWrittenUnderTheBuildFolderOnePerSuite) {
    // Two suites run the same screen tests: neither may write beside the references, nor
    // where the other writes.
    const auto where = testing_support::screenfolders::standard();
    const auto data = std::filesystem::path(VELMORIN_TESTDATA);
    const auto tests = data.parent_path();
    // A relative path that starts with ".." leads out of the tests folder, so the written screens
    // are outside it.
    EXPECT_EQ(std::filesystem::relative(where.written, tests).string().substr(0, 2), "..")
        << where.written << " lies in the source tree's " << tests;
    // Naming the folder after the running executable gives two suites with the same tests
    // different places to write.
    EXPECT_EQ(where.written.filename(), program_invocation_short_name);
    EXPECT_EQ(where.references, data / "screens");
}

}  // namespace
