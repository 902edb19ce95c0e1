// Links and bookmarks rebuilt for split parts, merged files and moved pages, on documents
// made by pikepdf (tests/data/make_link_pdfs.py) and read back by PyMuPDF (tests/data/
// links.py) from the saved files, each checked with qpdf first.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <bookmarks/BookmarkActions.h>
#include <bookmarks/BookmarkCopy.h>
#include <bookmarks/BookmarkTree.h>
#include <bookmarks/LinkAnnotations.h>
#include <bookmarks/LinkRetarget.h>
#include <bookmarks/NamedDestinations.h>
#include <common/PageRangeSelection.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/BookmarkSplitCopy.h>
#include <doctoolkit/LinkProcessing.h>
#include <doctoolkit/PageCopying.h>
#include <host/HostCalls.h>
#include <jobs/PageRanges.h>
#include <platform/Unicode.h>

#include "PageTestSupport.h"

namespace link_processing_test {

using qs::test::PassesQpdfCheck;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;
using Lines = std::vector<std::string>;

std::string Data(const std::string& name) {
  return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/" + name;
}

// links.py's lines for the file (the outline with `toc`).
Lines ReadBack(const std::string& path, bool toc = false) { return qs::test::LinkLines(path, toc); }

// The lines of one page ("3|...").
Lines OnPage(const Lines& lines, int page) {
  Lines out;
  const std::string prefix = std::to_string(page) + "|";
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
  return out;
}

// Saves and checks the document; the file's path.
std::string SaveChecked(CAcrobatDoc& doc, const std::string& path) {
  EXPECT_TRUE(doc.SaveAs(CString(path)));
  EXPECT_TRUE(PassesQpdfCheck(path));
  return path;
}

CPageRangeSelection Pages(int first, int last) {
  CPageRangeSelection selection;
  selection.PageSelection = CPageRangeSelection::kSelectRange;
  selection.FirstPage = first;
  selection.LastPage = last;
  return selection;
}

PDAnnot AnnotAt(CAcrobatDoc& doc, int page, int index) {
  PDPage p = PDDocAcquirePage(doc.HostDoc, page);
  const PDAnnot annot = PDPageGetAnnot(p, index);
  PDPageRelease(p);
  return annot;
}

class LinkProcessingTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    // The files sit together: links.pdf names other.pdf beside it.
    for (const char* name : {"links.pdf", "other.pdf"})
      std::filesystem::copy_file(Data(name), temp / name);
    ASSERT_TRUE(source.Open(CString(temp / "links.pdf")));
    // Pages 0-3 and 8-11 go to two parts; pages 4-7 to none.
    plan.resize(2);
    plan[0].AddRange(0, 4, 0);
    plan[0].Filename = temp / "links-part1.pdf";
    plan[1].AddRange(8, 4, 0);
    plan[1].Filename = temp / "links-part3.pdf";
  }

  // Part g the way a split makes it: a placeholder page, the group's pages, its links
  // rebuilt, the placeholder removed; named after its file unless `unnamed`.
  void BuildPart(CAcrobatDoc& part, int g, bool unnamed = false) {
    ASSERT_TRUE(part.CreateNew());
    if (!unnamed) part.Name = plan[static_cast<size_t>(g)].Filename;
    ASSERT_TRUE(InsertBlankPage(part, -1));
    for (int p = 0;; ++p) {
      const int page = plan[static_cast<size_t>(g)].GetPageAtPosition(p, source.GetPageCount());
      if (page < 0) break;
      ASSERT_TRUE(InsertPages(part, source, part.GetPageCount() - 1, page, 1));
    }
    EXPECT_TRUE(RetargetLinksForPageGroup(source, part, g, plan));
    ASSERT_TRUE(DeletePageRange(part, 0, 0));
  }

  TempFolder temp;
  CAcrobatDoc source{false};
  SplitPlan plan;
};

