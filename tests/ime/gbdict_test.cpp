// The dictionary filter: an entry stays only when all of its text has a GB2312 form in
// glibc's iconv, whose forms of A1AA and A1A4 are U+2015 and U+30FB.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "imetest.h"

namespace {

int rungbdict(const std::filesystem::path& in, const std::filesystem::path& out) {
    std::string command = std::string(GBDICT) + " '" + in.string() + "' '" + out.string() + "' >/dev/null";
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

// The build's own filtered dictionaries hold nothing outside GB2312.
TEST(GbDict, BuiltDictionariesAreGb2312) {
    for (const char* dictionary : {"pinyin_simp", "wubi86"}) {
        auto entries = imetest::readings(dictionary);
        EXPECT_GT(entries.size(), 6000u) << dictionary;
        for (const auto& [text, codes] : entries) EXPECT_TRUE(imetest::isgb2312(text)) << text;
    }
}

}  // namespace
