// File names and path text, with Windows-style texts and Linux paths alike.
#include <common/Filename.h>
#include <gtest/gtest.h>
#include <platform/Unicode.h>

#include <functional>
#include <string>

namespace filename_test {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

// Expected parts of one path. The extension has no dot, the base name is the name without its
// extension, "stripped" is the whole text without its extension, and the folder ends with a
// separator.
struct PartRow {
  const char* text;
  const char* extension;
  const char* name;
  const char* baseName;
  const char* stripped;
  const char* folder;
};

// Each row runs through the narrow and the UTF-16 twins, which must agree.
TEST(Filename, NameParts) {
  // Two results need care. Stripping cuts at the last dot even when it belongs to a folder, so
  // "/tmp/a.b/file" gives "/tmp/a" although its extension is empty. Text without a separator is
  // taken as a folder by GetFolderPart, so "file.pdf" gives "file.pdf/".
  const PartRow rows[] = {
      {R"(C:\a.b\file)", "", "file", "file", R"(C:\a)", R"(C:\a.b\)"},
      {R"(C:\a\file.tar.gz)", "gz", "file.tar.gz", "file.tar", R"(C:\a\file.tar)", R"(C:\a\)"},
      {"file.", "", "file.", "file", "file", "file./"},
      {".hidden", "hidden", ".hidden", "", "", ".hidden/"},
      {R"(C:\a\.profile)", "profile", ".profile", "", R"(C:\a\)", R"(C:\a\)"},
      {R"(C:\dir\)", "", "", "", R"(C:\dir\)", R"(C:\dir\)"},
      {R"(C:\a\b.pdf)", "pdf", "b.pdf", "b", R"(C:\a\b)", R"(C:\a\)"},
      {R"(C:file.pdf)", "pdf", "C:file.pdf", "C:file", "C:file", R"(C:file.pdf\)"},
      {"file.pdf", "pdf", "file.pdf", "file", "file", "file.pdf/"},
      {"/home/u/r.v1.pdf", "pdf", "r.v1.pdf", "r.v1", "/home/u/r.v1", "/home/u/"},
      {"/tmp/a.b/file", "", "file", "file", "/tmp/a", "/tmp/a.b/"},
      {"/tmp/dir/", "", "", "", "/tmp/dir/", "/tmp/dir/"},
      {R"(C:/x\y.pdf)", "pdf", "y.pdf", "y", R"(C:/x\y)", R"(C:/x\)"},
      {"", "", "", "", "", ""},
  };
  for (const PartRow& r : rows) {
    SCOPED_TRACE(r.text);
    const CString t = r.text;
    const CStringW w = Utf8ToUtf16(t);
    EXPECT_EQ(GetFileExtensionA(t), r.extension);
    EXPECT_EQ(GetFileNameA(t), r.name);
    EXPECT_EQ(GetFileBaseNameA(t), r.baseName);
    EXPECT_EQ(StripExtensionA(t), r.stripped);
    EXPECT_EQ(GetFolderPartA(t), r.folder);
    EXPECT_EQ(Utf16ToUtf8(GetFileExtension(w)), r.extension);
    EXPECT_EQ(Utf16ToUtf8(GetFileName(w)), r.name);
    EXPECT_EQ(Utf16ToUtf8(GetFileBaseName(w)), r.baseName);
    EXPECT_EQ(Utf16ToUtf8(StripExtension(w)), r.stripped);
    EXPECT_EQ(Utf16ToUtf8(GetFolderPart(w)), r.folder);
  }
  // The parent path drops the last separator as well, giving "C:\a" where GetFolderPart gives
  // "C:\a\". Text without a separator comes back unchanged.
  EXPECT_EQ(GetParentPathA("file.pdf"), "file.pdf");
  EXPECT_EQ(GetParentPathA(R"(C:\a\b.pdf)"), R"(C:\a)");
  EXPECT_EQ(GetParentPathA("/tmp/a/b.pdf"), "/tmp/a");
  EXPECT_EQ(GetParentPathA(""), "");
}

// One in-place change, with "op" selecting the function to run. The meaning of "result" depends on
// it: for "ext", true says that an old extension was replaced and false that one was added or
// nothing was done.
struct ChangeRow {
  const char* op;
  const char* before;
  const char* argument;  // the extension, where the operation takes one
  const char* after;
  bool result;
};

TEST(Filename, ChangingPathsInPlace) {
  // The dot in "/srv/v1.2/report" belongs to a folder, so the extension is appended. Collapsing
  // takes one separator out of a run, so three become two, and text that begins with a doubled
  // separator is left alone throughout: "//srv//x" keeps its inner pair too.
  const ChangeRow rows[] = {
      {"ext", R"(C:\a\report)", "pdf", R"(C:\a\report.pdf)", false},
      {"ext", R"(C:\a\report.txt)", "pdf", R"(C:\a\report.pdf)", true},
      {"ext", "x.txt", "", "x.", true},
      {"ext", "/srv/v1.2/report", "pdf", "/srv/v1.2/report.pdf", false},
      {"ext", "x.txt", nullptr, "x.txt", false},
      {"sep", "C", "", "C", false},
      {"sep", "C:", "", R"(C:\)", true},
      {"sep", R"(\\srv)", "", R"(\\srv\)", true},
      {"sep", R"(C:\docs)", "", R"(C:\docs\)", true},
      {"sep", "/tmp", "", "/tmp/", true},
      {"sep", "/tmp/", "", "/tmp/", true},
      {"sep", "out", "", "out/", true},
      {"sep", R"(C:\x/)", "", R"(C:\x/)", true},
      {"trim", "/", "", "/", false},
      {"trim", "/tmp/", "", "/tmp", true},
      {"trim", R"(C:\)", "", "C:", true},
      {"trim", "/tmp", "", "/tmp", true},
      {"collapse", R"(C:\\a\\\b)", "", R"(C:\a\\b)", true},
      {"collapse", R"(\\server\share)", "", R"(\\server\share)", true},
      {"collapse", "/tmp//a///b", "", "/tmp/a//b", true},
      {"collapse", "//srv//x", "", "//srv//x", true},
  };
  for (const ChangeRow& r : rows) {
    SCOPED_TRACE(std::string(r.op) + " " + r.before);
    const std::string op = r.op;
    CString narrow = r.before;
    CStringW wide = Utf8ToUtf16(narrow);
    // Collapsing returns nothing, so these initial values stand for its result and its rows expect
    // true.
    bool narrowResult = true, wideResult = true;
    if (op == "ext") {
      // The converted extension needs a named variable because the call receives a pointer into
      // it. Null and empty must stay apart: an empty extension turns "x.txt" into "x.", while null
      // leaves the text alone.
      const CStringW ext = r.argument ? Utf8ToUtf16(r.argument) : CStringW();
      narrowResult = ReplaceFileExtensionA(narrow, r.argument);
      wideResult = ReplaceFileExtension(wide, r.argument ? ext.c_str() : nullptr);
    } else if (op == "sep") {
      narrowResult = AppendPathSeparatorA(narrow);
      wideResult = AppendPathSeparator(wide);
    } else if (op == "trim") {
      // Trimming is run in its UTF-16 form, and the narrow values are filled in from it so that
      // the shared checks below fit this operation too.
      wideResult = RemoveTrailingSeparator(wide);
      narrow = Utf16ToUtf8(wide);
      narrowResult = wideResult;
    } else {
      CollapseDoubledSeparatorsA(narrow);
      CollapseDoubledSeparators(wide);
    }
    EXPECT_EQ(narrow, r.after);
    EXPECT_EQ(Utf16ToUtf8(wide), r.after);
    EXPECT_EQ(narrowResult, r.result);
    EXPECT_EQ(wideResult, r.result);
  }
}

TEST(Filename, PathTests) {
  // A drive root needs at least one more character to count as absolute, while a lone "/" is
  // enough. Leading blanks are ignored.
  EXPECT_FALSE(IsAbsolutePath(uR"(C:\)"));
  EXPECT_TRUE(IsAbsolutePath(uR"(C:\a)"));
  EXPECT_TRUE(IsAbsolutePath(uR"( \\srv\x )"));
  EXPECT_TRUE(IsAbsolutePath(u"/tmp"));
  EXPECT_TRUE(IsAbsolutePath(u"  /"));
  EXPECT_FALSE(IsAbsolutePath(u"tmp/x.pdf"));
  EXPECT_FALSE(IsAbsolutePath(u""));

  // Two leading separators of either kind make a server path; a single one does not.
  EXPECT_TRUE(IsUncPathA(R"(\\srv\share)"));
  EXPECT_TRUE(IsUncPath(u"//srv/share"));
  EXPECT_FALSE(IsUncPathA("/srv/share"));
  EXPECT_FALSE(IsUncPath(uR"(\srv)"));

  // A match needs a drive with a separator or a leading slash, a name before the extension, and
  // ".pdf" in any letter case at the very end. Server paths and characters such as '?' and '|'
  // rule it out.
  const std::pair<const char*, bool> pdfPaths[] = {
      {R"(C:\docs\a.pdf)", true},
      {R"(c:\Docs\A.PDF)", true},
      {R"(C:\a\b\c d.pdf)", true},
      {R"(C:\a?.pdf)", false},
      {R"(C:a.pdf)", false},
      {R"(C:\.pdf)", false},
      {R"(\\srv\a.pdf)", false},
      {R"(C:\a.pdf.txt)", false},
      {"/home/u/a.pdf", true},
      {"/home/u/A.Pdf", true},
      {"rel/a.pdf", false},
      {"/a|b.pdf", false},
      {"/.pdf", false},
      {"", false},
  };
  for (const auto& [path, expected] : pdfPaths) EXPECT_EQ(IsLocalPdfPath(path), expected) << path;

  EXPECT_TRUE(IsControlCharA('\x1f'));
  EXPECT_TRUE(IsControlCharA('\x7f'));
  EXPECT_FALSE(IsControlCharA(' '));
  // Where char is signed this byte is -61, so comparing it with 0x20 without a conversion to
  // unsigned would wrongly match.
  EXPECT_FALSE(IsControlCharA('\xc3'));  // a UTF-8 lead byte is no control byte
  EXPECT_TRUE(IsNonPrintableChar(U'\t'));
  EXPECT_TRUE(IsNonPrintableChar(U'\u200B'));
  // A lone surrogate is not a character and cannot be written as a character literal, hence the
  // number.
  EXPECT_TRUE(IsNonPrintableChar(0xD800));
  EXPECT_FALSE(IsNonPrintableChar(U'a'));
  EXPECT_FALSE(IsNonPrintableChar(U'\u00E9'));
  EXPECT_FALSE(IsNonPrintableChar(U'\U0001F600'));
}

TEST(Filename, ValidNames) {
  // The backslash is not in this list, yet the functions below replace it, so the list alone does
  // not describe what they change.
  EXPECT_EQ(GetInvalidFileNameChars(), "\"/*?<>:|\t\n\r");

  struct WideRow {
    std::u16string before;
    char16_t replacement;
    std::u16string after;
    bool result;
  };
  // False means that a character was replaced. Collapsing a run of the replacement character does
  // not count: "a<>b" becomes "a--b", then "a-b" and gives false, while "a--b" is only collapsed
  // and gives true.
  const WideRow fileNames[] = {
      {u"a<b>:c", u'_', u"a_b_c", false},
      {u"a__b", u'_', u"a_b", true},
      {uR"(x/y\z)", u'_', u"x_y_z", false},
      {u"a\tb\u200Bc", u'_', u"a_b_c", false},
      {u"\U0001F600 caf\u00E9.pdf", u'_', u"\U0001F600 caf\u00E9.pdf", true},
      {u"a<>b", u'-', u"a-b", false},
      {u"a--b", u'-', u"a-b", true},
  };
  for (const WideRow& r : fileNames) {
    CStringW name = r.before;
    // Rows with '_' go through the form that has it as the default, the others through the form
    // that takes the character.
    const bool result = r.replacement == u'_' ? MakeValidFileName(name)
                                              : MakeValidFileNameWith(name, r.replacement);
    EXPECT_EQ(name, r.after) << Utf16ToUtf8(r.before);
    EXPECT_EQ(result, r.result) << Utf16ToUtf8(r.before);
  }

  CString narrow = "a<>b";
  EXPECT_FALSE(MakeValidFileNameA(narrow));
  EXPECT_EQ(narrow, "a__b");  // no collapse in the narrow form
  narrow = "a:b\\c\x01";
  EXPECT_FALSE(ReplaceInvalidFileNameCharsA(narrow, '#'));
  EXPECT_EQ(narrow, "a#b#c#");
  narrow = "caf\xc3\xa9.pdf";
  EXPECT_TRUE(MakeValidFileNameA(narrow));
  EXPECT_EQ(narrow, "caf\xc3\xa9.pdf");

  // The 240-character cut alone still counts as valid, and never splits a character.
  narrow = CString(300, 'x');
  EXPECT_TRUE(MakeValidFileNameA(narrow));
  EXPECT_EQ(narrow, CString(240, 'x'));
  // These are 241 bytes. A cut at 240 would keep the first byte of the two-byte character, so the
  // whole character goes and 239 remain.
  narrow = CString(239, 'x') + "\xc3\xa9";
  EXPECT_TRUE(MakeValidFileNameA(narrow));
  EXPECT_EQ(narrow, CString(239, 'x'));
  // The same rule in UTF-16: the emoji takes two units, and a cut at 240 would leave half of the
  // surrogate pair.
  CStringW wide = CStringW(239, u'x') + u"\U0001F600";
  EXPECT_TRUE(MakeValidFileName(wide));
  EXPECT_EQ(wide, CStringW(239, u'x'));

  // In a path the drive colon and the separators are kept, although a file name may hold neither.
  CStringW path = uR"(C:\a?b)";
  EXPECT_FALSE(MakeValidPathName(path, u'_'));
  EXPECT_EQ(path, uR"(C:\a_b)");
  path = u"/srv/a|b<c>.pdf";
  EXPECT_FALSE(MakeValidPathName(path, u'_'));
  EXPECT_EQ(path, u"/srv/a_b_c_.pdf");
  // A colon is an ordinary character in a Linux path, so nothing changes here and the result is
  // true.
  path = u"/srv/a:b.pdf";
  EXPECT_TRUE(MakeValidPathName(path, u'_'));
}

// Names made from document data: one name, never "." or "..", never a device name.
TEST(Filename, DocumentFileNames) {
  // Trailing dots and blanks go, so "report. " gives "report" and ".." gives nothing at all.
  // Device names are matched in any letter case and with an extension, but only as the whole base
  // name: "con.txt" gets an underscore, "CONSOLE.pdf" does not. Wide and no-break blanks are
  // trimmed as well.
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"Chapter 1", "Chapter 1"},
      {"../../escaped-by-title", ".._.._escaped-by-title"},
      {"..", ""},
      {".", ""},
      {" . . ", ""},
      {"a/b\\c", "a_b_c"},
      {"report. ", "report"},
      {"tab\there\x01", "tab_here_"},
      {"CON", "_CON"},
      {"con.txt", "_con.txt"},
      {"LPT9.pdf", "_LPT9.pdf"},
      {"CONSOLE.pdf", "CONSOLE.pdf"},
      {"COM0", "COM0"},
      {"\u00A0Entw\u00FCrfe\u3000", "Entw\u00FCrfe"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeDocumentFileNameA(c.text), c.name) << c.text;
}

