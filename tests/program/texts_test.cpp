// The practice texts: the file table, the random line start and the 60-byte model lines,
// read through the DOS text stream, and files that cannot supply a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "pc/pc.h"
#include "shell/shell.h"
#include "support/harness.h"
#include "typing/typing.h"

namespace {

using testing_support::gb2312;

// Ten characters of one kind: 20 model bytes that tell which line they came from.
std::string row(const char* hanzi) {
    std::string one = gb2312(hanzi), out;
    for (int i = 0; i < 10; ++i) out += one;
    return out;
}
const std::string L1 = row("一"), L2 = row("二"), L3 = row("三"), L4 = row("四");

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

class Texts : public ::testing::Test {
protected:
    void SetUp() override { resetprogram(); }
    void TearDown() override {
        if (textfile) dosclose(textfile);
        textfile = nullptr;
    }

    // Opens the bytes as the run's practice text and makes randomstart's draw land on
    // `offset`. The draw is taken modulo the text's length: the whole file, or up to and
    // including its first Ctrl-Z.
    void start(const std::string& bytes, long offset) {
        m.put("T.QV", bytes);
        const size_t ctrlz = bytes.find('\x1A');
        const long length = long(ctrlz == std::string::npos ? bytes.size() : ctrlz + 1);
        unsigned seed = 0;
        bool found = length == 0;
        for (unsigned s = 0; s < 65536 && !found; ++s) {
            dossrand(s);
            if (dosrand() % length == offset) {
                seed = s;
                found = true;
            }
        }
        ASSERT_TRUE(found) << "no seed gives offset " << offset;
        startseed("T.QV", seed);
    }

    // Opens the file as the run's practice text and runs randomstart with the seed: the seed
    // is the calendar time's low 16 bits, so the clock is set to it.
    void startseed(const char* name, unsigned seed) {
        // Move the wall clock on by the seconds that bring its low 16 bits to the seed.
        pc::wallclock w{2026, 12, 22, 0, 0, 0, 0, 0};
        m.host.setwallstart(w);
        const unsigned k = (seed - calendartime()) & 0xFFFF;
        w.hour = int(k / 3600);
        w.minute = int(k / 60 % 60);
        w.second = int(k % 60);
        m.host.setwallstart(w);
        textfile = dosopen(name, "r");
        ASSERT_NE(textfile, nullptr);
        ASSERT_EQ(calendartime() & 0xFFFF, seed);
        randomstart();
    }

    std::string line() {
        fetchline();
        return std::string(linebuffer);
    }

