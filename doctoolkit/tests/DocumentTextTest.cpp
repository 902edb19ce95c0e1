// Page and document text through the word finder, and the multi-text searches, on
// text-search.pdf (tests/data/make_text_pdfs.py): page 1 holds two invoice lines and
// "abc Abc aXc" lower down, page 2 nothing, page 3 another invoice and "Reference ABC-9",
// page 4 "Closing words" and a Text annotation "Reviewer note".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <common/PageTextQuery.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/DocumentFingerprint.h>
#include <doctoolkit/DocumentText.h>
#include <doctoolkit/PageConditions.h>
#include <doctoolkit/TextSearchRules.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

#include "DocTestSupport.h"

namespace document_text_test {

using qs::test::Fixed;

std::string TextSearchPdf() { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/text-search.pdf"; }

// Around "abc Abc aXc" (view coordinates: from the top left, downward).
const ASFixedRect kLowerLine{Fixed(290), Fixed(370), Fixed(450), Fixed(410)};

// Entries as "page:text#index" joined with blanks.
std::string Describe(const std::vector<CFindTextEntry>& found) {
  std::string out;
  for (const CFindTextEntry& e : found) {
    if (!out.empty()) out += ' ';
    // Page numbers are zero-based here, so "2:INV-2077#1" reads as a hit on the document's third
    // page for the second text in the caller's list.
    out += std::to_string(e.Page) + ":" + e.FoundText + "#" + std::to_string(e.TextIndex);
  }
  return out;
}

// Opens the four-page file afresh for each test. The ASSERTs sit in SetUp because a fatal failure
// there makes gtest skip the test body, so no test runs against a document that did not open.
class DocumentTextTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(TextSearchPdf())));
    ASSERT_EQ(doc.GetPageCount(), 4);
  }
  CAcrobatDoc doc{false};
};

TEST_F(DocumentTextTest, PageTextOfPagesAndAreas) {
  // The leftover value shows that the call replaces the string and does not append to it.
  CString text = "stale";
  ASSERT_TRUE(GetPageText(doc, 0, kLowerLine, text, false));
  EXPECT_EQ(text, "abc Abc aXc\n");
  const ASFixedRect whole{Fixed(0), Fixed(0), Fixed(612), Fixed(792)};
  ASSERT_TRUE(GetPageText(doc, 0, whole, text, false));
  EXPECT_NE(text.find("Invoice INV-1042 dated 2024-03-15"), CString::npos) << text;
  EXPECT_NE(text.find("Total due 1250.00 EUR"), CString::npos) << text;

  // This band and kLowerLine do not overlap, so each of the two finds below can be met by one area
  // only: INV-1042 by this one, aXc by the other.
  const ASFixedRect topLines{Fixed(0), Fixed(80), Fixed(612), Fixed(120)};
  ASSERT_TRUE(GetPageTextInAreas(doc, 0, {kLowerLine, topLines}, text, false));
  EXPECT_NE(text.find("INV-1042"), CString::npos) << text;
  EXPECT_NE(text.find("aXc"), CString::npos) << text;

  // The annotation's text follows the page text on request only.
  ASSERT_TRUE(GetPageText(doc, 3, whole, text, false));
  EXPECT_EQ(text.find("Reviewer note"), CString::npos) << text;
  ASSERT_TRUE(GetPageText(doc, 3, whole, text, true));
  EXPECT_NE(text.find("Closing words"), CString::npos) << text;
  // The "\r\n" in the expected text pins the break put before the annotation, which differs from
  // the bare "\n" that ends a page line.
  EXPECT_NE(text.find("\r\nReviewer note"), CString::npos) << text;

  // Valid page numbers are 0 to 3, so these are the nearest ones outside on either side. A refused
  // call must also empty the string.
  for (int bad : {-1, 4}) {
    text = "stale";
    EXPECT_FALSE(GetPageText(doc, bad, whole, text, false)) << bad;
    EXPECT_EQ(text, "") << bad;
  }
  CAcrobatDoc none{false};
  EXPECT_FALSE(GetPageText(none, 0, whole, text, false));
}