TEST_F(LinkProcessingTest, SplitPartsLinkInsideThemselvesToOtherPartsAndBackToTheSource) {
  CAcrobatDoc part(false);
  BuildPart(part, 0);
  const Lines links = ReadBack(SaveChecked(part, plan[0].Filename));
  EXPECT_EQ(OnPage(links, 1),
            (Lines{"goto 4",                   // page 3 is in this part
                   "gotor links-part3.pdf 4",  // "end" is page 11: the other part's 4th
                   "gotor links.pdf 6",        // page 5 is in no part
                   "gotor links.pdf #secA2",   // a named destination in no part
                   "gotor other.pdf 3",        // other files stay as they were
                   "launch other.pdf", "uri http://example.com/x", "launch other.pdf"}));
  EXPECT_EQ(OnPage(links, 2), (Lines{"gotor links-part3.pdf 2", "goto 3"}));  // NextPage
  EXPECT_EQ(OnPage(links, 3), (Lines{"gotor links.pdf 7", "gotor links.pdf 8", "gotor links.pdf 7",
                                     "gotor links-part3.pdf 2"}));

  CAcrobatDoc last(false);
  BuildPart(last, 1);
  // "NextPage" on the source's last page keeps to that page; "GoBack" keeps its action.
  EXPECT_EQ(OnPage(ReadBack(SaveChecked(last, plan[1].Filename)), 4), (Lines{"goto 4"}));
}

TEST_F(LinkProcessingTest, ALinkKeepsItsActionWhenTheNewOneCannotBeMade) {
  CAcrobatDoc part(false);
  ASSERT_TRUE(part.CreateNew());  // no name: no path for a relative "GoToR"
  ASSERT_TRUE(InsertBlankPage(part, -1));
  ASSERT_TRUE(InsertPages(part, source, 0, 0, 2));  // part page 2: GoTo 9, NextPage
  const PDAnnot toOtherPart = AnnotAt(part, 2, 0);
  const CosObj before = PDActionGetCosObj(PDLinkAnnotGetAction(toOtherPart));
  EXPECT_FALSE(RetargetLinkAnnot(source, part, 2, toOtherPart, 0, plan));
  EXPECT_EQ(PDActionGetCosObj(PDLinkAnnotGetAction(toOtherPart)), before);

  // Group indexes outside the plan answer false and change nothing.
  for (int bad : {-1, 2}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(RetargetLinkAnnot(source, part, 2, toOtherPart, bad, plan));
    EXPECT_FALSE(RetargetLinksForPageGroup(source, part, bad, plan));
    EXPECT_FALSE(AdjustBookmarkDestinations(source, part, bad, plan));
    EXPECT_FALSE(CopyBookmarksOfPageGroup(part, source, bad, plan));
  }
  EXPECT_EQ(PDActionGetCosObj(PDLinkAnnotGetAction(toOtherPart)), before);
}

TEST_F(LinkProcessingTest, SplitPartsTakeTheWholeOutlineOrTheirOwnBookmarks) {
  CAcrobatDoc part(false);
  BuildPart(part, 0);
  EXPECT_TRUE(CopyBookmarksFrom(part, source, 0, plan, true, true));
  EXPECT_EQ(ReadBack(SaveChecked(part, plan[0].Filename), true),
            (Lines{"1|Intro|goto 1", "1|Chapter A|goto 3", "2|A.1|goto 4",
                   "2|A.2|gotor links.pdf #secA2", "1|Chapter B|gotor links-part3.pdf 1",
                   "2|B.1|gotor links-part3.pdf 3", "1|Web|uri https://example.com/",
                   "1|<links-part3\\>|gotor links.pdf 6", "2|Inside|gotor links-part3.pdf 2"}));
  // A bookmark to another part never opens a new window.
  PDBookmark chapterB{0, 0};
  FindBookmarkByTitle(part.GetRootBookmark(), chapterB, u"Chapter B", true);
  ASUns32 newWindow = 0;
  EXPECT_TRUE(CAcrobatAction(PDBookmarkGetAction(chapterB), part.HostDoc).GetNewWindow(newWindow));
  EXPECT_EQ(newWindow, 2u);

  // Only the bookmarks under the one that names the part's file, as long as one of its
  // descendants leads inside; the named bookmark itself leads outside.
  CAcrobatDoc last(false);
  BuildPart(last, 1);
  EXPECT_TRUE(CopyBookmarksOfPageGroup(last, source, 1, plan));
  EXPECT_EQ(ReadBack(SaveChecked(last, plan[1].Filename), true),
            (Lines{"1|<links-part3\\>|gotor links.pdf 6", "2|Inside|goto 2"}));
}

