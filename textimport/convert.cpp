// The practice text made from the code points: paragraphs as lines, ASCII punctuation as the
// Chinese marks, characters that modern text writes by other code points than GB2312's table
// as their GB2312 forms, and every character checked against GB2312.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "codec/gb2312.h"
#include "codec/utf8.h"
#include "i18n/i18n.h"
#include "textimport/read.h"
#include "textimport/textimport.h"

namespace textimport {
namespace {

// Code points with a GB2312 form under another code point. Glibc's GBK and GB18030 converters
// write the first two where its GB2312 converter has U+30FB and U+2015; the rest are the
// half-width and full-width twins of GB2312 characters, the wave dash that Japanese encodings
// give the tilde, and the dashes that stand for two and three of GB2312's.
struct variant {
    char32_t from;
    std::u32string_view to;
};
constexpr variant VARIANTS[] = {
    {0x00A2, U"\uFFE0"},          // ¢ cent sign, ￠
    {0x00A3, U"\uFFE1"},          // £ pound sign, ￡
    {0x00A5, U"\uFFE5"},          // ¥ yen sign, ￥
    {0x00AF, U"\uFFE3"},          // ¯ macron, ￣
    {0x00B7, U"\u30FB"},          // · middle dot, ・
    {0x2014, U"\u2015"},          // — em dash, ―
    {0x2E3A, U"\u2015\u2015"},    // ⸺ two-em dash
    {0x2E3B, U"\u2015\u2015\u2015"},  // ⸻ three-em dash
    {0x301C, U"\uFF5E"},          // 〜 wave dash, ～
    {0xFF61, U"\u3002"},          // ｡ half-width ideographic full stop
    {0xFF62, U"\u300C"},          // ｢
    {0xFF63, U"\u300D"},          // ｣
    {0xFF64, U"\u3001"},          // ､
    {0xFF65, U"\u30FB"},          // ･ half-width katakana middle dot
};

// Invisible characters that text copied from the web or a word processor carries: soft
// hyphens, zero-width spaces and joiners, direction marks, variation selectors, byte-order marks.
bool invisible(char32_t c) {
    return c == 0x00AD || c == 0x034F || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF;
}

// Spaces other than the ideographic one, which GB2312 has: they become an ASCII space.
bool narrowspace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F;
}

bool lineend(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

bool asciiletter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool asciidigit(char32_t c) { return c >= '0' && c <= '9'; }
bool asciialnum(char32_t c) { return asciiletter(c) || asciidigit(c); }

// The Chinese mark of an ASCII punctuation mark; 0 for one that has none.
char32_t chinesemark(char32_t c) {
    switch (c) {
        case ',': return U'，';
        case '.': return U'。';
        case '?': return U'？';
        case '!': return U'！';
        case ':': return U'：';
        case ';': return U'；';
        case '(': return U'（';
        case ')': return U'）';
        default: return 0;
    }
}

struct character {
    char32_t c;
    size_t column;
};

// One paragraph into GB2312, counting what the conversion reports: first the characters it is
// made of, then, without the spaces that skipped characters may have left at its ends, bytes.
class paragraph {
public:
    paragraph(conversion& out, const options& how, size_t line) : out_(out), how_(how), line_(line) {}

    void make(const std::vector<character>& chars) {
        for (size_t i = 0; i < chars.size(); ++i) {
            const char32_t c = chars[i].c;
            const char32_t before = i > 0 ? chars[i - 1].c : 0;
            const char32_t after = i + 1 < chars.size() ? chars[i + 1].c : 0;
            // A mark that belongs to a word or a number: Node.js and 3.14, 1,000 and 12:30.
            const bool inword = (c == '.' && asciialnum(before) && asciialnum(after)) ||
                                ((c == ',' || c == ':') && asciidigit(before) && asciidigit(after));
            if (narrowspace(c)) {
                units_ += ' ';
            } else if (c >= 0x80) {
                for (const char32_t g : gbform(c)) gb(g, chars[i]);
            } else if (asciialnum(c)) {
                ascii(c);
            } else if (c == '.' && after == '.') {
                while (i + 1 < chars.size() && chars[i + 1].c == '.') ++i;
                gb(U'…', chars[i]);
                gb(U'…', chars[i]);
            } else if (chinesemark(c) && !inword) {
                gb(chinesemark(c), chars[i]);
            } else if (c == '"') {
                gb(doubleopen_ ? U'“' : U'”', chars[i]);
                doubleopen_ = !doubleopen_;
            } else if (c == '\'' && !(asciiletter(before) && asciiletter(after))) {
                gb(singleopen_ ? U'‘' : U'’', chars[i]);
                singleopen_ = !singleopen_;
            } else if (c == '~') {
                gb(U'～', chars[i]);
            } else {
                ascii(c);
            }
        }
        const size_t first = units_.find_first_not_of(U" \u3000");
        if (first == std::u32string::npos) return;
        for (const char32_t u : std::u32string_view(units_).substr(first, units_.find_last_not_of(U" \u3000") + 1 - first)) {
            if (u < 0x80) {
                out_.text += char(u);
                if (u != ' ') ++out_.halfwidth;
            } else {
                const codec::gbpair pair = *codec::togb2312(u);
                out_.text += char(pair.first);
                out_.text += char(pair.second);
                ++out_.characters;
            }
        }
        out_.text += '\n';
    }

private:
    void gb(char32_t c, const character& at) {
        if (codec::togb2312(c)) {
            units_ += c;
        } else if (how_.skip) {
            ++out_.skipped;
        } else if (++out_.missing <= MISSING_SHOWN) {
            std::string named;
            if (at.c >= 0xA0) {
                codec::appendutf8(named, at.c);
                named += " (" + codepoint(at.c) + ")";
            } else {
                named = codepoint(at.c);
            }
            out_.messages.push_back(
                i18n::format(_("line %zu, column %zu: %s is not in GB2312"), line_, at.column, named.c_str()));
        }
    }

    // A letter, digit or sign: its full-width form when asked for and GB2312 has it.
    void ascii(char32_t c) { units_ += how_.fullwidth && codec::togb2312(c + 0xFEE0) ? c + 0xFEE0 : c; }

    conversion& out_;
    const options& how_;
    size_t line_;
    std::u32string units_;  // ASCII, and characters GB2312 has
    bool doubleopen_ = true, singleopen_ = true;  // straight quotes pair up within a paragraph
};

}  // namespace

std::u32string gbform(char32_t c) {
    for (const variant& v : VARIANTS)
        if (v.from == c) return std::u32string(v.to);
    return std::u32string(1, c);
}

std::optional<source> sourcenamed(std::string_view name) {
    std::string folded;
    for (const char c : name)
        if (c != '-' && c != '_') folded += char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    if (folded == "utf8") return source::utf8;
    if (folded == "utf16") return source::utf16;
    if (folded == "utf16le") return source::utf16le;
    if (folded == "utf16be") return source::utf16be;
    if (folded == "gb18030" || folded == "gbk" || folded == "gb2312") return source::gb18030;
    return std::nullopt;
}

const char* encodingname(encoding e) {
    switch (e) {
        case encoding::utf8: return "UTF-8";
        case encoding::utf8bom: return _("UTF-8 with a byte-order mark");
        case encoding::utf16le: return "UTF-16LE";
        case encoding::utf16be: return "UTF-16BE";
        case encoding::gb2312: return "GB2312";
        case encoding::gbk: return "GBK";
        case encoding::gb18030: return "GB18030";
    }
    return "";
}

conversion convert(std::string_view bytes, const options& how) {
    conversion out;
    reading r = readtext(bytes, how.from);
    out.read = r.read;
    if (!r.ok) {
        out.messages = std::move(r.messages);
        out.undetected = r.undetected;
        return out;
    }
    const std::u32string& text = r.text;
    size_t line = 1;
    for (size_t start = 0; start <= text.size();) {
        const auto end = size_t(std::find_if(text.begin() + long(start), text.end(), lineend) - text.begin());
        // The paragraph without its invisible characters; make() drops its indentation and
        // trailing spaces.
        std::vector<character> chars;
        for (size_t i = start; i < end; ++i) {
            if (invisible(text[i])) {
                ++out.invisible;
            } else {
                chars.push_back({text[i], i - start + 1});
            }
        }
        paragraph(out, how, line).make(chars);
        if (end == text.size()) break;
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        ++line;
    }

    if (out.missing > 0) {
        if (out.missing > MISSING_SHOWN)
            out.messages.push_back(
                i18n::format(_("%zu characters are not in GB2312 (the first %zu shown)"), out.missing, MISSING_SHOWN));
        else
            out.messages.push_back(i18n::format(
                out.missing == 1 ? _("%zu character is not in GB2312") : _("%zu characters are not in GB2312"), out.missing));
        out.text.clear();
        return out;
    }
    if (out.characters < SCREEN_CHARACTERS) {
        out.toolittle = true;
        out.messages.push_back(i18n::format(_("only %zu characters of Chinese text: one screen of the test needs %zu"),
                                            out.characters, SCREEN_CHARACTERS));
        out.text.clear();
        return out;
    }
    out.made = true;
    return out;
}

size_t modelcharacters(std::string_view gb) {
    const std::string_view used = gb.substr(0, gb.find('\x1A'));
    return size_t(std::count_if(used.begin(), used.end(), [](char b) { return uint8_t(b) >= 0xA0; })) / 2;
}

std::optional<std::string> practiceutf8(std::string_view gb) {
    const reading r = readtext(gb.substr(0, gb.find('\x1A')), source::gb18030);
    if (!r.ok) return std::nullopt;
    std::string utf8;
    for (const char32_t c : r.text) codec::appendutf8(utf8, c);
    return utf8;
}

}  // namespace textimport