TEST_F(DocumentTextTest, DocumentTextJoinsPagesWithTheSeparator) {
  CString text;
  // Four pages give three separators: an empty page adds no text but still keeps its place, so a
  // page's position can be counted from the bars.
  ASSERT_TRUE(GetDocumentText(doc, text, kLowerLine, true, false, "|"));
  // Page 1's line, then pages 2 to 4, which hold nothing in that area.
  EXPECT_EQ(text, "abc Abc aXc\n|||");
  ASSERT_TRUE(GetDocumentText(doc, text, kLowerLine, true, false, ""));
  EXPECT_EQ(text, "abc Abc aXc\n");

  // With the first switch false the rectangle is not applied, which is why an all-zero one still
  // yields the full text of the pages.
  ASSERT_TRUE(GetDocumentText(doc, text, ASFixedRect{}, false, false, "|"));
  std::vector<std::string> pages;
  size_t from = 0;
  // Cuts at each bar. Two bars in a row give an empty entry, as for the second page, and the text
  // after the last bar is added below the loop. A bar inside a page's own text would raise the
  // count checked next.
  for (size_t bar; (bar = text.find('|', from)) != CString::npos; from = bar + 1)
    pages.push_back(text.substr(from, bar - from));
  pages.push_back(text.substr(from));
  ASSERT_EQ(pages.size(), 4u) << text;
  EXPECT_NE(pages[0].find("INV-1042"), std::string::npos);
  EXPECT_EQ(pages[1], "");
  EXPECT_NE(pages[2].find("Reference ABC-9"), std::string::npos);
  // Comparing the whole string also proves that the annotation on this page stays out when its
  // switch is false.
  EXPECT_EQ(pages[3], "Closing words\n");

  CAcrobatDoc none{false};
  text = "stale";
  EXPECT_FALSE(GetDocumentText(none, text, ASFixedRect{}, false, false, "|"));
  EXPECT_EQ(text, "");
}

