// Split plans by page count and by bookmarks, on documents made by pikepdf
// (tests/data/make_outline_pdfs.py): a 12-page document with a nested outline whose items
// lead to pages out of page order, share pages, have an empty title, lead nowhere or to a
// page set by a script; and an outline whose links loop back on themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <climits>
#include <string>
#include <vector>

#include <bookmarks/BookmarkTree.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/BookmarkPageMap.h>
#include <doctoolkit/PageGroups.h>
#include <host/HostCalls.h>
#include <jobs/PageRanges.h>
#include <platform/Unicode.h>

#include "DocTestSupport.h"

namespace page_groups_test {

std::string OutlinePdf(const char* name) {
  return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/" + name;
}

// A plan as "first..last first..last Filename|Title; ..." (no "|" without a title).
std::string Describe(const std::vector<CGroupOfPageRanges>& plan) {
  std::string out;
  for (const CGroupOfPageRanges& group : plan) {
    if (!out.empty()) out += "; ";
    for (const CRangeOfPages& range : group.Ranges) {
      out += std::to_string(range.FirstPage) + ".." + std::to_string(range.LastPage) + " ";
    }
    out += group.Filename;
    if (!group.Title.empty()) out += "|" + group.Title;
  }
  return out;
}

class PageGroupsTest : public qs::test::PlugInTest {
 protected:
  void TearDown() override {
    while (AVDoc view = AVAppGetActiveDoc()) AVDocClose(view, true);
  }
  PDBookmark Bookmark(const CAcrobatDoc& doc, const char16_t* title) {
    PDBookmark found{0, 0};
    FindBookmarkByTitle(doc.GetRootBookmark(), found, title, true);
    EXPECT_TRUE(PDBookmarkIsValid(found)) << "no bookmark of that title";
    return found;
  }
};

TEST_F(PageGroupsTest, GroupsByPageCount) {
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));  // ten pages
  struct Case {
    int perGroup;
    ASInt32 options;
    const char* plan;
  } cases[] = {
      {3, 3, "0..2 ; 3..5 ; 6..8 ; 9..9 "},
      {5, 0, "0..4 ; 5..9 "},
      {10, 0, "0..9 "},
      {25, 0, "0..9 "},
      {INT_MAX, 0, "0..9 "},
      {4, CRangeOfPages::kEvenPages, "1..3 ; 5..7 ; 9..9 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perGroup);
    std::vector<CGroupOfPageRanges> plan(2);  // emptied first
    EXPECT_TRUE(GroupPagesByCount(doc, plan, c.perGroup, c.options));
    EXPECT_EQ(Describe(plan), c.plan);
  }
  // Fewer than one page per group is refused and leaves the plan alone.
  for (const int perGroup : {0, -1, INT_MIN}) {
    std::vector<CGroupOfPageRanges> plan(1);
    EXPECT_FALSE(GroupPagesByCount(doc, plan, perGroup, 0));
    EXPECT_EQ(plan.size(), 1u);
  }
  std::vector<CGroupOfPageRanges> plan;
  EXPECT_FALSE(GroupPagesByCount(CAcrobatDoc{false}, plan, 3, 0));
}

