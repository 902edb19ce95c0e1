// Bookmark trees: each edit saved and read back by qpdf and PyMuPDF, titles in their three
// forms, title paths, depth-first numbers, walks that change the tree, target pages, the
// counts of open items, and actions shared with links surviving their bookmark.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <bookmarks/BookmarkSort.h>
#include <bookmarks/BookmarkStructure.h>
#include <bookmarks/BookmarkTree.h>
#include <docmodel/AcrobatDoc.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

#include "BookmarkTestFiles.h"

namespace bookmark_tree_test {

using qs::test::ChildTitles;
using qs::test::Find;
using qs::test::TitleOf;

// Exercises the bookmark functions on real documents and compares what comes back with known
// outlines, titles, counts and pages. Most tests open the navigation fixture; the others build a
// small tree in a new document. Bookmarks are handles looked up by title through Find, so a test
// takes a handle before it retitles or unlinks that bookmark. The tests of edits and of shared
// actions save inside an inner scope and then let outside tools read the file, while the rest
// query the open document. The class adds nothing to PlugInTest and gives the tests a suite of
// their own.
class BookmarkTreeTest : public qs::test::PlugInTest {};

// The outline of the untouched fixture, which the "unchanged" case expects back after a plain open
// and save. Pages count from 1, and -1 stands where the reader gives no page, as for the URI of
// Links. The state is empty for items without children.
const std::vector<std::string> kNavigationToc{"1|Front Matter|1|Fit|open",
                                              "2|Preface|3|XYZ 0 792 0|",
                                              "1|Part One|5|Fit|open",
                                              "2|Chapter 1|-1||open",
                                              "3|Section 1.1|6|FitH 700|",
                                              "2|Chapter 2|8||",
                                              "2|Links|-1||",
                                              "1|Duplicate|10|Fit|open",
                                              "2|Preface|4|Fit|"};

// One edit and the complete outline expected afterwards, so that a change to an unrelated item
// fails the case too.
struct EditCase {
  const char* name;
  std::function<void(CAcrobatDoc&)> edit;
  std::vector<std::string> toc;
};

// Every edit on a fresh copy of the fixture: the saved file passes qpdf --check and PyMuPDF
// reads the expected outline (titles in several scripts, the fit of each destination).
TEST_F(BookmarkTreeTest, EachEditSavesAValidFileWithTheExpectedOutline) {
  // Page arguments count from 0 and the expected lines from 1: InsertBookmark with page 6 gives
  // "Inserted|7", and its number 2 is that of Part One, which moves down. On the page rotated by
  // 90 the top left corner of the view is 0 0 in page coordinates instead of 0 792.
  const std::vector<EditCase> cases{
      {"new children leading to pages, non-Latin titles",
       [](CAcrobatDoc& doc) {
         // Receives the new handle from all three calls; the saved outline is what gets checked,
         // so overwriting it does no harm.
         PDBookmark added{0, 0};
         // New children go to the end: the two added to the root follow Duplicate in call order,
         // and the one added to Duplicate follows its Preface.
         EXPECT_TRUE(
             AddChildBookmarkToPage(doc.GetRootBookmark(), u"Ελληνικά 日本語 العربية", 2, added));
         EXPECT_TRUE(AddChildBookmarkToPage(Find(doc, u"Duplicate"), u"Русский", 0, added));
         // The narrow variant takes the same title range as UTF-8 text.
         EXPECT_TRUE(AddChildBookmarkToPageA(doc.GetRootBookmark(), "Ünïcödé", 1, added));
       },
       {"1|Front Matter|1|Fit|open", "2|Preface|3|XYZ 0 792 0|", "1|Part One|5|Fit|open",
        "2|Chapter 1|-1||open", "3|Section 1.1|6|FitH 700|", "2|Chapter 2|8||", "2|Links|-1||",
        "1|Duplicate|10|Fit|open", "2|Preface|4|Fit|", "2|Русский|1|Fit|",
        "1|Ελληνικά 日本語 العربية|3|Fit|", "1|Ünïcödé|2|Fit|"}},
      {"inserted before the bookmark of a depth-first number",
       [](CAcrobatDoc& doc) { EXPECT_TRUE(InsertBookmark(doc, 6, u"Inserted", 2)); },
       {"1|Front Matter|1|Fit|open", "2|Preface|3|XYZ 0 792 0|", "1|Inserted|7|XYZ 0 792 null|",
        "1|Part One|5|Fit|open", "2|Chapter 1|-1||open", "3|Section 1.1|6|FitH 700|",
        "2|Chapter 2|8||", "2|Links|-1||", "1|Duplicate|10|Fit|open", "2|Preface|4|Fit|"}},
      {"inserted with the number one past the last bookmark: stays last (rotated page)",
       [](CAcrobatDoc& doc) { EXPECT_TRUE(InsertBookmark(doc, 9, u"Last", 9)); },
       {"1|Front Matter|1|Fit|open", "2|Preface|3|XYZ 0 792 0|", "1|Part One|5|Fit|open",
        "2|Chapter 1|-1||open", "3|Section 1.1|6|FitH 700|", "2|Chapter 2|8||", "2|Links|-1||",
        "1|Duplicate|10|Fit|open", "2|Preface|4|Fit|", "1|Last|10|XYZ 0 0 null|"}},
      {"moved with its children before the first bookmark",
       [](CAcrobatDoc& doc) {
         // Taken before the unlink, because Find walks down from the root and would no longer
         // reach the bookmark afterwards.
         const PDBookmark duplicate = Find(doc, u"Duplicate");
         PDBookmarkUnlink(duplicate);
         PDBookmarkAddPrev(Find(doc, u"Front Matter"), duplicate);
       },
       {"1|Duplicate|10|Fit|open", "2|Preface|4|Fit|", "1|Front Matter|1|Fit|open",
        "2|Preface|3|XYZ 0 792 0|", "1|Part One|5|Fit|open", "2|Chapter 1|-1||open",
        "3|Section 1.1|6|FitH 700|", "2|Chapter 2|8||", "2|Links|-1||"}},
      {"demoted under its previous sibling",
       [](CAcrobatDoc& doc) { EXPECT_TRUE(DemoteBookmark(Find(doc, u"Part One"), false)); },
       {"1|Front Matter|1|Fit|open", "2|Preface|3|XYZ 0 792 0|", "2|Part One|5|Fit|open",
        "3|Chapter 1|-1||open", "4|Section 1.1|6|FitH 700|", "3|Chapter 2|8||", "3|Links|-1||",
        "1|Duplicate|10|Fit|open", "2|Preface|4|Fit|"}},
      {"promoted after its parent",
       [](CAcrobatDoc& doc) { EXPECT_TRUE(PromoteBookmark(Find(doc, u"Section 1.1"))); },
       {"1|Front Matter|1|Fit|open", "2|Preface|3|XYZ 0 792 0|", "1|Part One|5|Fit|open",
        "2|Chapter 1|-1||", "2|Section 1.1|6|FitH 700|", "2|Chapter 2|8||", "2|Links|-1||",
        "1|Duplicate|10|Fit|open", "2|Preface|4|Fit|"}},
      {"a bookmark and one of its descendants deleted",
       [](CAcrobatDoc& doc) {
         // Chapter 1 also goes away with Part One, so the list names it twice in effect. The whole
         // branch of five items must vanish without the second deletion tripping over a handle
         // that is already gone.
         DeleteBookmarks({Find(doc, u"Chapter 1"), Find(doc, u"Part One")});
       },
       {"1|Front Matter|1|Fit|open", "2|Preface|3|XYZ 0 792 0|", "1|Duplicate|10|Fit|open",
        "2|Preface|4|Fit|"}},
      {"closed",
       [](CAcrobatDoc& doc) { PDBookmarkSetOpen(Find(doc, u"Part One"), false); },
       {"1|Front Matter|1|Fit|open", "2|Preface|3|XYZ 0 792 0|", "1|Part One|5|Fit|closed",
        "2|Chapter 1|-1||open", "3|Section 1.1|6|FitH 700|", "2|Chapter 2|8||", "2|Links|-1||",
        "1|Duplicate|10|Fit|open", "2|Preface|4|Fit|"}},
      {"retitled and sent to a page",
       [](CAcrobatDoc& doc) {
         // Kept in a variable because the next step changes the title that Find would look for.
         const PDBookmark links = Find(doc, u"Links");
         EXPECT_TRUE(SetBookmarkTitleW(links, u"Ссылки"));
         EXPECT_TRUE(SetBookmarkGoToPage(links, 1));
         // Ten pages have the indexes 0 to 9, so 10 is the first one refused. The expected outline
         // still shows Chapter 2 on page 8, so the refusal leaves the old target in place.
         EXPECT_FALSE(SetBookmarkGoToPage(Find(doc, u"Chapter 2"), 10));  // no such page
       },
       {"1|Front Matter|1|Fit|open", "2|Preface|3|XYZ 0 792 0|", "1|Part One|5|Fit|open",
        "2|Chapter 1|-1||open", "3|Section 1.1|6|FitH 700|", "2|Chapter 2|8||", "2|Ссылки|2|Fit|",
        "1|Duplicate|10|Fit|open", "2|Preface|4|Fit|"}},
      {"unchanged", [](CAcrobatDoc&) {}, kNavigationToc},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so no case can read a file saved by another.
    qs::test::TempFolder temp;
    const std::string out = temp / "edited.pdf";
    {
      // The inner scope ends the document's life before qpdf and PyMuPDF open the saved file.
      CAcrobatDoc doc(false);
      ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
      c.edit(doc);
      // A failed assertion here leaves the whole test, so the cases after it do not run; the
      // checks below the scope let the loop go on.
      ASSERT_TRUE(doc.SaveAs(CString(out)));
    }
    EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
    EXPECT_EQ(qs::test::Toc(out), c.toc);
  }
}

// /Count of every item on the way up follows each change: an open item counts what shows
// below it, a closed one the same negated, the root what shows at all.
TEST_F(BookmarkTreeTest, CountsFollowOpenStatesAndEdits) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
  const PDBookmark root = doc.GetRootBookmark();
  const PDBookmark part = Find(doc, u"Part One");
  const PDBookmark chapter = Find(doc, u"Chapter 1");
  PDBookmarkSetOpen(chapter, true);  // sets the counts from here up
  EXPECT_EQ(PDBookmarkGetCount(chapter), 1);
  // Chapter 1, Section 1.1, Chapter 2 and Links all show below Part One.
  EXPECT_EQ(PDBookmarkGetCount(part), 4);
  // Three top-level items, the Preface of Front Matter, four items below Part One and the Preface
  // of Duplicate: 9.
  EXPECT_EQ(PDBookmarkGetCount(root), 3 + 1 + 4 + 1);

