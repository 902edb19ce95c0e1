// Deleting pages by text: exactly the pages whose text matches go or become placeholders
// (pdftotext per page of the saved file, after qpdf --check); a search that cannot run
// deletes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/PageDeletionByText.h>

#include "PageTestSupport.h"

namespace page_deletion_by_text_test {

using qs::test::NumberedPdf;
using qs::test::SavedPageTexts;
using qs::test::TempFolder;
using Texts = std::vector<std::string>;

class PageDeletionByTextTest : public qs::test::PlugInTest {};

// The answer, the count and the page texts of the saved document are checked separately. Each row
// opens the document anew, so a deletion in one row cannot shift the pages of the next.
TEST_F(PageDeletionByTextTest, MatchingPagesGoOrBecomePlaceholders) {
  const struct {
    const char* name;
    const char16_t* lines;
    // Rows fill these by position. Four bools in a row compile in any order, so a flag moved here
    // must move in every row too.
    bool regex, matchCase, wholeWords, stub;
    const char16_t* stubMessage;
    // Finding nothing is a success: "page 1" with its case kept gives true and 0. A search that
    // cannot run gives false and 0. In the row with "Page 1" and "(Page" the first line alone
    // would match a page, yet the one bad line stops the whole deletion.
    bool ok;
    int found;
    Texts result;
  } cases[] = {
      {"two texts, one a line",
       u"Page 3\r\nPage 5\n",
       false,
       false,
       true,
       false,
       u"",
       true,
       2,
       {"Page 1", "Page 2", "Page 4", "Page 6"}},
      {"an expression; placeholders say the default text when none is given",
       u"Page [24]",
       true,
       false,
       true,
       true,
       u"",
       true,
       2,
       {"Page 1", "This page has been deleted", "Page 3", "This page has been deleted", "Page 5",
        "Page 6"}},
      {"a placeholder's own text",
       u"page 6",
       false,
       false,
       true,
       true,
       u"Removed",
       true,
       1,
       {"Page 1", "Page 2", "Page 3", "Page 4", "Page 5", "Removed"}},
      {"letter case kept: nothing found, nothing deleted",
       u"page 1",
       false,
       true,
       true,
       false,
       u"",
       true,
       0,
       {"Page 1", "Page 2", "Page 3", "Page 4", "Page 5", "Page 6"}},
      {"whole words: \"age\" is no word of these pages",
       u"age",
       false,
       false,
       true,
       false,
       u"",
       true,
       0,
       {"Page 1", "Page 2", "Page 3", "Page 4", "Page 5", "Page 6"}},
      {"every page found: one page says so",
       u"Page",
       false,
       false,
       true,
       false,
       u"",
       true,
       6,
       {"All pages from this document have been deleted"}},
      {"an expression that does not compile fails the search",
       u"Page 1\n(Page",
       true,
       false,
       true,
       false,
       u"",
       false,
       0,
       {"Page 1", "Page 2", "Page 3", "Page 4", "Page 5", "Page 6"}},
      {"no text at all",
       u"\r\n",
       false,
       false,
       true,
       false,
       u"",
       false,
       0,
       {"Page 1", "Page 2", "Page 3", "Page 4", "Page 5", "Page 6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(NumberedPdf())));
    CExtractByTextSettings settings;
    settings.SearchList = c.lines;
    settings.UseRegex = c.regex;
    settings.MatchCase = c.matchCase;
    settings.WholeWords = c.wholeWords;
    settings.ReplaceWithStub = c.stub;
    settings.StubMessage = c.stubMessage;
    // No count can be -1, so a 0 afterwards proves that the call wrote it.
    int found = -1;
    // EXPECT rather than ASSERT, so the saved pages are still compared when the answer is wrong.
    EXPECT_EQ(DeletePagesByText(doc, settings, found), c.ok);
    EXPECT_EQ(found, c.found);
    TempFolder folder;
    EXPECT_EQ(SavedPageTexts(doc, folder), c.result);
  }
  // A document that was never opened makes the call answer false, but the count is still set, from
  // -1 to 0.
  CAcrobatDoc none(false);
  CExtractByTextSettings settings;
  settings.SearchList = u"Page";
  int found = -1;
  EXPECT_FALSE(DeletePagesByText(none, settings, found));
  EXPECT_EQ(found, 0);
}

}  // namespace page_deletion_by_text_test
