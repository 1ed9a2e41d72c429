// textimport: a player's file made into a practice text, checked against glibc's iconv for the
// encodings and the GB2312 bytes, the names a text may have and those the game lists, and a
// practice text read back as the game reads it.
#include "textimport/textimport.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "codec/gb2312.h"
#include "textimport/gb18030.h"

namespace {

using textimport::encoding;
using textimport::options;
using textimport::source;

// The text in another encoding through glibc's iconv; empty when iconv refuses.
std::string iconvert(const char* to, const char* from, std::string_view text) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // Four bytes for each input byte cover the widest growth, ASCII into UTF-32; the 16 more leave
    // room for a byte-order mark, which glibc writes for plain "UTF-16".
    std::string out(text.size() * 4 + 16, '\0');
    char* ip = const_cast<char*>(text.data());
    char* op = out.data();
    size_t il = text.size(), ol = out.size();
    // The second call, without input, flushes what the converter still holds back; without it the
    // end of the output could be missing. A failure of either call makes the result empty.
    const bool done = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && iconv(cd, nullptr, nullptr, &op, &ol) != size_t(-1);
    iconv_close(cd);
    if (!done) return {};
    // ol has been counted down to the bytes left unused, so this cuts the padding off.
    out.resize(out.size() - ol);
    return out;
}

// Builds expected bytes without the codec under test. A text that iconv refuses comes back empty
// and fails here, so a mistake in an expectation shows as such and not as a wrong conversion.
std::string gb2312(std::string_view utf8) {
    std::string gb = iconvert("GB2312", "UTF-8", utf8);
    EXPECT_FALSE(gb.empty()) << "the expectation has no GB2312 form: " << utf8;
    return gb;
}

// A paragraph of 120 characters: one screen, so that a case's own lines need not fill one.
const std::string FILLER = [] {
    // Ten characters twelve times, at three UTF-8 bytes each. There is no line feed at the end, so
    // the converter has to add one, and the tests append it where they need a further line.
    std::string line;
    for (int i = 0; i < 12; ++i) line += "春眠不觉晓处处闻啼鸟";
    return line;
}();

struct textcase {
    const char* what;
    std::string input;  // UTF-8, and FILLER as a last paragraph, or bytes as they are
    const char* encodeas = "UTF-8";  // what iconv writes the input in; "" for bytes
    options how{};
    std::string expected;  // UTF-8 lines before FILLER's, or the first message when it starts with '!'
    encoding read = encoding::utf8;
};

// googletest finds this by its name and prints a failing case by its label instead of dumping the
// bytes of the struct.
void PrintTo(const textcase& c, std::ostream* os) { *os << c.what; }

class Convert : public testing::TestWithParam<textcase> {};

TEST_P(Convert, MakesTheTextOrSaysWhy) {
    const textcase& c = GetParam();
    std::string bytes = c.input;
    if (*c.encodeas) {
        // FILLER is joined on before encoding, so the whole input is in one encoding. Cases given
        // as raw bytes go in without it.
        bytes = iconvert(c.encodeas, "UTF-8", bytes + FILLER);
        ASSERT_FALSE(bytes.empty()) << c.encodeas;
    }
    const textimport::conversion made = textimport::convert(bytes, c.how);
    if (c.expected.starts_with('!')) {
        EXPECT_FALSE(made.made);
        EXPECT_TRUE(made.text.empty());
        ASSERT_FALSE(made.messages.empty());
        // The '!' is only the table's marker and is taken off. The first message alone is
        // compared; others may follow it.
        EXPECT_EQ(made.messages.front(), c.expected.substr(1));
    } else {
        ASSERT_TRUE(made.made) << (made.messages.empty() ? "" : made.messages.front());
        // The expected lines are written in UTF-8 and turned into GB2312 here, followed by FILLER
        // as the last line with the line feed that the input lacked.
        EXPECT_EQ(made.text, gb2312(c.expected + FILLER + "\n"));
        EXPECT_EQ(made.read, c.read);
        EXPECT_EQ(made.characters, textimport::modelcharacters(made.text));
    }
}