  PDBookmarkSetOpen(chapter, false);
  EXPECT_EQ(PDBookmarkGetCount(chapter), -1);
  // Section 1.1 is hidden now, so the count above falls from 4 to 3 while Chapter 1 itself still
  // shows.
  EXPECT_EQ(PDBookmarkGetCount(part), 3);
  PDBookmarkSetOpen(part, false);
  EXPECT_FALSE(PDBookmarkIsOpen(part));
  EXPECT_EQ(PDBookmarkGetCount(part), -3);
  // The three items below Part One drop out of the root's count: three top-level items and the two
  // Prefaces make 5.
  EXPECT_EQ(PDBookmarkGetCount(root), 3 + 1 + 1);

  // A closed item's new child counts in its negated count, not in the root's.
  PDBookmark added{0, 0};
  ASSERT_TRUE(AddNewChildBookmark(part, "New", added));
  EXPECT_EQ(PDBookmarkGetCount(part), -4);
  EXPECT_EQ(PDBookmarkGetCount(root), 5);
  // Opening the whole subtree.
  EXPECT_TRUE(SetBookmarkTreeOpen(root, true));
  // Three chapters and links, Section 1.1 and the new child. Chapter 1 was closed before, so this
  // holds only if the call opened it as well.
  EXPECT_EQ(PDBookmarkGetCount(part), 5);
  // Each top-level item with what shows below it: Front Matter 2, Part One 6, Duplicate 2.
  EXPECT_EQ(PDBookmarkGetCount(root), 2 + 6 + 2);
  // The last child leaves: no count at all.
  PDBookmarkDestroy(Find(doc, u"Section 1.1"));
  EXPECT_EQ(PDBookmarkGetCount(chapter), 0);
  EXPECT_EQ(PDBookmarkGetCount(part), 4);