TEST_F(PageGroupsTest, GroupsByBookmarkSections) {
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(OutlinePdf("outline.pdf"))));
  ASSERT_EQ(doc.GetPageCount(), 12);
  const std::string levelsOneAndTwo =
      "0..2 Cover|Cover; 3..3 Part A_1\\Chapter 2|Chapter 2; 4..4 Part A.1|Part A.1; "
      "4..4 Part B|Part B; 5..8 Part A_1\\Chapter 1|Chapter 1; 9..9 Untitled; "
      "10..10 Part B\\Chapter 3|Chapter 3; 11..11 Links\\Appendix|Appendix";
  struct Case {
    int levelA, levelB;
    std::string plan;
  } cases[] = {
      // The top level leads to pages 0, 4, 4 and 9: the first bookmark on page 4 gets just
      // that page; the empty title is "Untitled"; "Links" leads nowhere and has no group.
      {1, 1, "0..3 Cover|Cover; 4..4 Part A.1|Part A.1; 4..8 Part B|Part B; 9..11 Untitled"},
      // "Chapter 2" leads before its parent: sorted by page, ties in outline order. Full
      // stops of a parent's title become "_" in the paths of its children.
      {1, 2, levelsOneAndTwo},
      {2, 1, levelsOneAndTwo},
      {0, 2, levelsOneAndTwo},  // the root is never a section
      // Sections of level 2 end at any bookmark up to level 2.
      {2, 2,
       "3..3 Part A_1\\Chapter 2|Chapter 2; 5..8 Part A_1\\Chapter 1|Chapter 1; "
       "10..10 Part B\\Chapter 3|Chapter 3; 11..11 Links\\Appendix|Appendix"},
      // "Script" leads to page 7 through a script setting this.pageNum.
      {3, 3,
       "6..6 Part A_1\\Chapter 1\\Section 1.1|Section 1.1; "
       "7..8 Part A_1\\Chapter 1\\Script|Script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levelA) + "," + std::to_string(c.levelB));
    std::vector<CGroupOfPageRanges> plan;
    EXPECT_TRUE(GroupPagesByBookmarks(doc, c.levelA, c.levelB, plan));
    EXPECT_EQ(Describe(plan), c.plan);
  }
  // Groups are appended to the plan; a negative level is refused.
  std::vector<CGroupOfPageRanges> plan(1);
  plan[0].Filename = "first";
  EXPECT_TRUE(GroupPagesByBookmarks(doc, 3, 3, plan));
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].Filename, "first");
  EXPECT_FALSE(GroupPagesByBookmarks(doc, -1, 2, plan));
  EXPECT_FALSE(GroupPagesByBookmarks(doc, 1, -2, plan));
  EXPECT_EQ(plan.size(), 3u);

  // The walk itself: levels are depths, visit numbers run on from the previous walk.
  std::vector<CBookmarkInfo> sections;
  ASSERT_TRUE(
      CollectBookmarkSections(doc, "Folder.Name ", Bookmark(doc, u"Part B"), sections, 1, 2));
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].Text1, "Folder_Name\\Part B");
  EXPECT_EQ(sections[0].Level, 1);
  EXPECT_EQ(sections[1].Text1, "Folder_Name\\Part B\\Chapter 3");
  EXPECT_EQ(sections[1].FirstPage, 10);
  EXPECT_EQ(sections[1].Level, 2);
  EXPECT_EQ(sections[1].Reserved1, sections[0].Reserved1 + 1);
  EXPECT_GT(sections[0].Reserved1, 0);
  EXPECT_EQ(CompareBookmarkInfoByPage(sections[0], sections[1]), -1);
  EXPECT_EQ(CompareBookmarkInfoByPage(sections[1], sections[0]), 1);
  EXPECT_EQ(CompareBookmarkInfoByPage(sections[0], sections[0]), 0);
}

TEST_F(PageGroupsTest, GroupsByBookmarkLevel) {
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(OutlinePdf("outline.pdf"))));
  struct Case {
    int level, minLevel, maxLevel;
    bool ok;
    const char* plan;
  } cases[] = {
      // Sections end at the next mapped bookmark with a larger page: both bookmarks on
      // page 4 run to page 8.
      {1, 1, 1, true, "0..3 Cover; 4..8 Part A.1; 4..8 Part B; 9..11 "},
      // A group holds the sections of the bookmark and its mapped descendants, sorted, and is
      // named after the bookmark itself. "Links" leads nowhere: no group.
      {1, 1, 2, true, "0..2 Cover; 3..3 4..4 5..8 Part A.1; 4..4 10..10 Part B; 9..9 "},
      {2, 1, 2, true, "5..8 Chapter 1; 3..3 Chapter 2; 10..10 Chapter 3; 11..11 Appendix"},
      {2, 2, 2, true, "5..9 Chapter 1; 3..4 Chapter 2; 10..10 Chapter 3; 11..11 Appendix"},
      {3, 1, 3, true, "6..6 Section 1.1; 7..8 Script"},
      {0, 0, 2, true, ""},  // the root is never mapped
      {3, 1, 2, false, ""},
      {0, 1, 2, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " in " + std::to_string(c.minLevel) + ".." +
                 std::to_string(c.maxLevel));
    std::vector<CGroupOfPageRanges> plan;
    EXPECT_EQ(GroupPagesByBookmarkLevel(doc, c.level, c.minLevel, c.maxLevel, plan), c.ok);
    EXPECT_EQ(Describe(plan), c.plan);
  }

  // A bookmark outside the map adds nothing.
  CBookmarkPageMap map;
  ASSERT_TRUE(BuildBookmarkPageMap(doc, map, 2, 0));  // levels raised to 1..2
  EXPECT_EQ(map.GetCount(), 8);
  CGroupOfPageRanges group;
  EXPECT_FALSE(AddBookmarkSectionToGroup(doc, Bookmark(doc, u"Links"), map, group));
  EXPECT_TRUE(group.Ranges.empty());
  CBookmarkPageMap empty;
  EXPECT_FALSE(empty.ComputeLastPages(12));
}

