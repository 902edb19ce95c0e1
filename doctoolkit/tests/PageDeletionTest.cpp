// Deleting pages: removed or replaced by placeholders, the last page never lost, and page
// references with the messages of the bad ones.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/PageDeletion.h>
#include <platform/Unicode.h>

#include "PageTestSupport.h"

namespace page_deletion_test {

using qs::test::LettersPdf;
using qs::test::NumberedPdf;
using qs::test::PageText;
using qs::test::SavedPageTexts;
using qs::test::TempFolder;
using Texts = std::vector<std::string>;

class PageDeletionTest : public qs::test::PlugInTest {};

TEST_F(PageDeletionTest, DeletedPagesGoOrBecomePlaceholders) {
  // The case table keeps pointers to these two strings, so they have to be declared before it and
  // outlive the loop.
  const CStringW deleted = u"This page has been deleted";
  const CStringW wide = u"Seite gel\u00f6scht";
  const struct {
    const char* name;
    // Zero-based indexes. In the first row 0 and 2 take Sheet A and Sheet C, while 7 lies past the
    // three pages and is passed over without failing the call.
    CDWordArray pages;
    bool placeholder;
    // Null means no text: a placeholder then comes out as a page whose text is empty.
    const CStringW* text;
    Texts result;
  } cases[] = {
      {"two of three", {0, 2, 7}, false, nullptr, {"Sheet B"}},
      {"every page: one says so",
       {0, 1, 2},
       false,
       nullptr,
       {"All pages from this document have been deleted"}},
      {"placeholder with text",
       {1},
       true,
       &deleted,
       {"Sheet A", "This page has been deleted", "Sheet C"}},
      {"placeholder without text", {0, 2}, true, nullptr, {"", "Sheet B", ""}},
      {"placeholder with a text beyond ASCII",
       {2},
       true,
       &wide,
       {"Sheet A", "Sheet B", "Seite gel\u00f6scht"}},
      {"placeholder of the only page left",
       {0, 1, 2},
       true,
       &deleted,
       {"This page has been deleted", "This page has been deleted", "This page has been deleted"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(LettersPdf())));
    EXPECT_TRUE(DeletePages(doc, c.pages, true, c.placeholder, c.text));
    TempFolder folder;
    EXPECT_EQ(SavedPageTexts(doc, folder), c.result);
  }
  // With no document open the call has nothing to delete from and answers false.
  CAcrobatDoc none(false);
  EXPECT_FALSE(DeletePages(none, {0}, false, false, nullptr));
}

// A placeholder's text in a right-to-left script stands in the order it is read from right
// to left, Arabic joined as text pages draw it, and pdftotext reads it as written.
TEST_F(PageDeletionTest, RightToLeftPlaceholdersReadAsWritten) {
  // The two fields run in opposite directions: text is in reading order, shown lists the words as
  // they stand on the page from the left. The first word read is therefore the last one in shown.
  const struct {
    CStringW text;
    std::vector<std::string> shown;  // the words from left to right
  } cases[] = {
      {u"\u05D4\u05D3\u05E3 \u05E0\u05DE\u05D7\u05E7 2024", {"2024", "נמחק", "הדף"}},
      {u"\u062A\u0645 \u062D\u0630\u0641 \u0627\u0644\u0635\u0641\u062D\u0629",
       {"الصفحة", "حذف", "تم"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.back());
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(LettersPdf())));
    ASSERT_TRUE(DeletePages(doc, {1}, true, true, &c.text));
    TempFolder folder;
    const std::string out = folder / "out.pdf";
    // ASSERT, because the checks below read this file.
    ASSERT_TRUE(doc.SaveAs(CString(out)));
    int status = 0;
    // Page 2 here is the page deleted as index 1 above: the reading helpers count from one.
    const auto lines = qs::test::ShownWords(out, 2, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lines, std::vector<std::vector<std::string>>{c.shown});
    // The text has to start the page, so a match further down does not count, while whatever
    // follows it is allowed. Direction marks are taken out first, as the written text has none.
    EXPECT_EQ(qs::test::WithoutBidiMarks(PageText(out, 2)).find(qs::platform::Utf16ToUtf8(c.text)),
              0u)
        << PageText(out, 2);
  }
}

TEST_F(PageDeletionTest, PageReferencesDeleteWhatTheyNameAndReportTheRest) {
  const struct {
    const char* name;
    // First and last page of a reference; an empty second text means a single page.
    std::vector<std::pair<CString, CString>> pairs;
    // Counts pages, not references. In "several at once" both "last" and the range "-1" to "last"
    // name page 3, and "1" names page 1, so the count is 2. A range can also delete and complain
    // together: "2" to "beforefirst" takes pages 1 and 2 and still reports the keyword.
    int deleted;
    CStringArray messages;
    Texts result;
  } cases[] = {
      {"a page past the end",
       {{"5", ""}},
       0,
       {"Invalid page reference: 5"},
       {"Sheet A", "Sheet B", "Sheet C"}},
      {"a keyword that names no page",
       {{"beforefirst", ""}},
       0,
       {"Invalid page reference: beforefirst"},
       {"Sheet A", "Sheet B", "Sheet C"}},
      {"a range ending past the end",
       {{"2", "9"}},
       0,
       {"Invalid page reference: 9"},
       {"Sheet A", "Sheet B", "Sheet C"}},
      {"a range from before the first",
       {{"2", "beforefirst"}},
       2,
       {"Invalid page reference: beforefirst"},
       {"Sheet C"}},
      {"several at once",
       {{"last", ""}, {"x", ""}, {"1", ""}, {"-1", "last"}},
       2,
       {"Invalid page reference: x"},
       {"Sheet B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(LettersPdf())));
    int deleted = -1;
    // The old entry must be gone afterwards: the call replaces the list instead of adding to it.
    CStringArray messages = {"stale"};
    // Bad references do not make the call fail; callers learn of them from the messages alone.
    EXPECT_TRUE(DeletePageReferences(doc, c.pairs, deleted, messages));
    EXPECT_EQ(deleted, c.deleted);
    EXPECT_EQ(messages, c.messages);
    TempFolder folder;
    EXPECT_EQ(SavedPageTexts(doc, folder), c.result);
  }
}

TEST_F(PageDeletionTest, ASetDeletesItsPagesInAnyOrder) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(NumberedPdf())));
  // The indexes refer to the document as it was before the call: 0, 2 and 4 are pages 1, 3 and 5.
  // Were they applied one by one from the front without allowing for the shift, other pages would
  // go. Index 12 is past the six pages and is ignored.
  EXPECT_TRUE(DeletePagesInMap(doc, std::set<int>{4, 0, 2, 12}, false));
  TempFolder folder;
  EXPECT_EQ(SavedPageTexts(doc, folder), (Texts{"Page 2", "Page 4", "Page 6"}));
}

}  // namespace page_deletion_test
