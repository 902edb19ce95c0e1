// Unique names on disk and in name sets, and the writable-folder test.
#include <common/UniqueNames.h>
#include <gtest/gtest.h>
#include <platform/Unicode.h>
#include <unistd.h>

#include "FileTestSupport.h"

namespace unique_names_test {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

class UniqueNames : public qs::test::TempHomeTest {
 protected:
  // Gives the UTF-16 form of a path below the test's folder, so wide results can be compared with
  // whole paths.
  CStringW W(const std::string& relative) const { return Utf8ToUtf16(Path(relative)); }
};

TEST_F(UniqueNames, FilesOnDisk) {
  Write("out/a.pdf", "");
  Write("out/a_1.pdf", "");
  CStringW wide = W("out/a.pdf");
  EXPECT_TRUE(MakeUniqueFileName(wide));
  EXPECT_EQ(wide, W("out/a_2.pdf"));
  // The bracketed form counts on its own: a_1.pdf is taken, yet a (1).pdf is free, so the counter
  // starts at 1.
  CString narrow = Path("out/a.pdf");
  EXPECT_TRUE(MakeUniqueFileNameParensA(narrow));
  EXPECT_EQ(narrow, Path("out/a (1).pdf"));
  narrow = Path("out/free.pdf");
  EXPECT_TRUE(MakeUniqueFileNameA(narrow));
  EXPECT_EQ(narrow, Path("out/free.pdf"));

  // A name without an extension gets the counter at its end, also below a folder with a point.
  Write("v1.2/name", "");
  // The only point belongs to the folder v1.2. Taking it for the start of an extension would put
  // the counter inside the folder's name.
  wide = W("v1.2/name");
  EXPECT_TRUE(MakeUniqueFileNameParens(wide));
  EXPECT_EQ(wide, W("v1.2/name (1)"));
  narrow = Path("v1.2/name");
  EXPECT_TRUE(MakeUniqueFileNameA(narrow));
  EXPECT_EQ(narrow, Path("v1.2/name_1"));
  // A dangling link is something that exists.
  ASSERT_EQ(symlink(Path("nowhere").c_str(), Path("out/link.pdf").c_str()), 0);
  narrow = Path("out/link.pdf");
  MakeUniqueFileNameA(narrow);
  EXPECT_EQ(narrow, Path("out/link_1.pdf"));
}

TEST_F(UniqueNames, CreatedFilesClaimTheirNameExclusively) {
  Write("out/a.pdf", "keep");
  ASSERT_EQ(symlink(Path("target.pdf").c_str(), Path("out/a_1.pdf").c_str()), 0);
  CString path = Path("out/a.pdf");
  // Unlike the MakeUnique calls, this one creates the file it names. a.pdf exists and a_1.pdf is a
  // link, so a_2.pdf is the first name it can claim.
  EXPECT_TRUE(CreateUniqueFileA(path));
  EXPECT_EQ(path, Path("out/a_2.pdf"));  // the dangling link is not written through
  EXPECT_FALSE(Exists("target.pdf"));
  EXPECT_EQ(Read("out/a.pdf"), "keep");
  CStringW wide = W("out/a.pdf");
  EXPECT_TRUE(CreateUniqueFile(wide, true));
  EXPECT_EQ(wide, W("out/a (1).pdf"));
  EXPECT_TRUE(Exists("out/a (1).pdf"));
  path = Path("missing/a.pdf");
  EXPECT_FALSE(CreateUniqueFileA(path));
  EXPECT_EQ(path, Path("missing/a.pdf"));
}

TEST_F(UniqueNames, FoldersOnDisk) {
  CString narrow = Path("out") + "/";
  EXPECT_TRUE(MakeUniqueFolderNameA(narrow));
  EXPECT_EQ(narrow, Path("out") + "/");
  // The narrow call treats a regular file as a taken name and moves on to out_1, while the wide
  // call below looks at folders alone and keeps out. Writing this file also relies on the earlier
  // call having only chosen a name, not created the folder.
  Write("out", "a file");
  narrow = Path("out") + "/";
  EXPECT_TRUE(MakeUniqueFolderNameA(narrow));
  EXPECT_EQ(narrow, Path("out_1") + "/");
  CStringW wide = W("out") + u"/";
  EXPECT_TRUE(MakeUniqueFolderName(wide));  // only folders count
  EXPECT_EQ(wide, W("out") + u"/");
  MakeFolder("dir");
  MakeFolder("dir_1");
  wide = W("dir");
  EXPECT_TRUE(MakeUniqueFolderName(wide));
  EXPECT_EQ(wide, W("dir_2") + u"/");
  narrow = R"(C:\out\)";  // a stored Windows-style folder keeps its separator
  EXPECT_TRUE(MakeUniqueFolderNameA(narrow));
  EXPECT_EQ(narrow, R"(C:\out\)");
  narrow.clear();
  EXPECT_FALSE(MakeUniqueFolderNameA(narrow));
  wide.clear();
  EXPECT_FALSE(MakeUniqueFolderName(wide));
}

TEST(NameSet, NamesAreUniqueIgnoringCase) {
  // Keys are the lower-case names used for lookup; values keep the spelling that was asked for.
  CNameSet set = {{u"report", u"report"}, {u"report (1)", u"Report (1)"}};
  EXPECT_EQ(MakeUniqueNameInSet(set, u"Report"), u"Report (2)");
  EXPECT_EQ(set.at(u"report (2)"), u"Report (2)");
  EXPECT_EQ(MakeUniqueNameInSetA(set, "Fresh"), u"Fresh");
  EXPECT_EQ(set.at(u"fresh"), u"Fresh");
  // Keys are cut to 240 characters.
  const CStringW longName(300, u'N');
  EXPECT_EQ(MakeUniqueNameInSet(set, longName), longName);
  EXPECT_TRUE(set.count(CStringW(240, u'n')));
  // The cut applies to the key alone, and the counter is added after it: the returned name has 304
  // characters, its key 244. Cutting after adding the counter would drop it, and each attempt
  // would meet the same taken key.
  EXPECT_EQ(MakeUniqueNameInSet(set, longName), longName + u" (1)");
  EXPECT_TRUE(set.count(CStringW(240, u'n') + u" (1)"));

  EXPECT_TRUE(IsNameInSet(set, u"REPORT (2)"));
  EXPECT_TRUE(RemoveNameFromSet(set, u"Report (2)"));
  EXPECT_FALSE(RemoveNameFromSet(set, u"report (2)"));
  CNameSet copy = {{u"stale", u"stale"}};
  CopyNameMap(copy, set);
  EXPECT_EQ(copy, set);

  CNameSet files = {{u"a.pdf", u"a.pdf"}, {u"a (1).pdf", u"a (1).pdf"}};
  EXPECT_EQ(MakeUniqueFileNameInSet(files, u"A.pdf", true), u"A (2).pdf");
  EXPECT_EQ(files.at(u"a (2).pdf"), u"A (2).pdf");
  files[u"/srv/v1.2/name"] = u"/srv/v1.2/name";
  EXPECT_EQ(MakeUniqueFileNameInSetA(files, "/srv/v1.2/name", true), u"/srv/v1.2/name (1)");

  CStringW text = uR"(C:\v1.2\name)";
  InsertBeforeExtension(text, u" (1)");
  EXPECT_EQ(text, uR"(C:\v1 (1).2\name)");
  text = u"name";
  InsertBeforeExtension(text, u" (1)");
  EXPECT_EQ(text, u"name (1)");
  InsertBeforeExtension(text, u"");
  EXPECT_EQ(text, u"name (1)");
}

TEST_F(UniqueNames, FileNamesInASetAreUniqueOnDiskFirst) {
  Write("r.pdf", "");
  CNameSet set;
  EXPECT_EQ(MakeUniqueFileNameInSet(set, W("r.pdf"), false), W("r_1.pdf"));
  // The first call found r.pdf on disk and entered r_1.pdf in the set without creating it. The
  // disk check therefore arrives at r_1.pdf again, the set already holds that name, and the
  // bracketed counter is added to it.
  EXPECT_EQ(MakeUniqueFileNameInSet(set, W("r.pdf"), false), W("r_1 (1).pdf"));
}

TEST_F(UniqueNames, WritableFolderTestLeavesNothingBehind) {
  MakeFolder("out");
  EXPECT_TRUE(IsFolderWritable(W("out")));
  EXPECT_TRUE(Names("out").empty());
  // A file that already has this name must survive the test with its content, so the folder is
  // checked for both afterwards.
  Write("out/__testfile.txt", "mine");
  EXPECT_TRUE(IsFolderWritable(W("out") + u"/"));
  EXPECT_EQ(Names("out"), std::vector<std::string>{"__testfile.txt"});
  EXPECT_EQ(Read("out/__testfile.txt"), "mine");

  EXPECT_FALSE(IsFolderWritable(W("missing")));
  EXPECT_FALSE(Exists("missing"));
  EXPECT_FALSE(IsFolderWritable(W("out/__testfile.txt")));
  EXPECT_FALSE(IsFolderWritable(u""));
}

}  // namespace unique_names_test