// Bookmarks of a part still holding its placeholder whose destinations resolve in the source
// (named ones): to the part file that holds the page, or back to the source's name.
TEST_F(LinkProcessingTest, PartBookmarksLeadToOtherPartsOrBackToTheSource) {
  CAcrobatDoc part(false);
  ASSERT_TRUE(part.CreateNew());
  part.Name = plan[0].Filename;
  ASSERT_TRUE(InsertBlankPage(part, -1));
  ASSERT_TRUE(InsertPages(part, source, 0, 0, 4));
  for (const char* name : {"end", "secA2"}) {
    PDBookmark added{0, 0};
    ASSERT_TRUE(AddNewChildBookmark(part.GetRootBookmark(), name, added));
    ASSERT_TRUE(SetBookmarkNamedDestA(added, name));
  }
  EXPECT_TRUE(AdjustBookmarkDestinations(source, part, 0, plan));
  ASSERT_TRUE(DeletePageRange(part, 0, 0));
  EXPECT_EQ(ReadBack(SaveChecked(part, plan[0].Filename), true),
            (Lines{"1|end|gotor links-part3.pdf 4", "1|secA2|gotor links.pdf #secA2"}));
}

// A merged input of pages 0-9 at offset 2: bookmarks into those pages move; one beyond
// them becomes a "GoToR" back to the source, or an empty "GoTo" without makeRemote.
TEST_F(LinkProcessingTest, MergedBookmarksMoveByTheOffsetOrLeadBackToTheirFile) {
  struct Case {
    bool makeRemote;
    std::string beyond;
  };
  for (const Case& c : {Case{true, "2|B.1|gotor links.pdf 11"}, Case{false, "2|B.1|kind 0"}}) {
    SCOPED_TRACE(c.makeRemote);
    CAcrobatDoc merged(false);
    ASSERT_TRUE(merged.CreateNew());
    merged.Name = temp / "merged.pdf";
    CAcrobatDoc other(false);
    ASSERT_TRUE(other.Open(CString(temp / "other.pdf")));
    ASSERT_TRUE(InsertPages(merged, other, -1, 0, 2));
    ASSERT_TRUE(InsertPages(merged, source, 1, 0, 10));
    struct Copier {
      static void Tree(CAcrobatDoc& to, PDBookmark parent, PDBookmark from, CAcrobatDoc& src,
                       bool remote) {
        std::vector<PDBookmark> children;
        CollectBookmarkChildren(from, children);
        for (const PDBookmark child : children) {
          PDBookmark copy{0, 0};
          ASSERT_TRUE(CopyBookmarkItem(to, copy, parent, child, src, 2, 0, 9, remote, true));
          Tree(to, copy, child, src, remote);
        }
      }
    };
    Copier::Tree(merged, merged.GetRootBookmark(), source.GetRootBookmark(), source, c.makeRemote);
    EXPECT_EQ(ReadBack(SaveChecked(merged, temp / "merged.pdf"), true),
              (Lines{"1|Intro|goto 3", "1|Chapter A|goto 5", "2|A.1|goto 6",
                     "2|A.2|goto 7",  // its named destination made explicit
                     "1|Chapter B|goto 11", c.beyond, "1|Web|uri https://example.com/",
                     "1|<links-part3\\>|goto 8", "2|Inside|goto 12"}));
  }
}

TEST_F(LinkProcessingTest, LinksToMergedFilesLeadInsideTheMergedDocument) {
  std::vector<CExternalReference> refs;
  ASSERT_TRUE(CollectExternalReferences(source, refs));
  ASSERT_EQ(refs.size(), 3u);  // "GoToR", the file "URI" and "Launch"; the web address not
  const std::vector<ASInt32> kinds{refs[0].ActionKind, refs[1].ActionKind, refs[2].ActionKind};
  EXPECT_EQ(kinds, (std::vector<ASInt32>{2, 7, 3}));
  for (CExternalReference& ref : refs) {
    EXPECT_EQ(ref.File, qs::platform::Utf8ToUtf16(temp / "other.pdf"));
    EXPECT_EQ(ref.Page, 0);
    ref.TargetPage = 12;  // other.pdf follows the twelve pages
  }
  ASSERT_TRUE(InsertDocumentFile(source, CString(temp / "other.pdf"), 11));
  int links = -1, bookmarks = -1;
  EXPECT_TRUE(RetargetLinksToMergedFiles(source, refs, links, bookmarks));
  EXPECT_EQ(links, 3);
  EXPECT_EQ(bookmarks, 0);
  const Lines page1 = OnPage(ReadBack(SaveChecked(source, temp / "merged.pdf")), 1);
  ASSERT_EQ(page1.size(), 8u);
  EXPECT_EQ(Lines(page1.begin() + 4, page1.end()),
            (Lines{"goto 15", "goto 13", "uri http://example.com/x", "goto 13"}));
}