options fullwidth() { return {.fullwidth = true}; }
options from(source s) { return {.from = s}; }

const textcase TEXTS[] = {
    // Encodings, each found without being named.
    {"Utf8", "你好\n", "UTF-8", {}, "你好\n"},
    {"Utf8WithMark", "\uFEFF你好\n", "UTF-8", {}, "你好\n", encoding::utf8bom},
    {"Utf16Little", "你好\n", "UTF-16", {}, "你好\n", encoding::utf16le},
    {"Utf16Big", "\uFEFF你好\n", "UTF-16BE", {}, "你好\n", encoding::utf16be},
    {"Gb2312", "你好・―\n", "GB2312", {}, "你好・―\n", encoding::gb2312},
    // GBK writes the middle dot and the em dash where GB2312 has ・ and ―, and ― elsewhere.
    {"Gbk", "你好·—―\n", "GBK", {}, "你好・――\n", encoding::gbk},
    // GB18030 writes ¥ and ･ in four bytes.
    {"Gb18030FourBytes", "价¥･\n", "GB18030", {}, "价￥・\n", encoding::gb18030},
    {"Gb18030Named", "\xC4\xE3\x80\n", "", from(source::gb18030), "!line 1, column 2: byte 80h starts no GB18030 character"},
    {"Utf8Named", "你好\n", "UTF-8", from(source::utf8), "你好\n"},
    {"Utf16LittleNamed", "你好\n", "UTF-16LE", from(source::utf16le), "你好\n", encoding::utf16le},
    {"Utf16NeedsMark", "你好\n", "UTF-16LE", from(source::utf16), "!no byte-order mark to tell UTF-16LE from UTF-16BE"},
    {"GbkNamedUtf8", "你好\n", "GBK", from(source::utf8), "!line 1, column 1: byte C4h is not UTF-8"},

    // Characters modern text writes by other code points than GB2312's table.
    {"MiddleDots", "列夫·托尔斯泰，列夫・托尔斯泰，列夫･托尔斯泰\n", "UTF-8", {}, "列夫・托尔斯泰，列夫・托尔斯泰，列夫・托尔斯泰\n"},
    {"Dashes", "甲—乙―丙⸺丁⸻戊\n", "UTF-8", {}, "甲―乙―丙――丁―――戊\n"},
    {"Tildes", "三~五～七〜九\n", "UTF-8", {}, "三～五～七～九\n"},
    {"Currency", "¢£¥￠￡￥\n", "UTF-8", {}, "￠￡￥￠￡￥\n"},
    {"Macron", "¯￣\n", "UTF-8", {}, "￣￣\n"},
    {"HalfWidthMarks", "｢好｣､好｡\n", "UTF-8", {}, "「好」、好。\n"},

    // ASCII punctuation in Chinese text.
    {"ChineseMarks", "好,好.好?好!好:好;(好)\n", "UTF-8", {}, "好，好。好？好！好：好；（好）\n"},
    {"QuotesPairWithinAParagraph", "他说\"好\"'行'\"吗\n\"对\"\n", "UTF-8", {}, "他说“好”‘行’“吗\n“对”\n"},
    {"MarksInWordsAndNumbersStay", "版本3.14,用Node.js,it's 12:30 1,000 f(x)a:b\n", "UTF-8", {},
     "版本3.14，用Node.js，it's 12:30 1,000 f（x）a：b\n"},
    {"DotsAreAnEllipsis", "等等...好.....\n", "UTF-8", {}, "等等……好……\n"},
    {"FullWidthLettersDigitsAndSigns", "版本3.14,Node.js用C++写 it's #1\n", "UTF-8", fullwidth(),
     "版本３．１４，Ｎｏｄｅ．ｊｓ用Ｃ＋＋写 ｉｔ＇ｓ ＃１\n"},

    // Layout: paragraphs as lines, no empty line, no indentation, a line end at the end.
    {"LineEnds", "甲\r\n乙\r丙\n\n\r\n丁\u2029戊\n", "UTF-8", {}, "甲\n乙\n丙\n丁\n戊\n"},
    {"IndentationAndTrailingSpaces", "\t  　　甲 乙\u00A0丙　丁  \n", "UTF-8", {}, "甲 乙 丙　丁\n"},
    {"InvisibleCharacters", "甲\u200B乙\u00AD丙\u200D丁\n", "UTF-8", {}, "甲乙丙丁\n"},

    // Why nothing is made.
    {"NotInGb2312", "好\n\n　　甲乙龍\n", "UTF-8", {}, "!line 3, column 5: 龍 (U+9F8D) is not in GB2312"},
    {"Utf16SurrogatePair", "好😀\n", "UTF-16BE", from(source::utf16be), "!line 1, column 2: 😀 (U+1F600) is not in GB2312"},
    {"EmojiInGb18030", "好😀\n", "GB18030", {}, "!line 1, column 2: 😀 (U+1F600) is not in GB2312", encoding::gb18030},
    {"SkipDropsThem", "龍好鳳\n😀 😀\n龍 甲　龍\n", "UTF-8", {.skip = true}, "好\n甲\n"},
    {"BinaryFile", std::string("\x89PNG\r\n\x1A\n\0\0", 10), "", {}, "!not a text file (byte 1Ah at offset 6)"},
    {"CtrlZInTheMiddle", "甲\x1A乙\n", "UTF-8", {}, "!not a text file (byte 1Ah at offset 3)"},
    {"ControlInUtf16", std::string("\xFF\xFE\x60\x4F\x01\x00", 6), "", {}, "!not a text file (U+0001 at line 1, column 2)",
     encoding::utf16le},
    {"Utf16CutShort", "\xFF\xFE\x60\x4F\x7D", "", {}, "!the file ends inside a UTF-16 character", encoding::utf16le},
    {"Utf16LoneSurrogate", std::string("\xFF\xFE\x60\x4F\x00\xD8\x60\x4F", 8), "", {},
     "!line 1, column 2: half a UTF-16 surrogate pair", encoding::utf16le},
    {"NeitherUtf8NorGb18030", "\xBA\xC3\n\xC4\xE3\x80", "", {},
     "!its encoding is neither UTF-8 (byte BAh at line 1, column 1) nor GB18030 (byte 80h at line 2, column 2)"},
};

