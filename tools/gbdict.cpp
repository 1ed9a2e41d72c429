// Copies a Rime dictionary (*.dict.yaml), keeping only the entries whose text has a GB2312
// form in the game's own codec (its tables come from glibc's iconv at build time); given
// Unihan's readings, it adds every GB2312 hanzi's standard readings that the entries lack.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "codec/gb2312.h"
#include "codec/utf8.h"
#include "tools/bzip2file.h"

namespace {

// Below the DBL_EPSILON that librime gives an entry of weight 0, so that an added reading
// comes after every character the dictionary holds for that syllable, rare ones included.
constexpr const char* ADDEDWEIGHT = "1e-20";

// A reading as the dictionary spells it: no tone marks, ü as v but üe as ue (the schema
// derives lve from lue). Empty for a letter pinyin does not have.
std::string syllable(const std::string& reading) {
    std::string out;
    for (size_t i = 0; i < reading.size();) {
        codec::utf8char c = codec::decodeutf8(std::string_view(reading).substr(i));
        i += c.length;
        char32_t cp = c.codepoint.value_or(0);
        if (cp >= 'a' && cp <= 'z') {
            out += char(cp);
            continue;
        }
        switch (cp) {
        case U'ā': case U'á': case U'ǎ': case U'à': out += 'a'; break;
        case U'ē': case U'é': case U'ě': case U'è': out += 'e'; break;
        case U'ī': case U'í': case U'ǐ': case U'ì': out += 'i'; break;
        case U'ō': case U'ó': case U'ǒ': case U'ò': out += 'o'; break;
        case U'ū': case U'ú': case U'ǔ': case U'ù': out += 'u'; break;
        case U'ü': case U'ǖ': case U'ǘ': case U'ǚ': case U'ǜ': out += 'v'; break;
        case U'ń': case U'ň': case U'ǹ': out += 'n'; break;
        case U'ḿ': out += 'm'; break;
        case 0x0300: case 0x0301: case 0x0304: case 0x030C: break;  // combining tone marks
        default: return {};
        }
    }
    if (size_t ve = out.find("ve"); ve != std::string::npos) out.replace(ve, 2, "ue");
    return out;
}

struct added {
    std::map<char32_t, std::set<std::string>> readings;  // in code point order
    long unread = 0;  // readings with letters outside pinyin's
};

// kMandarin's readings, and kHanyuPinyin's (each "places:reading,reading"), of the GB2312
// hanzi (rows B0h-F7h); GB2312's symbols are not typed by pinyin.
added standardreadings(const std::string& unihan) {
    added a;
    std::istringstream lines(unihan);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string point, field, value;
        if (!std::getline(fields, point, '\t') || !std::getline(fields, field, '\t') ||
            !std::getline(fields, value) || point.rfind("U+", 0) != 0)
            continue;
        if (field != "kMandarin" && field != "kHanyuPinyin") continue;
        char32_t cp = char32_t(std::stoul(point.substr(2), nullptr, 16));
        auto gb = codec::togb2312(cp);
        if (!gb || gb->first < 0xB0) continue;
        std::istringstream words(value);
        for (std::string word; words >> word;) {
            std::istringstream list(word.substr(word.find(':') + 1));
            for (std::string reading; std::getline(list, reading, ',');) {
                std::string s = syllable(reading);
                if (s.empty()) ++a.unread;
                else a.readings[cp].insert(s);
            }
        }
    }
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: gbdict INPUT.dict.yaml OUTPUT.dict.yaml [Unihan_Readings.txt.bz2]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    std::string unihan;
    if (argc == 4 && !readbzip2(argv[3], unihan)) {
        std::fprintf(stderr, "%s: cannot be read as bzip2\n", argv[3]);
        return 1;
    }
    std::ofstream out(argv[2]);
    // The header runs up to the "..." line; after it each line is an entry, its text
    // before the first tab, then its code, or a comment.
    bool entries = false;
    long kept = 0, dropped = 0;
    std::set<std::pair<std::string, std::string>> held;  // text and code
    for (std::string line; std::getline(in, line);) {
        if (!entries) {
            entries = line == "...";
        } else if (!line.empty() && line[0] != '#') {
            std::string text = line.substr(0, line.find('\t'));
            if (!codec::utf8togb(text)) {
                ++dropped;
                continue;
            }
            ++kept;
            std::istringstream fields(line.substr(text.size()));
            std::string code;
            std::getline(fields.ignore(), code, '\t');
            held.emplace(text, code);
        }
        out << line << '\n';
    }
    if (!entries) {
        std::fprintf(stderr, "%s: no \"...\" line ends a dictionary header\n", argv[1]);
        return 1;
    }
    long readings = 0;
    if (argc == 4) {
        added a = standardreadings(unihan);
        if (a.readings.empty()) {
            std::fprintf(stderr, "%s: no readings of GB2312's hanzi\n", argv[3]);
            return 1;
        }
        out << "# Unihan's readings (kMandarin, kHanyuPinyin) that the entries above lack\n";
        for (auto& [cp, syllables] : a.readings) {
            std::string text;
            codec::appendutf8(text, cp);
            for (const std::string& s : syllables)
                if (!held.count({text, s})) {
                    out << text << '\t' << s << '\t' << ADDEDWEIGHT << '\n';
                    ++readings;
                }
        }
        if (a.unread) std::printf("%s: %ld readings outside pinyin's letters left out\n", argv[3], a.unread);
    }
    out.close();
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    std::printf("%s: %ld entries kept, %ld without a GB2312 form dropped, %ld readings added\n",
                argv[2], kept, dropped, readings);
    return 0;
}
