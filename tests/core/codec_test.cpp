// The shared codec: the GB2312 tables held against glibc's iconv at every position, characters
// it refuses, whole texts both ways, and the strict UTF-8 reader.
#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

#include "codec/gb2312.h"
#include "codec/utf8.h"

namespace {

// iconv's answer for one conversion: the bytes it wrote, nullopt when it refused.
std::optional<std::string> throughiconv(iconv_t cd, const std::string& in) {
    // Four output bytes for each input byte cover every conversion used here: GB2312 to UTF-32
    // turns one byte into at most four. A buffer too small would make iconv return -1, which would
    // read as a refusal.
    std::string out(in.size() * 4 + 16, '\0');
    char* ip = const_cast<char*>(in.data());
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    // The fixture's descriptors serve thousands of calls. This call puts the descriptor back in
    // its initial state, so nothing of an earlier refused input reaches the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0) return std::nullopt;
    // iconv lowers ol by what it writes, so the size less ol is the length of the answer, zero
    // bytes included.
    out.resize(out.size() - ol);
    return out;
}

// Code points as numbers, for gtest to print.
std::optional<uint32_t> number(std::optional<char32_t> cp) {
    return cp ? std::optional<uint32_t>(*cp) : std::nullopt;
}

// The byte order must match the "UTF-32LE" descriptors, lowest byte first: U+554A becomes 4A 55 00
// 00. The braces build the string from single characters, so zero bytes stay in it.
std::string utf32(char32_t cp) {
    return {char(cp & 0xFF), char(cp >> 8 & 0xFF), char(cp >> 16 & 0xFF), char(cp >> 24)};
}

// Each test gets its own pair of descriptors. TearDown also runs after a failed assertion in
// SetUp, so both start as iconv_t(-1), the value iconv_open returns on failure, and only those
// that opened are closed.
class Gb2312 : public ::testing::Test {
protected:
    void SetUp() override {
        decode = iconv_open("UTF-32LE", "GB2312");
        encode = iconv_open("GB2312", "UTF-32LE");
        ASSERT_NE(decode, iconv_t(-1));
        ASSERT_NE(encode, iconv_t(-1));
    }
    void TearDown() override {
        if (decode != iconv_t(-1)) iconv_close(decode);
        if (encode != iconv_t(-1)) iconv_close(encode);
    }
    iconv_t decode = iconv_t(-1), encode = iconv_t(-1);
};

TEST_F(Gb2312, EveryPositionConvertsBothWaysAsIconvDoes) {
    int characters = 0;
    // The loops visit 94 x 94 = 8836 positions. Where iconv refuses a pair, the table must be
    // empty too.
    for (int first = 0xA1; first <= 0xFE; ++first)
        for (int second = 0xA1; second <= 0xFE; ++second) {
            SCOPED_TRACE(testing::Message() << std::hex << first << second);
            const auto expected = throughiconv(decode, {char(first), char(second)});
            const auto cp = codec::fromgb2312(uint8_t(first), uint8_t(second));
            if (!expected) {
                EXPECT_EQ(number(cp), std::nullopt);
                continue;
            }
            // This has to stop the test on failure, because the next statement reads four bytes.
            ASSERT_EQ(expected->size(), 4u);
            // Without the uint8_t casts a byte from 80h up could be sign-extended and spoil the
            // higher bits. 4A 55 00 00 gives 0x554A.
            const char32_t want = char32_t(uint8_t((*expected)[0]) | uint8_t((*expected)[1]) << 8 |
                                           uint8_t((*expected)[2]) << 16 | uint8_t((*expected)[3]) << 24);
            EXPECT_EQ(number(cp), uint32_t(want));
            // And back: iconv's encoding of that code point is the table's, and is this position.
            const auto back = throughiconv(encode, utf32(want));
            EXPECT_EQ(back, std::string({char(first), char(second)}));
            EXPECT_EQ(codec::togb2312(want), (codec::gbpair{uint8_t(first), uint8_t(second)}));
            ++characters;
        }
    // The count keeps the loop from passing emptily: if iconv and the table both refused
    // everything, each comparison above would still hold.
    EXPECT_EQ(characters, 7445);  // GB2312's 6763 hanzi and 682 other characters
}

// Decoding gives one code point per pair, so a second code point encoded to the same pair fails
// here. If U+2014 shared the pair of U+2015, it would decode to U+2015.
TEST_F(Gb2312, OnlyTheCharactersOfThePositionsHaveAForm) {
    // Every code point the table encodes decodes back to it, so the table holds no extra one.
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp)
        if (const auto pair = codec::togb2312(cp)) {
            ASSERT_EQ(number(codec::fromgb2312(pair->first, pair->second)), uint32_t(cp)) << std::hex << uint32_t(cp);
        }
}

