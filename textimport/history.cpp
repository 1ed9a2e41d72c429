// The history file read as RFC 4180 CSV, each line checked field by field against what the
// game writes, and runs written back the same way; the figures worked out from a run.
#include "textimport/history.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "codec/utf8.h"
#include "i18n/i18n.h"

namespace history {
namespace {

// The number of columns in HEADER, start to missed. parserun refuses a record with more or fewer
// fields and csvline fills an array of this size, so HEADER, this constant, the indexes in
// parserun and the order in csvline change together.
constexpr size_t FIELDS = 13;

// One record of the file, its fields unquoted, or why it cannot be one.
struct record {
    size_t line = 0;  // where it begins, from 1
    std::vector<std::string> fields;
    std::string damage;
};

// Walks the bytes from at_, with line_ kept in step for the warnings. A call of next() ends past
// the record it returned or past the line it gave up, so a loop on done() comes to an end. Call
// next() while done() is false: at the end it would give a record of one empty field. The bytes
// are viewed, not copied, and must outlive the reader.
class csvreader {
public:
    explicit csvreader(std::string_view bytes) : bytes_(bytes) {}

    bool done() const { return at_ >= bytes_.size(); }

    record next() {
        record r;
        r.line = line_;
        const size_t begin = at_, beginline = line_;
        std::string field;
        while (true) {
            if (at_ < bytes_.size() && bytes_[at_] == '"') {
                ++at_;
                bool closed = false;
                while (at_ < bytes_.size()) {
                    const char c = bytes_[at_++];
                    if (c == '"') {
                        // Inside quotes two quotes stand for one, so "a""b" reads as a"b. A single
                        // one closes the field, also as the last byte of the file.
                        if (at_ < bytes_.size() && bytes_[at_] == '"') {
                            field += '"';
                            ++at_;
                        } else {
                            closed = true;
                            break;
                        }
                    } else {
                        // Commas and line ends are plain data here, so a record may span lines.
                        // Its breaks are counted all the same, or the numbers in later warnings
                        // would fall behind.
                        if (c == '\n') ++line_;
                        field += c;
                    }
                }
                if (!closed) {
                    // Read on from the line after the one it began on, so that one stray
                    // quote costs that line only.
                    at_ = begin;
                    // The search for the closing quote ran to the end of the bytes and counted
                    // lines on its way, so the count goes back together with the position.
                    line_ = beginline;
                    skipline();
                    r.damage = _("a quoted field is not closed");
                    return r;
                }
                if (at_ < bytes_.size() && !atend() && bytes_[at_] != ',') return damaged(r, _("text after a quoted field"));
            } else {
                while (at_ < bytes_.size() && bytes_[at_] != ',' && !atend()) {
                    if (bytes_[at_] == '"') return damaged(r, _("a quote inside a field that is not quoted"));
                    if (bytes_[at_] == '\r') return damaged(r, _("a carriage return inside a field"));
                    field += bytes_[at_++];
                }
            }
            r.fields.push_back(std::move(field));
            // A moved-from string has an unspecified value, and the next field is built by
            // appending to it.
            field.clear();
            // A comma promises one more field even when nothing follows: "a," gives "a" and an
            // empty field, which is how a run with nothing in missed ends.
            if (at_ < bytes_.size() && bytes_[at_] == ',') {
                ++at_;
                continue;
            }
            skipend();
            return r;
        }
    }

private:
    // At a line end: "\n" or "\r\n".
    bool atend() const {
        // Reads bytes_[at_] unchecked, so callers test at_ against the size first. A "\r" without
        // "\n" after it is no line end; next() reports it as damage in an unquoted field and keeps
        // it as data in a quoted one.
        return bytes_[at_] == '\n' || (bytes_[at_] == '\r' && at_ + 1 < bytes_.size() && bytes_[at_ + 1] == '\n');
    }
    void skipend() {
        if (at_ < bytes_.size() && bytes_[at_] == '\r') ++at_;
        if (at_ < bytes_.size() && bytes_[at_] == '\n') ++at_, ++line_;
    }
    void skipline() {
        const size_t end = bytes_.find('\n', at_);
        at_ = end == std::string_view::npos ? bytes_.size() : end + 1;
        ++line_;
    }
    // Gives up the rest of the line at_ stands on, so the next record begins after the next "\n".
    // Fields already read stay in r, and readhistory drops them because damage is set.
    record& damaged(record& r, const char* why) {
        skipline();
        r.damage = why;
        return r;
    }

