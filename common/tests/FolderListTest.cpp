// Folder listing on a temporary tree: hidden entries, a folder named like a file, nested
// folders, link loops, duplicates.
#include <common/FolderList.h>
#include <gtest/gtest.h>
#include <platform/Unicode.h>
#include <unistd.h>

#include "FileTestSupport.h"

namespace folder_list_test {

using qs::platform::Utf8ToUtf16;

// Checks the folder listing functions against a small tree that is written before each test, and
// checks file masks without a tree. Expected results go through Full, which keeps the order of its
// names, so comparing arrays checks the sorting as well as the content. The listing functions
// append to the array they are given, and several tests reuse or prefill an array to show what
// happens to entries already there.
class FolderList : public qs::test::TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    // Writing inner.pdf below it makes "x.pdf" a folder, so it can match as an entry and be
    // searched as well.
    for (const char* file : {"in/b.pdf", "in/A.pdf", "in/c.txt", "in/.hidden.pdf",
                             "in/.profile.pdf", "in/x.pdf/inner.pdf", "in/sub/d.PDF",
                             "in/sub/deeper/e.pdf", "in/.hid/f.pdf", "in/sub/.g/h.pdf"}) {
      Write(file, "%PDF");
    }
  }

  CStringArray Full(std::initializer_list<const char*> names) const {
    CStringArray paths;
    for (const char* name : names) paths.push_back(Path(name));
    return paths;
  }
};

TEST_F(FolderList, FolderEntriesFirstThenSubfoldersInNameOrder) {
  CStringArray list;
  // Each subfolder is finished before the next one starts, so sub/deeper comes before the content
  // of x.pdf.
  ListFilesWithExtension(Path("in").c_str(), "pdf", list, true);
  // Folders match like files ("x.pdf"); hidden files and folders are left out.
  const CStringArray expected = Full({"in/A.pdf", "in/b.pdf", "in/x.pdf", "in/sub/d.PDF",
                                      "in/sub/deeper/e.pdf", "in/x.pdf/inner.pdf"});
  EXPECT_EQ(list, expected);

  // Listing again, or the same folder written with a trailing separator and blanks, adds
  // nothing.
  ListFilesWithExtension(Path("in").c_str(), "pdf", list, true);
  ListFilesWithExtension((" " + Path("in") + "/ ").c_str(), "PDF", list, true);
  EXPECT_EQ(list, expected);

  // An entry already in the array must stay in front, so the results start at index 1.
  CStringArrayW wide = {u"kept"};
  ListFilesWithExtensionW(Utf8ToUtf16(Path("in/")).c_str(), u"pdf", wide, true);
  ASSERT_EQ(wide.size(), expected.size() + 1);
  EXPECT_EQ(wide[0], u"kept");
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(wide[i + 1], Utf8ToUtf16(expected[i]));

  CStringArray flat;
  ListFilesMatching(Path("in").c_str(), "*.pdf", flat, false);
  EXPECT_EQ(flat, Full({"in/A.pdf", "in/b.pdf", "in/x.pdf"}));
  // The array still holds the three matches from above. c.txt is added behind them: "?" takes the
  // "c" and "*" the "xt".
  ListFilesMatching(Path("in").c_str(), "?.t*", flat, false);
  EXPECT_EQ(flat.back(), Path("in/c.txt"));
}

TEST_F(FolderList, NothingForMissingFoldersAndFiles) {
  CStringArray list;
  ListFilesWithExtension(Path("missing").c_str(), "pdf", list, true);
  ListFilesWithExtension(Path("in/c.txt").c_str(), "pdf", list, true);
  ListFilesWithExtension(nullptr, "pdf", list, true);
  ListFilesMatching("", "*", list, true);
  CStringArrayW wide;
  // This folder exists; it is the empty mask that matches nothing.
  ListFilesMatchingW(Utf8ToUtf16(Path("in")).c_str(), u"", wide, true);
  ListSubfolders(Utf8ToUtf16(Path("missing")).c_str(), wide);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(wide.empty());
}

TEST_F(FolderList, LinkLoopsAreListedOnce) {
  // The link leads from in/sub back up to in, so following it without a check would go round and
  // round.
  ASSERT_EQ(symlink(Path("in").c_str(), Path("in/sub/back").c_str()), 0);
  CStringArray list;
  ListFilesMatching(Path("in").c_str(), "*", list, true);
  // "back" is an entry of sub, but the folder it leads to was listed already.
  EXPECT_EQ(list,
            Full({"in/A.pdf", "in/b.pdf", "in/c.txt", "in/sub", "in/x.pdf", "in/sub/back",
                  "in/sub/d.PDF", "in/sub/deeper", "in/sub/deeper/e.pdf", "in/x.pdf/inner.pdf"}));
}

TEST_F(FolderList, Subfolders) {
  // Only direct subfolders are listed: sub/deeper and the hidden .hid are not in the result.
  CStringArrayW list = {u"kept"};
  ListSubfolders(Utf8ToUtf16(Path("in")).c_str(), list);
  ListSubfolders(Utf8ToUtf16(Path("in") + "/").c_str(), list);  // no duplicate guard
  EXPECT_EQ(list,
            (CStringArrayW{u"kept", Utf8ToUtf16(Path("in/sub")), Utf8ToUtf16(Path("in/x.pdf")),
                           Utf8ToUtf16(Path("in/sub")), Utf8ToUtf16(Path("in/x.pdf"))}));
}

TEST(FileMask, WildcardsIgnoreCase) {
  EXPECT_TRUE(MatchesFileMask("Report.PDF", "*.pdf"));
  EXPECT_TRUE(MatchesFileMask("caf\xC3\x89.txt", "CAF\xC3\xA9.*"));
  EXPECT_TRUE(MatchesFileMask("readme", "*.*"));
  // The two "?" take "me", and ".*" then accepts a name without a dot.
  EXPECT_TRUE(MatchesFileMask("readme", "read??.*"));
  EXPECT_TRUE(MatchesFileMask("a.b.c", "*.c"));
  EXPECT_FALSE(MatchesFileMask("a.pdfx", "*.pdf"));
  // A "?" stands for exactly one character, so this mask covers five of the six letters.
  EXPECT_FALSE(MatchesFileMask("readme", "read?"));
}

}  // namespace folder_list_test