  // Linking an item below itself is refused and changes nothing.
  bool raised = false;
  // Part One is an ancestor of Chapter 1, so this link would close a loop. The refusal arrives as
  // a HostError, which has to be caught for the checks below to run.
  try {
    PDBookmarkAddChild(chapter, part);
  } catch (const HostError&) {
    raised = true;
  }
  EXPECT_TRUE(raised);
  EXPECT_EQ(PDBookmarkGetIndent(part), 1);
  // This and the next check look at the sibling links around Part One: a refusal that came after
  // unlinking it would show here.
  EXPECT_EQ(PDBookmarkGetLastChild(root), Find(doc, u"Duplicate"));
  EXPECT_EQ(PDBookmarkGetPrev(Find(doc, u"Duplicate")), part);
}

// The three title forms and the two ways of writing one.
TEST_F(BookmarkTreeTest, TitlesReadAndWriteInTheirForms) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.CreateNew());
  PDBookmark b{0, 0};
  ASSERT_TRUE(AddNewChildBookmark(doc.GetRootBookmark(), "", b));

  // The input is UTF-8, and the flag selects UTF-16BE with its byte order mark instead of
  // PDFDocEncoding. The first title has 15 characters, so 2 + 15 * 2 = 32 bytes; the length is
  // spelled out because the text holds zero bytes, and the literal is split before "3" so that
  // "\03" is not read as one octal escape.
  struct Case {
    const char* narrow;
    bool unicode;
    std::string bytes;
    std::u16string wide;
    CString trimmed;
  } cases[] = {
      {"Redacted page 3", true,
       std::string("\xFE\xFF\0R\0e\0d\0a\0c\0t\0e\0d\0 \0p\0a\0g\0e\0 \0"
                   "3",
                   32),
       u"Redacted page 3", "Redacted page 3"},
      {"Caf\xC3\xA9", false, "Caf\xE9", u"Café", "Café"},
      {"", true, "\xFE\xFF", u"", ""},
      {"  padded\t ", false, "  padded\t ", u"  padded\t ", "padded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.narrow);
    ASSERT_TRUE(SetBookmarkTitle(b, c.narrow, c.unicode));
    CString bytes;
    ASSERT_TRUE(GetBookmarkTitleBytes(b, bytes));
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(TitleOf(b), c.wide);
    CString narrow;
    // Trimming belongs to this read: the padded title keeps its blanks in the stored bytes and in
    // the wide form.
    GetBookmarkTitle(b, narrow, true);
    EXPECT_EQ(narrow, c.trimmed);
  }
  // Only blanks and control characters: empty with blanking and trimming.
  ASSERT_TRUE(SetBookmarkTitle(b, "\x01\x02 \x1F", false));
  CString narrow;
  GetBookmarkTitle(b, narrow, true);
  EXPECT_EQ(narrow, "");
  // Three control characters turn into blanks and the real blank stays, which makes four. The next
  // check shows that the stored title is unchanged by such reads.
  GetBookmarkTitleUntrimmed(b, narrow, true);
  EXPECT_EQ(narrow, "    ");
  EXPECT_EQ(TitleOf(b), u"\x01\x02 \x1F");

  // UTF-16 text goes out as PDFDocEncoding where that holds it, else as UTF-16BE.
  ASSERT_TRUE(SetBookmarkTitleW(b, u"Über"));
  CString bytes;
  GetBookmarkTitleBytes(b, bytes);
  EXPECT_EQ(bytes,
            "\xDC"
            "ber");
  ASSERT_TRUE(SetBookmarkTitleW(b, u"日本"));
  GetBookmarkTitleBytes(b, bytes);
  EXPECT_EQ(bytes, "\xFE\xFF\x65\xE5\x67\x2C");
  PDBookmark copy{0, 0};
  ASSERT_TRUE(AddNewChildBookmark(doc.GetRootBookmark(), "x", copy));
  // The target comes first and the source second.
  EXPECT_TRUE(CopyBookmarkTitle(copy, b));
  EXPECT_EQ(TitleOf(copy), u"日本");
  // The caller owns this text and destroys it below. The null check is an assertion, so the test
  // stops before reading through a null pointer.
  const ASText text = GetBookmarkTitleText(copy);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(ASTextGetUnicode(text))), u"日本");
  ASTextDestroy(text);

  // Invalid bookmarks: false and empty.
  EXPECT_FALSE(SetBookmarkTitle(NullBookmark(), "x", false));
  EXPECT_FALSE(SetBookmarkTitle(b, nullptr, false));
  EXPECT_FALSE(SetBookmarkTitleW(NullBookmark(), u"x"));
  EXPECT_EQ(TitleOf(NullBookmark()), u"");
  EXPECT_EQ(GetBookmarkTitleText(NullBookmark()), nullptr);
}

