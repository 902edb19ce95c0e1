// Bookmark actions: each kind set, saved and read back; views changed by fit type (from the
// old view and the page box), named destinations rewritten only when asked; the text form
// of a subtree; and the tree check with its messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/BookmarkActions.h>
#include <bookmarks/BookmarkTree.h>
#include <common/HostText.h>
#include <docmodel/AcrobatDoc.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

#include "BookmarkTestFiles.h"

namespace bookmark_actions_test {

using qs::test::Find;
using qs::test::TitleOf;

class BookmarkActionsTest : public qs::test::PlugInTest {};

CString Entry(PDBookmark bookmark, const char* key) {
  const CosObj value =
      CosDictGet(PDActionGetCosObj(PDBookmarkGetAction(bookmark)), ASAtomFromString(key));
  if (CosObjGetType(value) == CosName) return ASAtomGetString(CosNameValue(value));
  if (CosObjGetType(value) == CosString) {
    ASTArraySize length = 0;
    const char* data = CosStringValue(value, &length);
    return qs::platform::Utf16ToUtf8(PDTextToWide(data, length));
  }
  if (CosObjGetType(value) == CosBoolean) return CosBooleanValue(value) ? "true" : "false";
  return "";
}

// Every kind of action a bookmark can be given, through a save and a reload.
TEST_F(BookmarkActionsTest, EachKindIsSetAndReadsBack) {
  const ASFixedRect zero{0, 0, 0, 0};
  const struct {
    const char* title;
    bool (*set)(PDBookmark);
    int kind;
    const char* key;
    const char* value;
  } cases[] = {
      {"remote named",
       [](PDBookmark b) { return SetBookmarkGoToRemoteNamed(b, u"other.pdf", u"Κεφάλαιο"); }, 2,
       "D", "Κεφάλαιο"},
      {"remote named narrow",
       [](PDBookmark b) { return SetBookmarkGoToRemoteNamedA(b, "other.pdf", "chap"); }, 2, "F",
       "other.pdf"},
      {"remote page", [](PDBookmark b) { return SetBookmarkGoToRemotePage(b, "other.pdf", 3); }, 2,
       "F", "other.pdf"},
      {"script", [](PDBookmark b) { return SetBookmarkJavaScript(b, u"app.alert('日本');"); }, 10,
       "JS", "app.alert('日本');"},
      {"script narrow", [](PDBookmark b) { return SetBookmarkJavaScriptA(b, "this.pageNum = 2;"); },
       10, "JS", "this.pageNum = 2;"},
      {"launch", [](PDBookmark b) { return SetBookmarkLaunch(b, u"notes.txt"); }, 3, "F",
       "notes.txt"},
      {"named", [](PDBookmark b) { return SetBookmarkNamedAction(b, u"NextPage"); }, 11, "N",
       "NextPage"},
      {"named narrow", [](PDBookmark b) { return SetBookmarkNamedActionA(b, "Print"); }, 11, "N",
       "Print"},
      {"web", [](PDBookmark b) { return SetBookmarkURI(b, u"https://example.org/a?b=1"); }, 7,
       "URI", "https://example.org/a?b=1"},
      {"web narrow", [](PDBookmark b) { return SetBookmarkURIA(b, "mailto:x@example.org"); }, 7,
       "URI", "mailto:x@example.org"},
  };
  qs::test::TempFolder temp;
  const std::string out = temp / "actions.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
    for (const auto& c : cases) {
      PDBookmark b{0, 0};
      ASSERT_TRUE(AddNewChildBookmark(doc.GetRootBookmark(), c.title, b));
      EXPECT_TRUE(c.set(b)) << c.title;
    }
    EXPECT_FALSE(SetBookmarkURIA(NullBookmark(), "https://example.org/"));
    EXPECT_FALSE(SetBookmarkGoToRemoteViewA(Find(doc, u"Links"), "x.pdf", 1, nullptr, zero, 0));
    EXPECT_EQ(Entry(Find(doc, u"Links"), "URI"), "https://example.com/");
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(out)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const PDBookmark b = Find(doc, qs::platform::Utf8ToUtf16(c.title));
    ASSERT_TRUE(PDBookmarkIsValid(b));
    EXPECT_EQ(ActionKindCode(PDActionGetSubtype(PDBookmarkGetAction(b))), c.kind);
    EXPECT_EQ(Entry(b, c.key), c.value);
    EXPECT_TRUE(BookmarkTreeHasActionType(b, PDActionGetSubtype(PDBookmarkGetAction(b)), false));
  }
  EXPECT_TRUE(IsGoToRBookmark(Find(doc, u"remote page")));
}

