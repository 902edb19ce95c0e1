// Page expressions on a document with nested bookmarks, named destinations and roman page
// labels: the toolkit's insert positions, and the common page references with their
// messages, the page-range selection and the typed page-number checks, which read page
// expressions through the resolver the plug-in's init installs.
#include <gtest/gtest.h>

#include <climits>

#include <common/HostOwners.h>
#include <common/PageRangeSelection.h>
#include <common/PageReferences.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/InsertPosition.h>
#include <host/HostTestHooks.h>

#include "DocTestSupport.h"

namespace page_expression_test {

using qs::test::NavigationPdf;

// Gives each test its own freshly opened copy of the ten-page navigation document, so selections
// and views of one test do not reach the next.
class PageExpressionTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    // A fatal failure here keeps GoogleTest from running the test body, so the tests can use doc
    // without checking it.
    ASSERT_TRUE(doc.Open(CString(NavigationPdf())));
    // Tests look at the number of alerts and at the last one, so the record has to start empty.
    qs::host::ClearRecordedAlerts();
  }
  // Views opened on the document are closed here, before the member doc is destroyed. Closing one
  // view may make another active, so the loop asks again until none is left.
  void TearDown() override {
    while (AVDoc view = AVAppGetActiveDoc()) AVDocClose(view, true);
  }
  CAcrobatDoc doc{false};
};

// An index of -1 has two meanings: the place before the first page when the call answers true, and
// no position when it answers false. Callers have to look at the answer first. Numbers are read
// leniently: "2abc" counts as 2, and "-15" on ten pages would be 10 - 15 = -5, which is raised to
// 0.
TEST_F(PageExpressionTest, InsertPositions) {
  struct Case {
    const char* text;
    bool ok;
    int index;
  } cases[] = {
      {"3", true, 2},
      {"-1", true, 9},
      {"-15", true, 0},  // counted from the end, at least the first page
      {"2abc", true, 1},
      {"10", true, 9},
      {"11", false, -1},
      {"0", false, -1},
      {"last", true, 9},
      {"LAST", true, 9},
      {" last", false, -1},  // no blanks are trimmed
      {"Before First", true, -1},
      {"AsFirst", true, -1},
      {"before", true, -1},
      {"", false, -1},
      {"first", false, -1},
      // Bookmark titles anywhere in the outline, ignoring case; the first in pre-order wins.
      {"b:Front Matter", true, 0},
      {"b:preface", true, 2},
      {"b:Section 1.1", true, 5},  // nested two levels, /Dest form
      {"B:chapter 1", true, 4},    // GoTo to a named destination (a string)
      {"b:Chapter 2", true, 7},    // GoTo to a named destination (a name object)
      {"b:Links", false, -1},      // not a GoTo bookmark
      {"b:Missing", false, -1},
      // Named destinations of the name tree, their case kept.
      {"d:Chapter1", true, 4},
      {"D:Intro", true, 1},
      {"d:chapter1", false, -1},
      {"d:nowhere", false, -1},  // a destination outside the document's pages
      // Page labels.
      {"l:iii", true, 2},
      {"l:3", true, 6},
      {"l:xii", false, -1},
  };
  for (const Case& c : cases) {
    // No row expects 42, so the check below also proves that a failing call sets the index.
    int index = 42;
    EXPECT_EQ(ParseInsertPosition(doc, c.text, index), c.ok) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
  }
}

