// The PC's names and texts between the host's UTF-8 and GB2312, checked against iconv.
#include <gtest/gtest.h>

#include <string>

#include "pc/gbcodec.h"
#include "support/harness.h"

namespace {

using testing_support::gb2312;

TEST(GbCodec, TextsConvertBothWaysAsIconvDoes) {
    // The empty text must come back as an empty string, not as a refusal: an empty optional equals
    // no string.
    for (const std::string utf8 : {"", "a.txt", "成绩.dat", "中文 mixed, 全角：，。", "―・", "龙虎榜"}) {
        EXPECT_EQ(pc::utf8togb(utf8), gb2312(utf8)) << utf8;
        EXPECT_EQ(pc::gbtoutf8(gb2312(utf8)), utf8) << utf8;
    }
}

TEST(GbCodec, WhatHasNoExactFormIsRefusedWhole) {
    const struct {
        const char* name;
        // The overlong case matters for paths: a lax decoder would read C0 AF as 0x2F, a slash,
        // and turn the name into ../x.
        std::string utf8;
    } hostnames[] = {
        {"a character outside GB2312", "a😀.txt"},
        {"a traditional form", "體.txt"},
        {"a stray byte", "a\xFF.txt"},
        {"a character cut short", "\xE4\xB8"},
        {"an overlong slash", "..\xC0\xAF" "x"},
    };
    for (const auto& c : hostnames) EXPECT_EQ(pc::utf8togb(c.utf8), std::nullopt) << c.name;
    const struct {
        const char* name;
        // Both bytes of a pair lie from 0xA1 up, so the letter a (0x61) cannot complete one begun
        // by B2. The valid letters before a bad byte are not returned either.
        std::string gb;
    } dosnames[] = {
        {"a lead byte at the end", "ab\xB2"},
        {"a lead byte before ASCII", "\xB2" "a"},
        {"a pair GB2312 leaves empty", "\xAA\xA1"},
        {"a byte below the pairs", "\x80\x80"},
    };
    for (const auto& c : dosnames) EXPECT_EQ(pc::gbtoutf8(c.gb), std::nullopt) << c.name;
}

}  // namespace