// The label becomes the last part of the test's name, so it must be unique in the table and made
// of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Texts, Convert, testing::ValuesIn(TEXTS),
                         [](const testing::TestParamInfo<textcase>& info) { return std::string(info.param.what); });

// The limit from both sides: exactly 120 characters pass and 119 are refused. The Latin line is
// there to show that half-width letters do not help to fill the screen.
TEST(Convert, FillsOneScreenOrRefuses) {
    const std::string screen = FILLER;
    EXPECT_TRUE(textimport::convert(screen, {}).made);
    // Each character of FILLER takes three bytes in UTF-8, so cutting three leaves whole
    // characters.
    const std::string short_ = FILLER.substr(0, FILLER.size() - 3);  // one character less
    const textimport::conversion refused = textimport::convert(short_ + "\nLatin text ABCDEFGHIJKLMNOPQRSTUVWXYZ\n", {});
    EXPECT_FALSE(refused.made);
    EXPECT_TRUE(refused.toolittle);
    EXPECT_EQ(refused.messages, std::vector<std::string>{
                                    "only 119 characters of Chinese text: one screen of the test needs 120"});
}

// The mark itself does not reach the text, and the line feed is still added. The same byte with
// text after it is refused, as the case CtrlZInTheMiddle shows.
TEST(Convert, TakesAClosingCtrlZAsTheEnd) {
    const textimport::conversion made = textimport::convert(FILLER + "\x1A", {});
    ASSERT_TRUE(made.made);
    EXPECT_EQ(made.text, gb2312(FILLER + "\n"));
}