// Titles that name other folders ("../../escaped-by-title", ".."), hold separators, a
// reserved device name or a control character make names of one component, inside the
// folder they are written to, by either split.
TEST_F(PageGroupsTest, TitlesNeverLeadOutOfTheOutputFolder) {
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(OutlinePdf("outline-titles.pdf"))));
  std::vector<CGroupOfPageRanges> byLevel;
  ASSERT_TRUE(GroupPagesByBookmarkLevel(doc, 1, 1, 2, byLevel));
  EXPECT_EQ(Describe(byLevel),
            "0..0 .._.._escaped-by-title; 1..1 _; 2..2 a_b_c; 3..3 _CON.txt; 4..4 tab here");
  std::vector<CGroupOfPageRanges> bySections;
  ASSERT_TRUE(GroupPagesByBookmarks(doc, 1, 2, bySections));
  ASSERT_EQ(bySections.size(), 10u);
  const std::filesystem::path out = "/out";
  for (const auto* plan : {&byLevel, &bySections}) {
    for (const CGroupOfPageRanges& group : *plan) {
      SCOPED_TRACE(group.Filename);
      // Sections nest as "parent\\child": each name is checked.
      std::string path = group.Filename;
      std::replace(path.begin(), path.end(), '\\', '/');
      if (plan == &byLevel) {
        EXPECT_EQ(path.find('/'), std::string::npos);
      }
      for (const auto& name : std::filesystem::path(path)) {
        EXPECT_NE(name, "..");
        EXPECT_NE(name, ".");
      }
      const std::filesystem::path written = (out / path).lexically_normal();
      EXPECT_EQ(written.string().rfind("/out/", 0), 0u);
    }
  }
}

TEST_F(PageGroupsTest, BookmarksInPageRanges) {
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(OutlinePdf("outline.pdf"))));
  struct Case {
    const char16_t* title;
    int start, count;
    bool recursive, in;
  } cases[] = {
      {u"Chapter 1", 5, 4, false, true}, {u"Part A.1", 5, 4, false, false},
      {u"Part A.1", 5, 4, true, true},  // through "Chapter 1"
      {u"Links", 11, 1, false, false},  // no page of its own
      {u"Links", 11, 1, true, true},    // through "Appendix"
      {u"Script", 7, 1, false, true},    {u"Part B", 0, 4, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qs::platform::Utf16ToUtf8(c.title) + " " + std::to_string(c.recursive));
    CGroupOfPageRanges group;
    group.AddRange(c.start, c.count, 0);
    EXPECT_EQ(IsBookmarkInPageRanges(doc, Bookmark(doc, c.title), group, c.recursive), c.in);
  }
}

TEST_F(PageGroupsTest, LoopingOutlinesEnd) {
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(OutlinePdf("outline-cycle.pdf"))));
  std::vector<CGroupOfPageRanges> plan;
  EXPECT_TRUE(GroupPagesByBookmarks(doc, 1, 50, plan));
  EXPECT_EQ(Describe(plan), "0..1 Loop|Loop; 2..3 Loop\\Inner|Inner");
  plan.clear();
  EXPECT_TRUE(GroupPagesByBookmarkLevel(doc, 1, 1, 50, plan));
  EXPECT_EQ(Describe(plan), "0..1 2..3 Loop");
  CGroupOfPageRanges group;
  group.AddRange(3, 1, 0);
  EXPECT_FALSE(IsBookmarkInPageRanges(doc, Bookmark(doc, u"Loop"), group, true));
}

// Items that are their own child or each other's: every walk of the toolkit's outline visits
// each item once, in pre-order (or post-order), however the lists point back.
TEST_F(PageGroupsTest, OutlineWalksVisitEachItemOnce) {
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(OutlinePdf("outline-doubling.pdf"))));
  const auto titles = [](const std::vector<PDBookmark>& items) {
    std::string text;
    for (const PDBookmark& item : items) {
      CStringW title;
      GetBookmarkTitleW(item, title);
      text += qs::platform::Utf16ToUtf8(title) + " ";
    }
    return text;
  };
  std::vector<PDBookmark> items;
  ASSERT_TRUE(CollectBookmarkDescendants(doc.GetRootBookmark(), items));
  EXPECT_EQ(titles(items), "Self Pair A B ");
  items.clear();
  EnumBookmarkTreePostOrder(
      doc.GetRootBookmark(),
      [](PDBookmark b, void* data) {
        static_cast<std::vector<PDBookmark>*>(data)->push_back(b);
        return true;
      },
      &items, true);
  EXPECT_EQ(titles(items), "B A Pair Self ");
  std::vector<CGroupOfPageRanges> plan;
  EXPECT_TRUE(GroupPagesByBookmarks(doc, 1, 50, plan));
  EXPECT_EQ(plan.size(), 4u);
}

}  // namespace page_groups_test
