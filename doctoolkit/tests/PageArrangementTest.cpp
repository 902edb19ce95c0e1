// Arranging pages: every arrangement is checked on the saved file (qpdf --check, then the
// page order by the numbers the pages print), and operation lists name pages by their
// numbers before the list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <doctoolkit/PageArrangement.h>
#include <doctoolkit/PageCopying.h>
#include <doctoolkit/PageUtilities.h>

#include "PageTestSupport.h"

namespace page_arrangement_test {

using qs::test::LettersPdf;
using qs::test::NumberedPdf;
using qs::test::SavedPageTexts;
using qs::test::TempFolder;
using Texts = std::vector<std::string>;

// No members of its own: the tests open the documents they change themselves, so an edit made in
// one cannot reach another.
class PageArrangementTest : public qs::test::PlugInTest {};

// A 0 stands for a blank page, which is expected to print no text: {1, 0, 2} gives "Page 1", "",
// "Page 2".
Texts Numbered(std::initializer_list<int> pages) {
  Texts texts;
  for (int p : pages) texts.push_back(p == 0 ? std::string() : "Page " + std::to_string(p));
  return texts;
}

// Runs each table row on a freshly opened six-page document and compares both the return value and
// the saved page order. Arguments are zero-based while the printed numbers start at 1: MovePage(d,
// -1, 3) takes index 3, "Page 4", and puts it behind index -1, which means in front of everything.
// The rows that expect false also expect the six pages unchanged.
TEST_F(PageArrangementTest, ArrangementsGiveThePageOrder) {
  const CString letters(LettersPdf());
  const std::string A = "Sheet A", B = "Sheet B", C = "Sheet C";
  const struct {
    const char* name;
    // A std::function, because some rows capture `letters` by reference; that string has to
    // outlive the table.
    std::function<bool(CAcrobatDoc&)> run;
    bool result;
    // The duplicate rows fix where copies go. For indexes 1 to 2 with two copies, in place gives 2
    // 2 2 3 3 3, each page followed by its own copies, while appending repeats the whole run at
    // the end, 2 3 2 3. An end index of 99 is cut to the last page. Counts are cut too: replacing
    // from index 4 with a count of 5 changes just the two pages left there.
    Texts pages;
  } cases[] = {
      {"move to the front", [](CAcrobatDoc& d) { return MovePage(d, -1, 3); }, true,
       Numbered({4, 1, 2, 3, 5, 6})},
      {"move behind the last", [](CAcrobatDoc& d) { return MovePage(d, 5, 0); }, true,
       Numbered({2, 3, 4, 5, 6, 1})},
      {"move onto itself", [](CAcrobatDoc& d) { return MovePage(d, 1, 2); }, true,
       Numbered({1, 2, 3, 4, 5, 6})},
      {"move a page that is not there", [](CAcrobatDoc& d) { return MovePage(d, 0, 6); }, false,
       Numbered({1, 2, 3, 4, 5, 6})},
      {"reverse inside", [](CAcrobatDoc& d) { return ReversePages(d, 1, 4); }, true,
       Numbered({1, 5, 4, 3, 2, 6})},
      {"reverse all with progress",
       [](CAcrobatDoc& d) { return ReversePagesWithProgress(d, 0, 5); }, true,
       Numbered({6, 5, 4, 3, 2, 1})},
      {"reverse one page", [](CAcrobatDoc& d) { return ReversePages(d, 2, 2); }, true,
       Numbered({1, 2, 3, 4, 5, 6})},
      {"reverse past the end", [](CAcrobatDoc& d) { return ReversePages(d, 0, 6); }, false,
       Numbered({1, 2, 3, 4, 5, 6})},
      {"duplicate in place", [](CAcrobatDoc& d) { return DuplicatePages(d, 2, true, 1, 2); }, true,
       Numbered({1, 2, 2, 2, 3, 3, 3, 4, 5, 6})},
      {"duplicate appended", [](CAcrobatDoc& d) { return DuplicatePages(d, 2, false, 1, 2); }, true,
       Numbered({1, 2, 3, 4, 5, 6, 2, 3, 2, 3})},
      {"duplicate to the last page",
       [](CAcrobatDoc& d) { return DuplicatePages(d, 1, true, 4, 99); }, true,
       Numbered({1, 2, 3, 4, 5, 5, 6, 6})},
      {"no copies", [](CAcrobatDoc& d) { return DuplicatePages(d, 0, true, 1, 2); }, true,
       Numbered({1, 2, 3, 4, 5, 6})},
      {"duplicate from no page", [](CAcrobatDoc& d) { return DuplicatePages(d, 1, true, 6, 6); },
       false, Numbered({1, 2, 3, 4, 5, 6})},
      {"insert from a file",
       [&](CAcrobatDoc& d) { return InsertPagesFromFile(d, letters, 1, 0, 2); },
       true,
       {"Page 1", "Page 2", A, B, "Page 3", "Page 4", "Page 5", "Page 6"}},
      {"insert in front, count cut",
       [&](CAcrobatDoc& d) { return InsertPagesFromFile(d, letters, -1, 1, 5); },
       true,
       {B, C, "Page 1", "Page 2", "Page 3", "Page 4", "Page 5", "Page 6"}},
      {"insert from no file",
       [](CAcrobatDoc& d) { return InsertPagesFromFile(d, "/nonexistent/x.pdf", 1, 0, 2); }, false,
       Numbered({1, 2, 3, 4, 5, 6})},
      {"replace at the end, count cut",
       [&](CAcrobatDoc& d) { return ReplacePagesFromFile(d, letters, 4, 0, 5); },
       true,
       {"Page 1", "Page 2", "Page 3", "Page 4", A, B}},
      {"replace from past the source",
       [&](CAcrobatDoc& d) { return ReplacePagesFromFile(d, letters, 0, 7, 1); }, true,
       Numbered({1, 2, 3, 4, 5, 6})},
      {"delete a range", [](CAcrobatDoc& d) { return DeletePageRange(d, 1, 2); }, true,
       Numbered({1, 4, 5, 6})},
      {"blank page", [](CAcrobatDoc& d) { return InsertBlankPage(d, 0); }, true,
       Numbered({1, 0, 2, 3, 4, 5, 6})},
      {"blank page past the end", [](CAcrobatDoc& d) { return InsertBlankPage(d, 40); }, true,
       Numbered({1, 2, 3, 4, 5, 6, 0})},
      {"a whole file",
       [&](CAcrobatDoc& d) { return InsertDocumentFile(d, letters, -2); },
       true,
       {"Page 1", "Page 2", "Page 3", "Page 4", "Page 5", "Page 6", A, B, C}},
      {"page copy under nothing",
       [&](CAcrobatDoc& d) {
         // The source is local to the lambda, so it is destroyed before the target is saved; the
         // copied page has to stand without it.
         CAcrobatDoc source(false);
         return source.Open(letters) && InsertPageCopy(d, source, 0, 2);
       },
       true,
       {"Page 1", C, "Page 2", "Page 3", "Page 4", "Page 5", "Page 6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(NumberedPdf())));
    // EXPECT rather than ASSERT, so that the page order is still compared when the return value is
    // wrong.
    EXPECT_EQ(c.run(doc), c.result);
    TempFolder folder;
    EXPECT_EQ(SavedPageTexts(doc, folder), c.pages);
  }
}

// In a PDF, a page may take its media box and rotation from a parent node of the page tree. Such
// values would be lost under another document's tree unless the copy brings them along.
TEST_F(PageArrangementTest, PagesCopiedFromAnotherTreeKeepWhatTheyInherited) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(LettersPdf())));
  ASSERT_TRUE(InsertPagesFromFile(doc, CString(NumberedPdf()), 0, 3, 3));
  TempFolder folder;
  EXPECT_EQ(SavedPageTexts(doc, folder),
            (Texts{"Sheet A", "Page 4", "Page 5", "Page 6", "Sheet B", "Sheet C"}));
  CAcrobatPage page;
  // Index 2 is "Page 5", the second of the three pages inserted behind "Sheet A".
  ASSERT_TRUE(doc.AcquirePage(page, 2));
  ASFixedRect media{};
  page.GetMediaBox(media);
  EXPECT_EQ(media.right, qs::test::Fixed(500));
  EXPECT_EQ(media.top, qs::test::Fixed(700));
  EXPECT_EQ(page.GetRotation(), 90);
}