// Views by fit type, with the numbers taken from the old view and the page's box; a named
// destination is rewritten in the name tree only with the rewrite flag.
TEST_F(BookmarkActionsTest, ViewsChangeByFitType) {
  qs::test::TempFolder temp;
  const std::string out = temp / "views.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
    const ASFixedRect none{0, 0, 0, 0};
    EXPECT_TRUE(SetBookmarkViewToFitH(Find(doc, u"Front Matter"), none));
    EXPECT_TRUE(
        SetBookmarkViewToXYZRect(Find(doc, u"Preface"), ASFixedRect{100 << 16, 500 << 16, 0, 0}));
    EXPECT_TRUE(SetBookmarkView(Find(doc, u"Section 1.1"), "FitR", none, 0, true, false));
    EXPECT_TRUE(SetBookmarkViewToXYZKeep(Find(doc, u"Duplicate"), none));
    EXPECT_FALSE(SetBookmarkViewToFit(Find(doc, u"Links"), none));  // a URI
    EXPECT_FALSE(SetBookmarkView(Find(doc, u"Part One"), nullptr, none, 0, true, true));

    // The named destination: refused without the flag, the name tree's entry rewritten with
    // it; the bookmark keeps its action either way.
    const PDBookmark chapter = Find(doc, u"Chapter 1");
    const PDAction action = PDBookmarkGetAction(chapter);
    EXPECT_FALSE(SetBookmarkViewToFitH(chapter, none));
    EXPECT_EQ(PDBookmarkGetAction(chapter), action);
    EXPECT_TRUE(SetBookmarkViewToXYZ(chapter));
    EXPECT_EQ(PDBookmarkGetAction(chapter), action);
    const PDViewDest named =
        PDViewDestResolve(PDActionGetDest(PDBookmarkGetAction(chapter)), doc.HostDoc);
    ASInt32 page = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect{};
    PDViewDestGetAttr(named, &page, &fit, &rect, nullptr);
    EXPECT_EQ(page, 4);
    EXPECT_STREQ(ASAtomGetString(fit), "XYZ");
    EXPECT_EQ(rect.top, 792 << 16);
    // A name the tree does not hold is not rewritten.
    PDBookmark unnamed{0, 0};
    ASSERT_TRUE(AddNewChildBookmark(doc.GetRootBookmark(), "Unknown name", unnamed));
    EXPECT_TRUE(SetBookmarkNamedDestA(unnamed, "missing"));
    EXPECT_FALSE(SetBookmarkViewToXYZ(unnamed));
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  EXPECT_EQ(qs::test::Toc(out),
            (std::vector<std::string>{
                "1|Front Matter|1|FitH 792|open", "2|Preface|3|XYZ 100 500 null|",
                "1|Part One|5|Fit|open", "2|Chapter 1|-1||open",
                "3|Section 1.1|6|FitR 0 0 612 700|", "2|Chapter 2|8||", "2|Links|-1||",
                "1|Duplicate|10|XYZ 0 0 1|open", "2|Preface|4|Fit|", "1|Unknown name|-1||"}));
}

