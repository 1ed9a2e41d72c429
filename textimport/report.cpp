// What "velmorin history" prints: tables of runs that fit the terminal, counting CJK characters
// as two columns, the best run of each text and the totals.
#include <clocale>
#include <cwchar>
#include <locale.h>

#include <algorithm>
#include <map>

#include "codec/utf8.h"
#include "i18n/i18n.h"
#include "textimport/history.h"

namespace history {
namespace {

// wcwidth answers by the locale's character type; C.UTF-8 is built into glibc, so the widths
// do not depend on the locale the player runs in.
int columns(char32_t c) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    if (!utf8) return c >= 0x1100 ? 2 : 1;
    const locale_t before = uselocale(utf8);
    const int width = wcwidth(wchar_t(c));
    uselocale(before);
    return width < 0 ? 1 : width;
}

// The text cut to `width` columns, with an ellipsis where it was cut.
std::string cut(std::string_view text, size_t width) {
    if (displaywidth(text) <= width) return std::string(text);
    std::string out;
    size_t used = 0;
    while (!text.empty()) {
        const codec::utf8char c = codec::decodeutf8(text);
        const size_t w = size_t(columns(c.codepoint.value_or(U'?')));
        if (used + w + 1 > width) break;
        out.append(text.substr(0, c.length));
        used += w;
        text.remove_prefix(c.length);
    }
    return out + "…";
}

std::string pad(const std::string& text, size_t width, bool right) {
    const size_t w = displaywidth(text);
    const std::string fill(width > w ? width - w : 0, ' ');
    return right ? fill + text : text + fill;
}

// Each column's heading and alignment; the figures' headings are the words Chinese typists
// use, in every language.
struct columnform {
    const char* heading;
    bool right;
};
constexpr columnform FORMS[COLUMNS] = {
    {N_("started"), false}, {N_("text"), false}, {N_("time"), true}, {"字/分", true},
    {"正确率", true},       {"击键", true},      {"码长", true},     {"回改", true},
};
std::string heading(size_t c) { return _(FORMS[c].heading); }
// What a narrow terminal gives up, in this order, before the names are cut short: the figures
// least looked at, the year of the dates (COLUMNS stands for it), the time and the accuracy.
constexpr column GIVEN_UP[] = {CODELENGTH, BACKSPACES, KEYRATE, COLUMNS, TIME, ACCURACY};
constexpr size_t GAP = 2;
constexpr size_t TEXT_WIDEST = 20, TEXT_NARROW = 12, TEXT_NARROWEST = 6;

}  // namespace

std::string cell(const run& r, column c, bool shortdate) {
    switch (c) {
        case STARTED: return r.start.substr(shortdate ? 5 : 0, shortdate ? 11 : 16);
        case TEXT: return shown(r.text);
        case TIME: return clock(r.seconds);
        case SPEED: return std::to_string(r.speed);
        case ACCURACY: return std::to_string(r.accuracy) + "%";
        case KEYRATE: return keyrate(r);
        case CODELENGTH: return codelength(r);
        case BACKSPACES: return std::to_string(r.backspaces);
        case COLUMNS: break;
    }
    return "";
}

std::string duration(uint64_t seconds) {
    if (seconds < 3600) return clock(seconds);
    const std::string rest = clock(seconds % 3600);
    return std::to_string(seconds / 3600) + ":" + (rest.size() < 5 ? "0" : "") + rest;
}

std::vector<const run*> bestruns(const std::vector<const run*>& runs) {
    std::map<std::string, const run*> best;
    for (const run* r : runs) {
        const run*& b = best[shown(r->text)];
        if (!b || r->speed > b->speed) b = r;
    }
    std::vector<const run*> bests;
    for (const auto& [text, r] : best) bests.push_back(r);
    std::stable_sort(bests.begin(), bests.end(), [](const run* a, const run* b) { return a->speed > b->speed; });
    return bests;
}

totals total(const std::vector<const run*>& runs) {
    totals t;
    t.runs = runs.size();
    t.texts = bestruns(runs).size();
    for (const run* r : runs) t.seconds += r->seconds, t.typed += uint64_t(r->right) + r->wrong, t.right += r->right;
    return t;
}