TEST_F(DocumentTextTest, SearchesTakeEveryTextAsAPattern) {
  struct Case {
    const char* name;
    // Zero-based and inclusive at both ends: 1 to 2 covers the second and third pages.
    int first, last;
    const ASFixedRect* area;
    bool matchCase, wholeWords, withAnnots;
    CStringArray texts;
    const char* expected;
  };
  // Expected hits run page by page, not text by text: in the first case the hit for text 1 on page
  // 2 comes after those for text 2 on page 0.
  const Case cases[] = {
      {"a pattern, never a literal; the empty text still counts",
       0,
       3,
       nullptr,
       true,
       false,
       false,
       {"", "INV-\\d+", "a.c"},
       "0:INV-1042#1 0:abc#2 0:aXc#2 2:INV-2077#1"},
      {"case folded", 0, 0, nullptr, false, false, false, {"a.c"}, "0:abc#0 0:Abc#0 0:aXc#0"},
      {"whole words", 0, 3, nullptr, false, true, false, {"ab."}, "0:abc#0 0:Abc#0 2:ABC#0"},
      {"parts of words", 0, 3, nullptr, false, false, false, {"nvoic"}, "0:nvoic#0 2:nvoic#0"},
      {"within an area",
       0,
       3,
       &kLowerLine,
       false,
       false,
       false,
       {"\\w+"},
       "0:abc#0 0:Abc#0 0:aXc#0"},
      {"a page range", 1, 2, nullptr, true, false, false, {"INV-\\d+"}, "2:INV-2077#0"},
      {"pages past the end are passed over",
       2,
       9,
       nullptr,
       true,
       false,
       false,
       {"INV-\\d+"},
       "2:INV-2077#0"},
      {"first above last", 3, 0, nullptr, true, false, false, {"INV-\\d+"}, ""},
      {"a text that does not compile is passed over",
       0,
       3,
       nullptr,
       true,
       false,
       false,
       {"(", "Closing"},
       "3:Closing#1"},
      {"annotations", 3, 3, nullptr, true, false, true, {"Reviewer \\w+"}, "3:Reviewer note#0"},
      {"no annotations", 3, 3, nullptr, true, false, false, {"Reviewer \\w+"}, ""},
  };
  for (const Case& c : cases) {
    // Starts with one blank entry, so the cases that expect no hits also prove that old results
    // are cleared.
    std::vector<CFindTextEntry> found(1);
    // True means that the search ran, not that it found something: it is expected even for the
    // reversed range and for texts without a hit.
    EXPECT_TRUE(FindTextsOnPages(doc, c.first, c.last, c.area, c.matchCase, c.wholeWords,
                                 c.withAnnots, c.texts, found))
        << c.name;
    EXPECT_EQ(Describe(found), c.expected) << c.name;
    // TextIndex must refer to the caller's array, with passed-over texts counted. After "(" is
    // dropped, "Closing" still reports 1.
    for (const CFindTextEntry& e : found) EXPECT_EQ(e.SearchText, c.texts[e.TextIndex]) << c.name;
  }

  std::vector<CFindTextEntry> found;
  ASSERT_TRUE(FindTextOnPages(doc, 0, 3, nullptr, true, false, false, "dated \\S+", found));
  EXPECT_EQ(Describe(found), "0:dated 2024-03-15#0 2:dated 2024-04-01#0");
  // The vector still holds the two hits from the search above, so this also checks that a refused
  // call empties it.
  EXPECT_FALSE(FindTextOnPages(doc, 0, 3, nullptr, true, false, false, nullptr, found));
  EXPECT_TRUE(found.empty());
  CAcrobatDoc none{false};
  found.resize(2);
  EXPECT_FALSE(FindTextsOnPages(none, 0, 3, nullptr, true, false, false, {"x"}, found));
  EXPECT_TRUE(found.empty());
}

TEST_F(DocumentTextTest, WideSearchKeepsEachItemsSwitchesAndValue) {
  std::vector<CTextSearchItem> items(3);
  items[0].Text = u"A.C";  // case kept: only "ABC"
  items[0].MatchCase = true;
  items[0].UserValue = 7;
  items[1].Text = u"";     // passed over, but counted
  items[2].Text = u"a.c";  // whole words, case folded
  items[2].WholeWords = true;
  // One past the largest 32-bit value: cut to 32 bits it would come back as 0 and fail the
  // comparison below.
  items[2].UserValue = 0x100000000ull;
  std::vector<CFindTextEntryW> found;
  ASSERT_TRUE(FindTextsOnPagesW(doc, 0, 3, nullptr, false, items, found));
  std::u16string got;
  for (const CFindTextEntryW& e : found) {
    // Adding to u'0' gives a single digit, which is enough for pages 0 to 3 and items 0 to 2 but
    // would break from 10 on.
    got += std::u16string(1, u'0' + e.Page) + u":" + e.FoundText + u"#" +
           std::u16string(1, u'0' + e.ItemIndex) + u" ";
    EXPECT_EQ(e.Source, items[e.ItemIndex].Text);
    EXPECT_EQ(e.UserValue, items[e.ItemIndex].UserValue);
    EXPECT_EQ(e.RuleIndex, -1);
    // The OR is zero only when all four sides are zero.
    EXPECT_EQ(e.Bounds.left | e.Bounds.top | e.Bounds.right | e.Bounds.bottom, 0);
  }
  // The ABC on the third page satisfies both patterns and is reported once for each, in item
  // order.
  EXPECT_EQ(got, u"0:abc#2 0:Abc#2 0:aXc#2 2:ABC#0 2:ABC#2 ");
}

