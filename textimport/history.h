// The run history the game keeps in the play folder (history.csv): read, written back as CSV,
// its figures, the tables and the line to share that "velmorin history" prints, and a practice
// text of the characters missed most often. No file is touched here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace history {

constexpr std::string_view HEADER =
    "start,name,build,text,seconds,right,wrong,backspaces,speed,accuracy,keys,method,missed";
constexpr uint32_t LONG_RUN = 600;  // seconds: the runs that reach the leaderboard

// A wrong entry standing at a run's end: the model character and the one typed, each one
// character in UTF-8.
struct miss {
    std::string model, typed;
    friend bool operator==(const miss&, const miss&) = default;
};

struct run {
    std::string start;  // "YYYY-MM-DD HH:MM:SS", local time
    std::string name, build, text;
    uint32_t seconds = 0, right = 0, wrong = 0, backspaces = 0, speed = 0, accuracy = 0;
    std::optional<uint64_t> keys;  // none where the game could not count them
    std::string method;
    std::vector<miss> missed;
    friend bool operator==(const run&, const run&) = default;
};

struct reading {
    std::vector<run> runs;              // in the file's order
    std::vector<std::string> warnings;  // "line N skipped: why", one a skipped line
};

// A history file's bytes. Damaged and foreign lines are skipped, each with a warning; a line
// that repeats the header (two games making the file at once) is passed over.
reading readhistory(std::string_view bytes);

// The runs as the game writes them: the header, then one line a run.
std::string csvline(const run& r);
std::string writecsv(const std::vector<const run*>& runs);

// The runs ordered by when they began, those begun together in the file's order.
std::vector<const run*> bystart(const std::vector<run>& runs);

// A text's name as a player sees it: without ".qv".
std::string shown(std::string_view text);
// Whether the run's text is NAME, given with or without ".qv".
bool oftext(const run& r, std::string_view name);

// The figures: minutes:seconds; 击键 (keys a second) and 码长 (keys a character), two
// decimals, or "-" where the keys are unknown or there is nothing to divide by.
std::string clock(uint64_t seconds);
std::string keyrate(const run& r);
std::string codelength(const run& r);

// The run as one line to share.
std::string shareline(const run& r);

// Columns a text takes on a terminal: two for CJK characters.
size_t displaywidth(std::string_view utf8);

// The columns of the tables in the order shown, and a run's cell in each: the start to the
// minute (without its year when `shortdate`), the text as shown, the time and the figures.
enum column { STARTED, TEXT, TIME, SPEED, ACCURACY, KEYRATE, CODELENGTH, BACKSPACES, COLUMNS };
std::string cell(const run& r, column c, bool shortdate = false);

// The best run of each text, the fastest first: its highest speed, the first run to reach it.
std::vector<const run*> bestruns(const std::vector<const run*>& runs);

// All the runs together: their texts, seconds of practice, characters typed, right and wrong.
struct totals {
    size_t runs = 0, texts = 0;
    uint64_t seconds = 0, typed = 0, right = 0;
};
totals total(const std::vector<const run*>& runs);
// Hours:minutes:seconds, or minutes:seconds under an hour.
std::string duration(uint64_t seconds);

// The runs (oldest first) as a table of at most `width` columns: less important columns are
// dropped and long names cut before anything wraps.
std::string table(const std::vector<const run*>& rows, size_t width);

// Runs the table of the latest shows, unless asked for all.
constexpr size_t LATEST_SHOWN = 20;

// What "velmorin history" prints: the latest runs (`latest` of them, all when 0), the best run
// of each text, the totals.
std::string report(const std::vector<const run*>& runs, size_t latest, size_t width);

// The runs a picture's moving average takes together, for `runs` runs in all.
size_t averagewindow(size_t runs);

// "add --weak": the latest runs it looks at, the fewest different characters missed in them
// that it makes a text of, about how long that text is, and its name unless given another.
constexpr size_t WEAK_RUNS = 100, WEAK_FEWEST = 20, WEAK_LENGTH = 3000;
constexpr std::string_view WEAK_NAME = "weak";
// The latest `n` of the runs by when they began, oldest first.
std::vector<const run*> latest(const std::vector<run>& runs, size_t n);

// The Chinese characters (GB2312's levels, not marks or letters) missed in these runs, most
// often first, with how often.
struct missedcount {
    char32_t character;
    size_t times;
};
std::vector<missedcount> mostmissed(const std::vector<const run*>& runs);

// A practice text of about `length` characters in UTF-8, paragraphs as lines: sentences of the
// texts (UTF-8) that hold the missed characters, chosen so that each missed character that
// some sentence holds comes at least once, and the characters missed most often come most.
struct weak {
    std::string text;           // empty when no sentence holds any of them
    std::vector<size_t> times;  // how often each missed character comes in it
    std::vector<bool> found;    // whether some sentence holds it
};
weak weaktext(const std::vector<missedcount>& missed, const std::vector<std::string>& texts, size_t length = 3000);

// What the report of such a text names: the first `named` of the most missed, each as
// "character times missed/times in the text", and the characters that no text holds.
struct weaknames {
    std::string most, absent;
    size_t absents = 0;
};
weaknames weaknamed(const std::vector<missedcount>& missed, const weak& made, size_t named = 10);

}  // namespace history
