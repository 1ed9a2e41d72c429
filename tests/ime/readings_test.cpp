// Every GB2312 hanzi through pinyin by each of its standard readings (Unihan's kMandarin and
// kHanyuPinyin, read here on their own, apart from the build's tool), while the dictionary's
// own characters keep their places ahead of those readings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "imetest.h"
#include "tools/bzip2file.h"

namespace {

using charset = std::set<std::string>;

// A toned reading as the pinyin schema's letters: tone marks dropped, ü as v. Empty when a
// letter is none of pinyin's.
std::string letters(const std::string& reading) {
    static const std::map<std::string, char> TONED = {
        {"ā", 'a'}, {"á", 'a'}, {"ǎ", 'a'}, {"à", 'a'}, {"ē", 'e'}, {"é", 'e'}, {"ě", 'e'},
        {"è", 'e'}, {"ī", 'i'}, {"í", 'i'}, {"ǐ", 'i'}, {"ì", 'i'}, {"ō", 'o'}, {"ó", 'o'},
        {"ǒ", 'o'}, {"ò", 'o'}, {"ū", 'u'}, {"ú", 'u'}, {"ǔ", 'u'}, {"ù", 'u'}, {"ü", 'v'},
        {"ǖ", 'v'}, {"ǘ", 'v'}, {"ǚ", 'v'}, {"ǜ", 'v'}, {"ń", 'n'}, {"ň", 'n'}, {"ǹ", 'n'},
        {"ḿ", 'm'}, {"\u0300", 0}, {"\u0301", 0}, {"\u0304", 0}, {"\u030C", 0},
    };
    std::string out;
    for (const std::string& c : imetest::characters(reading)) {
        if (c.size() == 1 && c[0] >= 'a' && c[0] <= 'z') {
            out += c;
        } else if (auto t = TONED.find(c); t != TONED.end()) {
            if (t->second) out += t->second;
        } else {
            return {};
        }
    }
    return out;
}

struct standard {
    std::map<std::string, charset> bysyllable;  // the letters typed, the characters they read
    size_t characters = 0, pairs = 0;
    std::vector<std::string> unread;  // a reading with letters outside pinyin's, or none
};

// The standard readings of every GB2312 hanzi (rows B0h-F7h).
standard standardreadings() {
    std::map<std::string, std::string> gb;  // "U+4E00" -> 一
    for (int first = 0xB0; first <= 0xF7; ++first)
        for (int second = 0xA1; second <= 0xFE; ++second) {
            std::string utf8 = imetest::fromgb2312(std::string{char(first), char(second)});
            if (utf8.empty()) continue;
            // every hanzi of GB2312 is in the BMP, three bytes of UTF-8
            unsigned cp = (utf8[0] & 0x0F) << 12 | (utf8[1] & 0x3F) << 6 | (utf8[2] & 0x3F);
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", cp);
            gb[name] = utf8;
        }
    standard s;
    s.characters = gb.size();
    std::map<std::string, charset> bycharacter;
    std::string unihan;
    if (!readbzip2(VELMORIN_UNIHAN, unihan)) unihan.clear();
    std::istringstream lines(unihan);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string cp, field, value;
        std::getline(fields, cp, '\t');
        std::getline(fields, field, '\t');
        std::getline(fields, value);
        if (field != "kMandarin" && field != "kHanyuPinyin") continue;
        auto c = gb.find(cp);
        if (c == gb.end()) continue;
        std::istringstream words(value);
        for (std::string word; words >> word;) {
            // kHanyuPinyin: the dictionary's places, a colon, the readings by commas
            std::string list = word.substr(word.find(':') + 1);
            std::istringstream readings(list);
            for (std::string reading; std::getline(readings, reading, ',');) {
                std::string typed = letters(reading);
                if (typed.empty()) s.unread.push_back(c->second + " " + reading);
                else bycharacter[c->second].insert(typed);
            }
        }
    }
    for (auto& [character, syllables] : bycharacter)
        for (const std::string& syllable : syllables) s.bysyllable[syllable].insert(character);
    for (auto& [name, character] : gb)
        if (!bycharacter.count(character)) s.unread.push_back(character + " has no reading");
    for (auto& [character, syllables] : bycharacter) s.pairs += syllables.size();
    return s;
}

// The single characters that Debian's own dictionary holds for each syllable, GB2312 only,
// by the letters that type them (its lue and nue are typed lve and nve).
std::map<std::string, charset> ownentries() {
    std::ifstream in(std::string(VELMORIN_RIME_DATA) + "/pinyin_simp.dict.yaml");
    std::map<std::string, charset> own;
    bool entries = false;
    for (std::string line; std::getline(in, line);) {
        if (!entries) {
            entries = line == "...";
            continue;
        }
        std::istringstream fields(line);
        std::string text, code;
        std::getline(fields, text, '\t');
        std::getline(fields, code, '\t');
        if (imetest::characters(text).size() == 1 && code.find(' ') == std::string::npos &&
            imetest::isgb2312(text))
            own[code == "lue" || code == "nue" ? code.substr(0, 1) + "ve" : code].insert(text);
    }
    return own;
}

// The pinyin engine on the compiled data, each syllable's candidates in full.
struct lister {
    lister() : engine(api.create(imetest::DATA.string(), user.path.string())) {
        if (!api.selectschema(engine, ime::Schema::pinyin)) ADD_FAILURE() << api.failure(engine);
    }
    ~lister() { api.destroy(engine); }
    lister(const lister&) = delete;
    lister& operator=(const lister&) = delete;