// Named destinations on bookmarks without an action, the new-window flag, removing and
// rebuilding actions.
TEST_F(BookmarkActionsTest, NamedDestinationsAndActionEdits) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
  PDBookmark intro{0, 0};
  ASSERT_TRUE(AddNewChildBookmark(doc.GetRootBookmark(), "Intro", intro));
  EXPECT_FALSE(BookmarkTreeHasAction(intro, false));
  EXPECT_TRUE(SetBookmarkNamedDestA(intro, "Intro"));
  ASInt32 page = -1;
  EXPECT_TRUE(GetBookmarkTargetPage(doc, intro, page));
  EXPECT_EQ(page, 1);
  EXPECT_TRUE(SetBookmarkNamedDestW(intro, u"Chapter1", false));
  EXPECT_TRUE(GetBookmarkTargetPage(doc, intro, page));
  EXPECT_EQ(page, 4);
  EXPECT_TRUE(SetBookmarkNamedDestW(intro, u"Глава", true));
  EXPECT_EQ(Entry(intro, "D"), "Глава");

  EXPECT_TRUE(SetBookmarkNewWindow(intro, 1));
  EXPECT_EQ(Entry(intro, "NewWindow"), "true");
  EXPECT_TRUE(SetBookmarkNewWindow(intro, 2));
  EXPECT_EQ(Entry(intro, "NewWindow"), "false");
  EXPECT_TRUE(SetBookmarkNewWindow(intro, 0));
  EXPECT_EQ(Entry(intro, "NewWindow"), "");

  const PDBookmark part = Find(doc, u"Part One");
  EXPECT_TRUE(RebuildBookmarkAction(Find(doc, u"Links")));
  EXPECT_EQ(Entry(Find(doc, u"Links"), "URI"), "https://example.com/");
  EXPECT_TRUE(BookmarkTreeHasActionType(part, ASAtomFromString("URI"), true));
  EXPECT_FALSE(BookmarkTreeHasActionType(part, ASAtomFromString("URI"), false));
  EXPECT_TRUE(RemoveBookmarkAction(part, true));
  EXPECT_FALSE(BookmarkTreeHasAction(part, true));
  EXPECT_TRUE(BookmarkTreeHasAction(Find(doc, u"Front Matter"), false));
  EXPECT_FALSE(RemoveBookmarkAction(NullBookmark(), true));

  // A remote view is rewritten in place: the page number kept, the numbers from a Letter page.
  PDBookmark remote{0, 0};
  ASSERT_TRUE(AddNewChildBookmark(doc.GetRootBookmark(), "Remote", remote));
  ASSERT_TRUE(SetBookmarkGoToRemotePage(remote, "other.pdf", 3));
  EXPECT_TRUE(SetBookmarkViewToFitH(remote, ASFixedRect{0, 0, 0, 0}));
  const CosObj dest =
      CosDictGet(PDActionGetCosObj(PDBookmarkGetAction(remote)), ASAtomFromString("D"));
  ASSERT_EQ(CosArrayLength(dest), 3);
  EXPECT_EQ(CosIntegerValue(CosArrayGet(dest, 0)), 3);
  EXPECT_STREQ(ASAtomGetString(CosNameValue(CosArrayGet(dest, 1))), "FitH");
  EXPECT_EQ(CosIntegerValue(CosArrayGet(dest, 2)), 792);
  // Named remote destinations are left alone.
  ASSERT_TRUE(SetBookmarkGoToRemoteNamedA(remote, "other.pdf", "chap"));
  EXPECT_FALSE(SetBookmarkViewToFitH(remote, ASFixedRect{0, 0, 0, 0}));
}

// The text form of a subtree: children only when asked, each with its own children.
TEST_F(BookmarkActionsTest, TextFormHoldsTheSubtree) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
  CBookmarkTextDefinition flat;
  ASSERT_TRUE(CBookmarkTextDefinition::FromBookmark(flat, Find(doc, u"Part One"), u'\t', false));
  EXPECT_EQ(flat.Title, u"Part One");
  EXPECT_EQ(flat.IndentLevel, 1);
  EXPECT_EQ(flat.ActionKind, 1);
  EXPECT_TRUE(flat.Children.empty());

  CBookmarkTextDefinition tree;
  ASSERT_TRUE(CBookmarkTextDefinition::FromBookmark(tree, Find(doc, u"Part One"), u'\t', true));
  ASSERT_EQ(tree.Children.size(), 3u);
  EXPECT_EQ(tree.Children[0].Title, u"Chapter 1");
  ASSERT_EQ(tree.Children[0].Children.size(), 1u);
  EXPECT_EQ(tree.Children[0].Children[0].Title, u"Section 1.1");
  EXPECT_EQ(tree.Children[0].Children[0].IndentLevel, 3);
  EXPECT_EQ(tree.Children[2].ActionKind, 7);
  const CBookmarkTextDefinition copy = tree;
  EXPECT_EQ(copy.Children[0].Children[0].Title, u"Section 1.1");
  EXPECT_FALSE(CBookmarkTextDefinition::FromBookmark(tree, NullBookmark(), u'\t', true));
  EXPECT_TRUE(tree.Children.empty());
}