    testing_support::machine m;
};

// The random start rule: the line end after the drawn offset is consumed, the run starts
// on the line after it, and the end of the file wraps to its beginning.
TEST_F(Texts, RunStartsAfterTheFirstLineEndFromTheRandomOffset) {
    const std::string file = L1 + "\n" + L2 + "\n" + L3 + "\n" + L4 + "\n";  // lines at 0, 21, 42, 63
    struct Case {
        long offset;
        std::string first;
    } cases[] = {
        {0, L2 + L3 + L4},   // on the first byte of a line: that line is skipped
        {21, L3 + L4 + L1},
        {20, L2 + L3 + L4},  // on a line feed: it is the line end
        {70, L1 + L2 + L3},  // in the last line: its line end is the file's last byte
        {83, L1 + L2 + L3},  // on that last byte: the first line starts the run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        start(file, c.offset);
        EXPECT_EQ(modeltextfound, 1);
        EXPECT_EQ(line(), c.first);
        dosclose(textfile);
        textfile = nullptr;
    }
}

TEST_F(Texts, LastLineWithoutLineEndWrapsToTheSecondLine) {
    start(L1 + "\n" + L2 + "\n" + L3, 50);
    EXPECT_EQ(line(), L2 + L3 + L1);
    EXPECT_EQ(line(), L2 + L3 + L1);
}

// Soft line ends, carriage returns dropped by the text stream, and Ctrl-Z as its end.
TEST_F(Texts, LineEndsAsTheTextStreamDeliversThem) {
    struct Case {
        const char* what;
        std::string file;
        long offset;
        std::string first;
    } cases[] = {
        {"8D 8A ends a line", L1 + "\x8D\x8A" + L2 + "\n" + L3 + "\n", 0, L2 + L3 + L1},
        {"8D 0A does not", L1 + "\n" + L2 + "\x8D\n" + L3 + "\n" + L4 + "\n", 21, L4 + L1 + L2},
        {"the byte after 8D is not examined", L1 + "\n" + L2 + "\x8D\x8D\x8A" + L3 + "\n" + L4 + "\n",
         21, L4 + L1 + L2},
        {"CR LF", L1 + "\r\n" + L2 + "\r\n" + L3 + "\r\n", 3, L2 + L3 + L1},
        {"8D CR 8A is 8D 8A once CR is dropped", L1 + "\x8D\r\x8A" + L2 + "\n" + L3 + "\n", 0,
         L2 + L3 + L1},
        {"Ctrl-Z ends the stream: both readers wrap there", L1 + "\n" + L2 + "\n\x1A" + L3 + "\n", 5,
         L2 + L1 + L2},
        {"Ctrl-Z before the line end: the search wraps", L1 + "\x1A\n" + L2 + "\n", 5, L1 + L1 + L1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.file, c.offset);
        EXPECT_EQ(line(), c.first);
        dosclose(textfile);
        textfile = nullptr;
    }
}

// The text behind a Ctrl-Z is never used, wherever the random draw falls: behind the
// Ctrl-Z of this file lies five times as much as before it.
TEST_F(Texts, NothingBehindAMidFileCtrlZIsEverRead) {
    std::string tail;
    for (int i = 0; i < 5; ++i) tail += L3 + "\n" + L4 + "\n";
    const std::string file = L1 + "\n" + L2 + "\n\x1A" + tail;  // Ctrl-Z at 42
    m.put("Z.QV", file);
    int behind = 0;  // seeds whose draw over the whole file falls behind the Ctrl-Z
    std::set<std::string> firstlines;
    for (unsigned seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE(seed);
        dossrand(seed);
        behind += dosrand() % long(file.size()) > 42;
        startseed("Z.QV", seed);
        ASSERT_EQ(modeltextfound, 1);
        const std::string first = line();
        firstlines.insert(first);
        ASSERT_TRUE(first == L1 + L2 + L1 || first == L2 + L1 + L2) << "text from behind the Ctrl-Z";
        ASSERT_EQ(line(), first == L1 + L2 + L1 ? L2 + L1 + L2 : L1 + L2 + L1);
        dosclose(textfile);
        textfile = nullptr;
    }
    EXPECT_GT(behind, 200);
    EXPECT_EQ(firstlines.size(), 2u) << "both lines before the Ctrl-Z can start a run";
}

// A Ctrl-Z as the last byte, as DOS editors leave it, changes nothing: for every seed the
// run starts where it starts when that last byte is an ordinary one that ends no line.
TEST_F(Texts, ACtrlZAtTheEndDrawsAsAnyLastByte) {
    const std::string text = L1 + "\n" + L2 + "\n" + L3 + "\n" + L4;
    m.put("Z.QV", text + "\x1A");
    m.put("X.QV", text + "x");
    for (unsigned seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE(seed);
        startseed("Z.QV", seed);
        const std::string withctrlz = line();
        dosclose(textfile);
        startseed("X.QV", seed);
        EXPECT_EQ(line(), withctrlz);
        dosclose(textfile);
        textfile = nullptr;
    }
}

// Model bytes are A0h and above, collected one by one across ASCII, line ends and lines;
// with no line end at all the run starts at the beginning.
TEST_F(Texts, ModelBytesAreA0AndAboveAndWrapInsideALine) {
    const std::string file = "\xA0\x9F" "ab \t\x80\xB0\xA1" "12\x7F\xFF\x9F\xC1";
    const std::string model = "\xA0\xB0\xA1\xFF\xC1";
    std::string expected;
    while (expected.size() < 60) expected += model;
    expected.resize(60);
    for (long offset : {0L, 6L, long(file.size() - 1)}) {
        SCOPED_TRACE(offset);
        start(file, offset);
        EXPECT_EQ(modeltextfound, 1);
        EXPECT_EQ(line(), expected);
        EXPECT_EQ(line(), expected);  // twelve whole rounds: the next line starts a round too
        dosclose(textfile);
        textfile = nullptr;
    }
}

TEST_F(Texts, ChineseAmongAsciiRunsTogether) {
    const std::string file = "Chapter 1\n" + gb2312("春眠不觉晓，处处闻啼鸟。") + "\nabc " + gb2312("夜来风雨声") +
                             " 123\n" + gb2312("花落知多少") + "\n";
    start(file, 0);
    std::string model = gb2312("春眠不觉晓，处处闻啼鸟。夜来风雨声花落知多少");
    std::string expected;
    while (expected.size() < 60) expected += model;
    expected.resize(60);
    EXPECT_EQ(line(), expected);
}

// Files that cannot supply a model line: none may crash or hang, and none starts a run.
TEST_F(Texts, FilesWithoutModelTextAreReportedAndGiveEmptyLines) {
    struct Case {
        const char* what;
        std::string file;
        long offset;
    } cases[] = {
        {"empty", "", 0},
        {"ASCII only", "abc\ndef\n", 4},
        {"bytes 80h to 9Fh only", "\x80\x9F\n\x9F\x90", 2},
        {"no line end and no model byte", "abcdef", 3},
        {"model text only behind a Ctrl-Z", "ab\n\x1A" + L1 + "\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.file, c.offset);
        EXPECT_EQ(modeltextfound, 0);
        EXPECT_EQ(line(), "");
        EXPECT_EQ(line(), "");
        dosclose(textfile);
        textfile = nullptr;
    }
}

TEST_F(Texts, FileWithModelTextButNoLineEndStartsAtItsBeginning) {
    const std::string file = L1 + L2 + L3 + L4;
    for (long offset : {0L, 1L, 35L, 79L}) {
        SCOPED_TRACE(offset);
        start(file, offset);
        EXPECT_EQ(modeltextfound, 1);
        EXPECT_EQ(line(), L1 + L2 + L3);
        EXPECT_EQ(line(), L4 + L1 + L2);
        dosclose(textfile);
        textfile = nullptr;
    }
}

TEST_F(Texts, FindTextsCollectsMatchingFilesAndAppends) {
    m.put("A.QV", L1);
    m.put("B.QV", L2);
    m.put("NOTES.TXT", "x");
    findtexts("*.qv");
    ASSERT_EQ(textcount, 2);
    std::set<std::string> names = {upper(textnames[0]), upper(textnames[1])};
    EXPECT_EQ(names, (std::set<std::string>{"A.QV", "B.QV"}));
    findtexts("*.qv");  // a second call appends
    ASSERT_EQ(textcount, 4);
    EXPECT_EQ(upper(textnames[2]) + upper(textnames[3]), upper(textnames[0]) + upper(textnames[1]));
}

TEST_F(Texts, FindTextsKeepsAtMostAHundredNames) {
    for (int i = 0; i < 105; ++i) m.put("T" + std::to_string(i) + ".QV", L1);
    findtexts("*.qv");
    ASSERT_EQ(textcount, TEXTSLOTS);
    std::set<std::string> names;
    for (int i = 0; i < TEXTSLOTS; ++i) {
        ASSERT_NE(textnames[i], nullptr);
        names.insert(upper(textnames[i]));
    }
    EXPECT_EQ(names.size(), size_t(TEXTSLOTS));
    findtexts("*.qv");  // full: nothing more is written
    EXPECT_EQ(textcount, TEXTSLOTS);
}

TEST_F(Texts, ResetForgetsTheTable) {
    m.put("A.QV", L1);
    findtexts("*.qv");
    modeltextfound = 1;
    linebuffer[0] = 'x';
    resettexts();
    EXPECT_EQ(textcount, 0);
    EXPECT_EQ(textnames[0], nullptr);
    EXPECT_EQ(modeltextfound, 0);
    EXPECT_EQ(linebuffer[0], 0);
}

}  // namespace
