// Bookmark structure: private data and style through a save and a reload, copies as free
// objects, moves that must fail, paths, deleting a bookmark with one of its descendants, and
// file names taken from titles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <bookmarks/BookmarkStructure.h>
#include <bookmarks/BookmarkTree.h>
#include <docmodel/AcrobatDoc.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

#include "BookmarkTestFiles.h"

namespace bookmark_structure_test {

using qs::test::ChildTitles;
using qs::test::Find;
using qs::test::TitleOf;

class BookmarkStructureTest : public qs::test::PlugInTest {};

PDColorValueRec Rgb(double r, double g, double b) {
  PDColorValueRec color{};
  color.space = PDDeviceRGB;
  color.value[0] = static_cast<ASFixed>(r * 65536);
  color.value[1] = static_cast<ASFixed>(g * 65536);
  color.value[2] = static_cast<ASFixed>(b * 65536);
  return color;
}

// Private strings, colour and style survive a save and a reload; an emptied key is gone;
// a copy carries them and the children along.
TEST_F(BookmarkStructureTest, PrivateDataAndStyleSurviveSaveAndReload) {
  qs::test::TempFolder temp;
  const std::string out = temp / "private.pdf";
  const ASAtom source = ASAtomFromString("Source");
  const ASAtom stamp = ASAtomFromString("Stamp");
  const ASAtom gone = ASAtomFromString("Gone");
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
    const PDBookmark part = Find(doc, u"Part One");
    EXPECT_FALSE(HasBookmarkPrivateDict(part));
    EXPECT_TRUE(SetBookmarkPrivateString(part, source, "C:\\in\\report.pdf"));
    EXPECT_TRUE(SetBookmarkPrivateString(part, stamp, "2026-12-16 \xC3\xA9t\xC3\xA9"));
    EXPECT_TRUE(SetBookmarkPrivateString(part, gone, "soon"));
    EXPECT_TRUE(SetBookmarkPrivateString(part, gone, ""));
    EXPECT_TRUE(SetBookmarkStyle(part, Rgb(1, 0, 0.5), true, 1));
    // An empty value on a bookmark without private data makes the empty dictionary.
    const PDBookmark links = Find(doc, u"Links");
    EXPECT_TRUE(SetBookmarkPrivateString(links, source, ""));
    EXPECT_TRUE(HasBookmarkPrivateDict(links));

    PDBookmark copy{0, 0};
    ASSERT_TRUE(CopyBookmarkCos(part, copy, true, true));
    EXPECT_EQ(PDBookmarkGetParent(copy), NullBookmark());
    ASSERT_TRUE(SetBookmarkTitleW(copy, u"Copy of Part One"));
    PDBookmarkAddChild(doc.GetRootBookmark(), copy);
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  const std::vector<std::string> toc = qs::test::Toc(out);
  const std::vector<std::string> tail{"1|Copy of Part One|5|Fit|open", "2|Chapter 1|-1||open",
                                      "3|Section 1.1|6|FitH 700|", "2|Chapter 2|8||",
                                      "2|Links|-1||"};
  ASSERT_GE(toc.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(toc.end() - 5, toc.end()), tail);

  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(out)));
  for (const std::u16string& title :
       {std::u16string(u"Part One"), std::u16string(u"Copy of Part One")}) {
    SCOPED_TRACE(qs::platform::Utf16ToUtf8(title));
    const PDBookmark b = Find(doc, title);
    CString value;
    EXPECT_TRUE(GetBookmarkPrivateString(b, source, value));
    EXPECT_EQ(value, "C:\\in\\report.pdf");
    EXPECT_TRUE(GetBookmarkPrivateString(b, stamp, value));
    EXPECT_EQ(value, "2026-12-16 \xC3\xA9t\xC3\xA9");
    EXPECT_FALSE(GetBookmarkPrivateString(b, gone, value));
    EXPECT_EQ(value, "");
    PDColorValueRec color{};
    bool bold = false, italic = false;
    ASSERT_TRUE(GetBookmarkStyle(b, color, bold, italic));
    EXPECT_TRUE(bold);
    EXPECT_TRUE(italic);
    EXPECT_EQ(color.space, PDDeviceRGB);
    EXPECT_EQ(color.value[0], 0x10000);
    EXPECT_EQ(color.value[1], 0);
    EXPECT_NEAR(color.value[2], 0x8000, 2);
  }
  CString value;
  EXPECT_FALSE(GetBookmarkPrivateString(Find(doc, u"Front Matter"), source, value));
  EXPECT_FALSE(GetBookmarkPrivateString(NullBookmark(), source, value));
}