// Counts its calls in the int behind data. Returning true lets the caller carry on.
bool CountCalls(PDBookmark, void* data) {
  ++*static_cast<int*>(data);
  return true;
}

// Paths: blank parts skipped, found parts reused (the search of a part starts at the
// current bookmark itself), new ones closed and handed to the procedure.
TEST_F(BookmarkTreeTest, PathsFindOrCreateEachLevelOnce) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.CreateNew());
  const PDBookmark root = doc.GetRootBookmark();
  int calls = 0;
  const BookmarkProc proc = CountCalls;
  // The middle part is blank and " B " is trimmed, so three written parts make two levels, A and
  // B, and two calls.
  const PDBookmark b = FindOrCreateBookmarkByPath(root, u"A\\  \\ B ", proc, &calls);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(TitleOf(b), u"B");
  EXPECT_EQ(TitleOf(PDBookmarkGetParent(b)), u"A");
  // Getting the same handle back with the counter still at 2 shows that nothing was created the
  // second time.
  EXPECT_EQ(FindOrCreateBookmarkByPath(root, u"A\\B", proc, &calls), b);
  EXPECT_EQ(calls, 2);
  // A then A again: the second search starts at A and finds it.
  const PDBookmark a = FindOrCreateBookmarkByPathA(root, "A\\A", proc, &calls);
  EXPECT_EQ(TitleOf(a), u"A");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(ChildTitles(root), std::vector<std::u16string>{u"A"});
  EXPECT_FALSE(PDBookmarkIsOpen(a));

  std::vector<int> levels;
  // Levels count from 0 along the path. A at level 0 exists already and causes no call, so the
  // procedure sees 1 and 2, with the list of all three parts both times.
  const PDBookmark c = FindOrCreateBookmarkByPathLevels(
      root, u"A\\Ω\\Ж",
      [](PDBookmark, int level, const CStringArrayW& parts, void* data) {
        EXPECT_EQ(parts.size(), 3u);
        static_cast<std::vector<int>*>(data)->push_back(level);
        return true;
      },
      &levels);
  EXPECT_EQ(levels, (std::vector<int>{1, 2}));
  EXPECT_EQ(TitleOf(c), u"Ж");
  CStringW path;
  // The separator is also put before the first part, and the root adds no title.
  GetBookmarkPathW(c, path, u'/');
  EXPECT_EQ(path, u"/A/Ω/Ж");
  // An invalid start comes back as it is.
  EXPECT_EQ(FindOrCreateBookmarkByPath(NullBookmark(), u"A", nullptr, nullptr), NullBookmark());
}