bool CountUntilLinks(PDBookmark bookmark, void* data) {
  ++*static_cast<int*>(data);
  return TitleOf(bookmark) != u"Links";
}

// The tree check: bookmarks that lead to a page an earlier one leads to (flag 0x20), empty
// titles and missing actions, each in words; the procedure stops the walk.
TEST_F(BookmarkActionsTest, TreeCheckReportsEachProblem) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
  const PDBookmark root = doc.GetRootBookmark();
  PDBookmark third{0, 0}, untitled{0, 0}, bare{0, 0};
  ASSERT_TRUE(AddChildBookmarkToPageA(root, "Third", 4, third));
  ASSERT_TRUE(AddChildBookmarkToPageA(root, " ", 8, untitled));
  ASSERT_TRUE(AddNewChildBookmark(root, "Bare", bare));

  std::vector<CBookmarkCheckResult> results;
  int visited = 0;
  EXPECT_TRUE(ValidateBookmarkTree(
      doc.HostDoc, results, kCheckDuplicatePages,
      [](PDBookmark, void* data) {
        ++*static_cast<int*>(data);
        return true;
      },
      &visited));
  EXPECT_EQ(visited, 12);
  // The page is named as people count it: index 4 is the fifth page.
  const std::u16string duplicate =
      u"Bookmark points to a page (5) that is referenced by another bookmark: Part One";
  const std::vector<std::pair<std::u16string, CStringArrayW>> expected{
      {u"Chapter 1", {duplicate}},
      {u"Third", {duplicate}},
      {u" ", {u"Empty bookmark title."}},
      {u"Bare", {u"Empty bookmark action."}},
  };
  ASSERT_EQ(results.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(TitleOf(results[i].Bookmark), expected[i].first);
    EXPECT_EQ(results[i].Messages, expected[i].second);
  }
  // Without the flag only the title and action problems; the procedure stops the walk.
  visited = 0;
  EXPECT_FALSE(ValidateBookmarkTree(doc.HostDoc, results, 0, CountUntilLinks, &visited));
  EXPECT_EQ(visited, 7);
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(ValidateBookmarkTree(doc.HostDoc, results, 0, nullptr, nullptr));

  // A bookmark's action is checked as well: a malformed web address is reported after the
  // title's problem.
  PDBookmark web{0, 0};
  ASSERT_TRUE(AddNewChildBookmark(root, "\t", web));
  CAcrobatAction uri;
  ASSERT_TRUE(uri.CreateURI(doc.HostDoc, CString("http//example.org")));
  ASSERT_TRUE(SetBookmarkAction(web, uri.HostAction));
  CStringArrayW messages{u"old"};
  EXPECT_FALSE(ValidateBookmark(web, messages, 0));
  EXPECT_EQ(messages, (CStringArrayW{u"Empty bookmark title.",
                                     u"URL address (http//example.org) may be invalid. It does "
                                     u"not conform to URL format."}));

  EXPECT_FALSE(ValidateBookmark(NullBookmark(), messages, 0));
  EXPECT_EQ(messages, CStringArrayW{u"Invalid document handle specified."});
  PDBookmarkDestroy(bare);
  EXPECT_FALSE(ValidateBookmark(bare, messages, 0));
  EXPECT_EQ(messages, CStringArrayW{u"Invalid bookmark object."});
}

}  // namespace bookmark_actions_test
