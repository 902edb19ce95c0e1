// Sorting bookmarks: the orders of each type on a table of titles and pages (natural order,
// dates of both forms, pages with the bookmarks that lead nowhere last, equal keys in their
// order), the levels sorted, open states and colours kept, and the stored options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <bookmarks/BookmarkSort.h>
#include <bookmarks/BookmarkStructure.h>
#include <bookmarks/BookmarkTree.h>
#include <common/HostOwners.h>
#include <docmodel/AcrobatDoc.h>
#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

#include "BookmarkTestFiles.h"

namespace bookmark_sort_test {

using qs::test::ChildTitles;
using qs::test::Find;
using Titles = std::vector<std::u16string>;

class BookmarkSortTest : public qs::test::PlugInTest {};

// One bookmark to create, in the order listed, so the position in the table is also the order
// before sorting.
struct Child {
  std::u16string title;
  ASInt32 page;  // -1: no action
};

// The rows below fill these fields by position, and three bools stand side by side, so a swapped
// pair would still compile. Type 0 orders by title, 1 by page, 2 by dates read month first and 3
// by dates read day first.
struct SortCase {
  const char* name;
  std::vector<Child> children;
  ASInt32 type;
  bool inverse;
  bool ignoreCase;
  bool natural;
  Titles expected;
};

// One level of children under a fresh document's root, sorted at level 0.
TEST_F(BookmarkSortTest, OrdersOfEachType) {
  // Month first, 12/01/2020 is 1 December and follows 01/12/2020, 12 January; day first, the same
  // texts are 12 January and 1 December, so their order turns round. Years 31, 1999 and 07 read as
  // 1931, 1999 and 2007. Without natural order "a10" precedes "a9", because the digit 1 is
  // compared with 9. In the inverse case the three "same" titles move ahead of "other" but stay in
  // creation order, so an inverse sort cannot simply be the ascending result reversed.
  const SortCase cases[] = {
      {"natural order of numbers",
       {{u"Item 10", -1}, {u"Item 9", -1}, {u"item 2", -1}},
       0,
       false,
       false,
       true,
       {u"item 2", u"Item 9", u"Item 10"}},
      {"collation without natural order",
       {{u"b", -1}, {u"B", -1}, {u"a10", -1}, {u"a9", -1}},
       0,
       false,
       false,
       false,
       {u"a10", u"a9", u"B", u"b"}},
      {"equal keys keep their order, also inverse",
       {{u"same", 1}, {u"Same", 2}, {u"other", 3}, {u"SAME", 4}},
       0,
       true,
       true,
       true,
       {u"same", u"Same", u"SAME", u"other"}},
      {"month first",
       {{u"Due 12/01/2020", -1}, {u"Due 01/12/2020", -1}, {u"undated", -1}},
       2,
       false,
       false,
       true,
       {u"undated", u"Due 01/12/2020", u"Due 12/01/2020"}},
      {"day first",
       {{u"Due 12/01/2020", -1}, {u"Due 01/12/2020", -1}},
       3,
       false,
       false,
       true,
       {u"Due 12/01/2020", u"Due 01/12/2020"}},
      {"two-digit years",
       {{u"Meeting 5-6-07", -1}, {u"Meeting 5-6-31", -1}, {u"Meeting 5.6.1999", -1}},
       2,
       false,
       false,
       true,
       {u"Meeting 5-6-31", u"Meeting 5.6.1999", u"Meeting 5-6-07"}},
      {"pages, bookmarks without a page last and in their order",
       {{u"none 1", -1}, {u"p5", 5}, {u"p2", 2}, {u"none 2", -1}, {u"p2 again", 2}},
       1,
       false,
       false,
       true,
       {u"p2", u"p2 again", u"p5", u"none 1", u"none 2"}},
      {"pages inverse, bookmarks without a page still last",
       {{u"none 1", -1}, {u"p5", 5}, {u"p2", 2}, {u"none 2", -1}, {u"p9", 9}},
       1,
       true,
       false,
       true,
       {u"p9", u"p5", u"p2", u"none 1", u"none 2"}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
    const PDBookmark root = doc.GetRootBookmark();
    // The root handle is used again right after this, so the call must leave it able to take new
    // children.
    PDBookmarkDestroy(root);  // the fixture's own outline goes
    for (const Child& child : c.children) {
      PDBookmark b{0, 0};
      // Created with an empty title because this call takes narrow text; the UTF-16 title of the
      // table is set in the next step.
      ASSERT_TRUE(AddNewChildBookmark(root, "", b));
      ASSERT_TRUE(SetBookmarkTitleW(b, child.title));
      // A child with page -1 gets no action, which is what makes it a bookmark without a page in
      // the page orders.
      if (child.page >= 0) {
        ASSERT_TRUE(SetBookmarkGoToPage(b, child.page));
      }
    }
    CBookmarkSortOptions options;
    options.Type = c.type;
    options.InverseOrder = c.inverse;
    options.IgnoreCase = c.ignoreCase;
    options.NaturalOrder = c.natural;
    EXPECT_TRUE(SortBookmarks(root, options));
    EXPECT_EQ(ChildTitles(root), c.expected);
  }
}

// Records compared directly: on a page, higher first, then further left.
TEST_F(BookmarkSortTest, PageComparisonUsesThePlaceOnThePage) {
  // Coordinates are 16.16 fixed point, hence the shifts by 16. The tops 700 and 100 decide between
  // high and low; left and high tie at 700, so the left edges 10 and 300 decide. The record none
  // keeps its default page and must come after page 3.
  CBookmarkSortingRecord high, low, left, none;
  high.Page = low.Page = left.Page = 3;
  high.Rect.top = 700 << 16;
  low.Rect.top = 100 << 16;
  left.Rect.top = 700 << 16;
  high.Rect.left = 300 << 16;
  left.Rect.left = 10 << 16;
  EXPECT_LT(CompareSortRecordsByPage(high, low), 0);
  EXPECT_LT(CompareSortRecordsByPage(left, high), 0);
  EXPECT_GT(CompareSortRecordsByPage(none, low), 0);
  // Two records without a page must compare as equal, otherwise such bookmarks could not keep
  // their order among themselves.
  EXPECT_EQ(CompareSortRecordsByPage(none, none), 0);
  // The century turns between 29 and 30: 29 becomes 2029 and 30 becomes 1930, while a year already
  // in four digits passes through unchanged.
  EXPECT_EQ(ExpandTwoDigitYear(29), 2029);
  EXPECT_EQ(ExpandTwoDigitYear(30), 1930);
  EXPECT_EQ(ExpandTwoDigitYear(2020), 2020);
  CBookmarkSortOptions options;
  options.Type = 7;
  EXPECT_FALSE(SortBookmarks(PDBookmark{0, 0}, options));
}

// The level chosen, with and without the levels below; the name filter; open states and
// colours of the moved bookmarks stay.
TEST_F(BookmarkSortTest, LevelsNameFilterAndKeptStates) {
  // Builds two bookmarks on each of three levels, 2 + 4 + 8 in all, with "2" before "1"
  // everywhere, so a level that was sorted shows by its swapped pair. Only the T titles are
  // unique; M and L titles repeat under each parent.
  const auto build = [](CAcrobatDoc& doc) {
    const PDBookmark root = doc.GetRootBookmark();
    PDBookmarkDestroy(root);
    for (const char* top : {"T2", "T1"}) {
      PDBookmark t{0, 0};
      AddNewChildBookmark(root, top, t);
      for (const char* mid : {"M2", "M1"}) {
        PDBookmark m{0, 0};
        AddNewChildBookmark(t, mid, m);
        for (const char* leaf : {"L2", "L1"}) {
          PDBookmark l{0, 0};
          AddNewChildBookmark(m, leaf, l);
        }
      }
    }
  };
  // Level 0 means the root's own children. firstMid lists the children of T2, and firstLeaves the
  // children of whichever bookmark is first under T2 after the sort. In the last row the leaves
  // stay L2, L1 because their parents are titled M1 and M2, not "T2".
  const struct {
    ASInt32 level;
    bool sortChildren;
    bool nameFilter;
    Titles top, firstMid, firstLeaves;
  } cases[] = {
      {0, false, false, {u"T1", u"T2"}, {u"M2", u"M1"}, {u"L2", u"L1"}},
      {1, false, false, {u"T2", u"T1"}, {u"M1", u"M2"}, {u"L2", u"L1"}},
      {1, true, false, {u"T2", u"T1"}, {u"M1", u"M2"}, {u"L1", u"L2"}},
      {0, true, false, {u"T1", u"T2"}, {u"M1", u"M2"}, {u"L1", u"L2"}},
      // Only the children of bookmarks titled "T2" are sorted.
      {1, true, true, {u"T2", u"T1"}, {u"M1", u"M2"}, {u"L2", u"L1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << c.sortChildren << c.nameFilter);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
    build(doc);
    const PDBookmark root = doc.GetRootBookmark();
    // This handle is taken before the sort and read after it, so sorting has to move the existing
    // bookmarks and not replace them with new ones.
    const PDBookmark t2 = Find(doc, u"T2");
    PDBookmarkSetOpen(t2, true);
    const PDColorValueRec blue{PDDeviceRGB, {0, 0, 0x10000, 0}};
    SetBookmarkStyle(t2, blue, true, 0);
    CBookmarkSortOptions options;
    options.Level = c.level;
    options.SortChildren = c.sortChildren;
    options.UseNameFilter = c.nameFilter;
    // Set for every row, but it takes effect only with UseNameFilter: in the fourth row the leaves
    // are sorted although their parents have other titles.
    options.Title = u"T2";
    EXPECT_TRUE(SortBookmarks(root, options));
    EXPECT_EQ(ChildTitles(root), c.top);
    EXPECT_EQ(ChildTitles(PDBookmarkGetFirstChild(Find(doc, u"T2"))).size(), 2u);
    EXPECT_EQ(ChildTitles(Find(doc, u"T2")), c.firstMid);
    EXPECT_EQ(ChildTitles(PDBookmarkGetFirstChild(Find(doc, u"T2"))), c.firstLeaves);
    EXPECT_TRUE(PDBookmarkIsOpen(t2));
    PDColorValueRec color{};
    // Both flags start as the opposite of what is expected, so the checks pass only if the call
    // writes them.
    bool bold = false, italic = true;
    EXPECT_TRUE(GetBookmarkStyle(t2, color, bold, italic));
    EXPECT_TRUE(bold);
    EXPECT_FALSE(italic);
    EXPECT_EQ(color.value[2], 0x10000);
  }
}

// Sorting relinks the children without breaking the file.
TEST_F(BookmarkSortTest, SortedOutlineSavesCleanly) {
  qs::test::TempFolder temp;
  const std::string out = temp / "sorted.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
    // Level and SortChildren keep their defaults, which sort the top level and the levels below
    // it.
    CBookmarkSortOptions options;
    options.Type = CBookmarkSortOptions::kByPage;
    options.InverseOrder = true;
    EXPECT_TRUE(SortBookmarks(doc.GetRootBookmark(), options));
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  // The top level runs 10, 5, 1. Under Part One, Chapter 1 is listed with -1 but has a named
  // destination that resolves to a page, so it sorts after Chapter 2 on page 8 and before Links, a
  // web address, which has no page and stays last even in inverse order.
  EXPECT_EQ(qs::test::Toc(out),
            (std::vector<std::string>{
                "1|Duplicate|10|Fit|open", "2|Preface|4|Fit|", "1|Part One|5|Fit|open",
                "2|Chapter 2|8||", "2|Chapter 1|-1||open", "3|Section 1.1|6|FitH 700|",
                "2|Links|-1||", "1|Front Matter|1|Fit|open", "2|Preface|3|XYZ 0 792 0|"}));
}

// The stored options: what was saved reads back; missing keys read as their defaults; a
// missing cabinet gives the defaults and false.
TEST_F(BookmarkSortTest, OptionsRoundTripThroughCabinets) {
  ASCab parent = ASCabNew();
  CBookmarkSortOptions saved;
  saved.Type = 3;
  saved.InverseOrder = true;
  saved.SortChildren = false;
  saved.IgnoreCase = true;
  saved.UseNameFilter = true;
  saved.Level = 2;
  saved.Title = u"Глава ✓";
  saved.NaturalOrder = false;
  ASSERT_TRUE(SaveBookmarkSortOptions(saved, "Sort", parent));
  CBookmarkSortOptions loaded;
  loaded.NaturalOrder = false;
  ASSERT_TRUE(LoadBookmarkSortOptions(loaded, "Sort", parent));
  EXPECT_EQ(loaded.Type, 3);
  EXPECT_TRUE(loaded.InverseOrder);
  EXPECT_FALSE(loaded.SortChildren);
  EXPECT_TRUE(loaded.IgnoreCase);
  EXPECT_TRUE(loaded.UseNameFilter);
  EXPECT_FALSE(loaded.UsePageNumbers);
  EXPECT_EQ(loaded.Level, 2);
  EXPECT_EQ(loaded.Title, u"Глава ✓");
  EXPECT_FALSE(loaded.NaturalOrder);  // not stored: kept as it was

  // Page numbers with the title order make it the page order; other keys default.
  ASCab partial = ASCabNew();
  ASCabPutBool(partial, "UsePageNumbers", true);
  // The parent cabinet owns partial from here on, so only the parent is destroyed at the end.
  ASCabPutCab(parent, "Partial", partial);
  ASSERT_TRUE(LoadBookmarkSortOptions(loaded, "Partial", parent));
  EXPECT_EQ(loaded.Type, CBookmarkSortOptions::kByPage);
  // The previous load left false and a title in these fields, so a missing key must overwrite the
  // old value and not merely leave it.
  EXPECT_TRUE(loaded.SortChildren);
  EXPECT_EQ(loaded.Title, u"");

  // A failed load still resets the fields: Type goes from the page order back to 0. SortChildren
  // differs between the two situations, true when only its key is missing and false when the whole
  // cabinet is.
  EXPECT_FALSE(LoadBookmarkSortOptions(loaded, "Missing", parent));
  EXPECT_EQ(loaded.Type, 0);
  EXPECT_FALSE(loaded.SortChildren);
  EXPECT_TRUE(loaded.NaturalOrder);
  ASCabDestroy(parent);
}

}  // namespace bookmark_sort_test
