// File-system operations on real files in a temporary home.
#include <common/FileOps.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <platform/Unicode.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "FileTestSupport.h"

namespace file_ops_test {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

// The base fixture points XDG_DATA_HOME into the temporary root, so deletions with undo land in a
// trash that the tests can inspect and that disappears with the root.
class FileOps : public qs::test::TempHomeTest {
 protected:
  CStringW W(const std::string& relative) const { return Utf8ToUtf16(Path(relative)); }
  // Gives a path relative to the root, ready for Read, Exists and Names. The prefix has to match
  // the XDG_DATA_HOME value the fixture sets.
  std::string Trash(const std::string& relative) const {
    return "home/.local/share/Trash/" + relative;
  }
};

TEST(FilePathForms, LongShortAndNativeForms) {
  // For a server path the two leading backslashes give way to the UNC prefix, so "srv" follows it
  // directly. A path that already has the prefix stays as it is, and relative and Linux paths are
  // prefixed without being made absolute.
  const std::pair<const char16_t*, const char16_t*> longForms[] = {
      {uR"(C:\a.pdf)", uR"(\\?\C:\a.pdf)"},     {uR"(\\srv\sh\a.pdf)", uR"(\\?\UNC\srv\sh\a.pdf)"},
      {uR"(\\?\C:\a.pdf)", uR"(\\?\C:\a.pdf)"}, {u"a.pdf", uR"(\\?\a.pdf)"},
      {u"/tmp/a.pdf", uR"(\\?\/tmp/a.pdf)"},
  };
  for (const auto& [path, expected] : longForms) {
    CStringW out;
    EXPECT_TRUE(MakeLongPath(path, out));
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(MakeLongPathA(Utf16ToUtf8(path), out));
    EXPECT_EQ(out, expected);
  }
  // The folder form also trims outer blanks and ends the path with one separator in the path's own
  // style: a backslash for "C:\docs", a slash for "/tmp/in".
  CString folder;
  MakeFolderLongPathA(R"(  C:\docs )", folder);
  EXPECT_EQ(folder, R"(\\?\C:\docs\)");
  MakeFolderLongPathA(R"(\\srv\share)", folder);
  EXPECT_EQ(folder, R"(\\?\UNC\srv\share\)");
  MakeFolderLongPathA(R"(\\?\C:\docs)", folder);  // the prefix is not doubled
  EXPECT_EQ(folder, R"(\\?\C:\docs\)");
  CStringW wideFolder;
  MakeFolderLongPath(u" /tmp/in", wideFolder);
  EXPECT_EQ(wideFolder, uR"(\\?\/tmp/in/)");
  // Blank input counts as empty and throws, so the caller never gets a bare prefix that names no
  // folder.
  EXPECT_THROW(MakeFolderLongPathA("  ", folder), std::invalid_argument);
  EXPECT_THROW(MakeFolderLongPath(u"", wideFolder), std::invalid_argument);

  CStringW shortPath;
  EXPECT_TRUE(GetShortPath(uR"(C:\a\b.pdf)", shortPath));
  EXPECT_EQ(shortPath, uR"(C:\a\b.pdf)");
  EXPECT_TRUE(GetShortPath(uR"(\\srv\sh\a.pdf)", shortPath));
  EXPECT_EQ(shortPath, uR"(\\srv\sh\a.pdf)");
  // Nothing is left once the prefix is taken off, which counts as failure.
  EXPECT_FALSE(GetShortPath(uR"(\\?\)", shortPath));

  EXPECT_EQ(NativePath(uR"(\\?\/tmp/a.pdf)"), "/tmp/a.pdf");
  EXPECT_EQ(NativePathA("/tmp/a.pdf"), "/tmp/a.pdf");
  EXPECT_EQ(NativePathA(R"(\\?\UNC\srv\x)"), R"(\\srv\x)");
}

TEST_F(FileOps, ExistenceReadabilityAndDeletion) {
  Write("a.txt", "x");
  MakeFolder("dir");
  // The link's target does not exist, so the HasFileAttributes check below passes only if the link
  // itself is examined and not followed.
  symlink(Path("gone").c_str(), Path("dangling").c_str());
  CStringW longForm;
  MakeLongPath(W("a.txt"), longForm);
  EXPECT_TRUE(FileExists(W("a.txt")));
  EXPECT_TRUE(FileExists(longForm));  // the extended-length form names the same file
  EXPECT_TRUE(FileExistsA(Path("dir")));
  EXPECT_TRUE(HasFileAttributes(W("dangling")));
  EXPECT_FALSE(FileExists(W("missing")));

  EXPECT_TRUE(IsFileReadable(W("a.txt")));
  EXPECT_TRUE(CanOpenForReading(longForm));
  // Linux lets a folder be opened read-only, so a successful open alone would not be enough to
  // give false here.
  EXPECT_FALSE(CanOpenForReading(W("dir")));
  EXPECT_FALSE(IsFileReadable(W("missing")));

  EXPECT_FALSE(RemoveFile(W("dir")));
  EXPECT_FALSE(RemoveFileA(Path("missing")));
  EXPECT_TRUE(RemoveFileA(Path("a.txt")));
  EXPECT_FALSE(Exists("a.txt"));
}

TEST_F(FileOps, CopyReplacesTheTargetWhole) {
  Write("src.txt", "new content");
  // Mode 0604 is an unusual choice on purpose: a new file under the common umask 022 would get
  // 0644, so finding 0604 on the target shows that the mode was carried over.
  chmod(Path("src.txt").c_str(), 0604);
  // UTIME_OMIT leaves the access time alone. The modification time is set far in the past, so a
  // target stamped with the time of the copy would fail the check.
  const timespec old[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  utimensat(AT_FDCWD, Path("src.txt").c_str(), old, 0);
  Write("dst.txt", "old");
  // Starting from -1 shows that a successful copy writes 0 to the error. The move functions
  // differ: they leave it untouched on success.
  int error = -1;
  EXPECT_TRUE(CopyFileLongPath(W("src.txt"), W("dst.txt"), true, error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Read("dst.txt"), "new content");
  struct stat st;
  ASSERT_EQ(stat(Path("dst.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);

  // A plain copy does not create the missing target folder; ShellCopyA further down does.
  EXPECT_FALSE(CopyFileLongPathA(Path("src.txt"), Path("no/such/dst.txt"), true, error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(CopyFileLongPathA(Path("missing"), Path("x.txt"), true, error));
  EXPECT_EQ(error, ENOENT);
  MakeFolder("dir");
  EXPECT_FALSE(CopyFileLongPathA(Path("dir"), Path("x.txt"), true, error));
  EXPECT_EQ(error, EISDIR);
  // A write failure leaves the error, not a half-written file.
  EXPECT_FALSE(CopyFileLongPathA(Path("src.txt"), "/dev/full", true, error));
  EXPECT_EQ(error, ENOSPC);
  // The full listing proves that the failed copies left neither "x.txt" nor any temporary file
  // beside the real ones.
  EXPECT_EQ(Names(""), (std::vector<std::string>{"dir", "dst.txt", "home", "src.txt"}));
}

TEST_F(FileOps, MoveNeverReplacesMoveReplaceDoes) {
  Write("a.txt", "a");
  Write("b.txt", "b");
  int error = 0;
  // The POSIX rename call silently replaces an existing file, so the refusal with EEXIST must be
  // kept by the move function. Both files have to keep their contents.
  EXPECT_FALSE(MoveFileLongPath(W("a.txt"), W("b.txt"), error));
  EXPECT_EQ(error, EEXIST);
  EXPECT_EQ(Read("a.txt"), "a");
  EXPECT_EQ(Read("b.txt"), "b");

  error = -7;
  EXPECT_TRUE(MoveFileLongPathA(Path("a.txt"), Path("c.txt"), error));
  EXPECT_EQ(error, -7);  // untouched on success
  EXPECT_EQ(Read("c.txt"), "a");
  EXPECT_FALSE(Exists("a.txt"));

  MakeFolder("d1/sub");
  EXPECT_TRUE(MoveFileLongPathA(Path("d1"), Path("d2"), error));
  EXPECT_TRUE(Exists("d2/sub"));
  MakeFolder("d3");
  // A plain rename accepts an empty folder as its target, which makes this case easy to lose when
  // the move is changed.
  EXPECT_FALSE(MoveFileLongPathA(Path("d2"), Path("d3"), error));  // not even over an empty folder
  EXPECT_EQ(error, EEXIST);

  EXPECT_TRUE(MoveFileReplaceLongPath(W("c.txt"), W("b.txt"), error));
  EXPECT_EQ(Read("b.txt"), "a");
  EXPECT_FALSE(Exists("c.txt"));
  EXPECT_FALSE(MoveFileReplaceLongPath(W("missing"), W("b.txt"), error));
  EXPECT_EQ(error, ENOENT);
}

TEST_F(FileOps, MovesAcrossFileSystemsCopy) {
  struct stat here, shm;
  // A rename cannot cross file systems, so the move has to copy and then delete. If both places
  // share one device number, a simple rename would succeed and the test would prove nothing, so it
  // is skipped.
  if (stat(Path().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  // mkdtemp writes the generated name over the X characters, so the pattern must be a writable
  // array and not a pointer to a literal.
  char pattern[] = "/dev/shm/qs-files-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string other = pattern;
  Write("a.txt", "a");
  Write("b.txt", "b");
  int error = 0;
  EXPECT_TRUE(MoveFileLongPathA(Path("a.txt"), other + "/a.txt", error));
  EXPECT_FALSE(Exists("a.txt"));
  // The rule against replacing must also hold on the copying path, where no rename call can
  // enforce it.
  EXPECT_FALSE(MoveFileLongPathA(Path("b.txt"), other + "/a.txt", error));
  EXPECT_EQ(error, EEXIST);
  EXPECT_TRUE(MoveFileReplaceLongPath(W("b.txt"), Utf8ToUtf16(other + "/a.txt"), error));
  EXPECT_FALSE(Exists("b.txt"));
  // A folder is trashed across file systems by a copy.
  std::filesystem::create_directories(other + "/folder/sub");
  EXPECT_TRUE(ShellFileOperationA(kShellDelete, (other + "/folder").c_str(), ""));
  EXPECT_TRUE(Exists(Trash("files/folder/sub")));
  // Read works only below the temporary root, so this file needs its own stream. Finding "b"
  // confirms that the replacing move took effect.
  std::ifstream in(other + "/a.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "b");
  // This folder lies outside the temporary root, so TearDown would leave it behind.
  std::filesystem::remove_all(other);
}

TEST_F(FileOps, EmptyFilesAndReadOnly) {
  Write("ten.txt", "0123456789");
  // An existing file is cut to zero length, so its ten bytes are lost; creation is not refused.
  EXPECT_TRUE(CreateEmptyFileA(Path("ten.txt").c_str()));
  EXPECT_EQ(Read("ten.txt"), "");
  EXPECT_TRUE(CreateEmptyFile(W("new.txt").c_str()));
  EXPECT_TRUE(Exists("new.txt"));
  EXPECT_FALSE(CreateEmptyFileA(nullptr));
  EXPECT_FALSE(CreateEmptyFile(nullptr));
  // "ten.txt" is a file, so nothing can be created beneath it.
  EXPECT_FALSE(CreateEmptyFileA(Path("ten.txt/x").c_str()));

  // Read-only means that the three write bits are cleared and the read bits stay: 0664 without
  // 0222 gives 0444.
  chmod(Path("ten.txt").c_str(), 0664);
  EXPECT_TRUE(MakeFileReadOnlyA(Path("ten.txt")));
  struct stat st;
  ASSERT_EQ(stat(Path("ten.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_FALSE(MakeFileReadOnlyA(Path("missing")));
}

TEST_F(FileOps, DeletingWithUndoMovesToTheTrash) {
  Write("my doc.pdf", "1");
  EXPECT_TRUE(ShellFileOperationA(kShellDelete, Path("my doc.pdf").c_str(), ""));
  EXPECT_FALSE(Exists("my doc.pdf"));
  EXPECT_EQ(Read(Trash("files/my doc.pdf")), "1");
  const std::string info = Read(Trash("info/my doc.pdf.trashinfo"));
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. In the stored path the blank becomes %20 while the slashes stay.
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + Path() + "/my%20doc.pdf\nDeletionDate=", 0), 0u)
      << info;
  // The key takes 13 characters, the time 19 and the newline 1, so an equal size means that
  // nothing follows the date line.
  EXPECT_EQ(info.size(), info.find("DeletionDate=") + 13 + 19 + 1);  // YYYY-MM-DDThh:mm:ss

  // A second item of the same name gets its own name in the trash.
  Write("my doc.pdf", "2");
  int result = -1;
  EXPECT_TRUE(ShellFileOperationExA(kShellDelete, Path("my doc.pdf").c_str(), "", false, result));
  EXPECT_EQ(result, 0);
  // The trash adds its number after the whole name, extension included, and the info file must
  // carry the same name so that the two stay paired.
  EXPECT_EQ(Read(Trash("files/my doc.pdf.2")), "2");
  EXPECT_TRUE(Exists(Trash("info/my doc.pdf.2.trashinfo")));

  MakeFolder("folder/sub");
  EXPECT_TRUE(ShellFileOperationA(kShellDelete, Path("folder").c_str(), ""));
  EXPECT_TRUE(Exists(Trash("files/folder/sub")));

  EXPECT_FALSE(ShellFileOperationExA(kShellDelete, Path("missing").c_str(), "", false, result));
  EXPECT_EQ(result, ENOENT);
  EXPECT_FALSE(
      ShellFileOperationA(kShellDelete, Path("x").c_str(), nullptr));  // a target is required

  // Without undo the item is gone for good.
  MakeFolder("tree/a/b");
  Write("tree/a/b/c.txt", "c");
  EXPECT_TRUE(ShellFileOperation(kShellDelete, W("tree").c_str(), nullptr));
  // No file "ten" exists in this test, so deleting it must report failure.
  EXPECT_TRUE(ShellDeleteA(Path("ten")) == false);
  Write("one.txt", "1");
  EXPECT_TRUE(ShellDelete(W("one.txt")));
  // The trash must still list just the three items deleted with undo. "tree" and "one.txt" appear
  // in neither listing, so they were really removed.
  EXPECT_EQ(Names(""), (std::vector<std::string>{"home"}));
  EXPECT_EQ(Names(Trash("files")),
            (std::vector<std::string>{"folder", "my doc.pdf", "my doc.pdf.2"}));
}

TEST_F(FileOps, ShellCopyMoveAndRename) {
  Write("a.pdf", "a");
  MakeFolder("out");
  EXPECT_TRUE(ShellCopyA(Path("a.pdf").c_str(), Path("out").c_str()));  // into the folder
  EXPECT_EQ(Read("out/a.pdf"), "a");
  Write("b.pdf", "b");
  EXPECT_TRUE(ShellCopyA(Path("b.pdf").c_str(), Path("out/a.pdf").c_str()));  // replaces
  EXPECT_EQ(Read("out/a.pdf"), "b");
  int result = -1;
  // With true, a name clash gives the copy a new name, numbered before the extension, where
  // ShellCopyA above replaced the file.
  EXPECT_TRUE(
      ShellFileOperationExA(kShellCopy, Path("a.pdf").c_str(), Path("out").c_str(), true, result));
  EXPECT_EQ(Read("out/a (1).pdf"), "a");  // renamed on collision
  EXPECT_EQ(Read("out/a.pdf"), "b");

  MakeFolder("tree/sub");
  Write("tree/sub/x.txt", "x");
  // Because "copy/deep" does not exist, it becomes the copy of "tree" itself, so the result is
  // "copy/deep/sub/x.txt" with no "tree" level in between. Compare "out" above, which existed and
  // received the file inside it.
  EXPECT_TRUE(ShellCopyA(Path("tree").c_str(), Path("copy/deep").c_str()));  // missing folders made
  EXPECT_EQ(Read("copy/deep/sub/x.txt"), "x");
  // A target inside the source would make the copy meet its own output while walking the folder.
  EXPECT_FALSE(ShellFileOperationExA(kShellCopy, Path("tree").c_str(), Path("tree/sub").c_str(),
                                     false, result));
  EXPECT_EQ(result, EINVAL);  // never into itself
  // The check has to come before missing folders are created, or "tree/new" would be left behind
  // by a move that failed.
  EXPECT_FALSE(ShellMoveA(Path("tree").c_str(), Path("tree/new/deeper").c_str()));
  EXPECT_EQ(Names("tree"), std::vector<std::string>{"sub"});  // and nothing made on the way

  EXPECT_TRUE(ShellMoveA(Path("a.pdf").c_str(), Path("moved/a.pdf").c_str()));
  EXPECT_FALSE(Exists("a.pdf"));
  EXPECT_EQ(Read("moved/a.pdf"), "a");
  EXPECT_TRUE(ShellMoveA(Path("b.pdf").c_str(), Path("moved/a.pdf").c_str()));  // replaces
  EXPECT_EQ(Read("moved/a.pdf"), "b");

  EXPECT_FALSE(ShellFileOperationA(kShellCopy, Path("x").c_str(), nullptr));
  EXPECT_FALSE(ShellFileOperationNoUndoA(kShellCopy, nullptr, Path("x").c_str()));
  // The source exists here, so the null target alone causes the failure.
  EXPECT_FALSE(ShellFileOperationNoUndoA(kShellCopy, Path("moved/a.pdf").c_str(), nullptr));

  Write("r.txt", "r");
  Write("taken.txt", "t");
  // The new name is resolved against the source's folder, not the working directory; otherwise
  // "taken.txt" would not be found and the clash would go unnoticed.
  EXPECT_FALSE(ShellRename(W("r.txt").c_str(), u"taken.txt"));  // never replaces
  EXPECT_EQ(Read("taken.txt"), "t");
  EXPECT_TRUE(ShellRename(W("r.txt").c_str(), u"s.txt"));  // a bare name stays in the folder
  EXPECT_EQ(Read("s.txt"), "r");
  EXPECT_FALSE(ShellRename(W("s.txt").c_str(), nullptr));
}

}  // namespace file_ops_test