// Depth-first numbers, counting and finding over the fixture.
TEST_F(BookmarkTreeTest, TreeIndexesCountAndFind) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
  const PDBookmark root = doc.GetRootBookmark();
  // Numbers start at 0 with the first bookmark below the root. With nine bookmarks 8 is the last,
  // so 9 and -1 test both sides of the range.
  const struct {
    ASInt32 index;
    std::u16string title;  // empty: none
  } cases[] = {{0, u"Front Matter"}, {1, u"Preface"}, {2, u"Part One"},
               {4, u"Section 1.1"},  {6, u"Links"},   {7, u"Duplicate"},
               {8, u"Preface"},      {9, u""},        {-1, u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // Starts as something other than the null bookmark, so a miss has to reset it to pass.
    PDBookmark found{1, 1};
    EXPECT_EQ(GetBookmarkByTreeIndex(root, c.index, found), !c.title.empty());
    EXPECT_EQ(TitleOf(found), c.title);
    if (c.title.empty()) {
      EXPECT_EQ(found, NullBookmark());
    }
  }
  ASInt32 count = -1;
  EXPECT_TRUE(CountBookmarks(doc, count));
  EXPECT_EQ(count, 9);

  PDBookmark found{0, 0};
  FindBookmarkByTitle(root, found, u"", true);  // the root's title is empty
  EXPECT_EQ(found, root);
  // The last argument asks for matching case. Without it the first Preface in pre-order is found,
  // number 1 and not number 8.
  FindBookmarkByTitle(root, found, u"PREFACE", false);
  EXPECT_EQ(found, Find(doc, u"Preface"));
  // The variable still holds the earlier hit, so this also shows that a miss overwrites it.
  FindBookmarkByTitle(root, found, u"PREFACE", true);
  EXPECT_EQ(found, NullBookmark());
  std::vector<PDBookmark> below;
  EXPECT_TRUE(CollectBookmarkDescendants(Find(doc, u"Part One"), below));
  EXPECT_EQ(below.size(), 4u);
  // Siblings count from 1: Chapter 1, Chapter 2, Links.
  EXPECT_EQ(GetBookmarkSiblingIndex(Find(doc, u"Links")), 3);
  EXPECT_EQ(GetBookmarkLevel(Find(doc, u"Section 1.1")), 3);
  EXPECT_EQ(GetBookmarkLevel(root), 0);
}

