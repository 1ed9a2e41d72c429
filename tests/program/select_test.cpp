// The test selection dialog: picking a practice file by keys, double click or "确定", leaving
// by Esc, and an empty list that starts no test.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "program_script.h"

namespace {

using namespace programtest;
using host::headless;

// The dialog's screen, the pointer shown.
struct SelectDialog : ProgramScreen {
    void SetUp() override {
        ProgramScreen::SetUp();
        mouseshow();
    }
};

// Two practice files, told apart by their lines.
struct SelectDialogOfTwoFiles : SelectDialog {
    void SetUp() override {
        SelectDialog::SetUp();
        m.put("a.qv", practicefile(LINE_A));
        m.put("b.qv", practicefile(LINE_B));
        // Both files must be in the folder before findtexts fills textnames and textcount. The
        // cases that choose position 1 need two entries, so a wrong count ends the test here
        // instead of reading past the list.
        findtexts("*.qv");
        ASSERT_EQ(textcount, 2);
        m.host.at(100'000);
    }
    // The model line of the file at position k of the list.
    std::string lineof(int k) const {
        // The order in which the two files are listed is not assumed: cases name a position, 0 or
        // 1, and isfilea tells which file stands there.
        return gb2312(isfilea(textnames[k]) ? LINE_A : LINE_B);
    }
    // Checks, once a run has started, which file it runs on; then quits the run.
    void expectrunon(int k) {
        // The check is only queued here and runs later, inside selectdialog(), so k is captured by
        // value: a reference would outlive this call. The delay counts from the last event queued,
        // the one that starts the run.
        m.host.after(400'000).call([this, k] {
            EXPECT_NE(textfile, nullptr);
            EXPECT_EQ(runstats.clockrunning, 1);
            EXPECT_EQ(std::string(linebuffer), lineof(k));
        });
        // Queued behind the check, so the run ends and the caller's selectdialog() can return.
        quitrun(m.host);
    }
    // Call it after selectdialog() has returned. Comparing with openbefore also catches a practice
    // file that was opened and left open.
    void expectclosedwithoutrun() {
        EXPECT_EQ(screenid, SCR_MAIN);
        EXPECT_EQ(focusindex, 0);
        EXPECT_EQ(runstats.clockrunning, 0);
        EXPECT_EQ(pc::openfiles(), openbefore);
    }
};

TEST_F(SelectDialogOfTwoFiles, TheDialogStartsATestOnTheChosenFile) {
    const struct {
        const char* what;
        int file;
        std::function<void(headless&)> script;
    } cases[] = {
        {"Enter in the list", 0, [](headless& h) { h.after(100'000).key(host::KEY_ENTER); }},
        {"Down, Enter", 1,
         [](headless& h) { h.after(100'000).key(host::KEY_DOWN).after(50'000).key(host::KEY_ENTER); }},
        {"End, Up, Enter", 0,
         [](headless& h) {
             // With two files End goes to position 1 and Up back to 0, so the first file is
             // expected.
             h.after(100'000).key(host::KEY_END).after(50'000).key(host::KEY_UP);
             h.after(50'000).key(host::KEY_ENTER);
         }},
        {"Tab to 确定, Enter", 0,
         [](headless& h) { h.after(100'000).key(host::KEY_TAB).after(50'000).key(host::KEY_ENTER); }},
        {"a double click on the second row", 1,
         [](headless& h) {
             // The second press comes 150'000 after the first, on the same spot, and must start
             // the run without Enter or 确定.
             h.after(100'000).mouse(300, 188, 1).after(50'000).mouse(300, 188, 0);
             h.after(100'000).mouse(300, 188, 1).after(50'000).mouse(300, 188, 0);
         }},
        {"a click on the second row, then 确定", 1,
         [](headless& h) {
             // This single click may only select the row; the press on 确定, 850'000 after the first
             // one, starts the run.
             h.after(100'000).mouse(300, 188, 1).after(50'000).mouse(300, 188, 0);
             h.after(800'000).mouse(200, 280, 1).after(50'000).mouse(200, 280, 0);
         }},
        {"a press on 确定 while the list has the focus", 0,
         [](headless& h) { h.after(100'000).mouse(200, 280, 1).after(80'000).mouse(200, 281, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything is queued before selectdialog(), which blocks until the run is over. For
        // "Down, Enter" that means Down at 100'000, Enter 50'000 later and the check 400'000 after
        // Enter.
        c.script(m.host);
        expectrunon(c.file);
        selectdialog();
        EXPECT_EQ(screenid, SCR_MAIN);
        EXPECT_EQ(focusindex, 0);
        EXPECT_EQ(textfile, nullptr);
        EXPECT_EQ(pc::openfiles(), openbefore);
        m.host.after(300'000);
    }
}

TEST_F(SelectDialogOfTwoFiles, EscClosesWithoutATestAndPutsTheScreenBack) {
    const auto before = host::capturecolours();
    m.host.after(100'000).call([] {
        EXPECT_EQ(screenid, SCR_SELECT);
        EXPECT_EQ(focusindex, 0);
        EXPECT_EQ(listbox.selected, 0);
        // last is the index of the last row, so two files give 1.
        EXPECT_EQ(listbox.last, 1);
    });
    m.host.after(10'000).key(host::KEY_ESC);
    selectdialog();
    expectclosedwithoutrun();
    EXPECT_TRUE(host::capturecolours() == before);

    // Esc on the button, after the selection moved: the next opening starts at the top again.
    m.host.after(100'000).key(host::KEY_DOWN).after(50'000).key(host::KEY_TAB);
    m.host.after(50'000).key(host::KEY_ESC);
    selectdialog();
    expectclosedwithoutrun();
    // Down had moved the selection to 1 before the Esc. If it were kept, this check would fail and
    // the Enter below would start the second file instead of the first.
    m.host.after(100'000).call([] { EXPECT_EQ(listbox.selected, 0); });
    m.host.after(10'000).key(host::KEY_ENTER);
    expectrunon(0);
    selectdialog();
}

TEST_F(SelectDialogOfTwoFiles, ReleasingAPressOnConfirmElsewhereLeavesTheDialogOpenOnTheButton) {
    // The second mouse event still has the button down: the pointer is dragged off 确定 and released
    // elsewhere. The press alone moves the focus to the button, hence focusindex 1 below.
    m.host.after(100'000).mouse(200, 280, 1).after(80'000).mouse(100, 400, 1);
    m.host.after(80'000).mouse(100, 400, 0);
    m.host.after(200'000).call([] {
        EXPECT_EQ(screenid, SCR_SELECT);
        EXPECT_EQ(focusindex, 1);
        EXPECT_EQ(runstats.clockrunning, 0);
    });
    m.host.after(10'000).key(host::KEY_ESC);
    selectdialog();
    expectclosedwithoutrun();
}

// While the left button is held outside the list, the list is not drawn again on every pass.
TEST_F(SelectDialogOfTwoFiles, APressHeldOutsideTheListDoesNotRedrawIt) {
    uint64_t drawn = 0;
    m.host.after(100'000).mouse(100, 400, 1);
    // Sampled 100'000 after the press, so drawing caused by the press itself is not counted; over
    // the next 300'000 the counter must stand still.
    m.host.after(100'000).call([&] { drawn = pc::videochanges(); });
    m.host.after(300'000).call([&] {
        EXPECT_EQ(pc::videochanges(), drawn);
        EXPECT_EQ(focusindex, 0);
    });
    m.host.after(10'000).mouse(100, 400, 0).after(100'000).key(host::KEY_ESC);
    selectdialog();
    expectclosedwithoutrun();
}

TEST_F(SelectDialog, AnEmptyListStartsNoTest) {
    // No script sends Esc or quits a run, so Enter and 确定 must close the dialog by themselves even
    // when there is nothing to start.
    const struct {
        const char* what;
        std::function<void(headless&)> script;
    } cases[] = {
        {"Enter in the list", [](headless& h) { h.after(100'000).key(host::KEY_ENTER); }},
        {"Down, Enter", [](headless& h) { h.after(100'000).key(host::KEY_DOWN).after(50'000).key(host::KEY_ENTER); }},
        {"确定", [](headless& h) { h.after(100'000).key(host::KEY_TAB).after(50'000).key(host::KEY_ENTER); }},
        {"a click on the empty list and on 确定",
         [](headless& h) {
             h.after(100'000).mouse(300, 170, 1).after(50'000).mouse(300, 170, 0);
             h.after(100'000).mouse(200, 280, 1).after(50'000).mouse(200, 280, 0);
         }},
    };
    m.host.at(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.script(m.host);
        selectdialog();
        EXPECT_EQ(screenid, SCR_MAIN);
        EXPECT_EQ(focusindex, 0);
        EXPECT_EQ(runstats.clockrunning, 0);
        EXPECT_EQ(textfile, nullptr);
        EXPECT_EQ(pc::openfiles(), openbefore);
    }
}

}  // namespace
