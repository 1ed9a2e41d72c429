// Power-ons one after another in one process, with different settings: each finds only what
// its host handed over, nothing that an earlier one was given. (That no injected fault outlives
// a power-on is in faults_test.cpp.)
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "support/harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::chineseglyph;
using testing_support::chineseresident;
using testing_support::machine;

bool opens(const char* name) {
    dosfile* f = dosopen(name, "rb");
    if (f) dosclose(f);
    return f != nullptr;
}

uint16_t mousereset() {
    regpack r;
    r.ax.x = 0;
    intcall(0x33, r);
    return r.ax.x;
}

// A font of one glyph, 的 (U+7684, GB2312 B5C4), all of whose rows are `row`.
std::string onefont(const std::string& row) {
    std::string bitmap;
    for (int i = 0; i < 16; ++i) bitmap += row;
    return "7684:" + bitmap + "\n";
}

std::array<uint8_t, 32> filled(uint8_t byte) {
    std::array<uint8_t, 32> record;
    record.fill(byte);
    return record;
}

TEST(PowerOn, EachWorksInTheDirectoryItIsGiven) {
    machine m;
    fs::create_directory(m.dir / "a");
    fs::create_directory(m.dir / "b");
    m.put("a/first.txt", "1");
    m.put("b/second.txt", "2");
    m.poweron({.directory = (m.dir / "a").string()});
    EXPECT_TRUE(opens("first.txt"));
    EXPECT_FALSE(opens("second.txt"));
    m.poweron({.directory = (m.dir / "b").string()});
    EXPECT_FALSE(opens("first.txt"));
    EXPECT_TRUE(opens("second.txt"));
    // Given none, the process's own directory, not the last one handed over.
    pc::poweron(m.host, {});
    EXPECT_FALSE(opens("second.txt"));
}

TEST(PowerOn, TheChineseSystemReadsTheFontOfEachPowerOn) {
    machine m;
    m.put("full.hex", onefont("FFFF"));
    m.poweron({.unifont = (m.dir / "full.hex").string()});
    ASSERT_TRUE(chineseresident());
    EXPECT_EQ(chineseglyph(0xB5, 0xC4), filled(0xFF));
    m.poweron({.unifont = (m.dir / "missing.hex").string()});
    EXPECT_FALSE(chineseresident());
    m.poweron();  // the system's Unifont again, with its own 的
    ASSERT_TRUE(chineseresident());
    EXPECT_NE(chineseglyph(0xB5, 0xC4), filled(0xFF));
    EXPECT_NE(chineseglyph(0xB5, 0xC4), filled(0x00));
}

TEST(PowerOn, AFontRewrittenInPlaceIsReadAgainThoughItsSizeAndTimeStay) {
    machine m;
    const fs::path font = m.dir / "font.hex";
    m.put("font.hex", onefont("FFFF"));
    m.poweron({.unifont = font.string()});
    ASSERT_EQ(chineseglyph(0xB5, 0xC4), filled(0xFF));
    const auto written = fs::last_write_time(font);
    m.put("font.hex", onefont("0F0F"));
    fs::last_write_time(font, written);  // as a rewrite within the file system's time step is
    m.poweron({.unifont = font.string()});
    EXPECT_EQ(chineseglyph(0xB5, 0xC4), filled(0x0F));
}

TEST(PowerOn, TheMouseIsThereOrNotAsEachPowerOnSays) {
    machine m({.mousepresent = false});
    EXPECT_EQ(mousereset(), 0);
    m.poweron();
    EXPECT_EQ(mousereset(), 0xFFFF);
    pc::setmousepresent(false);  // a host's change lasts until the next power-on only
    m.poweron({.mousepresent = true});
    EXPECT_EQ(mousereset(), 0xFFFF);
    m.poweron({.mousepresent = false});
    EXPECT_EQ(mousereset(), 0);
}

}  // namespace