TEST_F(PageArrangementTest, ContentCopiedOntoAndUnderAPage) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(NumberedPdf())));
  CAcrobatDoc letters(false);
  ASSERT_TRUE(letters.Open(CString(LettersPdf())));
  // Page 2's text moved 100 points down over page 1; sheet B under page 3's text, which
  // first moves 300 points down out of its way.
  ASSERT_TRUE(OverlayPageContent(doc, 0, 1, 0, qs::test::Fixed(-100)));
  // Has to come before the copy, so that the shift applies to page 3's own text and not to sheet
  // B. PDF's y axis points up, hence the negative value for down.
  ASSERT_TRUE(TranslatePageContent(doc, 2, 0, qs::test::Fixed(-300)));
  ASSERT_TRUE(CopyPageContentUnder(doc, letters, 2, 1));
  TempFolder folder;
  const Texts texts = SavedPageTexts(doc, folder);
  EXPECT_EQ(texts[0], "Page 1\n\nPage 2");
  EXPECT_EQ(texts[2], "Sheet B\n\nPage 3");
  // Under: drawn first.
  const std::string qdf = qs::test::Uncompressed(folder / "out.pdf");
  // Later operators in a content stream paint over earlier ones, so the smaller offset puts the
  // sheet beneath the page's text.
  EXPECT_LT(qdf.find("(Sheet B) Tj"), qdf.find("(Page 3) Tj"));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 2));
  ASSERT_TRUE(page.AcquireContent());
  // The copy joins the page's content instead of replacing it: two elements in all.
  EXPECT_EQ(PDEContentGetNumElems(page.Content), 2);
  page.ReleaseContent();
  // Sheet index 9 does not exist in the three-page source, so the copy is refused.
  EXPECT_FALSE(CopyPageContentUnder(doc, letters, 2, 9));
}