TEST_F(Gb2312, CharactersOutsideGb2312AreRefused) {
    const struct {
        const char* name;
        char32_t cp;
    } cases[] = {
        {"ASCII stays a byte", U'A'},
        {"emoji", U'😀'},
        {"euro sign", U'€'},
        {"hangul", U'한'},
        {"a traditional form", U'體'},
        {"em dash (glibc maps U+2015)", U'—'},
        {"middle dot (glibc maps U+30FB)", U'·'},
        {"replacement character", U'\uFFFD'},
        {"a tag character (iconv writes nothing for it)", char32_t(0xE0041)},
        {"the last code point", char32_t(0x10FFFF)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codec::togb2312(c.cp), std::nullopt) << c.name;
        // Not every refusal by iconv is an error return: 'A' comes out as one byte and the tag
        // character as none. Only a two-byte answer would mean a GB2312 form.
        const auto viaiconv = throughiconv(encode, utf32(c.cp));
        EXPECT_TRUE(!viaiconv || viaiconv->size() != 2) << c.name;
    }
    const struct {
        uint8_t first, second;
    } pairs[] = {
        {0xA2, 0xA1},  // row 2 starts with a gap
        {0xAA, 0xA1},  // rows 10-15 are empty
        {0xD7, 0xFA},  // after the last hanzi of level 1's row 55
        {0xF8, 0xA1},  // past the last row
        {0xA0, 0xA1}, {0xA1, 0xA0}, {0xA1, 0xFF}, {0xFF, 0xA1}, {0x80, 0x80}, {0x41, 0x41},
    };
    // The int casts make a failure print the bytes as hex numbers; a uint8_t would print as a
    // character.
    for (const auto& p : pairs)
        EXPECT_EQ(number(codec::fromgb2312(p.first, p.second)), std::nullopt) << std::hex << int(p.first) << int(p.second);
}

// A malformed start reports length 1, even when more bytes belong to the broken sequence. After E7
// 9A 'a' a caller stepping by length meets 9A and then 'a', so the valid letter is not swallowed.
TEST(Utf8, DecodesEachFormAndTakesMalformedBytesOneAtATime) {
    const struct {
        const char* name;
        std::string text;
        std::optional<char32_t> cp;
        size_t length;
    } cases[] = {
        {"ASCII", "a", U'a', 1},
        {"NUL", std::string(1, '\0'), U'\0', 1},
        {"two bytes", "é!", U'é', 2},
        {"three bytes", "的", U'的', 3},
        {"four bytes", "😀", U'😀', 4},
        {"the last code point", "\xF4\x8F\xBF\xBF", char32_t(0x10FFFF), 4},
        {"a stray continuation byte", "\x80" "a", std::nullopt, 1},
        {"a byte no UTF-8 uses", "\xFF", std::nullopt, 1},
        {"cut short by the end", "\xE7\x9A", std::nullopt, 1},
        {"cut short by ASCII", "\xE7\x9A" "a", std::nullopt, 1},
        {"overlong in two bytes", "\xC0\xAF", std::nullopt, 1},
        {"overlong in three bytes", "\xE0\x80\xAF", std::nullopt, 1},
        {"overlong in four bytes", "\xF0\x80\x80\xAF", std::nullopt, 1},
        {"a surrogate", "\xED\xA0\x80", std::nullopt, 1},
        {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt, 1},
    };
    for (const auto& c : cases) {
        const codec::utf8char got = codec::decodeutf8(c.text);
        EXPECT_EQ(number(got.codepoint), number(c.cp)) << c.name;
        EXPECT_EQ(got.length, c.length) << c.name;
    }
}

// The values stand on both sides of each change of length, such as 7FFh (two bytes) and 800h
// (three), and on both sides of the surrogates, D7FFh and E000h.
TEST(Utf8, WritesWhatItReadsAtEveryLengthsEdges) {
    const char32_t edges[] = {0x00, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF};
    for (char32_t cp : edges) {
        std::string text;
        codec::appendutf8(text, cp);
        const codec::utf8char got = codec::decodeutf8(text);
        EXPECT_EQ(number(got.codepoint), uint32_t(cp)) << std::hex << uint32_t(cp);
        EXPECT_EQ(got.length, text.size()) << std::hex << uint32_t(cp);
    }
}

// A whole UTF-8 text in GB2312 as iconv gives it.
std::string gb2312(const std::string& utf8) {
    iconv_t cd = iconv_open("GB2312", "UTF-8");
    const std::optional<std::string> gb = throughiconv(cd, utf8);
    iconv_close(cd);
    // A refusal becomes an empty text. For a non-empty input the way back in the test below then
    // fails, so a refusal cannot pass as agreement.
    return gb.value_or("");
}

TEST(GbCodec, TextsConvertBothWaysAsIconvDoes) {
    for (const std::string utf8 : {"", "a.txt", "成绩.dat", "中文 mixed, 全角：，。", "―・", "龙虎榜"}) {
        EXPECT_EQ(codec::utf8togb(utf8), gb2312(utf8)) << utf8;
        EXPECT_EQ(codec::gbtoutf8(gb2312(utf8)), utf8) << utf8;
    }
}

TEST(GbCodec, WhatHasNoExactFormIsRefusedWhole) {
    const struct {
        const char* name;
        std::string utf8;
    } hostnames[] = {
        {"a character outside GB2312", "a😀.txt"},
        {"a traditional form", "體.txt"},
        {"a stray byte", "a\xFF.txt"},
        {"a character cut short", "\xE4\xB8"},
        {"an overlong slash", "..\xC0\xAF" "x"},
    };
    // The valid characters around a bad one are not returned either. C0 AF must not be read as
    // 2Fh, which would put a slash into a name that holds none.
    for (const auto& c : hostnames) EXPECT_EQ(codec::utf8togb(c.utf8), std::nullopt) << c.name;
    const struct {
        const char* name;
        std::string gb;
    } dosnames[] = {
        {"a lead byte at the end", "ab\xB2"},
        {"a lead byte before ASCII", "\xB2" "a"},
        {"a pair GB2312 leaves empty", "\xAA\xA1"},
        {"a byte below the pairs", "\x80\x80"},
    };
    // AA A1 has both bytes in the range of pairs, so only the table can refuse it; in B2 'a' the
    // second byte, 61h, is already below A1h.
    for (const auto& c : dosnames) EXPECT_EQ(codec::gbtoutf8(c.gb), std::nullopt) << c.name;
}

}  // namespace