size_t displaywidth(std::string_view utf8) {
    size_t width = 0;
    while (!utf8.empty()) {
        const codec::utf8char c = codec::decodeutf8(utf8);
        width += size_t(columns(c.codepoint.value_or(U'?')));
        utf8.remove_prefix(c.length);
    }
    return width;
}

std::string table(const std::vector<const run*>& rows, size_t width) {
    bool visible[COLUMNS];
    std::fill(std::begin(visible), std::end(visible), true);
    bool shortdate = false;
    size_t widths[COLUMNS] = {};
    const auto measure = [&] {
        for (size_t c = 0; c < COLUMNS; ++c) {
            widths[c] = displaywidth(heading(c));
            for (const run* r : rows) widths[c] = std::max(widths[c], displaywidth(cell(*r, column(c), shortdate)));
        }
    };
    const auto used = [&] {
        size_t sum = 0, n = 0;
        for (size_t c = 0; c < COLUMNS; ++c)
            if (visible[c]) sum += widths[c], ++n;
        return sum + (n > 0 ? (n - 1) * GAP : 0);
    };
    measure();
    const size_t textwidth = widths[TEXT];
    widths[TEXT] = std::min(textwidth, TEXT_WIDEST);
    // Narrower names first, then the columns least needed, then the year, then the names again.
    const auto narrowtext = [&](size_t floor) {
        while (used() > width && widths[TEXT] > floor) --widths[TEXT];
    };
    narrowtext(TEXT_NARROW);
    for (const column c : GIVEN_UP) {
        if (used() <= width) break;
        if (c != COLUMNS) {
            visible[c] = false;
            continue;
        }
        const size_t text = widths[TEXT];
        shortdate = true;
        measure();
        widths[TEXT] = text;
    }
    narrowtext(TEXT_NARROWEST);

    std::string out;
    const auto line = [&](const auto& content) {
        std::string l;
        for (size_t c = 0; c < COLUMNS; ++c) {
            if (!visible[c]) continue;
            if (!l.empty()) l += std::string(GAP, ' ');
            l += pad(cut(content(column(c)), widths[c]), widths[c], FORMS[c].right);
        }
        while (!l.empty() && l.back() == ' ') l.pop_back();
        out += l + "\n";
    };
    line([](column c) { return heading(c); });
    for (const run* r : rows) line([&](column c) { return cell(*r, c, shortdate); });
    return out;
}

std::string report(const std::vector<const run*>& runs, size_t latest, size_t width) {
    std::string out;
    const size_t from = latest == 0 || runs.size() <= latest ? 0 : runs.size() - latest;
    if (from == 0) {
        out += i18n::format(runs.size() == 1 ? _("%zu run:") : _("%zu runs:"), runs.size());
    } else {
        out += i18n::format(_("the latest %zu of %zu runs (--all shows every one):"), runs.size() - from, runs.size());
    }
    out += '\n';
    out += table({runs.begin() + long(from), runs.end()}, width);

    out += '\n';
    out += _("the best run of each text:");
    out += '\n';
    out += table(bestruns(runs), width);

    const totals t = total(runs);
    const std::string practised = i18n::format(t.runs == 1 ? _("%zu run") : _("%zu runs"), t.runs);
    const std::string texts = i18n::format(t.texts == 1 ? _("%zu text") : _("%zu texts"), t.texts);
    const auto typed = static_cast<unsigned long long>(t.typed), right = static_cast<unsigned long long>(t.right);
    const std::string characters = i18n::format(typed == 1 ? _("%llu character") : _("%llu characters"), typed);
    // TRANSLATORS: the runs, of the texts, the time of practice, the characters typed, and
    // of those how many right: "25 runs of 4 texts, 2:18:00 of practice, 21425 characters
    // typed (21250 right)".
    out += '\n';
    out += i18n::format(_("%s of %s, %s of practice, %s typed (%llu right)"), practised.c_str(), texts.c_str(),
                        duration(t.seconds).c_str(), characters.c_str(), right);
    out += '\n';
    return out;
}

}  // namespace history