// Kept at namespace level because the raising lambda must convert to a plain function pointer and
// so cannot capture the code.
ASErrorCode gRaised = kASErrNone;

// Points a table entry at a call that raises gRaised.
template <typename Result, typename... Params>
void Raise(Result (*&call)(Params...)) {
  // gRaised is read when the call is made, not here, so one replaced entry can raise different
  // errors in turn.
  call = [](Params...) -> Result { throw HostError(gRaised); };
}

// The word finder's host calls raise: any error but running out of memory or cancelling
// makes each text operation answer false; those two reach the caller.
TEST_F(DocumentTextTest, HostErrorsAnswerFalse) {
  const PDModelHFT* saved = gPDModelHFT;
  // The host's table is const and is left untouched; only this copy gets the raising entries, and
  // swapping the pointer switches between them.
  PDModelHFT copy = *saved;
  Raise(copy.PDWordFinderEnumWords);
  Raise(copy.PDWordFinderAcquireWordList);
  const ASFixedRect whole{Fixed(0), Fixed(0), Fixed(612), Fixed(792)};
  struct Case {
    const char* name;
    std::function<bool()> run;
  };
  const Case cases[] = {
      {"GetPageText",
       [&] {
         CString text;
         return GetPageText(doc, 0, whole, text, false);
       }},
      {"GetDocumentText",
       [&] {
         CString text;
         return GetDocumentText(doc, text, whole, false, false, "|");
       }},
      {"FindTextsOnPages",
       [&] {
         std::vector<CFindTextEntry> found;
         return FindTextsOnPages(doc, 0, 3, nullptr, true, false, false, {"x"}, found);
       }},
      {"FindTextsOnPagesW",
       [&] {
         std::vector<CTextSearchItem> items(1);
         items[0].Text = u"x";
         std::vector<CFindTextEntryW> found;
         return FindTextsOnPagesW(doc, 0, 3, nullptr, false, items, found);
       }},
      {"SearchTextWithProgress",
       [&] {
         std::vector<CTextSearchRule> rules(1);
         rules[0].RegExp = u"x";
         return SearchTextWithProgress(doc, rules, false);
       }},
      {"ComputeTextFingerprint",
       [&] {
         CTextFingerprint fingerprint;
         return ComputeTextFingerprint(doc, fingerprint, whole, false, false, " ", nullptr,
                                       nullptr);
       }},
      {"FindConditionPages",
       [&] {
         CPageTextQuery query;
         query.Pattern = u"x";
         CDWordArray pages;
         CStringArray texts;
         return FindConditionPages(doc, pages, texts, kSplitPatternMatch, 0, query);
       }},
      {"GroupPagesByText",
       [&] {
         std::vector<CGroupOfPageRanges> plan(1);
         plan[0].Ranges.resize(1);
         plan[0].Ranges[0].Query.Enable = true;
         plan[0].Ranges[0].Query.FirstPageQuery.Pattern = u"x";
         const bool answer = GroupPagesByText(doc, plan, 0, -1);
         // Checked on every run that returns, with or without an injected error. When the error
         // escapes, the local plan is gone before this line.
         EXPECT_EQ(plan.size(), 1u) << "the plan stays as it was";
         return answer;
       }},
  };
  for (const Case& c : cases) {
    // A first run with the host's own table must succeed, otherwise the false expected below could
    // have another cause. An early return here leaves the global pointer as it was.
    ASSERT_TRUE(c.run()) << c.name << " without an error";
    gPDModelHFT = &copy;
    gRaised = kASErrGeneral;
    EXPECT_FALSE(c.run()) << c.name;
    gRaised = kASErrNoMemory;
    EXPECT_THROW(c.run(), HostError) << c.name;
    // Put back before the next case makes its error-free run, and before the local copy goes out
    // of scope, since the global would otherwise point at a dead object.
    gPDModelHFT = saved;
  }
}

}  // namespace document_text_test
