// The run history: lines read and skipped by what they hold, CSV written back as it was read,
// the figures and the line to share, tables that fit the terminal, the picture read back, and
// the practice text of the characters missed most, made from the shipped texts.
#include "textimport/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "codec/gb2312.h"
#include "codec/utf8.h"
#include "support/png.h"
#include "textimport/plot.h"

namespace {

const std::string HEADER = std::string(history::HEADER) + "\n";

// A good line with one field replaced; fields are those of the header, in its order.
std::string goodline(size_t field = 99, const std::string& value = "") {
    // Field numbers used by the tests: 0 start, 1 name, 2 build, 3 text, 4 seconds, 5 right, 6
    // wrong, 7 backspaces, 8 speed, 9 accuracy, 10 keys, 11 method, 12 missed.
    std::vector<std::string> f = {"2026-07-01 20:15:00", "小明", "hz", "一杯清茶.qv", "603", "850", "7", "4",
                                  "85", "98", "3087", "pinyin", "茶/查 水/谁"};
    // The default 99 lies beyond the 13 fields, so goodline() with no arguments changes nothing.
    // The value goes in raw, without CSV quoting: "a/b,c" in field 12 makes a line of 14 fields,
    // and a test that wants a quoted field passes the quotes itself.
    if (field < f.size()) f[field] = value;
    std::string line;
    for (size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
    return line + "\n";
}

// What goodline() must read back as, field for field. Change the two together, since the reading
// tests compare whole runs with ==.
history::run goodrun() {
    history::run r;
    r.start = "2026-07-01 20:15:00";
    r.name = "小明";
    r.build = "hz";
    r.text = "一杯清茶.qv";
    // Speed and accuracy are set as recorded values. Tests that change the seconds or the counts
    // leave them as they are.
    r.seconds = 603, r.right = 850, r.wrong = 7, r.backspaces = 4, r.speed = 85, r.accuracy = 98;
    r.keys = 3087;
    r.method = "pinyin";
    r.missed = {{"茶", "查"}, {"水", "谁"}};
    return r;
}

// The pointers lead into the caller's vector, so it must outlive them and must not grow or be
// reassigned while they are in use. A temporary vector would leave them dangling once the full
// expression ends.
std::vector<const history::run*> pointers(const std::vector<history::run>& runs) {
    std::vector<const history::run*> out;
    for (const history::run& r : runs) out.push_back(&r);
    return out;
}

TEST(HistoryRead, TakesTheGameLinesWithTheirFields) {
    const history::reading r = history::readhistory(HEADER + goodline());
    EXPECT_TRUE(r.warnings.empty());
    // ASSERT leaves the test here when the count is off, so that the next line never indexes an
    // empty vector.
    ASSERT_EQ(r.runs.size(), 1u);
    EXPECT_EQ(r.runs[0], goodrun());
}

struct linecase {
    const char* what;
    std::string line;     // after the header, as line 2
    std::string warning;  // what is said of line 2; empty when the run is taken
};

// Each case puts its line between the header and a good line, which shows both how the line itself
// is judged and that reading goes on after it.
TEST(HistoryRead, SkipsEachDamagedOrForeignLineSayingWhy) {
    // The first four cases are taken: a CR LF line end, no key count, no missed pairs, and 29
    // February in a leap year. The others are refused. NoSuchDay is the counterpart of LeapDay, as
    // 2026 has no 29 February, and LoneCarriageReturn that of CrLf, as a carriage return is
    // accepted before the line feed but not inside a plain field.
    const linecase cases[] = {
        {"CrLf", "2026-07-01 20:15:00,小明,hz,一杯清茶.qv,603,850,7,4,85,98,3087,pinyin,茶/查\r\n", ""},
        {"NoKeys", goodline(10, ""), ""},
        {"NoMissed", goodline(12, ""), ""},
        {"LeapDay", goodline(0, "2024-02-29 23:59:59"), ""},
        {"TooFewFields", "2026-07-01 20:15:00,小明,hz,一杯清茶.qv,603,850,7,4,85,98,3087,pinyin\n",
         "line 2 skipped: 12 fields, not 13"},
        {"TooManyFields", goodline(12, "a/b,c"), "line 2 skipped: 14 fields, not 13"},
        {"Words", "this is not a history\n", "line 2 skipped: 1 field, not 13"},
        {"Letters", goodline(5, "85O"), "line 2 skipped: right is \"85O\", not a whole number"},
        {"Negative", goodline(6, "-1"), "line 2 skipped: wrong is \"-1\", not a whole number"},
        {"Fraction", goodline(4, "60.5"), "line 2 skipped: seconds is \"60.5\", not a whole number"},
        {"EmptyNumber", goodline(8, ""), "line 2 skipped: speed is \"\", not a whole number"},
        {"TooLarge", goodline(7, "99999999999"), "line 2 skipped: backspaces is \"99999999999\", not a whole number"},
        {"BadKeys", goodline(10, "n/a"), "line 2 skipped: keys is \"n/a\", not a whole number"},
        {"OverAHundredPerCent", goodline(9, "101"), "line 2 skipped: accuracy is 101, more than 100 per cent"},
        {"NoSuchDay", goodline(0, "2026-02-29 10:00:00"),
         "line 2 skipped: start is \"2026-02-29 10:00:00\", not a date and time YYYY-MM-DD HH:MM:SS"},
        {"NoSuchHour", goodline(0, "2026-07-01 24:00:00"),
         "line 2 skipped: start is \"2026-07-01 24:00:00\", not a date and time YYYY-MM-DD HH:MM:SS"},
        {"OtherDateForm", goodline(0, "2026/07/01 20:15"),
         "line 2 skipped: start is \"2026/07/01 20:15\", not a date and time YYYY-MM-DD HH:MM:SS"},
        {"OtherBuild", goodline(2, "HZ"), "line 2 skipped: build is \"HZ\", not hz or uc"},
        {"OtherMethod", goodline(11, "cangjie"),
         "line 2 skipped: method is \"cangjie\", not pinyin, wubi, desktop or browser"},
        {"NoText", goodline(3, ""), "line 2 skipped: the text's name is empty"},
        {"HalfAPair", goodline(12, "茶/"), "line 2 skipped: missed is not model/typed pairs separated by single spaces"},
        {"TwoSpaces", goodline(12, "茶/查  水/谁"),
         "line 2 skipped: missed is not model/typed pairs separated by single spaces"},
        {"NoSlash", goodline(12, "茶查"), "line 2 skipped: missed is not model/typed pairs separated by single spaces"},
        {"QuoteInAPlainField", goodline(1, "小\"明"), "line 2 skipped: a quote inside a field that is not quoted"},
        {"TextAfterAQuote", goodline(1, "\"小\"明"), "line 2 skipped: text after a quoted field"},
        {"LoneCarriageReturn", goodline(1, "小\r明"), "line 2 skipped: a carriage return inside a field"},
    };
    for (const linecase& c : cases) {
        const history::reading r = history::readhistory(HEADER + c.line + goodline());
        // With no warning expected, the case's line counts as a run besides the good one, hence
        // two runs.
        if (c.warning.empty()) {
            // The message after << is evaluated only when the expectation fails, so front() is not
            // called on an empty vector. The same holds for the other messages here that call
            // front().
            EXPECT_TRUE(r.warnings.empty()) << c.what << ": " << r.warnings.front();
            EXPECT_EQ(r.runs.size(), 2u) << c.what;
        } else {
            // Comparing the whole vector demands exactly one warning, worded exactly so; a second
            // one about the good line would fail too.
            EXPECT_EQ(r.warnings, std::vector<std::string>{c.warning}) << c.what;
            ASSERT_EQ(r.runs.size(), 1u) << c.what;  // the good line after it is still read
            EXPECT_EQ(r.runs[0], goodrun()) << c.what;
        }
    }
}

// The pairs are read three characters at a time: a typed space or slash is a character.
TEST(HistoryRead, ReadsMissedPairsByCharacters) {
    // Taken in groups of three with one separating space between them, this gives 茶/space, 水//,
    // 的/的 and 人/，. Splitting at spaces or at slashes would tear the first two pairs apart. A pair
    // whose typed character equals the model is kept as well.
    const history::reading r = history::readhistory(HEADER + goodline(12, "茶/  水// 的/的 人/，"));
    ASSERT_EQ(r.runs.size(), 1u) << r.warnings.front();
    const std::vector<history::miss> expected = {{"茶", " "}, {"水", "/"}, {"的", "的"}, {"人", "，"}};
    EXPECT_EQ(r.runs[0].missed, expected);
}

// Line numbers count the file's lines: a quoted field over two lines is one record of two
// lines, and a quote left open costs its own line only.
TEST(HistoryRead, NamesTheLinesOfTheFile) {
    // The file's lines are: 1 the header, 2 a good run, 3 and 4 the name over two lines, 5 the bad
    // seconds, 6 the open quote, 7 the bad wrong count, 8 a good run. The runs at 2, 3 and 8
    // remain.
    const std::string text = HEADER + goodline() + goodline(1, "\"两行\n的名字\"") + goodline(4, "x") +
                             goodline(1, "\"未完") + goodline(6, "y") + goodline();
    const history::reading r = history::readhistory(text);
    EXPECT_EQ(r.warnings, (std::vector<std::string>{"line 5 skipped: seconds is \"x\", not a whole number",
                                                     "line 6 skipped: a quoted field is not closed",
                                                     "line 7 skipped: wrong is \"y\", not a whole number"}));
    ASSERT_EQ(r.runs.size(), 3u);
    // The line feed inside the quotes belongs to the name and is kept.
    EXPECT_EQ(r.runs[1].name, "两行\n的名字");
}

TEST(HistoryRead, WantsTheHeaderFirstAndPassesOverItsRepeats) {
    // A missing header is warned of, yet the first line is still read as a run rather than lost.
    const history::reading none = history::readhistory(goodline());
    EXPECT_EQ(none.warnings, std::vector<std::string>{"line 1: the history's header is missing"});
    EXPECT_EQ(none.runs.size(), 1u);
    // A header in the middle, as when two histories are joined, is neither a run nor a damaged
    // line.
    const history::reading twice = history::readhistory(HEADER + goodline() + HEADER + goodline());
    EXPECT_TRUE(twice.warnings.empty());
    EXPECT_EQ(twice.runs.size(), 2u);
    // An empty line is what the game leaves when it ends a line another game was still
    // appending: no run, and nothing to warn of.
    const history::reading gap = history::readhistory(HEADER + goodline() + "\n" + goodline());
    EXPECT_TRUE(gap.warnings.empty());
    EXPECT_EQ(gap.runs.size(), 2u);
    // The three bytes are the UTF-8 byte order mark. Left in place they would keep the first line
    // from matching the header.
    const history::reading marked = history::readhistory("\xEF\xBB\xBF" + HEADER + goodline());
    EXPECT_TRUE(marked.warnings.empty());
    EXPECT_EQ(marked.runs.size(), 1u);
    // An empty file has no header either, but gives no warning, unlike a file that starts with a
    // run.
    EXPECT_TRUE(history::readhistory("").runs.empty());
    EXPECT_TRUE(history::readhistory("").warnings.empty());
}

TEST(HistoryCsv, QuotesWhatNeedsItAndReadsBackTheSameRuns) {
    // Five copies with one kind of trouble or more each: a comma, quotes, a line break, missing
    // keys, separators among the typed characters, and no missed pairs at all.
    std::vector<history::run> runs(5, goodrun());
    runs[0].name = "a,b";
    runs[1].name = "他说\"好\"";
    runs[2].name = "两\r\n行";
    runs[2].keys.reset();
    runs[3].text = "有,逗号.qv";
    runs[3].missed = {{"茶", ","}, {"水", "\""}, {"人", " "}, {"的", "/"}};
    runs[4].missed.clear();
    const std::string csv = history::writecsv(pointers(runs));
    EXPECT_EQ(csv.substr(0, HEADER.size()), HEADER);
    EXPECT_NE(csv.find(",\"a,b\",hz,"), std::string::npos);
    // Inside a quoted field each quote is doubled, so 他说"好" ends in three quotes: two for the one
    // in the name and one that closes the field.
    EXPECT_NE(csv.find(",\"他说\"\"好\"\"\",hz,"), std::string::npos);
    EXPECT_NE(csv.find(",\"两\r\n行\",hz,"), std::string::npos);
    // The missed field is quoted as a whole, once, and not pair by pair. Between 人/ and 的 stand
    // two spaces: the one that was typed, then the separator. The record ends in a bare line feed.
    EXPECT_NE(csv.find(",\"茶/, 水/\"\" 人/  的//\"\n"), std::string::npos);
    // A run without a key count leaves the field empty between its commas. Writing 0 instead would
    // read back as a count of zero, which is a different run.
    EXPECT_NE(csv.find(",98,,pinyin,"), std::string::npos);
    const history::reading back = history::readhistory(csv);
    EXPECT_TRUE(back.warnings.empty()) << back.warnings.front();
    EXPECT_EQ(back.runs, runs);
    // Writing the runs read back gives the same bytes, so repeated exports do not drift.
    EXPECT_EQ(history::writecsv(pointers(back.runs)), csv);
}

// Key rate is keys by seconds, and code length is keys by characters typed, right and wrong
// together: 3087 / 603 = 5.12 and 3087 / 857 = 3.60, where the 850 right ones alone would give
// 3.63. Both round to two places, as 250 / 60 = 4.1667 becomes 4.17.
TEST(HistoryFigures, AreWorkedOutOrADash) {
    struct figurecase {
        uint32_t seconds, right, wrong;
        std::optional<uint64_t> keys;
        const char *keyrate, *codelength;
    };
    const figurecase cases[] = {
        {603, 850, 7, 3087, "5.12", "3.60"},
        {60, 100, 0, 250, "4.17", "2.50"},
        {60, 100, 0, 249, "4.15", "2.49"},
        {600, 0, 0, 0, "0.00", "-"},
        {0, 10, 0, 30, "-", "3.00"},
        {600, 100, 5, std::nullopt, "-", "-"},
    };
    // A dash stands for a figure that would divide by zero or has no key count. Zero keys in 600
    // seconds are a real rate of 0.00, while zero characters leave the code length without a
    // value.
    for (const figurecase& c : cases) {
        history::run r;
        r.seconds = c.seconds, r.right = c.right, r.wrong = c.wrong, r.keys = c.keys;
        EXPECT_EQ(history::keyrate(r), c.keyrate) << c.seconds << " " << c.right;
        EXPECT_EQ(history::codelength(r), c.codelength) << c.seconds << " " << c.right;
    }
    // Minutes are not folded into hours, so an hour reads 60:00. Seconds keep two digits and
    // minutes are not padded.
    EXPECT_EQ(history::clock(603), "10:03");
    EXPECT_EQ(history::clock(59), "0:59");
    EXPECT_EQ(history::clock(3600), "60:00");
}

TEST(HistoryShare, IsOneLineInTheGamesTerms) {
    EXPECT_EQ(history::shareline(goodrun()),
              "速度 85 字/分 击键 5.12 码长 3.60 回改 4 正确率 98% 用时 10:03 《一杯清茶》 Velmorin");
    // The other branches of the line: without keys both derived figures become dashes, the
    // extension goes in capitals too, and 65 seconds read 1:05.
    history::run r = goodrun();
    r.keys.reset();
    r.text = "My Text.QV";
    r.seconds = 65;
    EXPECT_EQ(history::shareline(r), "速度 85 字/分 击键 - 码长 - 回改 4 正确率 98% 用时 1:05 《My Text》 Velmorin");
}

// Width is counted in terminal columns, neither bytes nor characters: 字/分 is 2 + 1 + 2 = 5. The
// ellipsis counts as one column, which the cutting of long names in the table relies on.
TEST(HistoryTable, CountsCjkCharactersAsTwoColumns) {
    EXPECT_EQ(history::displaywidth("abc"), 3u);
    EXPECT_EQ(history::displaywidth("一杯清茶"), 8u);
    EXPECT_EQ(history::displaywidth("字/分"), 5u);
    EXPECT_EQ(history::displaywidth("正确率１"), 8u);  // a full-width digit too
    EXPECT_EQ(history::displaywidth("…"), 1u);
}

std::vector<history::run> someruns() {
    std::vector<history::run> runs;
    const char* texts[] = {"一杯清茶.qv", "修表老人.qv", "一个很长很长很长很长的名字的文章.qv", "Notes.qv"};
    // Texts repeat every four runs, so each 1st, 2nd, 3rd and 4th has the same name. Speeds stay
    // within 60 to 76, times within 1 to 11 minutes, and runs 0, 5, 10, 15 and 20 have no keys.
    // The totals expected of the report follow from these numbers.
    for (uint32_t i = 0; i < 25; ++i) {
        history::run r = goodrun();
        char start[32];
        // Two runs a day, with the minute rising by one each run, make the starts distinct and
        // ascending, so that ordering by start keeps the order of the vector.
        std::snprintf(start, sizeof start, "2026-07-%02u 20:%02u:00", 1 + i / 2, i % 60);
        r.start = start;
        r.text = texts[i % 4];
        r.speed = 60 + i * 3 % 17;
        r.seconds = 60 * (1 + i % 11);
        if (i % 5 == 0) r.keys.reset();
        runs.push_back(r);
    }
    return runs;
}

// Splits at line feeds and drops them. Blank lines stay as empty strings, while a line feed at the
// very end adds no further line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Each width keeps the headings it names; every line is as wide as the others (the last
// column aligns right) and no wider than the terminal.
TEST(HistoryTable, DropsTheLeastNeededColumnsToFitTheTerminal) {
    // As the width shrinks, the name narrows first, from 20 columns to 12 or 13. Then 码长, 回改 and
    // 击键 go, then the year, the time and 正确率, and at last the name narrows to 8. At 80 columns the
    // table has reached its full form, so 120 adds nothing.
    const std::vector<history::run> runs = someruns();
    const struct {
        size_t width;
        std::vector<std::string> headings;
        bool year;  // the dates keep their year
        size_t text;  // columns of the text's name
    } cases[] = {
        {120, {"started", "text", "time", "字/分", "正确率", "击键", "码长", "回改"}, true, 20},
        {80, {"started", "text", "time", "字/分", "正确率", "击键", "码长", "回改"}, true, 20},
        {72, {"started", "text", "time", "字/分", "正确率", "击键", "码长", "回改"}, true, 13},
        {70, {"started", "text", "time", "字/分", "正确率", "击键", "回改"}, true, 12},
        {64, {"started", "text", "time", "字/分", "正确率", "击键"}, true, 12},
        {56, {"started", "text", "time", "字/分", "正确率"}, true, 12},
        {50, {"started", "text", "time", "字/分", "正确率"}, false, 12},
        {45, {"started", "text", "字/分", "正确率"}, false, 12},
        {36, {"started", "text", "字/分"}, false, 12},
        {28, {"started", "text", "字/分"}, false, 8},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> table = lines(history::table(pointers(runs), c.width));
        // One line of headings and one for each run. The indexing below depends on it.
        ASSERT_EQ(table.size(), runs.size() + 1);
        std::vector<std::string> headings;
        std::istringstream words(table[0]);
        // None of the headings holds a space, so splitting at white space gives them back one by
        // one.
        for (std::string w; words >> w;) headings.push_back(w);
        EXPECT_EQ(headings, c.headings) << c.width;
        // Measures where the text column begins, which is the width of the date column and a gap
        // of two: 16 + 2 with the year, as in 2026-07-01 20:15, or 11 + 2 without it. The 4 added
        // and taken off again is the word "text" itself.
        EXPECT_EQ(history::displaywidth(table[0].substr(0, table[0].find("text") + 4)) - 4,
                  (c.year ? 16 : 11) + 2u) << c.width;
        for (size_t i = 1; i < table.size(); ++i) {
            EXPECT_EQ(history::displaywidth(table[i]), history::displaywidth(table[1])) << c.width << ": " << table[i];
            EXPECT_LE(history::displaywidth(table[i]), c.width) << table[i];
            EXPECT_EQ(table[i].starts_with("2026-"), c.year) << table[i];
        }
        // The long name is cut to the text's column, with an ellipsis of one column after
        // characters of two.
        const std::string& row = table[3];
        const size_t begin = row.find("一个"), end = row.find("…");
        ASSERT_NE(end, std::string::npos) << row;
        // find gives the first byte of the ellipsis, and the + 3 takes in its three UTF-8 bytes;
        // stopping short would measure a broken character.
        const size_t cut = history::displaywidth(row.substr(begin, end + 3 - begin));
        // Characters of two columns and an ellipsis of one make an odd width. A column of 13 is
        // filled by six characters, 12 + 1, while one of 20 takes nine, 18 + 1 = 19, and leaves a
        // column blank.
        EXPECT_TRUE(cut == c.text || cut + 1 == c.text) << c.width << ": " << row;
    }
    // A long name is cut with an ellipsis, a short one stays whole.
    const std::string wide = history::table(pointers(runs), 80);
    EXPECT_NE(wide.find("一个很长很长很长很…"), std::string::npos);
    EXPECT_NE(wide.find("修表老人 "), std::string::npos);
    EXPECT_EQ(wide.find(".qv"), std::string::npos);
}

TEST(HistoryTable, ShowsTheFiguresOfEachRun) {
    history::run r = goodrun();
    history::run other = goodrun();
    other.keys.reset();
    other.seconds = 59;
    other.accuracy = 100;
    // The text column is as wide as the longest name present, here 8 columns, instead of a fixed
    // width. Start times lose their seconds, and times align right.
    const std::vector<std::string> table = lines(history::table({&r, &other}, 100));
    EXPECT_EQ(table[1], "2026-07-01 20:15  一杯清茶  10:03     85     98%  5.12  3.60     4");
    EXPECT_EQ(table[2], "2026-07-01 20:15  一杯清茶   0:59     85    100%     -     -     4");
}

TEST(HistoryReport, ShowsTheLatestRunsTheBestOfEachTextAndTheTotals) {
    // Runs 7 and 19 both have the text Notes, as 7 % 4 and 19 % 4 are 3. With equal speeds the
    // earlier must win, so a later run replaces the best only when it is faster.
    std::vector<history::run> runs = someruns();
    runs[7].speed = 200;  // the best of Notes, once more at 200 later: the first stands
    runs[19].speed = 200;
    // A start on the 30th makes this run the latest of all, so it has to close the list of latest
    // runs although it is not last in the vector.
    runs[19].start = "2026-07-30 10:00:00";
    // Ordered only after the changes above, since the order depends on the starts. The pointers
    // lead into runs.
    const std::vector<const history::run*> ordered = history::bystart(runs);
    const std::vector<std::string> report = lines(history::report(ordered, 20, 80));
    EXPECT_EQ(report[0], "the latest 20 of 25 runs (--all shows every one):");
    EXPECT_TRUE(report[2].starts_with(ordered[5]->start.substr(0, 16))) << report[2];
    EXPECT_TRUE(report[21].starts_with("2026-07-30 10:00")) << report[21];
    EXPECT_EQ(report[22], "");
    EXPECT_EQ(report[23], "the best run of each text:");
    ASSERT_GE(report.size(), 30u);
    EXPECT_TRUE(report[25].starts_with(runs[7].start.substr(0, 16) + "  Notes")) << report[25];
    EXPECT_EQ(report.size(), 31u);
    // The minutes add up to two rounds of 1 to 11 and then 1 + 2 + 3, which is 138, or 2:18:00.
    // Characters are 25 × 857 = 21425, of which 25 × 850 = 21250 are right.
    EXPECT_EQ(report.back(), "25 runs of 4 texts, 2:18:00 of practice, 21425 characters typed (21250 right)");
    // A count of 0 stands for no limit. Only the first list grows, by the five runs left out
    // before.
    const std::vector<std::string> all = lines(history::report(ordered, 0, 80));
    EXPECT_EQ(all[0], "25 runs:");
    EXPECT_EQ(all.size(), report.size() + 5);
}

TEST(HistoryOrder, IsByStartAndThenByTheFile) {
    std::vector<history::run> runs(4, goodrun());
    runs[0].start = "2026-07-02 10:00:00";
    runs[1].start = "2026-07-01 10:00:00";
    runs[2].start = "2026-07-02 10:00:00";
    runs[3].start = "2025-12-31 23:59:59";
    const std::vector<const history::run*> ordered = history::bystart(runs);
    // Pointers are compared, not contents, because runs 0 and 2 are equal in value. Their order
    // shows that a tie keeps the order of the file.
    EXPECT_EQ(ordered, (std::vector<const history::run*>{&runs[3], &runs[1], &runs[0], &runs[2]}));
    // The latest are picked from the end but still given oldest first. Asking for more than there
    // are gives them all.
    EXPECT_EQ(history::latest(runs, 2), (std::vector<const history::run*>{&runs[0], &runs[2]}));
    EXPECT_EQ(history::latest(runs, 9), ordered);
    // A text is matched by its whole name, with or without the extension; the beginning of a name
    // is not enough.
    EXPECT_TRUE(history::oftext(runs[0], "一杯清茶"));
    EXPECT_TRUE(history::oftext(runs[0], "一杯清茶.qv"));
    EXPECT_FALSE(history::oftext(runs[0], "一杯"));
}

// ---- the picture ---------------------------------------------------------------------------

std::vector<history::run> plotted(size_t n) {
    std::vector<history::run> runs;
    for (size_t i = 0; i < n; ++i) {
        history::run r = goodrun();
        char start[32];
        // Days stop at 28, so that each date exists in any month. The month wraps after 12 × 28 =
        // 336 runs, so 3000 runs share their dates eight or nine deep, which makes the crowd of
        // the later test.
        std::snprintf(start, sizeof start, "2026-%02zu-%02zu 20:00:00", 1 + i / 28 % 12, 1 + i % 28);
        r.start = start;
        r.speed = uint32_t(40 + i * 7 % 60);
        r.accuracy = uint32_t(90 + i * 3 % 11);
        // Runs 0, 3, 6 and so on are the long ones: 10 of 30, or 1000 of 3000.
        r.seconds = i % 3 == 0 ? 600 : 300;  // every third a run of ten minutes
        runs.push_back(r);
    }
    return runs;
}

// Marks of one colour in the PNG: pixels of exactly that colour, four-connected, each mark's
// white rim keeping it apart from its neighbours.
size_t components(const testing_support::image& picture, uint32_t colour) {
    std::vector<bool> seen(picture.rgb.size(), false);
    size_t count = 0;
    for (size_t start = 0; start < picture.rgb.size(); ++start) {
        if (seen[start] || picture.rgb[start] != colour) continue;
        ++count;
        std::vector<size_t> stack{start};
        seen[start] = true;
        while (!stack.empty()) {
            const size_t at = stack.back();
            stack.pop_back();
            const int x = int(at % size_t(picture.width)), y = int(at / size_t(picture.width));
            const std::pair<int, int> next[] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            for (const auto& [nx, ny] : next) {
                // Checked before the index is formed. Without it the right neighbour of a row's
                // last pixel would be the first pixel of the next row, and marks at opposite edges
                // would join.
                if (nx < 0 || ny < 0 || nx >= picture.width || ny >= picture.height) continue;
                const size_t i = size_t(ny) * size_t(picture.width) + size_t(nx);
                // Marked when pushed, not when popped, so that a pixel with several neighbours in
                // the mark goes on the stack once.
                if (!seen[i] && picture.rgb[i] == colour) seen[i] = true, stack.push_back(i);
            }
        }
    }
    return count;
}

// The SVG's paths filled in one colour, as cairo writes it (per cent of each channel), and
// how many shapes they hold together.
std::pair<size_t, size_t> svgmarks(const std::string& svg, uint32_t colour) {
    size_t paths = 0, shapes = 0;
    for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) {
        const std::string element = svg.substr(at, svg.find('>', at) - at);
        const size_t fill = element.find("fill:rgb(");
        // The space before d keeps the search from matching the end of an id attribute.
        const size_t d = element.find(" d=\"");
        if (fill == std::string::npos || d == std::string::npos) continue;
        double channels[3];
        // Each %% in the format stands for a literal per cent sign. A fill that is not written as
        // three percentages is passed over.
        if (std::sscanf(element.c_str() + fill, "fill:rgb(%lf%%,%lf%%,%lf%%)", &channels[0], &channels[1], &channels[2]) != 3)
            continue;
        uint32_t rgb = 0;
        // 100 per cent is 255, hence the 2.55. Rounding matters: 50.196078 per cent comes to just
        // under 128, which truncation would make 127, and the colour would not match. Red is
        // shifted in first, giving 0xRRGGBB.
        for (const double c : channels) rgb = rgb << 8 | uint32_t(std::lround(c * 2.55));
        if (rgb != colour) continue;
        ++paths;
        // A shape is a move followed by lines or curves; cairo moves back after closing one.
        char previous = 0;
        // Starts behind the four characters of the attribute's opening and looks at the command
        // letters alone. M L L Z M counts one shape, since the last move has no line after it; M L
        // Z M M L Z M counts two.
        for (size_t i = d + 4; i < element.size() && element[i] != '"'; ++i) {
            const char c = element[i];
            if (!std::isalpha(uint8_t(c))) continue;
            if (previous == 'M' && (c == 'L' || c == 'C')) ++shapes;
            previous = c;
        }
    }
    return {paths, shapes};
}

TEST(HistoryPlot, DrawsAMarkForEachRunInBothPanelsOfThePng) {
    const std::vector<history::run> runs = plotted(30);
    const history::drawing drawn = history::plot(pointers(runs), history::picture::png, "全部文章");
    ASSERT_EQ(drawn.error, "");
    EXPECT_EQ(drawn.warning, "") << "no CJK font: tools/deps.sh installs one";
    ASSERT_TRUE(drawn.bytes.starts_with("\x89PNG\r\n\x1A\n"));
    const std::string path = testing::TempDir() + "history_plot.png";
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before loadpng opens it.
    std::ofstream(path, std::ios::binary) << drawn.bytes;
    const auto picture = testing_support::loadpng(path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1200);
    EXPECT_EQ(picture->height, 760);
    // Ten long runs and twenty others, in two panels, and one of each in the legend.
    EXPECT_EQ(components(*picture, history::MARK_LONG), 2 * 10 + 1u);
    EXPECT_EQ(components(*picture, history::MARK_SHORT), 2 * 20 + 1u);
    std::filesystem::remove(path);
}

TEST(HistoryPlot, DrawsAPathForEachRunInTheSvg) {
    const std::vector<history::run> runs = plotted(30);
    const history::drawing drawn = history::plot(pointers(runs), history::picture::svg, "《一杯清茶》");
    ASSERT_EQ(drawn.error, "");
    ASSERT_TRUE(drawn.bytes.starts_with("<?xml")) << drawn.bytes.substr(0, 40);
    EXPECT_NE(drawn.bytes.find("<svg"), std::string::npos);
    EXPECT_NE(drawn.bytes.find("</svg>"), std::string::npos);
    // As many paths as shapes: with 30 runs each mark still has a path of its own.
    EXPECT_EQ(svgmarks(drawn.bytes, history::MARK_LONG), std::make_pair(2 * 10 + 1ul, 2 * 10 + 1ul));
    EXPECT_EQ(svgmarks(drawn.bytes, history::MARK_SHORT), std::make_pair(2 * 20 + 1ul, 2 * 20 + 1ul));
}

// Where runs crowd, the marks share paths, and every run still has its shape.
TEST(HistoryPlot, KeepsEveryRunWhereTheyCrowd) {
    const std::vector<history::run> runs = plotted(3000);
    const history::drawing drawn = history::plot(pointers(runs), history::picture::svg, "全部文章");
    ASSERT_EQ(drawn.error, "");
    const auto [longpaths, longshapes] = svgmarks(drawn.bytes, history::MARK_LONG);
    const auto [shortpaths, shortshapes] = svgmarks(drawn.bytes, history::MARK_SHORT);
    // 2001 long and 4001 short marks make 6002 shapes, which must fit in fewer than 50 paths.
    // Losing a single hidden mark would already fail the count.
    EXPECT_EQ(longshapes, 2 * 1000 + 1u);
    EXPECT_EQ(shortshapes, 2 * 2000 + 1u);
    EXPECT_LT(longpaths + shortpaths, 50u);
}

// The last extension decides, in capitals or not. A bare "png" has none, and .svg.txt ends in
// another.
TEST(HistoryPlot, TakesItsKindFromTheExtension) {
    EXPECT_EQ(history::picturekind("a.png"), history::picture::png);
    EXPECT_EQ(history::picturekind("/x/y.SVG"), history::picture::svg);
    EXPECT_EQ(history::picturekind("a.Png"), history::picture::png);
    EXPECT_EQ(history::picturekind("a.jpg"), std::nullopt);
    EXPECT_EQ(history::picturekind("png"), std::nullopt);
    EXPECT_EQ(history::picturekind(".svg.txt"), std::nullopt);
    // Without runs there is an error text rather than an empty picture.
    EXPECT_EQ(history::plot({}, history::picture::png, "").error, "no runs to draw");
}

// ---- the weak characters -------------------------------------------------------------------

std::vector<std::string> shippedtexts() {
    std::vector<std::string> texts;
    for (const auto& entry : std::filesystem::directory_iterator(VELMORIN_DATA)) {
        if (entry.path().extension() != ".qv") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being parsed as the
        // declaration of a function.
        const std::string gb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto utf8 = codec::gbtoutf8(gb);
        // ASSERT cannot be used in a function that returns a value, so a text that does not
        // convert is reported here and then left out.
        EXPECT_TRUE(utf8) << entry.path();
        if (utf8) texts.push_back(*utf8);
    }
    return texts;
}

// Counts by code point. Bytes that do not decode are gathered under 0, and the loop relies on the
// decoder giving a length of at least one for them too.
std::map<char32_t, size_t> counted(const std::string& utf8) {
    std::map<char32_t, size_t> times;
    for (std::string_view rest = utf8; !rest.empty();) {
        const codec::utf8char c = codec::decodeutf8(rest);
        ++times[c.codepoint.value_or(0)];
        rest.remove_prefix(c.length);
    }
    return times;
}

TEST(HistoryWeak, CountsTheChineseCharactersMissed) {
    std::vector<history::run> runs(3, goodrun());
    runs[0].missed = {{"茶", "查"}, {"水", "谁"}, {"茶", "x"}};
    runs[1].missed = {{"，", "。"}, {"a", "b"}, {"茶", " "}};  // marks and letters are not counted
    runs[2].missed = {{"水", "/"}, {"人", "入"}};
    // 茶 is missed twice in the first run and once in the second, 水 once in each of two, 人 once.
    // What was typed instead makes no difference, and the most missed comes first.
    const std::vector<history::missedcount> missed = history::mostmissed(pointers(runs));
    ASSERT_EQ(missed.size(), 3u);
    EXPECT_EQ(missed[0].character, U'茶');
    EXPECT_EQ(missed[0].times, 3u);
    EXPECT_EQ(missed[1].character, U'水');
    EXPECT_EQ(missed[1].times, 2u);
    EXPECT_EQ(missed[2].character, U'人');
}

// Characters of the shipped texts missed 30 times down to once: the text made holds every one,
// the most missed more often than the least, in sentences of the texts.
TEST(HistoryWeak, HoldsTheMostMissedCharactersMostOften) {
    const std::vector<std::string> texts = shippedtexts();
    ASSERT_GE(texts.size(), 14u);
    const std::u32string characters = U"茶缸爷馒饺蜂星港镇钟渔站骑脚灯雪湖桥碗夜窗鱼船叶旧表客针车信";
    std::vector<history::missedcount> missed;
    // Thirty characters with counts from 30 down to 1, so a lower index means missed more often.
    // The comparisons of means below rest on that order.
    for (size_t i = 0; i < characters.size(); ++i) missed.push_back({characters[i], characters.size() - i});
    const history::weak made = history::weaktext(missed, texts, 3000);
    const std::map<char32_t, size_t> times = counted(made.text);

    size_t model = 0;
    // Characters outside ASCII are the ones that count towards the length asked for, punctuation
    // included; line feeds do not.
    for (const auto& [c, n] : times) model += c >= 0x80 ? n : 0;
    EXPECT_GE(model, 3000u);
    // Whole sentences cannot stop at exactly 3000, so an overshoot of up to 200 is allowed.
    EXPECT_LE(model, 3200u);
    for (size_t i = 0; i < characters.size(); ++i) {
        const size_t n = times.count(characters[i]) ? times.at(characters[i]) : 0;
        // The counts reported must agree with an independent count of the text itself.
        EXPECT_EQ(made.times[i], n) << i;
        EXPECT_TRUE(made.found[i]) << i;
        EXPECT_GE(n, 1u) << i;
    }
    const auto mean = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += double(made.times[i]);
        return sum / double(to - from);
    };
    const size_t k = characters.size();
    // Means over groups, because a sentence brings in other characters of the list as well and
    // single neighbours may change places. The first five must exceed twice the last five, and the
    // thirds, ten characters each, must fall in order.
    EXPECT_GT(mean(0, 5), 2 * mean(k - 5, k));
    EXPECT_GT(mean(0, k / 3), mean(k / 3, 2 * k / 3));
    EXPECT_GT(mean(k / 3, 2 * k / 3), mean(2 * k / 3, k));
    for (size_t i = k - 10; i < k; ++i) EXPECT_GT(made.times[0], made.times[i]) << i;