// A walk whose procedure destroys each bookmark it is given still reaches every sibling;
// the orders of the three walks.
TEST_F(BookmarkTreeTest, WalksVisitInOrderAndSurviveDeletion) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
  const PDBookmark root = doc.GetRootBookmark();
  std::vector<std::u16string> seen;
  // Captures nothing, so it can be passed as a plain function pointer; the list travels through
  // data.
  const auto record = [](PDBookmark b, void* data) {
    static_cast<std::vector<std::u16string>*>(data)->push_back(TitleOf(b));
    return true;
  };
  // Children come before their parent. The last argument says whether to leave out the starting
  // bookmark: false here, so Part One ends the list.
  EXPECT_TRUE(EnumBookmarkTreePostOrder(Find(doc, u"Part One"), record, &seen, false));
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"Section 1.1", u"Chapter 1", u"Chapter 2", u"Links",
                                               u"Part One"}));
  seen.clear();
  // The filter decides whether to go below a bookmark, not whether to visit it: Part One is
  // recorded and its four descendants are skipped.
  EXPECT_TRUE(EnumBookmarkTreeFiltered(
      root, record, [](PDBookmark b, void*) { return TitleOf(b) != u"Part One"; }, &seen, true));
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"Front Matter", u"Preface", u"Part One",
                                               u"Duplicate", u"Preface"}));
  seen.clear();
  // A procedure that returns false ends the walk, and the walk returns false too. Chapter 1 is
  // recorded before the test on its title, so it is the last entry.
  EXPECT_FALSE(EnumBookmarkTree(
      root,
      [](PDBookmark b, void* data) {
        static_cast<std::vector<std::u16string>*>(data)->push_back(TitleOf(b));
        return TitleOf(b) != u"Chapter 1";
      },
      &seen, true));
  EXPECT_EQ(seen.back(), u"Chapter 1");

  int visited = 0;
  EXPECT_TRUE(EnumBookmarkTree(
      root,
      [](PDBookmark b, void* data) {
        ++*static_cast<int*>(data);
        // After this the handle can no longer lead to a sibling or child, so the walk must not
        // depend on it once the procedure returns.
        PDBookmarkDestroy(b);
        return true;
      },
      &visited, true));
  EXPECT_EQ(visited, 3);  // the top level; each destroyed bookmark takes its children along
  EXPECT_FALSE(PDBookmarkHasChildren(root));
  EXPECT_FALSE(EnumBookmarkTree(root, nullptr, nullptr, false));
}