// An operation that inserts pages before a page given by its number before the list.
CPageOperation InsertOp(const std::string& file, int target, int first, int count) {
  CPageOperation op;
  op.Kind = CPageOperation::Insert;
  op.SourceFile = file;
  op.TargetPage = target;
  op.SourceFirstPage = first;
  op.SourcePageCount = count;
  return op;
}

CPageOperation DeleteOp(int target, int count) {
  CPageOperation op;
  op.Kind = CPageOperation::Delete;
  op.TargetPage = target;
  op.DeleteCount = count;
  return op;
}

// Targets keep their original numbers while the list runs. InsertOp(letters, 1, 1, 5) asks for
// five sheets but gets two, so original pages 1 and 2 move to 3 and 4, and DeleteOp(1, 2) must
// remove them there. Shifting by the five asked for would give 6 and 7 and remove "Page 5" and
// "Page 6".
TEST_F(PageArrangementTest, OperationListsNamePagesByTheirFirstNumbers) {
  const std::string letters = LettersPdf();
  CPageOperation replace;
  replace.Kind = CPageOperation::Replace;
  replace.SourceFile = letters;
  replace.TargetPage = 5;
  replace.SourcePageCount = 1;
  // Starts at source index 3, one past the last of the three sheets. It replaces nothing, yet the
  // list still succeeds and "Sheet A" from the first replace stays.
  CPageOperation replaceNothing = replace;
  replaceNothing.SourceFirstPage = 3;
  const struct {
    const char* name;
    std::vector<CPageOperation> ops;
    // A false result does not mean an untouched document. With the invalid target 9, the earlier
    // insert of "Sheet C" stays and the later delete never runs; with the file that does not open,
    // even the delete listed before it leaves no trace.
    bool result;
    Texts pages;
    CStringArray messages;
  } cases[] = {
      {"insert, then delete the page it went before",
       {InsertOp(letters, 3, 0, 2), DeleteOp(3, 1)},
       true,
       {"Page 1", "Page 2", "Page 3", "Sheet A", "Sheet B", "Page 5", "Page 6"},
       {}},
      // Only two pages are there to insert: the pages behind them keep their numbers.
      {"insert fewer than asked, then delete behind them",
       {InsertOp(letters, 1, 1, 5), DeleteOp(1, 2)},
       true,
       {"Page 1", "Sheet B", "Sheet C", "Page 4", "Page 5", "Page 6"},
       {}},
      {"replace, delete, and a replace that finds no source page",
       {replace, DeleteOp(0, 1), replaceNothing},
       true,
       {"Page 2", "Page 3", "Page 4", "Page 5", "Sheet A"},
       {}},
      {"a target past the last page stops the list",
       {InsertOp(letters, 0, 2, 1), InsertOp(letters, 9, 0, 1), DeleteOp(0, 1)},
       false,
       {"Sheet C", "Page 1", "Page 2", "Page 3", "Page 4", "Page 5", "Page 6"},
       {"Invalid insertion page number 9 (from " + letters + ")"}},
      {"a file that does not open stops the list",
       {DeleteOp(0, 1), InsertOp("/nonexistent/x.pdf", 2, 0, 1)},
       false,
       Numbered({1, 2, 3, 4, 5, 6}),
       {"An error occuring while inserting pages from /nonexistent/x.pdf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(NumberedPdf())));
    CPageOperationList list;
    list.Operations = c.ops;
    // The two message arrays behave differently: the list's own is started afresh, so "stale" must
    // vanish, while the caller's is appended to, so "before" must stay in front.
    list.Messages = {"stale"};
    CStringArray messages = {"before"};
    EXPECT_EQ(ApplyPageOperations(doc, list, messages), c.result);
    EXPECT_EQ(list.Messages, c.messages);
    CStringArray expected = {"before"};
    expected.insert(expected.end(), c.messages.begin(), c.messages.end());
    EXPECT_EQ(messages, expected);
    TempFolder folder;
    EXPECT_EQ(SavedPageTexts(doc, folder), c.pages);
  }
}

TEST_F(PageArrangementTest, OperationNamesAndPageMapHelpers) {
  const struct {
    int kind;
    const char* name;
  } names[] = {{0, "Delete Pages"}, {1, "Insert Pages"}, {2, "Replace Pages"}, {3, "as it was"}};
  for (const auto& n : names) {
    CPageOperation op;
    op.Kind = n.kind;
    // Preset because kind 3 has no name: GetName must then leave the string as it finds it.
    CString name = "as it was";
    op.GetName(name);
    EXPECT_EQ(name, n.name);
  }

  // Position is where a page is now, value is its original number, and -1 marks an inserted page.
  // Two markers at position 1 push the value 1 to position 3.
  std::vector<int> map = {0, 1, 2};
  EXPECT_EQ(FindValueInIntArray(map, 2), 2);
  EXPECT_EQ(FindValueInIntArray(map, 7), -1);
  EXPECT_TRUE(InsertMarkersInIntArray(map, 1, 2));
  EXPECT_EQ(map, (std::vector<int>{0, -1, -1, 1, 2}));
  EXPECT_TRUE(InsertMarkersInIntArray(map, 5, 1));  // at the end
  // The map holds six entries by now, so position 6 would be the last one allowed. A negative
  // position or a count of 0 is refused as well, and the final comparison shows that refusals
  // leave the map alone.
  EXPECT_FALSE(InsertMarkersInIntArray(map, 7, 1));
  EXPECT_FALSE(InsertMarkersInIntArray(map, -1, 1));
  EXPECT_FALSE(InsertMarkersInIntArray(map, 0, 0));
  EXPECT_EQ(map, (std::vector<int>{0, -1, -1, 1, 2, -1}));

  // Never opened: the operations must answer false for a document that has nothing behind it.
  CAcrobatDoc none(false);
  CPageOperationList list;
  CStringArray messages;
  EXPECT_FALSE(ApplyPageOperations(none, list, messages));
  EXPECT_FALSE(MovePage(none, 0, 1));
  EXPECT_FALSE(DuplicatePage(none, 0, 0));
}

}  // namespace page_arrangement_test