TEST(Convert, CountsWhatTheReportSays) {
    const textimport::conversion made =
        textimport::convert(FILLER + "\nABC 12 #\u200B龍\n", {.skip = true});
    ASSERT_TRUE(made.made);
    // A, B, C, 1, 2 and #: the two spaces are not counted. The zero-width space counts as
    // invisible and 龍 as skipped, and none of them adds to the 120 characters of FILLER.
    EXPECT_EQ(made.halfwidth, 6u);
    EXPECT_EQ(made.skipped, 1u);
    EXPECT_EQ(made.invisible, 1u);
    EXPECT_EQ(made.characters, 120u);
}

TEST(Convert, NamesTheFirstMissingCharactersAndCountsAll) {
    std::string text = FILLER + "\n";
    for (int i = 0; i < 25; ++i) text += "龍";
    const textimport::conversion refused = textimport::convert(text, {});
    EXPECT_FALSE(refused.made);
    EXPECT_EQ(refused.missing, 25u);
    // One message for each character shown and a last one with the total. This has to be an
    // ASSERT, since the lines below index into the list.
    ASSERT_EQ(refused.messages.size(), textimport::MISSING_SHOWN + 1);
    EXPECT_EQ(refused.messages[19], "line 2, column 20: 龍 (U+9F8D) is not in GB2312");
    EXPECT_EQ(refused.messages.back(), "25 characters are not in GB2312 (the first 20 shown)");
}

// Every code point of the blocks where modern text and GB2312's table differ: whatever glibc's
// GBK or GB18030 converter writes into a GB2312 position, or Unicode gives as a width variant
// of a GB2312 character, becomes that character; whatever GB2312 has stays itself.
TEST(Convert, TakesGlibcsGbkFormsInGb2312Positions) {
    const std::pair<char32_t, char32_t> blocks[] = {{0xA0, 0xFF}, {0x2000, 0x206F}, {0x3000, 0x303F}, {0xFF00, 0xFFEF}};
    int found = 0;
    for (const auto& [low, high] : blocks) {
        for (char32_t c = low; c <= high; ++c) {
            const std::u32string one(1, c);
            // The code point's four bytes are handed over as they lie in memory, which is UTF-32LE
            // on a little-endian machine.
            const std::string utf8 = iconvert("UTF-8", "UTF-32LE", {reinterpret_cast<const char*>(one.data()), 4});
            if (iconvert("GB2312", "UTF-8", utf8).size() == 2) continue;  // GB2312's own
            std::string gbk = iconvert("GBK", "UTF-8", utf8);
            // GB18030 is asked only where GBK has no two-byte form. Its four-byte codes, and
            // two-byte ones outside GB2312's positions, are passed over by the next line.
            if (gbk.size() != 2) gbk = iconvert("GB18030", "UTF-8", utf8);
            if (gbk.size() != 2 || !codec::fromgb2312(uint8_t(gbk[0]), uint8_t(gbk[1]))) continue;
            ++found;
            // The character comes first so that its pair is the first two bytes of the text made;
            // FILLER after it provides the full screen without which nothing would be made.
            const textimport::conversion made = textimport::convert(utf8 + "\n" + FILLER, {});
            ASSERT_TRUE(made.made) << std::hex << unsigned(c);
            EXPECT_EQ(made.text.substr(0, 2), gbk) << std::hex << unsigned(c);
        }
    }
    // The count keeps the loop from passing with nothing compared. An iconv with other tables can
    // change it.
    EXPECT_EQ(found, 2);  // the middle dot and the em dash, as glibc 2.36 has them
}

