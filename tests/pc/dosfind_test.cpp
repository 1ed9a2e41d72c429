// DOS directory search: wildcards, case, what attribute 0 finds, GB2312 names and order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

using testing_support::gb2312;

// Gathers the names in the order the search hands them out, so a comparison with a list checks
// order as well as content. A first search that fails gives an empty list, so no match and a
// refused pattern look alike here.
std::vector<std::string> findall(const char* pattern, int attrib = FA_NORMAL) {
    std::vector<std::string> names;
    findrecord r;
    for (int found = findfirst(pattern, &r, attrib); found == 0; found = findnext(&r))
        names.push_back(r.name);
    return names;
}

using names = std::vector<std::string>;

// A fresh machine for each test, so files put by one are never found by another.
struct DosFind : ::testing::Test {
    testing_support::machine pc;
};

TEST_F(DosFind, WildcardsFollowTheDosRules) {
    for (const char* n : {"a.qv", "B.QV", "long name.qv", "x.qvx", "qv", "c.d.qv", "ab.q", "noext",
                          "y.Qv"})
        pc.put(n, "x");
    // The expected lists are in byte order, not in the order of creation: B.QV (0x42) comes before
    // a.qv (0x61), although matching ignores case. The extension starts at the last dot, so c.d.qv
    // matches *.qv, while qv, with no dot, does not.
    struct { const char* pattern; names expected; } cases[] = {
        {"*.qv", {"B.QV", "a.qv", "c.d.qv", "long name.qv", "y.Qv"}},
        {"*.QV", {"B.QV", "a.qv", "c.d.qv", "long name.qv", "y.Qv"}},
        {"?.qv", {"B.QV", "a.qv", "y.Qv"}},
        {"a?.q*", {"a.qv", "ab.q"}},  // '?' also matches nothing at the field's end
        {"*.q?", {"B.QV", "a.qv", "ab.q", "c.d.qv", "long name.qv", "y.Qv"}},
        {"*", {"noext", "qv"}},  // no extension in the pattern: names without one
        {"*.*", {"B.QV", "a.qv", "ab.q", "c.d.qv", "long name.qv", "noext", "qv", "x.qvx", "y.Qv"}},
        {"NOEXT", {"noext"}},
        {"*.txt", {}},
        {"sub/*.qv", {}},
        {"..\\*.qv", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(findall(c.pattern), c.expected) << c.pattern;
}

TEST_F(DosFind, AttributeZeroFindsOrdinaryFilesOnly) {
    pc.put("file.qv", "12345");
    pc.put(".hidden.qv", "x");
    std::filesystem::create_directory(pc.dir / "dir.qv");
    // A link is judged by what it points to: the one to a directory is left out, the one to a file
    // is listed under its own name, and the dangling one has no file to offer.
    std::filesystem::create_symlink(pc.dir / "dir.qv", pc.dir / "linkdir.qv");
    std::filesystem::create_symlink(pc.dir / "file.qv", pc.dir / "linkfile.qv");
    std::filesystem::create_symlink(pc.dir / "gone", pc.dir / "dangling.qv");
    EXPECT_EQ(findall("*.qv"), (names{"file.qv", "linkfile.qv"}));
    findrecord r;
    ASSERT_EQ(findfirst("file.qv", &r, FA_NORMAL), 0);
    EXPECT_EQ(r.size, 5u);
    EXPECT_EQ(r.attrib & 0x10, 0);
    EXPECT_EQ(findnext(&r), -1);
    EXPECT_EQ(findnext(&r), -1);  // stays finished
}

TEST_F(DosFind, HostNamesAreHandedOutInGb2312AndOpenBack) {
    pc.put("春节饺子.qv", "jiaozi");
    pc.put("火车远行.qv", "huoche");
    pc.put("\xFF\xFE.qv", "raw");  // no GB2312 form: handed out as its bytes
    pc.put("\xB4\xBA.qv", "chun");   // GB2312 already, not UTF-8: also as it is
    names found = findall("*.qv");
    names expected{gb2312("春节饺子.qv"), gb2312("火车远行.qv"), "\xB4\xBA.qv", "\xFF\xFE.qv"};
    // Strings compare as unsigned bytes, which is the order the search must give. The bare
    // \xB4\xBA.qv comes before the longer name with the same first two bytes, because its dot
    // (0x2E) is below any GB2312 byte.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    for (const auto& n : found) {
        dosfile* f = dosopen(n.c_str(), "rb");
        ASSERT_NE(f, nullptr) << n;
        // Every file put here starts with a nonzero byte, so a positive value shows that the
        // listed name leads back to a file with content.
        EXPECT_GT(dosgetc(f), 0);
        dosclose(f);
    }
}

TEST_F(DosFind, NamesLongerThanTheRecordAreSkipped) {
    std::string fits(76, 'n'), toolong(77, 'n');
    pc.put(fits + ".qv", "x");     // 79 bytes
    pc.put(toolong + ".qv", "x");  // 80 bytes: no room for the terminator
    // The longer name is passed over whole, not cut to fit: a shortened name would open nothing.
    EXPECT_EQ(findall("*.qv"), names{fits + ".qv"});
}

TEST_F(DosFind, SearchesRunSideBySide) {
    pc.put("a.qv", "x");
    pc.put("b.qv", "x");
    pc.put("c.dat", "x");
    findrecord one, two;
    // The second search starts while the first is still under way; the first must then go on to
    // b.qv, so its position cannot be shared between records.
    ASSERT_EQ(findfirst("*.qv", &one, FA_NORMAL), 0);
    ASSERT_EQ(findfirst("*.dat", &two, FA_NORMAL), 0);
    EXPECT_STREQ(two.name, "c.dat");
    ASSERT_EQ(findnext(&one), 0);
    EXPECT_STREQ(one.name, "b.qv");
    EXPECT_EQ(findnext(&two), -1);
    EXPECT_EQ(findnext(&one), -1);
    findrecord stray;  // a record that belongs to no search finds nothing
    EXPECT_EQ(findnext(&stray), -1);
}

TEST_F(DosFind, EmptyOrMissingDirectoryFindsNothing) {
    EXPECT_EQ(findall("*.qv"), names{});
    // The folder does not exist, and opening for writing must fail rather than create it.
    pc.poweron({.directory = (pc.dir / "nowhere").string()});
    EXPECT_EQ(findall("*.*"), names{});
    EXPECT_EQ(dosopen("x", "wb"), nullptr);
}

}  // namespace
