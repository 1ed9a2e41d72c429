// velmorin --check's font lines: a whole font, a missing one, and fonts that lack glyphs or
// draw some blank, for both the font file hzk16 and the Chinese system's Unifont.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/sdl/check.h"

namespace {

namespace fs = std::filesystem;

// The process id in the name keeps test processes that run at once apart. Tests in one process
// share the path, which works because each folder is removed before the next is made.
struct tempfolder {
    fs::path path = fs::temp_directory_path() / ("velmorin-checktest-" + std::to_string(::getpid()));
    tempfolder() { fs::create_directories(path); }
    ~tempfolder() { fs::remove_all(path); }
};

// A file that can't be opened gives an empty string, not an error, so the caller has to check the
// size.
std::string readall(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on file
// before a check opens it.
void writeall(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The lines of Unifont for these code points, as the system's file has them.
std::string unifontlines(std::initializer_list<const char*> codes) {
    // Lines come back in the file's order, whatever the order of the codes, and a code that isn't
    // found adds nothing.
    std::ifstream in(VELMORIN_UNIFONT);
    std::string lines;
    for (std::string line; std::getline(in, line);)
        for (const char* code : codes)
            if (line.starts_with(std::string(code) + ":")) lines += line + "\n";
    return lines;
}

TEST(CheckFonts, TheFontFileHzk16IsWholeOnlyWithEveryGlyphInked) {
    tempfolder folder;
    const std::string whole = readall(VELMORIN_HZK16);
    ASSERT_EQ(whole.size(), 94u * 94u * 32u);
    std::string blank = whole;  // 的, B5C4, drawn with no ink
    // Row 20, column 35 gives record 20 * 94 + 35 = 1915, so the 32 bytes from offset 61280 are
    // zeroed. The file keeps its full size and lacks just this glyph.
    std::fill_n(blank.begin() + ((0xB5 - 0xA1) * 94 + (0xC4 - 0xA1)) * 32, 32, '\0');
    const struct {
        const char* what;
        std::string bytes;  // none: no file
        int status;
        std::string line;
    } cases[] = {
        {"whole", whole, 0, "hzk16: all 6763 characters of GB2312, from "},
        {"none", "", 69, "hzk16: there is no font file "},
        {"one blank", blank, 69, "hzk16: " + (folder.path / "hzk16").string() + " has only 6762 of the 6763"},
        {"its last rows cut off", whole.substr(0, whole.size() - 94 * 32 * 8), 69, " has only 6669 of the 6763"},
    };
    // The last case drops eight rows of 94 records, lead bytes F7h to FEh. Only row F7h holds
    // hanzi, 94 of them, which leaves 6763 - 94 = 6669.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one path, so the file of the case before must go, or "none" would find
        // it.
        fs::remove(folder.path / "hzk16");
        if (!c.bytes.empty()) writeall(folder.path / "hzk16", c.bytes);
        const host::checked result = host::checkhzk16((folder.path / "hzk16").string());
        EXPECT_EQ(result.status, c.status) << result.line;
        EXPECT_NE(result.line.find(c.line), std::string::npos) << result.line;
    }
}

TEST(CheckFonts, UnifontServesEveryCharacterOnlyWhenWhole) {
    tempfolder folder;
    const std::string two = unifontlines({"4E00", "7684"});  // 一 and 的
    // Stops here if the system's font lacks either line, as the count of 2 expected below rests on
    // both.
    ASSERT_EQ(std::count(two.begin(), two.end(), '\n'), 2);
    const struct {
        const char* what;
        std::string file;
        std::string bytes;  // none: the file as it is
        int status;
        std::string line;
    } cases[] = {
        {"the system's", VELMORIN_UNIFONT, "", 0, std::string("Unifont: all 6763 characters of GB2312, from ") + VELMORIN_UNIFONT},
        {"none", (folder.path / "none.hex").string(), "", 69, "Unifont: there is no " + (folder.path / "none.hex").string() + ", which velmorin --uc reads"},
        {"two characters", (folder.path / "two.hex").string(), two, 69, " has only 2 of the 6763 characters of GB2312: it is damaged"},
        {"not a font", (folder.path / "text.hex").string(), "这不是字体\n", 69, " has only 0 of the 6763"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty bytes must skip the write: the first case names the system's own font, which
        // writing would overwrite.
        if (!c.bytes.empty()) writeall(c.file, c.bytes);
        const host::checked result = host::checkunifont(c.file);
        EXPECT_EQ(result.status, c.status) << result.line;
        EXPECT_NE(result.line.find(c.line), std::string::npos) << result.line;
    }
}

}  // namespace