// The decoder against glibc for every two-byte code and every four-byte code of the plane,
// and a stride through the rest of Unicode.
TEST(Gb18030, ReadsEveryCodeAsGlibcDoes) {
    // One character in UTF-32LE is four bytes; any other size means that iconv did not read the
    // code as one character, and then the decoder must give no code point either. A failed ASSERT
    // leaves only this lambda, so the loops below go on to the next code.
    const auto check = [](std::string code) {
        const std::string utf32 = iconvert("UTF-32LE", "GB18030", code);
        const textimport::gbchar c = textimport::decodegb18030(code);
        if (utf32.size() == 4) {
            char32_t want;
            std::memcpy(&want, utf32.data(), 4);
            ASSERT_EQ(c.codepoint, want) << std::hex << int(uint8_t(code[0])) << int(uint8_t(code[1]));
            ASSERT_EQ(c.length, code.size());
        } else {
            ASSERT_FALSE(c.codepoint) << std::hex << int(uint8_t(code[0])) << int(uint8_t(code[1]));
        }
    };
    // The trail bytes include 7Fh, which no two-byte code uses, so refusals are compared as well.
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) check({char(lead), char(trail)});
    // The index is written in mixed radix: the bytes have 126, 10, 126 and 10 values, so one lead
    // byte spans 12600 codes. Index 1260 gives 81 31 81 30, and 12599 gives 81 39 FE 39, the last
    // before lead byte 82h. Four lead bytes, 81h to 84h, are walked in full.
    for (uint32_t i = 0; i < 4 * 12600; ++i)
        check({char(0x81 + i / 12600), char(0x30 + i / 1260 % 10), char(0x81 + i / 10 % 126), char(0x30 + i % 10)});
    // Index 15 * 12600 has the lead byte 90h, where the codes beyond the basic plane begin. The
    // step of 4099 shares no factor with 10 or 126, so the later bytes keep varying from sample to
    // sample.
    for (uint32_t i = 15 * 12600; i < 126 * 12600; i += 4099)
        check({char(0x81 + i / 12600), char(0x30 + i / 1260 % 10), char(0x81 + i / 10 % 126), char(0x30 + i % 10)});
    check("\xE3\x32\x9A\x35");  // U+10FFFF
    check("\xE3\x32\x9A\x36");  // past Unicode
}

// A length of 1 takes only the bad byte, so what follows can be read on its own: in 81 30 20 30
// the third byte breaks the code, and the 30h after 81h is still there to be read as the digit 0.
TEST(Gb18030, TakesOneByteOfACodeCutShort) {
    for (const std::string cut : {"\xC4", "\x81\x30", "\x81\x30\x81", "\x81\x30\x20\x30", "\x80", "\xFF\xA1"}) {
        const textimport::gbchar c = textimport::decodegb18030(cut);
        EXPECT_FALSE(c.codepoint);
        EXPECT_EQ(c.length, 1u);
    }
}

// Case does not matter, nor the hyphen in "utf8". GBK and GB2312 select the GB18030 decoder, whose
// codes include theirs.
TEST(Sources, AreNamedAsIconvNamesThem) {
    EXPECT_EQ(textimport::sourcenamed("UTF-8"), source::utf8);
    EXPECT_EQ(textimport::sourcenamed("utf8"), source::utf8);
    EXPECT_EQ(textimport::sourcenamed("utf-16"), source::utf16);
    EXPECT_EQ(textimport::sourcenamed("UTF-16BE"), source::utf16be);
    EXPECT_EQ(textimport::sourcenamed("gbk"), source::gb18030);
    EXPECT_EQ(textimport::sourcenamed("GB2312"), source::gb18030);
    EXPECT_EQ(textimport::sourcenamed("big5"), std::nullopt);
    EXPECT_EQ(textimport::sourcenamed(""), std::nullopt);
}

struct namecase {
    std::string name;
    std::string file;  // or the refusal, when it starts with '!'
};