// The page a bookmark leads to: "GoTo" (also through a named destination), the number a
// script assigns to this.pageNum (refused when it does not fit a page index), nothing for
// other actions.
TEST_F(BookmarkTreeTest, TargetPagesOfActions) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
  const CosDoc cos = PDDocGetCosDoc(doc.HostDoc);
  // Adds a top-level bookmark with a JavaScript action. The length is passed with the text, so the
  // string does not rely on a terminating zero.
  const auto script = [&](const std::string& text) {
    PDBookmark b{0, 0};
    EXPECT_TRUE(AddNewChildBookmark(doc.GetRootBookmark(), "script", b));
    const CosObj action = CosNewDict(cos, true, 2);
    CosDictPut(action, ASAtomFromString("S"),
               CosNewName(cos, false, ASAtomFromString("JavaScript")));
    CosDictPut(action, ASAtomFromString("JS"),
               CosNewString(cos, false, text.data(), static_cast<ASTArraySize>(text.size())));
    EXPECT_TRUE(SetBookmarkAction(b, PDActionFromCosObj(action)));
    return b;
  };
  // Pages are indexes from 0 here, so Chapter 2 on page 8 gives 7. The number 99999999999 is
  // beyond the 2147483647 that a 32-bit index can hold. Where nothing is found, the page is not
  // compared.
  const struct {
    PDBookmark bookmark;
    bool found;
    ASInt32 page;
  } cases[] = {
      {Find(doc, u"Front Matter"), true, 0},
      {Find(doc, u"Chapter 1"), true, 4},  // named "Chapter1"
      {Find(doc, u"Chapter 2"), true, 7},  // named /chap2
      {Find(doc, u"Links"), false, -1},
      {script("this.pageNum = 6;"), true, 6},
      {script("this.pageNum = 99999999999;"), false, -1},
      {script("app.alert(1)"), false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qs::platform::Utf16ToUtf8(TitleOf(c.bookmark)));
    ASInt32 page = -1;
    EXPECT_EQ(GetBookmarkTargetPage(doc, c.bookmark, page), c.found);
    if (c.found) {
      EXPECT_EQ(page, c.page);
    }
  }
  ASInt32 page = 0;
  EXPECT_TRUE(GetBookmarkDestinationPage(Find(doc, u"Section 1.1"), page));
  EXPECT_EQ(page, 5);
  CStringW label;
  EXPECT_TRUE(GetBookmarkDestinationLabel(Find(doc, u"Front Matter"), label));
  EXPECT_EQ(label, u"i");
  EXPECT_TRUE(IsGoToBookmark(Find(doc, u"Part One")));
  EXPECT_FALSE(IsGoToRBookmark(Find(doc, u"Part One")));
  EXPECT_EQ(GetBookmarkDocument(Find(doc, u"Links")), doc.HostDoc);
}