// Moves that cannot be made answer false and leave the tree as it was; the as-first flag.
TEST_F(BookmarkStructureTest, DemoteAndPromoteKeepTheTreeWhenTheyCannotMove) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
  const PDBookmark root = doc.GetRootBookmark();
  const std::vector<std::u16string> top{u"Front Matter", u"Part One", u"Duplicate"};
  EXPECT_FALSE(DemoteBookmark(Find(doc, u"Front Matter"), false));  // no previous sibling
  EXPECT_FALSE(DemoteBookmark(Find(doc, u"Chapter 1"), true));
  EXPECT_FALSE(PromoteBookmark(Find(doc, u"Part One")));  // top level
  EXPECT_FALSE(PromoteBookmark(NullBookmark()));
  EXPECT_EQ(ChildTitles(root), top);
  EXPECT_EQ(ChildTitles(Find(doc, u"Part One")),
            (std::vector<std::u16string>{u"Chapter 1", u"Chapter 2", u"Links"}));

  // With as-first, Chapter 2 goes before Section 1.1; Links then goes last.
  EXPECT_TRUE(DemoteBookmark(Find(doc, u"Chapter 2"), true));
  EXPECT_TRUE(DemoteBookmark(Find(doc, u"Links"), false));
  EXPECT_EQ(ChildTitles(Find(doc, u"Chapter 1")),
            (std::vector<std::u16string>{u"Chapter 2", u"Section 1.1", u"Links"}));

  CString path;
  GetBookmarkPath(Find(doc, u"Links"), path, '\\');
  EXPECT_EQ(path, "\\Part One\\Chapter 1\\Links");
  RelinkBookmark(Find(doc, u"Section 1.1"));
  EXPECT_EQ(ChildTitles(Find(doc, u"Chapter 1")),
            (std::vector<std::u16string>{u"Chapter 2", u"Section 1.1", u"Links"}));
  EXPECT_TRUE(DeleteBookmarkChildren(Find(doc, u"Chapter 1")));
  EXPECT_TRUE(ChildTitles(Find(doc, u"Chapter 1")).empty());
  EXPECT_EQ(Find(doc, u"Links"), NullBookmark());
}

// A parent and its child in one call: each is destroyed once, the rest stays.
TEST_F(BookmarkStructureTest, DeleteTakesEachBookmarkOnce) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
  const PDBookmark part = Find(doc, u"Part One");
  const PDBookmark section = Find(doc, u"Section 1.1");
  std::vector<PDBookmark> handles{section, part, section, NullBookmark()};
  SortUniqueBookmarkHandles(handles, true);
  EXPECT_EQ(handles.size(), 3u);
  DeleteBookmarks({part, section, part});
  EXPECT_FALSE(PDBookmarkIsValid(part));
  EXPECT_FALSE(PDBookmarkIsValid(section));
  EXPECT_EQ(ChildTitles(doc.GetRootBookmark()),
            (std::vector<std::u16string>{u"Front Matter", u"Duplicate"}));
  ASInt32 count = 0;
  EXPECT_TRUE(CountBookmarks(doc, count));
  EXPECT_EQ(count, 4);
}

// File names from titles: the part in angle brackets, a trailing backslash marking a folder,
// characters no file name may hold replaced.
TEST_F(BookmarkStructureTest, FileTitlesGiveNamesAndFolders) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.CreateNew());
  const struct {
    const char* title;
    const char* name;
    bool folder;
  } cases[] = {
      {"Chapter <Appendix A\\> (draft)", "Appendix A", true},
      {"<report>", "report", false},
      {"  Plain: title?  ", "Plain_ title_", false},
      {"Trailing\\", "Trailing", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    PDBookmark b{0, 0};
    ASSERT_TRUE(AddNewChildBookmark(doc.GetRootBookmark(), c.title, b));
    CString name;
    bool folder = !c.folder;
    EXPECT_TRUE(ParseBookmarkFileTitle(b, name, folder));
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(folder, c.folder);
  }
}

}  // namespace bookmark_structure_test