TEST(Filename, FilenameObject) {
  // The four parts joined in order give the path again: "C:", "\dir\sub\", "x.tar" and ".gz". For
  // that the extension keeps its dot, unlike the result of GetFileExtensionA.
  struct SplitRow {
    const char* path;
    const char* drive;
    const char* dir;
    const char* title;
    const char* ext;
  };
  const SplitRow rows[] = {
      {R"(C:\dir\sub\x.tar.gz)", "C:", R"(\dir\sub\)", "x.tar", ".gz"},
      {"/home/u/.profile", "", "/home/u/", "", ".profile"},
      {"/srv/v1.2/name", "", "/srv/v1.2/", "name", ""},
      {"name.pdf", "", "", "name", ".pdf"},
      {"C:x.pdf", "C:", "", "x", ".pdf"},
  };
  for (const SplitRow& r : rows) {
    const CFilename f(r.path);
    CString drive, dir, title, ext;
    f.Split(drive, dir, title, ext);
    EXPECT_EQ(drive, r.drive) << r.path;
    EXPECT_EQ(dir, r.dir) << r.path;
    EXPECT_EQ(title, r.title) << r.path;
    EXPECT_EQ(ext, r.ext) << r.path;
    // The single getters must agree with Split on the same path.
    EXPECT_EQ(f.GetDrive(), r.drive);
    EXPECT_EQ(f.GetDirectory(), r.dir);
    EXPECT_EQ(f.GetTitle(), r.title);
    EXPECT_EQ(f.GetExtension(), r.ext);
  }

  EXPECT_EQ(CFilename(R"(C:\a\b)").CountBackslashes(), 2);
  // Despite the name, forward slashes are counted too.
  EXPECT_EQ(CFilename("/a/b/c").CountBackslashes(), 3);

  // Blanks and tabs around the path are dropped, so GetPath returns the trimmed text and the
  // full-path test sees the leading slash.
  CFilename full("  /tmp/x.pdf \t");
  EXPECT_TRUE(full.IsFullPath());
  EXPECT_EQ(full.GetPath(), "/tmp/x.pdf");
  CFilename relative(" docs\\x.pdf");
  EXPECT_FALSE(relative.IsFullPath());
  EXPECT_EQ(relative.GetPath(), "docs\\x.pdf");

  // The drive colon is replaced like the other invalid characters here, whereas MakeValidPathName
  // keeps it.
  CFilename windows(R"(C:\dir\x?.pdf)");
  EXPECT_FALSE(windows.CleanName());
  EXPECT_EQ(windows.GetPath(), R"(C_\dir\x_.pdf)");
  CFilename native("/tmp/a<>b/x.pdf");
  EXPECT_FALSE(native.CleanName());
  EXPECT_EQ(native.GetPath(), "/tmp/a_b/x.pdf");  // separators survive, "__" collapses
  CFilename clean("/tmp/x.pdf");
  // True means that the path needed no replacement.
  EXPECT_TRUE(clean.CleanName());

  CFilename name("a:b*c.pdf");
  EXPECT_FALSE(name.MakeValid());
  EXPECT_EQ(name.GetPath(), "a_b_c.pdf");
}

}  // namespace filename_test
