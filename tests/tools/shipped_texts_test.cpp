// The practice texts in data/: names that fit a list-box row, and contents that are whole
// GB2312 characters of a length a ten-minute run can use.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t NAME_BYTES = 13;  // one list-box row: 104 pixels of 8 per byte
constexpr size_t MIN_CHARS = 3000;
constexpr size_t MAX_CHARS = 10000;
constexpr size_t MIN_FILES = 12;

// The whole text in the other encoding, nullopt when any part of it has no exact form there.
std::optional<std::string> convert(const std::string& text, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inleft = text.size();
    char* o = out.data();
    size_t outleft = out.size();
    size_t done = iconv(cd, &in, &inleft, &o, &outleft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1) || inleft != 0) return std::nullopt;
    out.resize(out.size() - outleft);
    return out;
}

std::vector<fs::path> shippedtexts() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(VELMORIN_DATA))
        if (entry.is_regular_file() && entry.path().extension() == ".qv") found.push_back(entry.path());
    return found;
}

bool gbbyte(uint8_t b) { return b >= 0xA1 && b <= 0xFE; }

// What is wrong with a practice text's bytes, "" when nothing is. Characters must be whole
// pairs of assigned GB2312 codes, since the model text is paired byte by byte; only ASCII may
// stand between them, and no Ctrl-Z, which would end the text there.
std::string textproblem(const std::string& bytes) {
    size_t chars = 0;
    bool lineend = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t b = static_cast<uint8_t>(bytes[i]);
        if (b == 0x1A) return "Ctrl-Z at byte " + std::to_string(i);
        if (b == 0x0A) lineend = true;
        if (b < 0x80) continue;
        if (!gbbyte(b))
            return "byte " + std::to_string(b) + " outside a character at byte " + std::to_string(i);
        if (i + 1 == bytes.size() || !gbbyte(static_cast<uint8_t>(bytes[i + 1])))
            return "half a character at byte " + std::to_string(i);
        if (!convert(bytes.substr(i, 2), "UTF-8", "GB2312"))
            return "unassigned character at byte " + std::to_string(i);
        ++chars;
        ++i;
    }
    if (!lineend) return "no line end";
    if (chars == 0) return "no model text";
    if (chars < MIN_CHARS || chars > MAX_CHARS)
        return std::to_string(chars) + " characters, not " + std::to_string(MIN_CHARS) + " to " +
               std::to_string(MAX_CHARS);
    return "";
}

// A valid text of n characters in lines of 30.
std::string sample(size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text += "\xB0\xA1";  // 啊
        if (i % 30 == 29) text += '\n';
    }
    return text + '\n';
}

TEST(ShippedTexts, CheckerFindsFaultyTexts) {
    std::string good = sample(MIN_CHARS);
    struct fault {
        const char* what;
        std::string text;
        const char* reason;  // a word the complaint must hold
    };
    const fault faults[] = {
        {"lone lead byte", good + "\xB0", "half"},
        {"lead byte before ASCII", "\xB0" "a" + good, "half"},
        {"byte 80h-A0h", good + "\xA0\xA1", "outside"},
        {"byte FFh", good + "\xFF\xA1", "outside"},
        {"unassigned row", good + "\xAA\xA1", "unassigned"},
        {"unassigned cell", good + "\xD7\xFA", "unassigned"},
        {"Ctrl-Z", good + "\x1A", "Ctrl-Z"},
        {"no line end", std::string(2 * MIN_CHARS, '\xB0'), "line end"},
        {"no model text", "abc\n", "model"},
        {"too short", sample(MIN_CHARS - 1), "characters"},
        {"too long", sample(MAX_CHARS + 1), "characters"},
    };
    EXPECT_EQ(textproblem(good), "");
    EXPECT_EQ(textproblem(sample(MAX_CHARS)), "");
    EXPECT_EQ(textproblem("Chapter 1\r\n" + good), "") << "ASCII between characters is skipped";
    for (const auto& f : faults)
        EXPECT_NE(textproblem(f.text).find(f.reason), std::string::npos)
            << f.what << ": " << textproblem(f.text);
}

TEST(ShippedTexts, EnoughTextsShip) {
    EXPECT_GE(shippedtexts().size(), MIN_FILES);
}

TEST(ShippedTexts, NamesFitAListRow) {
    for (const auto& path : shippedtexts()) {
        std::string name = path.filename().string();
        auto gb = convert(name, "GB2312", "UTF-8");
        ASSERT_TRUE(gb) << name << " has no GB2312 form";
        EXPECT_LE(gb->size(), NAME_BYTES) << name;
    }
}

TEST(ShippedTexts, ContentsAreWholeGb2312Text) {
    for (const auto& path : shippedtexts())
        EXPECT_EQ(textproblem(testing_support::readfile(path)), "") << path.filename().string();
}

}  // namespace
