// Screens of the whole program against reviewed pictures, per build: the main menu after the
// name, the selection dialog, a test in progress, the quit dialog with and without warning.
#include <gtest/gtest.h>

#include <string>

#include "program_script.h"

namespace {

using namespace programtest;
using host::headless;

std::string screenname(const char* what) { return std::string("program-") + what + (HZBUILD ? "-hz" : "-uc"); }

void capture(headless& h, uint64_t after, const char* what) {
    h.after(after).call([what] { EXPECT_TRUE(testing_support::screenmatches(screenname(what))); });
}

TEST(ProgramScreens, FromTheNameToTheQuitDialog) {
    machine m;
    freshprogram(m);
    m.put("a.qv", practicefile(LINE_A));
    m.put("b.qv", practicefile(LINE_B));
    const std::string line = isfilea(listedtexts().at(0)) ? LINE_A : LINE_B;
    headless& h = m.host;
    entername(h);
    capture(h, 300'000, "menu");
    h.after(10'000).key(host::KEY_ENTER);
    capture(h, 300'000, "select");
    h.after(10'000).key(host::KEY_ENTER);
    // Right, wrong, right, a half-width key: the caret stands at the fifth place.
    const auto model = characters(line);
    h.after(300'000);
    typetext(h, model[0] + "晓" + model[2] + "a", 50'000);
    capture(h, HZBUILD ? 330'000 : 130'000, "typing");  // when the caret shows
    h.after(10'000).key(host::KEY_ESC);
    capture(h, 300'000, "quit-warning");
    h.after(10'000).key(host::KEY_ENTER);
    passtime(h.after(100'000), 600'000'000);
    h.after(10'000).key(host::KEY_ESC);
    capture(h, 300'000, "quit");
    h.after(10'000).key(host::KEY_TAB).after(100'000).key(host::KEY_ENTER);
    rest(h);
    EXPECT_EQ(m.run(velmorin), 0);
    EXPECT_TRUE(h.scriptdone());
}

}  // namespace