// The order of the rules shows where a name breaks several: "../文章" is refused for its dot, not
// for ".." or the slash. An ending .qv in either case is taken as the extension and written small,
// and the limit of 76 bytes leaves it out. Characters are replaced as in a text, so the middle dot
// and the em dash come out in their GB2312 forms.
TEST(Names, AreFilesOfThePlayFolderOnly) {
    const namecase cases[] = {
        {"我的文章", "我的文章.qv"},
        {"我的文章.qv", "我的文章.qv"},
        {"Notes 2026", "Notes 2026.qv"},
        {"a.b", "a.b.qv"},
        {"托尔斯泰·传—上", "托尔斯泰・传―上.qv"},
        {"", "!the name is empty"},
        {".qv", "!the name begins with a dot"},
        {"x.QV", "x.qv"},
        {"../文章", "!the name begins with a dot"},
        {".hidden", "!the name begins with a dot"},
        {"a..b", "!the name holds \"..\""},
        {"a/b", "!the name holds a slash or a colon"},
        {"a\\b", "!the name holds a slash or a colon"},
        {"c:x", "!the name holds a slash or a colon"},
        {"a\nb", "!the name holds a control character"},
        {"a\x7F", "!the name holds a control character"},
        {"a\xC2\x85", "!the name holds a control character"},
        {"\xC4\xE3", "!the name is not UTF-8"},
        {"龍", "!the name holds 龍, which GB2312 does not have"},
        {std::string(76, 'x'), std::string(76, 'x') + ".qv"},
        {std::string(77, 'x'), "!the name is 77 bytes long in GB2312, more than the game's 76"},
    };
    for (const namecase& c : cases) {
        const textimport::textname t = textimport::nametext(c.name);
        if (c.file.starts_with('!')) {
            EXPECT_EQ(t.refusal, c.file.substr(1)) << c.name;
            EXPECT_TRUE(t.file.empty()) << c.name;
        } else {
            EXPECT_EQ(t.refusal, "") << c.name;
            EXPECT_EQ(t.file, c.file) << c.name;
        }
    }
    // The length is counted in GB2312, two bytes for each of the six characters, and not in UTF-8,
    // where they take 18.
    EXPECT_EQ(textimport::nametext("一二三四五六").gbbytes, 12u);
}

// A folder's files the game lists, and the GB2312 names it orders them by.
TEST(Names, ListsTheFilesTheGameListsByTheirGb2312Names) {
    const struct {
        std::string file;
        std::optional<std::string> listed;
    } cases[] = {
        {"我的文章.qv", gb2312("我的文章.qv")},
        {"Notes.QV", "Notes.QV"},
        {"a.txt", std::nullopt},
        {".qv", std::nullopt},
        {".hidden.qv", std::nullopt},
        {"龍.qv", "龍.qv"},  // no GB2312 form: listed, garbled, under its UTF-8 bytes
        {std::string(76, 'x') + ".qv", std::string(76, 'x') + ".qv"},
        {std::string(77, 'x') + ".qv", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(textimport::listedname(c.file), c.listed) << c.file;
    // 啊 comes before 一 in GB2312, after it in Unicode.
    EXPECT_LT(*textimport::listedname("啊.qv"), *textimport::listedname("一.qv"));
}

TEST(PracticeText, ReadsAsTheGameReadsUpToCtrlZ) {
    EXPECT_EQ(textimport::practiceutf8(gb2312("　　你好，世界。\n再见") + "\x1A" + "\x01\x02"), "　　你好，世界。\n再见");
    EXPECT_EQ(textimport::practiceutf8(""), "");
    EXPECT_EQ(textimport::practiceutf8(std::string("\x00\x01\x02\x03text", 8)), std::nullopt);
}

TEST(ModelCharacters, CountsWhatTheGameReadsUpToCtrlZ) {
    // Four characters and the wide comma make 5; the ASCII letters and the line feed count for
    // nothing.
    EXPECT_EQ(textimport::modelcharacters(gb2312("你好，abc\n世界")), 5u);
    EXPECT_EQ(textimport::modelcharacters(gb2312("你好") + "\x1A" + gb2312("世界")), 2u);
    // Neither pair is a GB2312 character, as those have both bytes from A1h up, yet one is
    // counted: the count does not depend on a pair being in the table.
    EXPECT_EQ(textimport::modelcharacters("\xA0\xA0\x9F\x9F"), 1u);
    EXPECT_EQ(textimport::modelcharacters(""), 0u);
}

}  // namespace
