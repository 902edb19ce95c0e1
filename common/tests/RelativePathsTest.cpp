// Relative paths, path parts and device-independent paths, for Windows-style texts and
// Linux paths.
#include <gtest/gtest.h>

#include <common/RelativePaths.h>
#include <platform/Unicode.h>

namespace relative_paths_test {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

TEST(RelativePaths, ResolveKeepsTheRootOfTheBase) {
  // Each leading ".." removes one component of the base. From "C:\a" three of them remove "a",
  // then the drive, then find nothing, leaving "y.pdf"; a rooted base such as "/home" stops at its
  // root instead and gives "/y.pdf". A "." is copied through, not resolved.
  const struct {
    const char* relative;
    const char* base;
    const char* result;
  } cases[] = {
      {"..\\x\\y.pdf", "C:\\a\\b", "C:\\a\\x\\y.pdf"},
      {"y.pdf", "C:\\a", "C:\\a\\y.pdf"},
      {"..\\..\\..\\y.pdf", "C:\\a", "y.pdf"},
      {".\\y.pdf", "C:\\a\\", "C:\\a\\.\\y.pdf"},
      {"..", "C:\\a", "C:"},
      // Network and rooted bases keep their leading separators.
      {"x", "\\\\server\\share", "\\\\server\\share\\x"},
      {"..\\..\\x", "\\\\server\\share\\dir", "\\\\server\\x"},
      {"x\\y.pdf", "\\docs", "\\docs\\x\\y.pdf"},
      {"..\\..", "\\docs", "\\"},
      // Linux paths: "/" in and out, the leading "/" kept.
      {"../x/y.pdf", "/home/a/b", "/home/a/x/y.pdf"},
      {"y.pdf", "/home/a/", "/home/a/y.pdf"},
      {"../../../y.pdf", "/home", "/y.pdf"},
      {"y.pdf", "docs/in", "docs/in/y.pdf"},
      {"y.pdf", "", "y.pdf"},
      {"..", "", ""},
      {"x//y", "/a//b", "/a/b/x/y"},
  };
  for (const auto& c : cases) {
    CString narrow = "stale";
    // The call also returns the resolved text, and that return value is what gets compared.
    EXPECT_EQ(ResolveRelativePathA(c.relative, narrow, c.base), c.result)
        << c.relative << " | " << c.base;
    CStringW wide;
    // The same row runs through the UTF-16 form, and the answer is converted back so that one
    // expected text serves both.
    EXPECT_EQ(Utf16ToUtf8(ResolveRelativePath(Utf8ToUtf16(c.relative), wide, Utf8ToUtf16(c.base))),
              c.result)
        << c.relative << " | " << c.base;
  }
  CStringW wide;
  EXPECT_EQ(ResolveRelativePath(u"ä\\ö.pdf", wide, u"C:\\ü"), u"C:\\ü\\ä\\ö.pdf");
}

TEST(RelativePaths, RelativeByComponents) {
  // Here the base is a folder, so all its components count. Comparing stops at the first
  // difference: for "a\Y\c" against "a\X\c" only "a" is shared, so "X" and "c" cost one ".." each
  // and the equal last names do not help.
  const struct {
    const char* target;
    const char* base;
    const char* result;
  } cases[] = {
      {"C:\\a\\x\\c.pdf", "C:\\a\\b", "..\\x\\c.pdf"},
      {"C:\\a\\b\\c\\d.pdf", "C:\\a\\b", "c\\d.pdf"},
      {"C:\\a", "C:\\a\\b\\c", "..\\.."},
      {"a\\Y\\c", "a\\X\\c", "..\\..\\Y\\c"},
      {"C:\\a\\b\\", "C:\\a\\b", ""},
      {"C:\\A\\b", "C:\\a\\b", "..\\..\\A\\b"},  // names compare with their case
      {"/home/a/x/c.pdf", "/home/a/b", "../x/c.pdf"},
      {"/home/a", "/home/a/b/c/", "../.."},
  };
  for (const auto& c : cases) {
    CString narrow = "stale";
    EXPECT_EQ(MakeRelativePathByComponentsA(c.target, narrow, c.base), c.result) << c.target;
    CStringW wide;
    EXPECT_EQ(
        Utf16ToUtf8(MakeRelativePathByComponents(Utf8ToUtf16(c.target), wide, Utf8ToUtf16(c.base))),
        c.result)
        << c.target;
  }
}

TEST(RelativePaths, RelativeFromTheFolderOfAFile) {
  // Here the base is a file, so its last name is dropped before comparing. From
  // "C:\Docs\in\base.pdf" only "in" has to be left, which gives one ".." followed by
  // "out\file.pdf".
  const struct {
    const char* target;
    const char* base;
    const char* result;
  } cases[] = {
      {"C:\\Docs\\out\\file.pdf", "C:\\Docs\\in\\base.pdf", "..\\out\\file.pdf"},
      // Drives compare with their case: another drive gives the target unchanged.
      {"C:\\Docs\\out\\file.pdf", "c:\\docs\\in\\base.pdf", "C:\\Docs\\out\\file.pdf"},
      {"C:\\Docs\\out\\file.pdf", "C:\\docs\\in\\base.pdf", "..\\..\\Docs\\out\\file.pdf"},
      {"C:\\Docs\\in\\sub\\f.pdf", "C:\\Docs\\in\\base.pdf", "sub\\f.pdf"},
      {"D:\\x.pdf", "C:\\base.pdf", "D:\\x.pdf"},
      {"", "C:\\base.pdf", ""},
      {"/docs/out/file.pdf", "/docs/in/base.pdf", "../out/file.pdf"},
      {"/docs/in/file.tar.gz", "/docs/in/base.pdf", "file.tar.gz"},
  };
  for (const auto& c : cases) {
    CString narrow = "stale";
    // The output comes last here, whereas MakeRelativePathByComponentsA takes it between target
    // and base; swapping the two texts would still compile. The call returns true even when the
    // target comes back unchanged or is empty.
    EXPECT_TRUE(MakeRelativePathA(c.target, c.base, narrow));
    EXPECT_EQ(narrow, c.result) << c.target << " | " << c.base;
    CStringW wide;
    EXPECT_TRUE(MakeRelativePath(Utf8ToUtf16(c.target), Utf8ToUtf16(c.base), wide));
    EXPECT_EQ(Utf16ToUtf8(wide), c.result) << c.target << " | " << c.base;
  }
}

TEST(RelativePaths, PartsOfPaths) {
  CStringArray names = {"stale"};
  // Both separators split, and doubled or leading ones add no empty names. The return value is the
  // number of names, and "stale" must be gone from the list.
  EXPECT_EQ(SplitFolderComponentsA("\\\\srv\\a/b\\\\c\\last", names), 4);
  EXPECT_EQ(names, (CStringArray{"srv", "a", "b", "c"}));  // "last" has no separator after it
  CStringArrayW wideNames;
  EXPECT_EQ(SplitFolderComponents(u"/home/ä/", wideNames), 2);
  EXPECT_EQ(wideNames, (CStringArrayW{u"home", u"ä"}));

  CString drive, folder, name, extension;
  // The extension starts at the last dot of the file name, so the dot in "dir.d" does not count.
  // The folder keeps its separators as written, and the four parts joined in order give the path
  // again.
  EXPECT_TRUE(SplitPathA("C:\\dir.d/sub\\file.tar.gz", drive, folder, name, extension));
  EXPECT_EQ(drive, "C:");
  EXPECT_EQ(folder, "\\dir.d/sub\\");
  EXPECT_EQ(name, "file.tar");
  EXPECT_EQ(extension, ".gz");
  // The folder is 302 characters long, more than the 260 of MAX_PATH, so a fixed buffer of that
  // size would cut it or fail.
  const CString longFolder = "/" + CString(300, 'f') + "/";  // no length limit on the parts
  EXPECT_TRUE(SplitPathA(longFolder + "x", drive, folder, name, extension));
  EXPECT_EQ(folder, longFolder);
  CStringW wDrive, wFolder, wName, wExtension;
  // The only dot is the first character of the name, so the name is empty and all of ".profile" is
  // the extension.
  EXPECT_TRUE(SplitPath(u"/home/a/.profile", wDrive, wFolder, wName, wExtension));
  EXPECT_EQ(wDrive, u"");
  EXPECT_EQ(wFolder, u"/home/a/");
  EXPECT_EQ(wName, u"");
  EXPECT_EQ(wExtension, u".profile");

  CString head = "stale";
  EXPECT_TRUE(GetPathHeadA("C:\\dir\\file.txt", head));
  EXPECT_EQ(head, "C:\\dir\\");
  // With neither a separator nor a colon there is no head, and the earlier result is cleared.
  EXPECT_FALSE(GetPathHeadA("name.txt", head));
  EXPECT_EQ(head, "");
  EXPECT_FALSE(GetPathHeadA("/name.txt", head));  // a head at the first character
  // A drive colon ends the head just as a separator does.
  EXPECT_TRUE(GetPathHeadA("C:name", head));
  EXPECT_EQ(head, "C:");
  CStringW wideHead;
  // The low byte of U+015C is 0x5C, the code of the backslash. Comparing bytes or narrowed
  // characters would end the head one character too late.
  EXPECT_TRUE(GetPathHead(u"/home/\u015Cx", wideHead));  // U+015C is not a backslash
  EXPECT_EQ(wideHead, u"/home/");

  CString file;
  // The flag says whether to keep the extension; without it only the part from the last dot goes,
  // so "report.final" keeps its inner dot.
  EXPECT_TRUE(ExtractFileNameA("C:\\dir\\report.final.pdf", file, true));
  EXPECT_EQ(file, "report.final.pdf");
  EXPECT_TRUE(ExtractFileNameA("/home/a/report.final.pdf", file, false));
  EXPECT_EQ(file, "report.final");
  // Nothing follows the drive colon, so the name is empty, yet the call succeeds.
  EXPECT_TRUE(ExtractFileNameRawA("C:", file, true));
  EXPECT_EQ(file, "");
}

TEST(RelativePaths, DeviceIndependentPathsAsWindowsPaths) {
  // A first component of one letter after the leading "/" becomes a drive and keeps its case, so
  // "/d/x.pdf" gives "d:\x.pdf". A longer one such as "server" stays a folder behind a single
  // backslash.
  const struct {
    const char16_t* path;
    const char16_t* result;
  } cases[] = {
      {u"/C/data/test.pdf", u"C:\\data\\test.pdf"},
      {u"data/x.pdf", u"data\\x.pdf"},
      {u"/d/x.pdf", u"d:\\x.pdf"},
      {u"/server/share/x.pdf", u"\\server\\share\\x.pdf"},
      {u"a\\\\b/c", u"ab\\c"},  // doubled backslashes are dropped
      {u"/C/", u"C:\\"},
  };
  for (const auto& c : cases) {
    CStringW result = u"stale";
    EXPECT_TRUE(DIPathToWindowsPath(c.path, result));
    EXPECT_EQ(result, c.result) << Utf16ToUtf8(c.path);
  }
  CStringW result = u"stale";
  // An empty path is refused, and the output is cleared rather than left as it was.
  EXPECT_FALSE(DIPathToWindowsPath(u"", result));
  EXPECT_EQ(result, u"");
}

}  // namespace relative_paths_test