    std::string_view bytes_;
    size_t at_ = 0, line_ = 1;
};

// Takes decimal digits and nothing else: "0042" gives 42, while "", "+5" and " 7" are refused. A
// number too large for the type fails through from_chars, so 4294967296 is refused for a uint32_t
// column but fits keys, a uint64_t.
template <typename number>
bool whole(const std::string& field, number& value) {
    if (field.empty() || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
}

// The shape is checked first, so std::stoi meets nothing but digits and cannot throw. Then the
// calendar: 2024-02-29 passes, 2023-02-29 does not, nor does a time of 24:00:00 or 23:59:60.
// bystart relies on this fixed, zero-padded form.
bool datetime(const std::string& s) {
    const std::string_view form = "dddd-dd-dd dd:dd:dd";
    if (s.size() != form.size()) return false;
    for (size_t i = 0; i < form.size(); ++i)
        if (form[i] == 'd' ? !(s[i] >= '0' && s[i] <= '9') : s[i] != form[i]) return false;
    const auto part = [&](size_t at, size_t length) { return std::stoi(s.substr(at, length)); };
    using namespace std::chrono;
    const year_month_day day{year(part(0, 4)), month(unsigned(part(5, 2))), std::chrono::day(unsigned(part(8, 2)))};
    return day.ok() && part(11, 2) < 24 && part(14, 2) < 60 && part(17, 2) < 60;
}

// Bytes that do not decode become U+FFFD and clear `valid`, and the reading goes on to the end.
// The loop needs decodeutf8 to take at least one byte a call.
std::u32string codepoints(std::string_view utf8, bool& valid) {
    std::u32string out;
    valid = true;
    while (!utf8.empty()) {
        const codec::utf8char c = codec::decodeutf8(utf8);
        if (!c.codepoint) valid = false;
        out += c.codepoint.value_or(0xFFFD);
        utf8.remove_prefix(c.length);
    }
    return out;
}

std::string utf8of(char32_t c) {
    std::string out;
    codec::appendutf8(out, c);
    return out;
}

// "model/typed" pairs, one space between two; a typed character may be a space or a slash
// itself, so the field is read three characters a pair.
bool missedpairs(const std::string& field, std::vector<miss>& missed) {
    bool valid;
    const std::u32string c = codepoints(field, valid);
    if (!valid) return false;
    if (c.empty()) return true;
    // n pairs take 3n characters and n-1 spaces, 4n-1 in all: two pairs are 7, and 7+1 divides by
    // 4. This also keeps c[at + 2] below in range for the last pair, which has no space after it.
    if ((c.size() + 1) % 4 != 0) return false;
    for (size_t at = 0; at < c.size(); at += 4) {
        if (c[at + 1] != U'/' || (at + 3 < c.size() && c[at + 3] != U' ')) return false;
        missed.push_back({utf8of(c[at]), utf8of(c[at + 2])});
    }
    return true;
}

// The run a record holds, or why it is none.
std::string parserun(const std::vector<std::string>& f, run& r) {
    // The columns are checked from left to right, and the first that fails gives the reason. By
    // then r may be partly filled, so a caller uses it only when the returned string is empty.
    if (f.size() != FIELDS) return i18n::format(f.size() == 1 ? _("%zu field, not %zu") : _("%zu fields, not %zu"), f.size(), FIELDS);
    if (!datetime(f[0])) return i18n::format(_("start is \"%s\", not a date and time YYYY-MM-DD HH:MM:SS"), f[0].c_str());
    r.start = f[0];
    r.name = f[1];
    if (f[2] != "hz" && f[2] != "uc") return i18n::format(_("build is \"%s\", not hz or uc"), f[2].c_str());
    r.build = f[2];
    if (f[3].empty()) return _("the text's name is empty");
    r.text = f[3];
    // The header's own names of the columns, which the messages name as they are.
    const char* names[] = {"seconds", "right", "wrong", "backspaces", "speed", "accuracy"};
    // Runs parallel to the names above and to f[4] to f[9]: seconds is f[4], accuracy f[9]. A
    // change of order in one must be made in all three.
    uint32_t* values[] = {&r.seconds, &r.right, &r.wrong, &r.backspaces, &r.speed, &r.accuracy};
    const char* notwhole = _("%s is \"%s\", not a whole number");
    for (size_t i = 0; i < 6; ++i)
        if (!whole(f[4 + i], *values[i])) return i18n::format(notwhole, names[i], f[4 + i].c_str());
    if (r.accuracy > 100) return i18n::format(_("accuracy is %s, more than 100 per cent"), f[9].c_str());
    // An empty field leaves r.keys without a value, and csvline writes it back empty. That differs
    // from "0", a known count, for which keyrate can give 0.00 instead of "-".
    if (!f[10].empty()) {
        uint64_t keys;
        if (!whole(f[10], keys)) return i18n::format(notwhole, "keys", f[10].c_str());
        r.keys = keys;
    }
    if (f[11] != "pinyin" && f[11] != "wubi" && f[11] != "desktop" && f[11] != "browser")
        return i18n::format(_("method is \"%s\", not pinyin, wubi, desktop or browser"), f[11].c_str());
    r.method = f[11];
    if (!missedpairs(f[12], r.missed)) return _("missed is not model/typed pairs separated by single spaces");
    return "";
}

// Quotes a field where csvreader would otherwise split or refuse it, and doubles the quotes
// within: a"b is written as "a""b".
void csvfield(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string twodecimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

reading readhistory(std::string_view bytes) {
    reading out;
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);  // an editor's byte-order mark
    csvreader reader(bytes);
    bool first = true;
    while (!reader.done()) {
        const record rec = reader.next();
        const auto skipped = [&](const std::string& why) {
            out.warnings.push_back(i18n::format(_("line %zu skipped: %s"), rec.line, why.c_str()));
        };
        // The header is compared by its fields, not its bytes, so it is also known when an editor
        // has quoted the names or ended the line with "\r\n".
        std::string joined;
        for (size_t i = 0; i < rec.fields.size(); ++i) joined += (i ? "," : "") + rec.fields[i];
        const bool header = rec.damage.empty() && joined == HEADER;
        // A missing header costs a warning and nothing more: the first record still goes on below
        // and is kept if it holds a run. An empty file never enters the loop and gives no warning.
        if (first && !header) out.warnings.push_back(_("line 1: the history's header is missing"));
        first = false;
        if (header) continue;
        // The game may end a line that another game was still appending with an empty one.
        if (rec.damage.empty() && rec.fields.size() == 1 && rec.fields[0].empty()) continue;
        if (!rec.damage.empty()) {
            skipped(rec.damage);
            continue;
        }
        run r;
        if (const std::string why = parserun(rec.fields, r); !why.empty()) {
            skipped(why);
            continue;
        }
        out.runs.push_back(std::move(r));
    }
    return out;
}

// The inverse of parserun: the fields stand in HEADER's order, the missed pairs are joined by
// single spaces as missedpairs expects them, and unknown keys become an empty field.
std::string csvline(const run& r) {
    std::string missed;
    for (const miss& m : r.missed) missed += (missed.empty() ? "" : " ") + m.model + "/" + m.typed;
    const std::string fields[FIELDS] = {
        r.start, r.name, r.build, r.text, std::to_string(r.seconds), std::to_string(r.right), std::to_string(r.wrong),
        std::to_string(r.backspaces), std::to_string(r.speed), std::to_string(r.accuracy),
        r.keys ? std::to_string(*r.keys) : "", r.method, missed};
    std::string line;
    for (size_t i = 0; i < FIELDS; ++i) {
        if (i) line += ',';
        csvfield(line, fields[i]);
    }
    return line + "\n";
}

std::string writecsv(const std::vector<const run*>& runs) {
    std::string out(HEADER);
    out += '\n';
    for (const run* r : runs) out += csvline(*r);
    return out;
}

// The pointers lead into `runs`, which must outlive them and not be changed meanwhile. Comparing
// the starts as strings gives the order in time because datetime let through one fixed form,
// largest unit first.
std::vector<const run*> bystart(const std::vector<run>& runs) {
    std::vector<const run*> ordered;
    ordered.reserve(runs.size());
    for (const run& r : runs) ordered.push_back(&r);
    std::stable_sort(ordered.begin(), ordered.end(), [](const run* a, const run* b) { return a->start < b->start; });
    return ordered;
}

// Takes off ".qv" in upper or lower case, so "a.QV" gives "a". A text named just ".qv" stays
// whole, as it would be left with no name.
std::string shown(std::string_view text) {
    if (text.size() > 3) {
        std::string extension(text.substr(text.size() - 3));
        std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) { return char(std::tolower(uint8_t(c))); });
        if (extension == ".qv") text.remove_suffix(3);
    }
    return std::string(text);
}

bool oftext(const run& r, std::string_view name) { return shown(r.text) == shown(name); }

// Minutes are not turned into hours: 125 seconds give "2:05", 3725 give "62:05".
std::string clock(uint64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

std::string keyrate(const run& r) {
    if (!r.keys || r.seconds == 0) return "-";
    return twodecimals(double(*r.keys) / r.seconds);
}

// The sum is made in 64 bits, since two uint32_t counts could wrap. 300 keys for 100 right and 20
// wrong give "2.50".
std::string codelength(const run& r) {
    const uint64_t entries = uint64_t(r.right) + r.wrong;
    if (!r.keys || entries == 0) return "-";
    return twodecimals(double(*r.keys) / double(entries));
}

// A twentieth of the runs, held between 5 and 100: 40 runs give 5, 1000 give 50, 4000 give 100.
// With fewer than five it is all of them, so the window is never wider than the runs.
size_t averagewindow(size_t runs) { return runs < 5 ? runs : std::clamp<size_t>(runs / 20, 5, 100); }

std::string shareline(const run& r) {
    return "速度 " + std::to_string(r.speed) + " 字/分 击键 " + keyrate(r) + " 码长 " + codelength(r) + " 回改 " +
           std::to_string(r.backspaces) + " 正确率 " + std::to_string(r.accuracy) + "% 用时 " + clock(r.seconds) + " 《" +
           shown(r.text) + "》 Velmorin";
}

}  // namespace history
