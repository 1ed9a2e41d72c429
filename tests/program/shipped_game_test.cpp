// The game as it ships: a test started through the selection dialog on each practice text in
// data/, its model rows showing that text, and the built pictures in the About dialog and
// the leaderboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "program_script.h"

namespace {

using namespace programtest;
using host::headless;
namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<std::string> shippednames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(VELMORIN_DATA))
        if (entry.is_regular_file() && entry.path().extension() == ".qv")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The model text of a file: its bytes of A0h and above, in order.
std::string modeltext(const std::string& bytes) {
    std::string model;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0xA0) model += c;
    return model;
}

// DOS hands out names in its own case; the Chinese part has none.
std::string folded(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return name;
}

// The four model rows of a run, the pixels from x 35 (past the columns the velmorin-uc caret
// toggles on row 0) to the end of the 30th character.
constexpr int ROWX1 = 35, ROWX2 = 33 + 16 * 30 - 1;
std::vector<uint8_t> modelrow(int r) { return region(ROWX1, 50 + 20 * r, ROWX2, 66 + 20 * r); }

class ShippedText : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedText, ATestRunsOnIt) {
    const std::string file = GetParam();
    const std::string model = modeltext(slurp(fs::path(VELMORIN_DATA) / file));
    ASSERT_GE(model.size(), 240u) << file;

    machine m;
    freshprogram(m);
    const std::vector<std::string> shipped = shippednames();
    for (const auto& name : shipped) m.putdata(name);
    std::vector<std::string> listed = listedtexts();
    ASSERT_EQ(listed.size(), shipped.size()) << "the selection list holds every shipped text";
    std::transform(listed.begin(), listed.end(), listed.begin(), folded);
    const std::string name = folded(gb2312(file));
    const auto index = std::find(listed.begin(), listed.end(), name) - listed.begin();
    ASSERT_LT(size_t(index), listed.size()) << file << " is not in the selection list";

    // "测试", then the text picked by Down from the top of the list, and Enter.
    headless& h = m.host;
    entername(h);
    h.after(300'000).key(host::KEY_ENTER).after(300'000);
    for (auto k = 0; k < index; ++k) h.after(100'000).key(host::KEY_DOWN);
    h.after(100'000).key(host::KEY_ENTER);
    std::string fourth;
    std::vector<std::vector<uint8_t>> rows;
    h.after(300'000).call([&] {
        EXPECT_EQ(runstats.clockrunning, 1);
        EXPECT_EQ(folded(textnames[listbox.selected]), name);
        fourth.assign(linebuffer);
        for (int r = 0; r < 4; ++r) rows.push_back(modelrow(r));
    });
    quitrun(h);
    rest(h);
    ASSERT_EQ(m.run(velmorin), 0);
    ASSERT_TRUE(h.scriptdone());

    // The line buffer holds the fourth model line: 30 characters of this file's model text,
    // which wraps at its end. The rows above it are the three lines before it.
    ASSERT_EQ(rows.size(), 4u) << file << ": the test never started";
    ASSERT_EQ(fourth.size(), 60u) << file;
    const std::string twice = model + model;
    const size_t found = twice.find(fourth);
    ASSERT_TRUE(found != std::string::npos && found < model.size() && found % 2 == 0)
        << file << ": the model line is not 30 characters of its text";
    const size_t first = (found + 3 * model.size() - 180) % model.size();
    const std::string lines = (model + model).substr(first, 240);

    // What the rows must look like: each line drawn in black on the grey work area.
    resetprogram();
    preparescreen(m);
    for (int r = 0; r < 4; ++r) {
        drawtext(33, int16_t(50 + 20 * r), BLACK, lines.substr(size_t(60 * r), 60).c_str());
        EXPECT_TRUE(modelrow(r) == rows[size_t(r)]) << file << ": model row " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedText, ::testing::ValuesIn(shippednames()));

// The built pictures, copied in as the launcher does, show at their places: test1.pic in the
// About dialog at (160, 185), test2.pic in the leaderboard at (200, 175).
TEST(ShippedPictures, AboutAndLeaderboardShowThem) {
    struct picture {
        const char* name;
        int x, y;
        std::string bytes;
        int width = 0, height = 0;
        std::vector<uint8_t> shown;
    } pictures[] = {{"test1.pic", 160, 185, {}, 0, 0, {}}, {"test2.pic", 200, 175, {}, 0, 0, {}}};

    machine m;
    freshprogram(m);
    m.putdata(shippednames().front());
    for (auto& p : pictures) {
        p.bytes = slurp(fs::path(VELMORIN_BUILDDATA) / p.name);
        ASSERT_GE(p.bytes.size(), 6u) << p.name << " was not built into " << VELMORIN_BUILDDATA;
        const auto word = [&](size_t k) { return uint8_t(p.bytes[k]) | uint8_t(p.bytes[k + 1]) << 8; };
        p.width = word(0) + 1;
        p.height = word(2) + 1;
        m.put(p.name, p.bytes);
    }
    auto capture = [](picture& p) {
        p.shown = region(p.x, p.y, p.x + p.width - 1, p.y + p.height - 1);
    };

    headless& h = m.host;
    entername(h);
    // "关于" by Tab, and closed with Enter; then Tab twice to "龙虎榜".
    h.after(300'000).key(host::KEY_TAB).after(100'000).key(host::KEY_ENTER);
    h.after(400'000).call([&] {
        EXPECT_EQ(screenid, SCR_INFO);
        capture(pictures[0]);
    });
    h.after(100'000).key(host::KEY_ENTER);
    h.after(300'000).key(host::KEY_TAB).after(100'000).key(host::KEY_TAB);
    h.after(100'000).key(host::KEY_ENTER);
    h.after(400'000).call([&] {
        EXPECT_EQ(screenid, SCR_INFO);
        capture(pictures[1]);
    });
    h.after(100'000).key(host::KEY_ESC);
    rest(h);
    ASSERT_EQ(m.run(velmorin), 0);
    ASSERT_TRUE(h.scriptdone());

    // The same blocks put on a blank screen by the graphics library, and a picture worth the
    // name: more than the face and its text colours.
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    for (auto& p : pictures) {
        putimage(p.x, p.y, p.bytes.data(), COPY_PUT);
        const auto expected = region(p.x, p.y, p.x + p.width - 1, p.y + p.height - 1);
        EXPECT_TRUE(p.shown == expected) << p.name << " is not what the dialog shows";
        std::vector<bool> used(16);
        for (uint8_t c : expected) used[c & 15] = true;
        EXPECT_GE(std::count(used.begin(), used.end(), true), 3) << p.name;
    }
}

}  // namespace
