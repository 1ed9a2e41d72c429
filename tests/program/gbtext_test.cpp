// Program texts written as Chinese in the source come out as their GB2312 bytes.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/gbtext.h"

namespace {

// Copies up to the terminating NUL, so that EXPECT_EQ compares contents and not addresses.
std::string bytes(const char* s) { return std::string(s); }

TEST(GbText, ChineseAsciiAndPunctuationBecomeGb2312Bytes) {
    struct Case {
        std::string actual;
        std::string expected;
    } cases[] = {
        {bytes(gb("测试")), "\xB2\xE2\xCA\xD4"},
        {bytes(gb("成功――")), "\xB3\xC9\xB9\xA6\xA1\xAA\xA1\xAA"},
        {bytes(gb("我们一起走过……")), "\xCE\xD2\xC3\xC7\xD2\xBB\xC6\xF0\xD7\xDF\xB9\xFD\xA1\xAD\xA1\xAD"},
        {bytes(gb("％")), "\xA3\xA5"},
        {bytes(gb("字/分")), "\xD7\xD6/\xB7\xD6"},
        {bytes(gb("OK!")), "OK!"},
        {bytes(gb("")), ""},
    };
    for (auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(GbText, SizeCountsBytes) {
    // constexpr makes the conversion happen while compiling. Three characters of two bytes make 6,
    // the terminator not counted, and the length found by reading up to the NUL must agree.
    constexpr auto t = gb("不看了");
    static_assert(t.size() == 6);
    EXPECT_EQ(std::string(t).size(), 6u);
}

}  // namespace