// An action that a link also uses keeps working when the bookmark gives it up or is
// destroyed.
TEST_F(BookmarkTreeTest, SharedActionsOutliveTheirBookmark) {
  qs::test::TempFolder temp;
  const std::string out = temp / "shared.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(qs::test::NavigationPdf())));
    const CosDoc cos = PDDocGetCosDoc(doc.HostDoc);
    // Made as an indirect object, so the link and both bookmarks can refer to one and the same
    // action.
    const CosObj uri = CosNewDict(cos, true, 2);
    CosDictPut(uri, ASAtomFromString("S"), CosNewName(cos, false, ASAtomFromString("URI")));
    const std::string address = "https://example.org/shared";
    CosDictPut(uri, ASAtomFromString("URI"),
               CosNewString(cos, false, address.data(), static_cast<ASTArraySize>(address.size())));
    const PDAction action = PDActionFromCosObj(uri);
    PDPage page = PDDocAcquirePage(doc.HostDoc, 0);
    // Left, top, right, bottom in 16.16 fixed point: 10 << 16 is 10 points, which gives a square
    // of 100 points.
    const ASFixedRect rect{10 << 16, 110 << 16, 110 << 16, 10 << 16};
    const PDAnnot link = PDPageCreateAnnot(page, ASAtomFromString("Link"), &rect);
    PDPageAddAnnot(page, PDAnnotAddLast, link);
    PDLinkAnnotSetAction(link, action);
    PDPageRelease(page);

    // Two ways to let go of the shared action: one bookmark gets another action in its place, the
    // other is destroyed.
    const PDBookmark replaced = Find(doc, u"Links");
    const PDBookmark destroyed = Find(doc, u"Chapter 2");
    ASSERT_TRUE(SetBookmarkAction(replaced, action));
    ASSERT_TRUE(SetBookmarkAction(destroyed, action));
    ASSERT_TRUE(SetBookmarkGoToPage(replaced, 2));
    DeleteBookmarks({destroyed});
    EXPECT_FALSE(PDBookmarkIsValid(destroyed));
    EXPECT_TRUE(PDActionIsValid(action));
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  int status = 0;
  const std::string links = qs::test::RunCommand(
      "/usr/bin/python3 -c \"import fitz,sys; d=fitz.open(sys.argv[1]); print([l.get('uri') "
      "for l in d[0].get_links()])\" " +
          qs::test::Quote(out),
      status, false);
  // MuPDF finds one link on the first page with its address intact, so the action reached the file
  // although neither bookmark uses it any more.
  EXPECT_EQ(links, "['https://example.org/shared']\n");
}

// A damaged outline whose sibling list comes back to its start: walks, counts, finding,
// sorting and adding all end, each bookmark taken once.
TEST_F(BookmarkTreeTest, CyclicSiblingListsEndEveryWalk) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.CreateNew());
  const PDBookmark root = doc.GetRootBookmark();
  PDBookmark a{0, 0}, b{0, 0};
  ASSERT_TRUE(AddNewChildBookmark(root, "A", a));
  ASSERT_TRUE(AddNewChildBookmark(root, "B", b));
  // Written straight into the dictionary, past the bookmark calls: the last sibling now points
  // back to the first, A to B to A.
  CosDictPut(PDBookmarkGetCosObj(b), ASAtomFromString("Next"), PDBookmarkGetCosObj(a));

  ASInt32 count = 0;
  EXPECT_TRUE(CountBookmarks(doc, count));
  EXPECT_EQ(count, 2);
  PDBookmark found{0, 0};
  // A title that does not exist forces the search through the whole list, where a loop would
  // otherwise never end.
  FindBookmarkByTitle(root, found, u"missing", true);
  EXPECT_EQ(found, NullBookmark());
  CBookmarkSortOptions options;
  options.InverseOrder = true;
  EXPECT_TRUE(SortBookmarks(root, options));
  EXPECT_EQ(ChildTitles(root), (std::vector<std::u16string>{u"B", u"A"}));
  PDBookmark c{0, 0};
  ASSERT_TRUE(AddNewChildBookmark(root, "C", c));
  EXPECT_EQ(ChildTitles(root), (std::vector<std::u16string>{u"B", u"A", u"C"}));
  EXPECT_EQ(PDBookmarkGetCount(root), 3);
}

}  // namespace bookmark_tree_test