// These rules are stricter than those for insert positions: "3x" is refused instead of read as 3,
// and "before" is no keyword here. A negative number past the start is an error as well: "-12" on
// ten pages gives 10 - 12 = -2, the index named in the message.
TEST_F(PageExpressionTest, PageReferencesAndTheirMessages) {
  // A message is whole however long the reference it names.
  const CString longReference = "b:" + CString(600, 'x');
  // The table takes c_str() pointers of both strings, so they must stay alive and unchanged while
  // the rows run.
  const CString longMessage = "Keyword does not resolve to a valid page: " + longReference;
  struct Case {
    const char* text;
    bool ok;
    // A failure leaves 0 here, except for a number past the end: "12" gives 9, the last page.
    int index;
    const char* message;
  } cases[] = {
      {"3", true, 2, ""},
      {" 3 ", false, 0, "Invalid page number specified."},  // the pattern sees the text itself
      {"-1", true, 9, ""},
      {"-12", false, 0, "Page number resolves to a negative page index: -2."},
      {"12", false, 9, "Page number 12 is greater than a total number of pages (10)."},
      {"0", false, 0, "Invalid page number. Page numbering start with 1."},
      {"3x", false, 0, "Invalid page number specified."},
      {"Last", true, 9, ""},
      {"before", false, 0, "Unrecognized page reference keyword: before"},
      {"l:iv", true, 3, ""},
      {"l:xii", false, 0, "Keyword does not resolve to a valid page: l:xii"},
      {"d:Chapter1", true, 4, ""},
      {"b:Chapter 2", true, 7, ""},
      {"   ", false, 0, ""},
      {longReference.c_str(), false, 0, longMessage.c_str()},
  };
  for (const Case& c : cases) {
    int index = 42;
    // The old text shows that a success clears the message.
    CString message = "old";
    EXPECT_EQ(ParsePageReference(doc.HostDoc, c.text, index, message), c.ok) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
  }
  // The first expression is good and the second is not, so one message is expected, for the
  // second.
  CPageRangeSelection range;
  range.FirstPageExpression = "l:ii";
  range.LastPageExpression = "b:Nothing";
  CStringArray messages;
  EXPECT_FALSE(ValidatePageExpressions(range, doc.HostDoc, messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Keyword does not resolve to a valid page: b:Nothing");
  range.LastPageExpression.clear();  // an empty expression fails with an empty message
  EXPECT_FALSE(ValidatePageExpressions(range, doc.HostDoc, messages));
  // The list already held one message from the call before; a size of 1 shows that it was emptied
  // first.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "");
}

TEST_F(PageExpressionTest, WithoutTheToolkitsResolverNoExpressionResolves) {
  int index = 42;
  ASSERT_TRUE(ResolvePageExpression(doc.HostDoc, "l:iii", index));  // installed by init
  EXPECT_EQ(index, 2);
  // The resolver is shared by all page expressions, so the installed one is kept and put back
  // below. The checks in between use EXPECT: an ASSERT that failed would leave the test before the
  // resolver is restored.
  const PageExpressionResolver installed = SetPageExpressionResolver(nullptr);
  EXPECT_FALSE(ResolvePageExpression(doc.HostDoc, "last", index));
  EXPECT_EQ(index, -1);
  CString message;
  EXPECT_FALSE(ParsePageReference(doc.HostDoc, "last", index, message));
  EXPECT_EQ(message, "Keyword does not resolve to a valid page: last");
  EXPECT_TRUE(ParsePageReference(doc.HostDoc, "3", index, message));  // numbers need none
  EXPECT_EQ(index, 2);
  CPageRangeSelection range;
  range.PageSelection = CPageRangeSelection::kSelectRange;
  range.FirstPageExpression = "2";
  // Even a plain "2" fails here, because a selection sends its expressions through the resolver,
  // whereas ParsePageReference reads numbers itself. The selection stays invalid until a later
  // call succeeds.
  EXPECT_FALSE(range.ResolveExpressions(doc.HostDoc));
  EXPECT_FALSE(range.IsValid());
  SetPageExpressionResolver(installed);
  EXPECT_TRUE(range.ResolveExpressions(doc.HostDoc));
  EXPECT_EQ(range.FirstPage, 1);
}

TEST_F(PageExpressionTest, SelectionBoundsAndPageTests) {
  int first = -5, last = -5;
  CPageRangeSelection all;
  ASSERT_TRUE(all.GetPageBounds(doc.HostDoc, first, last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 9);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(all.IsPageIncluded(i));

  CPageRangeSelection odd;  // all pages: the bounds reset the subset as well
  odd.PageSubset = CPageRangeSelection::kOddPages;
  ASSERT_TRUE(odd.GetPageBounds(doc.HostDoc, first, last));
  // Index 1 is page 2, which the odd subset would have left out.
  EXPECT_TRUE(odd.IsPageIncluded(1));

  CPageRangeSelection even;
  even.PageSelection = CPageRangeSelection::kSelectRange;
  even.FirstPage = 4;
  // As a last page, -1 means up to the end of the document, and GetPageBounds hands it back as it
  // is instead of turning it into 9.
  even.LastPage = -1;
  even.PageSubset = CPageRangeSelection::kEvenPages;
  ASSERT_TRUE(even.GetPageBounds(doc.HostDoc, first, last));
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, -1);
  // Subsets go by page number, not index: from index 4 on, the even pages 6, 8 and 10 have the
  // indexes 5, 7 and 9.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(even.IsPageIncluded(i), i == 5 || i == 7 || i == 9) << i;
  // The first margin widens the range at its start: 4 - 1 = 3, and index 3 is page 4, an even
  // page.
  EXPECT_TRUE(even.IsPageIncludedWithMargins(3, 1, 0));
  EXPECT_FALSE(PageMatchesSubset(0, CPageRangeSelection::kEvenPages));
  // A subset value of 7 filters nothing out.
  EXPECT_TRUE(PageMatchesSubset(0, 7));

  CPageRangeSelection expressions;
  expressions.PageSelection = CPageRangeSelection::kSelectRange;
  // Given the wrong way round, the ends are swapped: "last" is 9 and "3" is 2, so the range runs
  // from 2 to 9.
  expressions.FirstPageExpression = "last";
  expressions.LastPageExpression = "3";
  EXPECT_TRUE(expressions.ResolveExpressions(doc.HostDoc));
  EXPECT_EQ(expressions.FirstPage, 2);
  EXPECT_EQ(expressions.LastPage, 9);
  EXPECT_TRUE(expressions.IsValid());

  CPageRangeSelection before;  // "before" resolves to -1: page 5 to the last page
  before.PageSelection = CPageRangeSelection::kSelectRange;
  before.FirstPageExpression = "before";
  // The label "1" stands on index 4. The -1 from "before" ends up as the last page, where it reads
  // as the end of the document.
  before.LastPageExpression = "l:1";
  EXPECT_TRUE(before.ResolveExpressions(doc.HostDoc));
  EXPECT_EQ(before.FirstPage, 4);
  EXPECT_EQ(before.LastPage, -1);

  CPageRangeSelection bad;
  bad.PageSelection = CPageRangeSelection::kSelectRange;
  bad.FirstPageExpression = "b:No such bookmark";
  // The bounds call answers true although the bookmark does not exist. The failure shows in
  // IsValid and in the page tests, which then refuse every page.
  ASSERT_TRUE(bad.GetPageBounds(doc.HostDoc, first, last));
  EXPECT_FALSE(bad.IsValid());
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(bad.IsPageIncluded(i));
  // A selection kind that is not known does make the bounds call fail.
  bad.PageSelection = 5;
  EXPECT_FALSE(bad.GetPageBounds(doc.HostDoc, first, last));
}

TEST_F(PageExpressionTest, TextsAndNumbersOfASelection) {
  CPageRangeSelection range;
  range.PageSelection = CPageRangeSelection::kSelectRange;
  range.PageSubset = CPageRangeSelection::kOddPages;
  CString text;
  range.Describe(text);
  EXPECT_EQ(text, "Process Pages: 1 to Last Page (Odd Pages Only)");
  // Describe gets no document, so an expression is shown as typed, in place of the page number.
  range.LastPageExpression = "b:End";
  range.Describe(text);
  EXPECT_EQ(text, "Process Pages: 1 to b:End (Odd Pages Only)");
  range.PageSelection = CPageRangeSelection::kSelectCurrent;
  range.PageSubset = CPageRangeSelection::kAllPages;
  range.Describe(text);
  EXPECT_EQ(text, "Process Only Current Page");
  // The arguments are first index, last index, selection and subset. Indexes 2 and 5 print as
  // pages 3 and 6; with a selection of 0 the indexes play no part.
  EXPECT_EQ(DescribePageRange(2, 5, 2, 0), "Process Pages: 3 to 6");
  EXPECT_EQ(DescribePageRange(2, -1, 2, 2), "Process Pages: 3 to Last Page (Even Pages Only)");
  EXPECT_EQ(DescribePageRange(0, 0, 0, 0), "Process All Pages");

  CPageRangeSelection numbers;
  numbers.FirstPage = 5;
  numbers.LastPage = 7;
  numbers.FirstPageExpression = " 0 ";
  numbers.LastPageExpression = "abc";
  // Blanks around a number are dropped, from the stored text too. Text that is no number leaves
  // its index alone, so LastPage stays 7.
  numbers.ExpressionsToIndexes();
  EXPECT_EQ(numbers.FirstPage, 0);
  EXPECT_EQ(numbers.LastPage, 7);
  EXPECT_EQ(numbers.FirstPageExpression, "0");
  numbers.FirstPageExpression = "12th";
  // Digits at the start are enough, and the number is stored as typed, 12, without taking one off
  // for an index.
  numbers.ExpressionsToNumbers();
  EXPECT_EQ(numbers.FirstPage, 12);
  // With the expressions empty the texts come from the indexes: -1 reads "Last" and 7 reads "8".
  numbers.FirstPageExpression.clear();
  numbers.LastPageExpression.clear();
  numbers.FirstPage = -1;
  numbers.GetFirstPageText(text);
  EXPECT_EQ(text, "Last");
  numbers.GetLastPageText(text);
  EXPECT_EQ(text, "8");

  // Page indexes from a settings file may hold any 32-bit value: the page numbers and the
  // margins are counted without overflow.
  CPageRangeSelection wide;
  wide.PageSelection = CPageRangeSelection::kSelectRange;
  wide.FirstPage = INT_MAX;
  wide.LastPage = INT_MAX;
  wide.Describe(text);
  // INT_MAX is 2147483647; the page number one above it no longer fits a 32-bit int.
  EXPECT_EQ(text, "Process Pages: 2147483648 to 2147483648");
  wide.GetLastPageText(text);
  EXPECT_EQ(text, "2147483648");
  EXPECT_EQ(DescribePageRange(INT_MAX, INT_MAX, 2, 0), "Process Pages: 2147483648 to 2147483648");
  // The second margin widens the end: INT_MAX + INT_MAX has to be computed in a wider type.
  EXPECT_TRUE(wide.IsPageIncludedWithMargins(INT_MAX, 0, INT_MAX));
  wide.FirstPage = INT_MIN;
  // The same at the start: INT_MIN - INT_MAX is -4294967295, and index 0 lies above it.
  EXPECT_TRUE(wide.IsPageIncludedWithMargins(0, INT_MAX, 0));
  EXPECT_TRUE(PageMatchesSubset(INT_MAX, CPageRangeSelection::kEvenPages));
}

TEST_F(PageExpressionTest, TheStoredFormRoundTrips) {
  CabinetOwner cab(ASCabNew());
  CPageRangeSelection stored;
  stored.FirstPage = 3;
  stored.LastPage = 8;
  stored.FirstPageExpression = "l:iv";
  // Letters beyond ASCII check that titles survive being stored and read.
  stored.LastPageExpression = "b:Gr\u00fc\u00dfe";
  stored.PageSubset = 2;
  stored.PageSelection = 2;
  ASSERT_TRUE(stored.WriteToCabKey(cab.get(), "PageRange"));
  // The selection is stored as a cabinet of its own under the key, so it can sit beside other
  // settings.
  ASConstCab sub = ASCabGetCab(cab.get(), "PageRange");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(ASCabGetInt(sub, "PageSelection", 0), 2);

  CPageRangeSelection read;
  ASSERT_TRUE(read.ReadFromCabKey(cab.get(), "PageRange"));
  EXPECT_EQ(read.FirstPage, 3);
  EXPECT_EQ(read.LastPage, 8);
  EXPECT_EQ(read.FirstPageExpression, "l:iv");
  EXPECT_EQ(read.LastPageExpression, "b:Gr\u00fc\u00dfe");
  EXPECT_EQ(read.PageSubset, 2);
  EXPECT_EQ(read.PageSelection, 2);

  // A missing key and an empty cabinet differ: the first is a failure that touches no field, the
  // second a success that resets them.
  EXPECT_FALSE(read.ReadFromCabKey(cab.get(), "Missing"));
  EXPECT_EQ(read.FirstPage, 3);  // unchanged
  CabinetOwner empty(ASCabNew());
  ASSERT_TRUE(read.ReadFromCab(empty.get()));  // missing keys give the defaults
  EXPECT_EQ(read.FirstPage, 0);
  EXPECT_EQ(read.LastPage, -1);
  EXPECT_TRUE(read.LastPageExpression.empty());
  EXPECT_FALSE(read.WriteToCab(nullptr));
  EXPECT_FALSE(read.ReadFromCab(nullptr));
}

TEST_F(PageExpressionTest, TypedPageNumberChecksShowTheirMessages) {
  // Answers an empty text when there was no alert, so a missing one shows up as a mismatch instead
  // of a read from an empty list.
  const auto lastAlert = [] {
    const auto& alerts = qs::host::RecordedAlerts();
    return alerts.empty() ? std::string() : alerts.back().text;
  };
  EXPECT_FALSE(CheckPageRangeInput(5, 3, false));
  EXPECT_EQ(lastAlert(),
            "Starting page number is greater than ending page number.\nPlease enter a valid page "
            "number.");
  qs::host::ClearRecordedAlerts();
  // Both numbers are below 1, yet one alert is expected: the check stops at the first problem, the
  // starting page.
  EXPECT_FALSE(CheckPageRangeInput(0, 0, false));
  ASSERT_EQ(qs::host::RecordedAlerts().size(), 1u);
  EXPECT_EQ(lastAlert(), "Starting page number is less than 1. Please enter a valid page number.");
  EXPECT_FALSE(CheckPageRangeInput(1, 0, false));
  EXPECT_EQ(lastAlert(), "Ending page number is less than 1. Please enter a valid page number.");

  qs::host::ClearRecordedAlerts();
  EXPECT_TRUE(CheckPageRangeInput(2, 30, true));  // no document open: nothing to check
  EXPECT_TRUE(CheckPageNumberInput(30, true));
  // Opens a view, which gives the checks an active document to compare with; the same 2 to 30 that
  // passed above now fails. TearDown closes the view.
  AVDocOpenFromPDDoc(doc.HostDoc, nullptr);
  EXPECT_FALSE(CheckPageRangeInput(2, 30, true));
  EXPECT_EQ(lastAlert(),
            "Ending page number (30) is greater than number of pages in the document "
            "(10).\nPlease enter a valid page number.");
  EXPECT_FALSE(CheckPageNumberInput(11, true));
  EXPECT_EQ(lastAlert(),
            "Page number (11) is greater than number of pages in the current document "
            "(10).\nPlease enter a valid page number.");
  // The last page itself, 10 of 10, is still accepted.
  EXPECT_TRUE(CheckPageNumberInput(10, true));
  EXPECT_FALSE(CheckPageNumberInput(0, false));
}

}  // namespace page_expression_test
