// The page's history, a module of its own that the page fetches when the player opens the
// history: the history's bytes read through the same library as "velmorin history", handed
// back as the cells of the tables, the figures of the picture and the line to share; and
// "add --weak", its text made from the texts the page hands over (the game's module reads
// them from GB2312 and makes the practice text of it, as it does the player's own).
#include <emscripten.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "textimport/history.h"
#include "textimport/textimport.h"

namespace {

const std::string WEAK_FILE = std::string(history::WEAK_NAME) + ".qv";

std::string buffer;  // what the page hands over
std::string answer;  // the last cell or line the page asked for

// The history as last read: its runs, and those each table shows.
enum table { LATEST, BEST, ALL, TABLES };
struct shown {
    std::vector<history::run> runs;  // in the file's order
    size_t skipped = 0;
    std::vector<const history::run*> rows[TABLES];
    history::totals totals;
    std::vector<uint32_t> figures;  // of each run of ALL: speed, accuracy, 1 for a long run
};
shown view;

// The practice texts handed over for the text of weak characters: the shipped ones (folder 0)
// and the play folder's (1), each with the name the game orders its list by.
struct source {
    int folder;
    std::string gbname, utf8;
    bool operator<(const source& other) const {
        return folder != other.folder ? folder < other.folder : gbname < other.gbname;
    }
};
std::vector<source> sources;

// What the text of weak characters came to.
struct weakreport {
    int missed = 0, runs = 0;
    std::string most, absent;  // the most missed as "character missed/in the text"; those no text holds
    std::string text;          // in UTF-8
};
weakreport weak;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* vh_buffer(int size) {
    buffer.assign(size_t(size), '\0');
    return buffer.data();
}

// The buffer's bytes as the catalog of the page's language (a .mo file), none for English.
EMSCRIPTEN_KEEPALIVE void vh_catalog() { i18n::usecatalog(buffer); }

// The buffer's bytes as the history: the number of runs, damaged lines skipped.
EMSCRIPTEN_KEEPALIVE int vh_read() {
    view = shown();
    history::reading read = history::readhistory(buffer);
    view.runs = std::move(read.runs);
    view.skipped = read.warnings.size();
    std::vector<const history::run*>& all = view.rows[ALL];
    all = history::bystart(view.runs);
    view.rows[LATEST].assign(all.end() - long(std::min(all.size(), history::LATEST_SHOWN)), all.end());
    view.rows[BEST] = history::bestruns(all);
    view.totals = history::total(all);
    for (const history::run* r : all) {
        view.figures.push_back(r->speed);
        view.figures.push_back(r->accuracy);
        view.figures.push_back(r->seconds >= history::LONG_RUN);
    }
    return int(view.runs.size());
}

EMSCRIPTEN_KEEPALIVE int vh_skipped() { return int(view.skipped); }
EMSCRIPTEN_KEEPALIVE int vh_rows(int table) { return table >= 0 && table < TABLES ? int(view.rows[table].size()) : 0; }

// A cell of a table (0 the latest runs, oldest first; 1 the best of each text; 2 every run by
// when it began), in the columns of history::column.
EMSCRIPTEN_KEEPALIVE const char* vh_cell(int table, int row, int column) {
    answer.clear();
    if (table >= 0 && table < TABLES && row >= 0 && size_t(row) < view.rows[table].size() && column >= 0 &&
        column < history::COLUMNS)
        answer = history::cell(*view.rows[table][size_t(row)], history::column(column));
    return answer.c_str();
}

// The totals: 0 runs, 1 texts, 2 time of practice, 3 characters typed, 4 typed right.
EMSCRIPTEN_KEEPALIVE const char* vh_total(int which) {
    const history::totals& t = view.totals;
    const uint64_t counts[] = {t.runs, t.texts, 0, t.typed, t.right};
    answer = which == 2 ? history::duration(t.seconds) : which >= 0 && which < 5 ? std::to_string(counts[which]) : "";
    return answer.c_str();
}

// The picture's figures, three for each run of table 2, and the runs its moving average takes.
EMSCRIPTEN_KEEPALIVE const uint32_t* vh_figures() { return view.figures.data(); }
EMSCRIPTEN_KEEPALIVE int vh_window() { return int(history::averagewindow(view.rows[ALL].size())); }

// The run recorded last, as one line to share; empty without runs.
EMSCRIPTEN_KEEPALIVE const char* vh_share() {
    answer = view.runs.empty() ? "" : history::shareline(view.runs.back());
    return answer.c_str();
}

// Whether the game lists a file of the name in the buffer among its practice texts, so that the
// text of weak characters takes sentences of it; not the earlier text of weak characters in the
// play folder (1), which the new one replaces.
EMSCRIPTEN_KEEPALIVE int vh_listed(int folder) {
    return textimport::listedname(buffer) && !(folder == 1 && buffer == WEAK_FILE);
}

// The buffer's UTF-8 as such a practice text of the shipped ones (folder 0) or the play
// folder's (1), its file's name after it (`namestart` on).
EMSCRIPTEN_KEEPALIVE void vh_source(int folder, int namestart) {
    const std::string name = buffer.substr(size_t(namestart));
    if (const std::optional<std::string> gb = textimport::listedname(name))
        sources.push_back({folder, *gb, buffer.substr(0, size_t(namestart))});
}

// "add --weak" on the history last read and the texts handed over since: 0 the text is made,
// 1 too few different characters were missed, 2 no text holds any of them.
EMSCRIPTEN_KEEPALIVE int vh_makeweak() {
    weak = weakreport();
    std::sort(sources.begin(), sources.end());
    std::vector<std::string> texts;
    for (source& s : sources) texts.push_back(std::move(s.utf8));
    sources.clear();
    const std::vector<const history::run*> runs = history::latest(view.runs, history::WEAK_RUNS);
    const std::vector<history::missedcount> missed = history::mostmissed(runs);
    weak.missed = int(missed.size());
    weak.runs = int(runs.size());
    if (missed.size() < history::WEAK_FEWEST) return 1;
    const history::weak made = history::weaktext(missed, texts, history::WEAK_LENGTH);
    if (made.text.empty()) return 2;
    weak.text = made.text;
    history::weaknames named = history::weaknamed(missed, made);
    weak.most = std::move(named.most);
    weak.absent = std::move(named.absent);
    return 0;
}

// What the last vh_makeweak counted: 0 different characters missed, 1 runs looked at, 2 the
// fewest different characters it needs.
EMSCRIPTEN_KEEPALIVE int vh_weakcount(int which) {
    const int counts[] = {weak.missed, weak.runs, int(history::WEAK_FEWEST)};
    return which >= 0 && which < 3 ? counts[which] : 0;
}

// 0 the most missed, 1 those no text holds, 2 the text's name, 3 the text itself.
EMSCRIPTEN_KEEPALIVE const char* vh_weak(int which) {
    switch (which) {
    case 0: return weak.most.c_str();
    case 1: return weak.absent.c_str();
    case 2: answer = history::WEAK_NAME; return answer.c_str();
    default: return weak.text.c_str();
    }
}

}  // extern "C"