    // Every candidate the letters offer, page after page with '='.
    std::vector<std::string> candidates(const std::string& syllable) {
        imetest::type(api, engine, imetest::spaced(syllable));
        std::vector<std::string> all;
        for (int page = 0; page < 300; ++page) {
            ime::Bar bar = api.bar(engine);
            for (const ime::Candidate& c : bar.candidates) all.push_back(c.text);
            if (!bar.morepages) break;
            imetest::type(api, engine, "=");
        }
        imetest::type(api, engine, "Escape");
        return all;
    }

    const ime::Api& api = ime::rime();
    imetest::tempfolder user;
    ime::Engine* engine;
};

TEST(Readings, EveryHanziIsOfferedByEachStandardReading) {
    standard s = standardreadings();
    ASSERT_EQ(s.characters, 6763u);
    EXPECT_TRUE(s.unread.empty()) << s.unread.size() << " unread, first " << s.unread.front();
    ASSERT_GT(s.pairs, 8000u) << "Unihan read from " << VELMORIN_UNIHAN;
    lister l;
    std::vector<std::string> missed;
    charset reached;
    for (auto& [syllable, characters] : s.bysyllable) {
        std::vector<std::string> shown = l.candidates(syllable);
        charset offered(shown.begin(), shown.end());
        for (const std::string& character : characters) {
            if (offered.count(character)) reached.insert(character);
            else missed.push_back(character + " " + syllable);
        }
    }
    std::string list;
    for (const std::string& m : missed) list += "  " + m;
    EXPECT_TRUE(missed.empty()) << missed.size() << " of " << s.pairs
                                << " readings not offered; " << s.characters - reached.size()
                                << " characters by none of theirs:" << list;
}

// A reading added for a character comes after every character the dictionary itself holds
// for that syllable, so that what a typist knows stays where it was.
TEST(Readings, DictionaryCharactersStayAheadOfAddedReadings) {
    std::map<std::string, charset> own = ownentries();
    ASSERT_GT(own.size(), 380u);
    standard s = standardreadings();
    lister l;
    int compared = 0;
    for (auto& [syllable, characters] : s.bysyllable) {
        const charset& mine = own[syllable];
        std::vector<std::string> shown = l.candidates(syllable);
        size_t lastown = 0, firstadded = shown.size();
        for (size_t i = 0; i < shown.size(); ++i) {
            if (mine.count(shown[i])) lastown = i;
            else if (characters.count(shown[i]) && firstadded == shown.size()) firstadded = i;
        }
        if (firstadded == shown.size() || mine.empty()) continue;
        ++compared;
        EXPECT_LT(lastown, firstadded) << syllable << ": " << shown[firstadded] << " before "
                                       << shown[lastown];
    }
    EXPECT_GT(compared, 100);
}

// The first candidates of common syllables and words, and of the letters alone that now
// also spell a syllable (n, m, hm): what they abbreviate still comes first.
TEST(Readings, CommonInputsKeepTheirFirstCandidates) {
    struct first {
        const char* letters;
        std::vector<std::string> candidates;
    };
    const std::vector<first> FIRSTS = {
        {"de", {"的", "得", "地", "德", "锝"}},    {"shi", {"是", "时", "事", "使", "市"}},
        {"yi", {"一", "以", "已", "亿", "易"}},    {"bu", {"不", "部", "补", "布", "步"}},
        {"le", {"了", "乐", "勒", "叻", "仂"}},    {"zai", {"在", "再", "载", "仔", "宰"}},
        {"ren", {"人", "任", "忍", "认", "仁"}},   {"you", {"有", "又", "由", "油", "游"}},
        {"wo", {"我", "喔", "窝", "握", "卧"}},    {"ta", {"他", "她", "它", "塔", "踏"}},
        {"zhe", {"这", "着", "者", "折", "哲"}},   {"ge", {"个", "各", "格", "歌", "哥"}},
        {"men", {"们", "门", "闷", "焖", "扪"}},   {"lai", {"来", "赖", "莱", "濑", "睐"}},
        {"shang", {"上", "商", "伤", "尚", "赏"}}, {"guo", {"过", "国", "果", "郭", "锅"}},
        {"da", {"打", "大", "达", "答", "搭"}},    {"zhong", {"中", "种", "重", "钟", "仲"}},
        {"he", {"和", "喝", "何", "合", "河"}},    {"ni", {"你", "拟", "尼", "呢", "泥"}},
        {"shuo", {"说", "硕", "朔", "烁", "数"}},  {"hao", {"好", "号", "浩", "豪", "耗"}},
        {"nihao", {"你好"}},                       {"women", {"我们"}},
        {"zhongguo", {"中国"}},                    {"shenme", {"什么"}},
        {"n", {"你", "那", "呢", "能", "年"}},     {"m", {"没", "吗", "么", "买", "嘛"}},
        {"hm", {"还没", "后面", "号码"}},          {"ng", {"那个"}},
    };
    lister l;
    for (const first& f : FIRSTS) {
        std::vector<std::string> shown = l.candidates(f.letters);
        shown.resize(std::min(shown.size(), f.candidates.size()));
        EXPECT_EQ(shown, f.candidates) << f.letters;
    }
}

}  // namespace
