// The dictionary filter: an entry stays only when all of its text has a GB2312 form in
// glibc's iconv, whose forms of A1AA and A1A4 are U+2015 and U+30FB; and the standard
// readings it adds from Unihan.
#include <bzlib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "imetest.h"

namespace {

int rungbdict(const std::filesystem::path& in, const std::filesystem::path& out,
              const std::filesystem::path& readings = {}) {
    std::string command = std::string(GBDICT) + " '" + in.string() + "' '" + out.string() + "'";
    if (!readings.empty()) command += " '" + readings.string() + "'";
    command += " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GbDict, KeepsOnlyEntriesWithGb2312Form) {
    imetest::tempfolder folder;
    const std::string header = "# 說明 stays in the header\n---\nname: test\n...\n";
    const std::string kept =
        "的\tde\t100\n"
        "们\tmen\t50\n"
        "# 們 a comment stays\n"
        "\n"
        "一・二\tyi er\t1\n"     // U+30FB
        "――\tpo\t1\n"           // U+2015
        "A型\ta xing\t1\n";
    const std::string dropped =
        "說\tshuo\t10\n"
        "們\tmen\t40\n"
        "佢\tqu\t3\n"
        "一·二\tyi er\t1\n"      // U+00B7
        "——\tpo\t1\n"           // U+2014
        "笑😀\txiao\t1\n";
    std::ofstream(folder.path / "in.dict.yaml") << header << kept << dropped;
    ASSERT_EQ(rungbdict(folder.path / "in.dict.yaml", folder.path / "out.dict.yaml"), 0);
    EXPECT_EQ(slurp(folder.path / "out.dict.yaml"), header + kept);
}

TEST(GbDict, RefusesADictionaryWithoutHeaderEnd) {
    imetest::tempfolder folder;
    std::ofstream(folder.path / "in.dict.yaml") << "---\nname: test\n的\tde\t1\n";
    EXPECT_NE(rungbdict(folder.path / "in.dict.yaml", folder.path / "out.dict.yaml"), 0);
    EXPECT_NE(rungbdict(folder.path / "missing.dict.yaml", folder.path / "out.dict.yaml"), 0);
}

void writebzip2(const std::filesystem::path& path, const std::string& text) {
    std::string packed(text.size() + text.size() / 100 + 600, '\0');
    unsigned length = packed.size();
    ASSERT_EQ(BZ2_bzBuffToBuffCompress(packed.data(), &length, const_cast<char*>(text.data()),
                                       text.size(), 9, 0, 0),
              BZ_OK);
    std::ofstream(path, std::ios::binary).write(packed.data(), length);
}

// Each GB2312 hanzi gets the toneless syllables of kMandarin and kHanyuPinyin that its
// entries lack, in code point order, after the entries and below their weights; other
// fields, characters outside GB2312 and GB2312's symbols get none.
TEST(GbDict, AddsTheStandardReadingsEntriesLack) {
    imetest::tempfolder folder;
    const std::string dictionary = "---\nname: test\n...\n的\tde\t100\n嗯\ten\t10\n嗯\tn\t10\n";
    std::ofstream(folder.path / "in.dict.yaml") << dictionary;
    writebzip2(folder.path / "readings.txt.bz2",
               "# Unihan_Readings.txt\n"
               "U+7684\tkMandarin\tde\n"
               "U+7684\tkHanyuPinyin\t42623.010:dí,dì\n"  // 的: di once, de held
               "U+7684\tkCantonese\tdik1\n"
               "U+55EF\tkHanyuPinyin\t10668.030:ńg,ń,ňg,ň,ǹg,ǹ\n"  // 嗯: ng; n held
               "U+5514\tkHanyuPinyin\t10627.020:wù,wú 10628.010:ńg,m\u0300\n"  // 唔
               "U+7565\tkMandarin\tlüè\n"  // 略: lue, as the dictionary spells it
               "U+5973\tkMandarin\tnǚ\n"   // 女
               "U+4E00\tkHanyuPinyin\t10001.010:ê\u0304,yī\n"  // no ê among pinyin's letters
               "U+5463\tkMandarin\tḿ\n"    // 呣, not in GB2312
               "U+9577\tkMandarin\tcháng\n"  // 長, traditional
               "U+2160\tkMandarin\tyī\n");   // Ⅰ, a GB2312 symbol
    ASSERT_EQ(rungbdict(folder.path / "in.dict.yaml", folder.path / "out.dict.yaml",
                        folder.path / "readings.txt.bz2"),
              0);
    EXPECT_EQ(slurp(folder.path / "out.dict.yaml"),
              dictionary +
                  "# Unihan's readings (kMandarin, kHanyuPinyin) that the entries above lack\n"
                  "一\tyi\t1e-20\n"
                  "唔\tm\t1e-20\n唔\tng\t1e-20\n唔\twu\t1e-20\n"
                  "嗯\tng\t1e-20\n"
                  "女\tnv\t1e-20\n"
                  "略\tlue\t1e-20\n"
                  "的\tdi\t1e-20\n");
}

TEST(GbDict, RefusesReadingsItCannotUse) {
    imetest::tempfolder folder;
    std::ofstream(folder.path / "in.dict.yaml") << "---\nname: test\n...\n的\tde\t1\n";
    std::ofstream(folder.path / "plain.txt") << "U+7684\tkMandarin\tde\n";
    writebzip2(folder.path / "none.txt.bz2", "U+7684\tkCantonese\tdik1\n");
    for (const char* readings : {"plain.txt", "none.txt.bz2", "missing.txt.bz2"})
        EXPECT_NE(rungbdict(folder.path / "in.dict.yaml", folder.path / "out.dict.yaml",
                            folder.path / readings),
                  0)
            << readings;
}

// The build's own filtered dictionaries hold nothing outside GB2312.
TEST(GbDict, BuiltDictionariesAreGb2312) {
    for (const char* dictionary : {"pinyin_simp", "wubi86"}) {
        auto entries = imetest::readings(dictionary);
        EXPECT_GT(entries.size(), 6000u) << dictionary;
        for (const auto& [text, codes] : entries) EXPECT_TRUE(imetest::isgb2312(text)) << text;
    }
}

}  // namespace
