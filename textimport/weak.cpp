// A practice text of the player's weak characters: the Chinese characters of the wrong entries
// counted, and sentences of the texts chosen one at a time for the weak characters they hold:
// first each of them once, then by a worth that falls as a character recurs, so that each
// comes about as often as it was missed and the most missed come most.
#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "codec/gb2312.h"
#include "codec/utf8.h"
#include "textimport/history.h"

namespace history {
namespace {

// GB2312's characters proper, levels one and two (rows 16-87): not its marks, letters or kana.
bool chinese(char32_t c) {
    const auto gb = codec::togb2312(c);
    return gb && gb->first >= 0xB0 && gb->first <= 0xF7;
}

bool sentenceend(char32_t c) { return c == U'。' || c == U'！' || c == U'？' || c == U'；' || c == U'…'; }
constexpr char32_t CLOSING[] = U"”’」』）》";
bool closing(char32_t c) { return std::u32string_view(CLOSING).find(c) != std::u32string_view::npos; }

constexpr size_t SENTENCE_LONGEST = 150;  // a paragraph without marks is no sentence
constexpr size_t PARAGRAPH = 150;         // characters a line of the made text holds about

std::u32string decode(std::string_view utf8) {
    std::u32string out;
    while (!utf8.empty()) {
        const codec::utf8char c = codec::decodeutf8(utf8);
        if (c.codepoint) out += *c.codepoint;
        utf8.remove_prefix(c.length);
    }
    return out;
}

// The sentences of the texts: cut after an end mark and the closing quotes that follow it,
// and at line ends; trimmed, each once.
std::vector<std::u32string> sentences(const std::vector<std::string>& texts) {
    std::vector<std::u32string> out;
    std::set<std::u32string> seen;
    const auto keep = [&](std::u32string s) {
        const size_t first = s.find_first_not_of(U" \t\u3000");
        if (first == std::u32string::npos) return;
        s = s.substr(first, s.find_last_not_of(U" \t\u3000") + 1 - first);
        if (s.size() <= SENTENCE_LONGEST && seen.insert(s).second) out.push_back(std::move(s));
    };
    for (const std::string& text : texts) {
        const std::u32string t = decode(text);
        std::u32string current;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == U'\n' || t[i] == U'\r') {
                keep(std::move(current));
                current.clear();
                continue;
            }
            current += t[i];
            if (sentenceend(t[i]) && !(i + 1 < t.size() && sentenceend(t[i + 1]))) {
                while (i + 1 < t.size() && closing(t[i + 1])) current += t[++i];
                keep(std::move(current));
                current.clear();
            }
        }
        keep(std::move(current));
    }
    return out;
}

size_t modelcount(const std::u32string& s) {
    return size_t(std::count_if(s.begin(), s.end(), [](char32_t c) { return c >= 0x80; }));
}

}  // namespace

std::vector<const run*> latest(const std::vector<run>& runs, size_t n) {
    std::vector<const run*> ordered = bystart(runs);
    if (ordered.size() > n) ordered.erase(ordered.begin(), ordered.end() - long(n));
    return ordered;
}

std::vector<missedcount> mostmissed(const std::vector<const run*>& runs) {
    std::map<char32_t, size_t> times;
    for (const run* r : runs) {
        for (const miss& m : r->missed) {
            const codec::utf8char c = codec::decodeutf8(m.model);
            if (c.codepoint && chinese(*c.codepoint)) ++times[*c.codepoint];
        }
    }
    std::vector<missedcount> out;
    for (const auto& [c, n] : times) out.push_back({c, n});
    std::stable_sort(out.begin(), out.end(), [](const missedcount& a, const missedcount& b) { return a.times > b.times; });
    return out;
}

weak weaktext(const std::vector<missedcount>& missed, const std::vector<std::string>& texts, size_t length) {
    weak made;
    made.times.assign(missed.size(), 0);
    made.found.assign(missed.size(), false);
    std::unordered_map<char32_t, size_t> index;
    double weights = 0;
    for (const missedcount& m : missed) index.emplace(m.character, index.size()), weights += double(m.times);

    // Each candidate sentence with the weak characters it holds, and how often.
    struct candidate {
        std::u32string text;
        size_t characters;
        std::vector<std::pair<size_t, size_t>> weak;
        bool used = false;
    };
    std::vector<candidate> candidates;
    for (std::u32string& s : sentences(texts)) {
        std::map<size_t, size_t> weak;
        for (const char32_t c : s)
            if (const auto found = index.find(c); found != index.end()) ++weak[found->second];
        if (weak.empty()) continue;
        for (const auto& [i, n] : weak) made.found[i] = true;
        const size_t characters = modelcount(s);
        candidates.push_back({std::move(s), characters, {weak.begin(), weak.end()}});
    }
    if (candidates.empty()) return made;

    // First every character that some sentence holds, the most missed first: the sentence that
    // brings the most of them for its length. Then the worth of the text is the sum over the
    // characters of w·n - a·n²/2 for one missed w times that comes n times, greatest at n = w/a:
    // each as often as it was missed. `a` aims at about one character in four being a weak one.
    const double a = weights / (double(length) / 4);
    std::vector<size_t>& placed = made.times;
    std::vector<const candidate*> chosen;
    size_t total = 0, left = candidates.size();
    const auto uncovered = [&] {
        for (size_t i = 0; i < missed.size(); ++i)
            if (made.found[i] && placed[i] == 0) return true;
        return false;
    };
    while (total < length) {
        if (left == 0) {  // every sentence taken: another round over them
            for (candidate& c : candidates) c.used = false;
            left = candidates.size();
        }
        const bool covering = uncovered();
        candidate* best = nullptr;
        double bestgain = 0;
        for (candidate& c : candidates) {
            if (c.used) continue;
            double gain = 0, news = 0;
            for (const auto& [i, n] : c.weak) {
                const double w = double(missed[i].times);
                for (size_t more = 0; more < n; ++more) gain += std::max(0.0, w - a * double(placed[i] + more));
                if (placed[i] == 0) news += w;
            }
            if (covering) {
                if (news == 0) continue;
                gain = news + gain * 1e-6;  // among as many new ones, the better for the rest
            }
            gain /= double(std::max<size_t>(c.characters, 1));
            if (!best || gain > bestgain) best = &c, bestgain = gain;
        }
        if (!best) break;
        best->used = true;
        --left;
        for (const auto& [i, n] : best->weak) placed[i] += n;
        chosen.push_back(best);
        total += best->characters;
    }

    // Sentences run on into lines of about PARAGRAPH characters; one without an end mark (a
    // heading, the close of a letter) ends its line, so that it never runs into the next.
    size_t line = 0;
    for (const candidate* c : chosen) {
        for (const char32_t ch : c->text) codec::appendutf8(made.text, ch);
        line += c->characters;
        const size_t last = c->text.find_last_not_of(std::u32string_view(CLOSING));
        const bool ended = last != std::u32string::npos && sentenceend(c->text[last]);
        if (line >= PARAGRAPH || !ended) made.text += '\n', line = 0;
    }
    if (line > 0) made.text += '\n';
    return made;
}

weaknames weaknamed(const std::vector<missedcount>& missed, const weak& made, size_t named) {
    weaknames out;
    for (size_t i = 0; i < missed.size(); ++i) {
        std::string c;
        codec::appendutf8(c, missed[i].character);
        if (i < named)
            out.most += (out.most.empty() ? "" : ", ") + c + " " + std::to_string(missed[i].times) + "/" +
                        std::to_string(made.times[i]);
        if (!made.found[i]) ++out.absents, out.absent += c;
    }
    return out;
}

}  // namespace history