TEST_F(LinkProcessingTest, TheWalkVisitsLinksFromTheLastIndexDown) {
  struct Visit {
    int page, index;
    bool first;
  };
  std::vector<Visit> visits;
  const LinkProc record = [](int page, int index, bool first, PDAnnot, void* data) {
    static_cast<std::vector<Visit>*>(data)->push_back({page, index, first});
    return true;
  };
  ASSERT_TRUE(ProcessLinks(source, Pages(2, 2), record, nullptr, &visits));
  ASSERT_EQ(visits.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(visits[static_cast<size_t>(k)].index, 3 - k);
    EXPECT_EQ(visits[static_cast<size_t>(k)].first, k == 0);
  }
  // The current page without a view: every page; a first page past the end: nothing.
  visits.clear();
  CPageRangeSelection current = Pages(2, 2);
  current.PageSelection = CPageRangeSelection::kSelectCurrent;
  ASSERT_TRUE(ProcessLinks(source, current, record, nullptr, &visits));
  EXPECT_EQ(visits.size(), 17u);
  visits.clear();
  EXPECT_FALSE(ProcessLinks(source, Pages(12, 12), record, nullptr, &visits));
  EXPECT_TRUE(visits.empty());
}

TEST_F(LinkProcessingTest, LinksGetNamedDestinationsAfterTheTextUnderThem) {
  CNamedDestCounts counts;
  ASSERT_TRUE(ConvertLinksToNamedDests(source, Pages(2, 2), counts));
  EXPECT_EQ(counts.GoToLinks, 4);
  EXPECT_EQ(counts.Converted, 4);
  struct Named {
    const char* name;
    int page;
  };
  // The link over no text is named after its one-based target page; two links over the
  // same text with other targets get "+"; the third with the first one's target reuses it.
  for (const Named& n : {Named{"Page 10", 9}, Named{"Details", 6}, Named{"Details+", 7}}) {
    ASInt32 page = -1;
    EXPECT_TRUE(GetNamedDestinationPage(source.HostDoc, n.name, page)) << n.name;
    EXPECT_EQ(page, n.page) << n.name;
  }
  EXPECT_FALSE(NamedDestinationExists(source.HostDoc, "Details++"));
  for (int k : {0, 2}) {
    CString name;
    EXPECT_TRUE(GetActionNamedDestination(PDLinkAnnotGetAction(AnnotAt(source, 2, k)), name));
    EXPECT_EQ(name, "Details");
  }
  ASSERT_TRUE(ConvertLinksToNamedDests(source, Pages(0, 0), counts));
  EXPECT_EQ(counts.GoToLinks, 4);
  EXPECT_EQ(counts.AlreadyNamed, 2);
  EXPECT_EQ(counts.Converted, 2);
  const Lines links = ReadBack(SaveChecked(source, temp / "named.pdf"));
  EXPECT_EQ(OnPage(links, 3), (Lines{"goto 7", "goto 8", "goto 7", "goto 10"}));
  const Lines first = OnPage(links, 1);
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(Lines(first.begin(), first.begin() + 4),
            (Lines{"goto 4", "goto 12", "goto 6", "goto 5"}));
}

TEST_F(LinkProcessingTest, DestinationsMoveByAnOffsetInsideTheDocumentOnly) {
  struct Case {
    int offset;
    const char* expected;  // page 2's first link
  };
  for (const Case& c :
       {Case{2, "goto 12"}, Case{-9, "goto 1"}, Case{3, "goto 10"}, Case{-10, "goto 10"}}) {
    SCOPED_TRACE(c.offset);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(temp / "links.pdf")));
    ASSERT_TRUE(OffsetLinkDestinations(doc, Pages(1, 1), c.offset));
    EXPECT_EQ(OnPage(ReadBack(SaveChecked(doc, temp / "offset.pdf")), 2)[0], c.expected);
  }
}