    // Every line is made of the texts' sentences, each whole: none runs into the next.
    std::string all;
    for (const std::string& t : texts) all += t;
    const std::u32string ends = U"。！？；…", closers = U"”’」』）》";
    for (const std::string& line : lines(made.text)) {
        ASSERT_FALSE(line.empty());
        std::string sentence;
        char32_t previous = 0;
        for (std::string_view rest = line; !rest.empty();) {
            const codec::utf8char c = codec::decodeutf8(rest);
            const char32_t ch = c.codepoint.value_or(0);
            const bool after = ends.find(previous) != std::u32string::npos || closers.find(previous) != std::u32string::npos;
            // A new sentence begins at the first character that is neither an end mark nor a
            // closer, after one that is. So 。” and …… stay with the sentence before them. A closer
            // within a sentence, as in 《茶》, also cuts; the pieces are then shorter but must still
            // occur in the texts.
            if (after && ends.find(ch) == std::u32string::npos && closers.find(ch) == std::u32string::npos) {
                EXPECT_NE(all.find(sentence), std::string::npos) << sentence;
                sentence.clear();
            }
            sentence.append(rest.substr(0, c.length));
            previous = ch;
            rest.remove_prefix(c.length);
        }
        // The last sentence of a line has no character after it to trigger the check in the loop.
        EXPECT_NE(all.find(sentence), std::string::npos) << sentence;
    }
}

