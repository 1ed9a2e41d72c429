// The input method tests' shared helpers.
#include "imetest.h"

#include <iconv.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "keynames.h"

namespace fs = std::filesystem;

namespace imetest {

tempfolder::tempfolder() {
    std::string templ = (fs::temp_directory_path() / "velmorin-ime-XXXXXX").string();
    // mkdtemp overwrites the six X's inside templ itself, so the string names the real folder only
    // after the call.
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a folder like " + templ);
    path = templ;
}

tempfolder::~tempfolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor; the
    // folder is then simply left.
    std::error_code error;
    fs::remove_all(path, error);
}

namespace {

// The whole text in the other encoding; false when some of it has no form there.
bool convert(const std::string& text, const char* to, const char* from, std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = text;
    // Twice the input is enough both ways: two GB2312 bytes become at most three of UTF-8, and
    // ASCII stays one byte.
    out.assign(in.size() * 2 + 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    // iconv stops at the first character it cannot convert, leaving il above zero and the part
    // before it in out.
    bool whole = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0;
    iconv_close(cd);
    // ol counts the bytes still free, so this cuts the unused tail, after a failure too.
    out.resize(out.size() - ol);
    return whole;
}

}  // namespace

bool isgb2312(const std::string& utf8) {
    std::string gb;
    return convert(utf8, "GB2312", "UTF-8", gb);
}

std::string fromgb2312(const std::string& bytes) {
    std::string utf8;
    // The result is ignored on purpose of the signature: undecodable bytes end the text early, and
    // a lone unassigned code gives an empty string.
    convert(bytes, "UTF-8", "GB2312", utf8);
    return utf8;
}

std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> list;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = text[i];
        // The lead byte alone gives the length, so the text must be valid UTF-8: 61h is one byte,
        // E7h starts three.
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        list.push_back(text.substr(i, length));
        i += length;
    }
    return list;
}

std::string spaced(const std::string& letters) {
    std::string names;
    for (char c : letters) {
        if (!names.empty()) names += ' ';
        names += c;
    }
    return names;
}

bool type(const ime::Api& api, ime::Engine* engine, const std::string& names) {
    std::istringstream words(names);
    bool taken = false;
    for (std::string name; words >> name;) {
        std::uint32_t code = keycode(name);
        // The names before an unknown one have already reached the engine when this throws.
        if (code == 0) throw std::invalid_argument("no key is named " + name);
        taken = api.key(engine, code);
    }
    return taken;
}

codebook readings(const std::string& dictionary) {
    std::ifstream in(STAGE / (dictionary + ".dict.yaml"));
    std::map<std::string, std::vector<std::pair<double, std::string>>> weighted;
    bool entries = false;
    for (std::string line; std::getline(in, line);) {
        if (!entries) {
            // The "..." line ends the header and is itself skipped; without it no entry is read.
            entries = line == "...";
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string text, code;
        double weight = 0;  // fractional: the readings added from Unihan weigh far below 1
        std::getline(fields, text, '\t');
        std::getline(fields, code, '\t');
        fields >> weight;
        // Negated weights make the ascending sort put the heaviest first, and equal ones go by
        // code: en 10, n 10, ng 1e-20 stay in that order.
        weighted[text].emplace_back(-weight, code);
    }
    codebook codes;
    for (auto& [text, list] : weighted) {
        std::sort(list.begin(), list.end());
        for (auto& entry : list) codes[text].push_back(entry.second);
    }
    return codes;
}

bool typecharacter(const ime::Api& api, ime::Engine* engine, const std::string& character,
                   const codebook& pinyin) {
    static const std::map<std::string, std::string> PUNCTUATION = {
        {"，", ","}, {"。", "."}, {"：", ":"}, {"；", ";"}, {"？", "?"},
        {"！", "!"}, {"“", "\""}, {"”", "\""}, {"、", "\\"},
    };
    // Both quotation marks share one key, so true means that the key was taken, not which mark
    // came out.
    if (auto p = PUNCTUATION.find(character); p != PUNCTUATION.end())
        return type(api, engine, p->second);
    auto found = pinyin.find(character);
    if (found == pinyin.end()) return false;
    for (const std::string& reading : found->second) {
        type(api, engine, spaced(reading));
        // The limit ends the search even if the engine keeps reporting more pages.
        for (int page = 0; page < 40; ++page) {
            ime::Bar bar = api.bar(engine);
            // Digits count from 1 and the tenth candidate is 0: index 0 gives "1", index 9 gives
            // "0".
            for (size_t i = 0; i < bar.candidates.size(); ++i)
                if (bar.candidates[i].text == character)
                    return type(api, engine, std::to_string((i + 1) % 10));
            if (!bar.morepages) break;
            type(api, engine, "=");
        }
        // Drops the letters still pending, which would otherwise run into the next reading.
        type(api, engine, "Escape");
    }
    return false;
}

std::vector<std::string> practicelines() {
    std::vector<fs::path> files;
    for (const auto& file : fs::directory_iterator(VELMORIN_DATA))
        if (file.path().extension() == ".qv") files.push_back(file.path());
    // Directory order is unspecified; sorting gives the same typing sequence on each run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> lines;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string text = fromgb2312(bytes.str());
        // Without a line break find_first_of gives npos, and substr keeps the whole text.
        lines.push_back(text.substr(0, text.find_first_of("\r\n")));
    }
    return lines;
}

}  // namespace imetest