TEST_F(LinkProcessingTest, PlaceholderLinksTakeTheirBookmarksActions) {
  // The fixture writes the placeholder in capitals.
  ASSERT_TRUE(
      ProcessLinks(source, Pages(5, 5), LinkUriToBookmarkActionProc, nullptr, source.HostDoc));
  CLinkProperties look;
  EXPECT_TRUE(GetProperties(CLinkAnnot(AnnotAt(source, 5, 0)), look));
  EXPECT_EQ(look.BorderWidth, 0);
  EXPECT_EQ(OnPage(ReadBack(SaveChecked(source, temp / "toc.pdf")), 6), (Lines{"goto 9"}));
}

TEST_F(LinkProcessingTest, DestinationsOfAMovedPageFollowIt) {
  ASSERT_TRUE(MovePageDestinations(source, 1, 4));  // "secA2" and the bookmark A.2 lead to 4
  ASInt32 page = -1;
  EXPECT_TRUE(GetNamedDestinationPage(source.HostDoc, "secA2", page));
  EXPECT_EQ(page, 1);
  ASSERT_TRUE(GetNamedDestinationPage(source.HostDoc, "end", page));
  EXPECT_EQ(page, 11);
  const Lines toc = ReadBack(SaveChecked(source, temp / "moved.pdf"), true);
  ASSERT_EQ(toc.size(), 9u);
  EXPECT_EQ(toc[2], "2|A.1|goto 4");
  EXPECT_EQ(toc[3], "2|A.2|goto 2");
}

TEST_F(LinkProcessingTest, CopiedLinksReplaceTheirDuplicatesOnly) {
  CAcrobatDoc target(false);
  ASSERT_TRUE(target.Open(CString(temp / "links.pdf")));
  // A note inside the link's rectangle on the target page, which the copy must not remove.
  PDPage page = PDDocAcquirePage(target.HostDoc, 1);
  const ASFixedRect noteRect{qs::test::Fixed(80), qs::test::Fixed(668), qs::test::Fixed(100),
                             qs::test::Fixed(652)};
  PDPageAddAnnot(page, PDAnnotAddLast,
                 PDPageCreateAnnot(page, ASAtomFromString("Text"), &noteRect));
  PDPageRelease(page);

  CCopyLinkContext context;
  context.Offset = 0;
  context.LastPage = 11;
  context.Target = target.HostDoc;
  context.Source = source.HostDoc;
  ASSERT_TRUE(ProcessLinks(source, Pages(1, 1), CopyLinkWithOffsetProc, nullptr, &context));
  page = PDDocAcquirePage(target.HostDoc, 1);
  std::vector<std::string> subtypes;
  for (ASInt32 i = 0; i < PDPageGetNumAnnots(page); ++i)
    subtypes.push_back(ASAtomGetString(PDAnnotGetSubtype(PDPageGetAnnot(page, i))));
  PDPageRelease(page);
  // The old copy of the link went, the "NextPage" link and the note stayed, the copy came.
  EXPECT_EQ(subtypes, (std::vector<std::string>{"Link", "Text", "Link"}));
  EXPECT_EQ(OnPage(ReadBack(SaveChecked(target, temp / "copied.pdf")), 2),
            (Lines{"goto 3", "goto 10"}));
}

TEST_F(LinkProcessingTest, PageNumbersOfScriptsAndActionEntries) {
  struct Case {
    const char* script;
    bool found;
    ASInt32 page;
  };
  for (const Case& c : {Case{"this.pageNum = 12;", true, 12}, Case{"this.pageNum=  3", true, 3},
                        Case{"this.pageNum;", false, 0}, Case{"app.alert(1)", false, 0}}) {
    ASInt32 page = 0;
    EXPECT_EQ(ParsePageNumFromScript(c.script, page), c.found) << c.script;
    if (c.found) {
      EXPECT_EQ(page, c.page) << c.script;
    }
  }
  ASInt32 page = 0;
  EXPECT_FALSE(ParsePageNumFromScript(nullptr, page));
  EXPECT_EQ(CosObjGetType(GetActionDictEntry(PDAction{0, 0}, nullptr)), CosNull);
}

}  // namespace link_processing_test