TEST(HistoryWeak, SaysWhichCharactersNoTextHolds) {
    // Not in order of count, on purpose for what follows: found, times and the names all keep the
    // order of this list.
    const std::vector<history::missedcount> missed = {{U'茶', 5}, {U'龘', 9}};
    const history::weak made = history::weaktext(missed, {"我喝茶。你喝水。\n"}, 100);
    EXPECT_EQ(made.found, (std::vector<bool>{true, false}));
    EXPECT_EQ(made.times[1], 0u);
    EXPECT_GE(made.times[0], 1u);
    // 你喝水 holds none of the missed characters, so it must not be used to fill up the length,
    // although one usable sentence is left for 100 characters.
    EXPECT_EQ(made.text.find("你喝水"), std::string::npos);
    const history::weaknames named = history::weaknamed(missed, made);
    // Each name is followed by the times missed and the times it occurs in the text made, so a
    // character no text holds shows 0 after the slash.
    EXPECT_EQ(named.most, "茶 5/" + std::to_string(made.times[0]) + ", 龘 9/0");
    EXPECT_EQ(named.absent, "龘");
    EXPECT_EQ(named.absents, 1u);
    // The third argument limits how many characters are named.
    EXPECT_EQ(history::weaknamed(missed, made, 1).most, "茶 5/" + std::to_string(made.times[0]));
    // When no sentence holds a missed character, the text stays empty instead of being filled with
    // others.
    EXPECT_TRUE(history::weaktext({{U'龘', 3}}, {"我喝茶。\n"}, 100).text.empty());
}

}  // namespace
