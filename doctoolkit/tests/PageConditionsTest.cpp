// Split plans from page conditions and range criteria, and the expansion of query ranges.
// The grouping rules run as tables over found-page lists; the page tests run on
// conditions.pdf (tests/data/make_text_pdfs.py): 1 "Cover sheet", 2 nothing, 3 "Account:
// ACME-1", 4 "details one" with a Stamp "Approved", 5 nothing, 6 "Account: BETA-2", 7 "details
// two" (A4 landscape), 8 "Account: acme-1"; every other page is US Letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <common/PageTextQuery.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/PageFeatures.h>
#include <doctoolkit/PageConditions.h>
#include <doctoolkit/TextQueryRanges.h>
#include <jobs/PageRanges.h>

#include "DocTestSupport.h"

namespace page_conditions_test {

// Page numbers passed to and expected from the calls below count from 0, so the page listed as 8
// in the file's heading is index 7 here.
std::string ConditionsPdf() { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/conditions.pdf"; }

// A plan as "first..last first..last|SearchText; ..." ("|" only for a group with the key).
std::string Describe(const std::vector<CGroupOfPageRanges>& plan) {
  std::string out;
  for (const CGroupOfPageRanges& group : plan) {
    if (!out.empty()) out += "; ";
    std::string ranges;
    for (const CRangeOfPages& range : group.Ranges) {
      if (!ranges.empty()) ranges += ' ';
      // FirstPage and LastPage are both inclusive, so a single page prints as "2..2".
      ranges += std::to_string(range.FirstPage) + ".." + std::to_string(range.LastPage);
    }
    out += ranges;
    CString text;
    // The bar depends on the key being there, not on its text: "0..1|" is a group whose SearchText
    // is empty, "0..1" a group without one. That is how splits on blank pages are told apart from
    // splits on text.
    if (group.GetProperty("SearchText", text)) out += "|" + text;
  }
  return out;
}

// The two lists run in parallel, so texts needs an entry for each page. An empty text leaves out
// the colon, which is why blank pages read "1 4".
std::string Join(const CDWordArray& pages, const CStringArray& texts) {
  std::string out;
  for (size_t k = 0; k < pages.size(); ++k) {
    if (!out.empty()) out += ' ';
    out += std::to_string(pages[k]);
    if (!texts[k].empty()) out += ":" + texts[k];
  }
  return out;
}

TEST(PageConditionGroups, FoundPagesMakeTheGroups) {
  struct Case {
    const char* name;
    // Conditions run from 0 to 7. Conditions 0 and 1 treat the found pages as blank separators;
    // the others cut at the found pages and pass their texts on as SearchText.
    int condition;
    CDWordArray pages;
    CStringArray texts;
    // The grouping gets the page count as a number, so these rows need no open document.
    int pageCount;
    bool prevBreak, excludeSeparators, combine, includeBefore, allowDuplicates;
    const char* plan;
  };
  // Finds on 2 and 5 of 8 pages start groups at 0, 2 and 5. With prevBreak the cuts move behind
  // the finds, giving 0..2, 3..5 and 6..7, yet a text still labels the group after its cut, so
  // 3..5 carries the "A" found on page 2. Blank pages drop out even with excludeSeparators false:
  // {0, 3, 4} of 7 leaves 1..2 and 5..6. When separators 2 and 3 are both left out, "a" has no
  // pages of its own, so 4..7 is listed once for each text, the later text first.
  const Case cases[] = {
      {"blank pages separate",
       0,
       {0, 3, 4},
       {"", "", ""},
       7,
       false,
       false,
       false,
       true,
       false,
       "1..2; 5..6"},
      {"blank within tolerance, last page blank",
       1,
       {6},
       {""},
       7,
       false,
       false,
       false,
       true,
       false,
       "0..5"},
      {"found pages start groups",
       2,
       {2, 5},
       {"A", "B"},
       8,
       false,
       false,
       false,
       true,
       false,
       "0..1|; 2..4|A; 5..7|B"},
      {"found pages end groups",
       2,
       {2, 5},
       {"A", "B"},
       8,
       true,
       false,
       false,
       true,
       false,
       "0..2|; 3..5|A; 6..7|B"},
      {"found pages left out",
       2,
       {2, 5},
       {"A", "B"},
       8,
       false,
       true,
       false,
       true,
       false,
       "0..1|; 3..4|A; 6..7|B"},
      {"pages before the first find left out",
       2,
       {2, 5},
       {"A", "B"},
       8,
       false,
       false,
       false,
       false,
       false,
       "2..4|A; 5..7|B"},
      {"the same text combined, ignoring case",
       2,
       {2, 5},
       {"Acme", "ACME"},
       8,
       false,
       false,
       true,
       true,
       false,
       "0..1|; 2..4 5..7|Acme"},
      {"no find: one group of all pages", 4, {}, {}, 8, false, false, false, true, false, "0..7|"},
      {"a find on the first page",
       2,
       {0, 5},
       {"A", "B"},
       8,
       false,
       false,
       false,
       true,
       false,
       "0..4|A; 5..7|B"},
      {"a find on the last page, left out",
       2,
       {2, 7},
       {"A", "B"},
       8,
       false,
       true,
       false,
       true,
       false,
       "0..1|; 3..6|A"},
      {"two words on one page, first only",
       7,
       {3, 3},
       {"a", "b"},
       8,
       false,
       false,
       false,
       true,
       false,
       "0..2|; 3..7|a"},
      {"two words on one page, both",
       7,
       {3, 3},
       {"a", "b"},
       8,
       false,
       false,
       false,
       true,
       true,
       "0..2|; 3..7|b; 3..7|a"},
      {"adjacent separators hand on their texts",
       2,
       {2, 3},
       {"a", "b"},
       8,
       false,
       true,
       false,
       true,
       false,
       "0..1|; 4..7|b; 4..7|a"},
  };
  for (const Case& c : cases) {
    // A new query for each row keeps the flags of one row from reaching the next.
    CPageTextQuery query;
    query.PrevBreakPage = c.prevBreak;
    query.ExcludeSeparatorPages = c.excludeSeparators;
    query.CombineIntoOneDocumentBasedOnText = c.combine;
    query.IncludePagesBeforeFirstMatch = c.includeBefore;
    std::vector<CGroupOfPageRanges> plan;
    ASSERT_TRUE(
        GroupFoundPages(plan, c.pages, c.texts, c.condition, c.pageCount, query, c.allowDuplicates))
        << c.name;
    EXPECT_EQ(Describe(plan), c.plan) << c.name;
  }
  std::vector<CGroupOfPageRanges> plan;
  // Page 1 of 4 is a valid find, so only the condition number, one past either end of 0 to 7,
  // makes these two calls fail.
  EXPECT_FALSE(GroupFoundPages(plan, {1}, {""}, 8, 4, CPageTextQuery(), false));
  EXPECT_FALSE(GroupFoundPages(plan, {1}, {""}, -1, 4, CPageTextQuery(), false));
}

TEST(PageConditionGroups, GroupForTextChecksItsRange) {
  struct Case {
    int first, last, pageCount;
    bool added;
  };
  // A range is accepted when 0 <= first <= last < pageCount. Thus 2..5 of 6 just fits, 2..6 is one
  // page too long, and a document of 0 pages has not even a page 0.
  const Case cases[] = {{0, 0, 1, true},  {2, 5, 6, true},  {-1, 2, 6, false},
                        {2, 6, 6, false}, {3, 2, 6, false}, {0, 0, 0, false}};
  for (const Case& c : cases) {
    std::vector<CGroupOfPageRanges> plan;
    EXPECT_EQ(AddPageGroupForText(plan, c.first, c.last, c.pageCount, "t", false), c.added)
        << c.first << ".." << c.last << " of " << c.pageCount;
    // A refused range must leave the plan as it was, here empty.
    EXPECT_EQ(plan.size(), c.added ? 1u : 0u);
  }
}

class PageConditionsTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(ConditionsPdf())));
    // The expected strings below are written for exactly eight pages. A fatal failure here keeps
    // the test body from running on another fixture.
    ASSERT_EQ(doc.GetPageCount(), 8);
  }
  CAcrobatDoc doc{false};
};

TEST_F(PageConditionsTest, FindsThePagesMeetingEachCondition) {
  // View coordinates from the top left: the text lines of both page sizes, not the stamp.
  const ASFixedRect textLines{0, 0, qs::test::Fixed(900), qs::test::Fixed(400)};
  struct Case {
    const char* name;
    int condition;
    double tolerance;
    const char16_t* pattern;
    bool regExp, matchCase;
    const char* found;
  };
  // Conditions 3, 4 and 5 report a page only where its value differs from that of the last page
  // that had one; pages without text or match are passed over. So "account" is reported on page 2
  // alone, though 5 and 7 match too, while "Account: acme" on page 7 is reported again because
  // BETA on page 5 came between. For sizes, 612 by 792 points is 215.9 by 279.4 mm, hence "216 by
  // 279"; page 7 is listed because the size returns to Letter. Texts are given as spelled on the
  // page, so "beta" yields "BETA".
  const Case cases[] = {
      {"blank", 0, 0, u"", false, false, "1 4"},
      {"pattern", 2, 0, u"Account: \\S+", true, false,
       "2:Account: ACME-1 5:Account: BETA-2 7:Account: acme-1"},
      {"plain text, case kept", 2, 0, u"acme-1", false, true, "7:acme-1"},
      {"area text changes", 3, 0, u"", false, false,
       "0:Cover sheet 2:Account: ACME-1 3:details one 5:Account: BETA-2 6:details two "
       "7:Account: acme-1"},
      {"match changes, ignoring case", 4, 0, u"Account: \\w+", true, false,
       "2:Account: ACME 5:Account: BETA 7:Account: acme"},
      {"match stays the same", 4, 0, u"account", false, false, "2:Account"},
      {"page size, 1 mm steps", 5, 0.0001, u"", false, false,
       "0:Size 216 by 279 6:Size 297 by 210 7:Size 216 by 279"},
      {"page size, no step", 5, 0, u"", false, false,
       "0:Size 612 by 792 6:Size 841 by 595 7:Size 612 by 792"},
      {"stamps", 6, 0, u"", false, false, "3:Approved"},
      {"dictionary words", 7, 0, u"acme-1\r\nbeta", false, false, "2:ACME-1 5:BETA 7:acme-1"},
  };
  for (const Case& c : cases) {
    CPageTextQuery query;
    query.Pattern = c.pattern;
    query.UseRegExp = c.regExp;
    query.MatchCase = c.matchCase;
    query.Area = textLines;
    // The lists start with leftovers to show that the call replaces their contents and does not
    // append.
    CDWordArray pages{99};
    CStringArray texts{"stale"};
    ASSERT_TRUE(FindConditionPages(doc, pages, texts, c.condition, c.tolerance, query)) << c.name;
    EXPECT_EQ(Join(pages, texts), c.found) << c.name;
  }
  CPageTextQuery bad;
  // An unclosed parenthesis is not a valid regular expression, so the search has to report
  // failure, not an empty result.
  bad.Pattern = u"(";
  bad.UseRegExp = true;
  CDWordArray pages;
  CStringArray texts;
  EXPECT_FALSE(FindConditionPages(doc, pages, texts, 2, 0, bad));
  EXPECT_FALSE(FindConditionPages(doc, pages, texts, 8, 0, bad));
}

TEST_F(PageConditionsTest, SplitsAtConditionPages) {
  CPageTextQuery query;
  query.Pattern = u"Account: \\S+";
  query.UseRegExp = true;
  query.CombineIntoOneDocumentBasedOnText = true;
  std::vector<CGroupOfPageRanges> plan;
  ASSERT_TRUE(GroupPagesByPageCondition(doc, plan, 2, 0, query, false));
  // The finds on 2, 5 and 7 first cut 0..1, 2..4, 5..6 and 7..7. The last text, "Account: acme-1",
  // equals that of page 2 apart from case, so 7..7 joins that group, ahead of 5..6, and the first
  // spelling is kept.
  EXPECT_EQ(Describe(plan), "0..1|; 2..4 7..7|Account: ACME-1; 5..6|Account: BETA-2");

  plan.clear();
  ASSERT_TRUE(GroupPagesByPageCondition(doc, plan, 0, 0, query, false));
  // Blank pages 1 and 4 fall away. The pattern and the combining flag are still set in the query
  // but have no effect on this condition.
  EXPECT_EQ(Describe(plan), "0..0; 2..3; 5..7");
  EXPECT_FALSE(GroupPagesByPageCondition(doc, plan, 8, 0, query, false));
  CAcrobatDoc none{false};
  EXPECT_FALSE(GroupPagesByPageCondition(none, plan, 0, 0, query, false));
}

// A range found by a query: target, first and last patterns, excluding the last page.
CRangeOfPages QueryRange(int target, const char16_t* first, const char16_t* last = u"",
                         bool excludeLast = false, bool matchCase = false) {
  CRangeOfPages range;
  range.Query.Enable = true;
  // Target 0 takes the first matching page, 1 every matching page, 2 the pages with given
  // attributes, and 3 the runs from a first-page match to a last-page match.
  range.Query.Target = target;
  range.Query.FirstPageQuery.Pattern = first;
  // Both patterns are regular expressions, which lets the tests below pass "(" as one that cannot
  // compile.
  range.Query.FirstPageQuery.UseRegExp = true;
  range.Query.FirstPageQuery.MatchCase = matchCase;
  range.Query.LastPageQuery.Pattern = last;
  range.Query.LastPageQuery.UseRegExp = true;
  range.Query.LastPageQuery.MatchCase = matchCase;
  range.Query.ExcludeLastPage = excludeLast;
  return range;
}

CRangeOfPages FixedRange(int start, int count) {
  CGroupOfPageRanges group;
  // AddRange takes a start and a count, not a last page: FixedRange(4, 2) describes as 4..5.
  group.AddRange(start, count, 3);
  return group.Ranges[0];
}

TEST_F(PageConditionsTest, CriteriaBecomeRanges) {
  CRangeOfPages stamps = QueryRange(2, u"");
  // A page must have all the listed attributes. Six pages have text, but only page 3 has the stamp
  // as well, so this range finds 3..3.
  stamps.Query.PageAttributeArray = {kPDEText, kFeatureRubberStamp};
  CRangeOfPages text = QueryRange(2, u"");
  text.Query.PageAttributeArray = {kPDEText};
  struct Case {
    const char* name;
    CRangeOfPages range;
    int first, last;
    const char* ranges;
  };
  // A last page of -1 means up to the end of the document. Each matching page becomes its own
  // range, even next to another, as 2..2 and 3..3 show. A run needs both ends: "Account" on page 7
  // has no "details" after it and gives nothing. With the last page excluded, 2..3 shrinks to
  // 2..2, and a run of one page disappears. Matching case, "acme" fits page 7 only, since page 2
  // has "ACME".
  const Case cases[] = {
      {"every matching page", QueryRange(1, u"Account"), 0, -1, "2..2 5..5 7..7"},
      {"the first matching page", QueryRange(0, u"Account"), 0, -1, "2..2"},
      {"within a span", QueryRange(1, u"Account"), 3, 6, "5..5"},
      {"runs from first to last", QueryRange(3, u"Account", u"details"), 0, -1, "2..3 5..6"},
      {"runs without their last page", QueryRange(3, u"Account", u"details", true), 0, -1,
       "2..2 5..5"},
      {"one page both first and last", QueryRange(3, u"acme", u"acme", false, true), 0, -1, "7..7"},
      {"one page both first and last, excluded", QueryRange(3, u"acme", u"acme", true, true), 0, -1,
       ""},
      {"page features", stamps, 0, -1, "3..3"},
      {"text elements", text, 0, -1, "0..0 2..2 3..3 5..5 6..6 7..7"},
      {"no match", QueryRange(1, u"nowhere"), 0, -1, ""},
  };
  for (const Case& c : cases) {
    CGroupOfPageRanges group;
    // Finding nothing still counts as success and leaves the group empty; false is kept for
    // criteria that cannot be run.
    ASSERT_TRUE(AddRangesForCriteria(doc, c.range.Query, group, c.first, c.last)) << c.name;
    EXPECT_EQ(Describe({group}), c.ranges) << c.name;
  }
  // The three refused calls share this group, so one check at the end shows that none of them
  // added a range.
  CGroupOfPageRanges group;
  CRangeOfPages off = QueryRange(1, u"Account");
  off.Query.Enable = false;
  EXPECT_FALSE(AddRangesForCriteria(doc, off.Query, group, 0, -1));
  EXPECT_FALSE(AddRangesForCriteria(doc, QueryRange(1, u"").Query, group, 0, -1));
  EXPECT_FALSE(AddRangesForCriteria(doc, QueryRange(1, u"(").Query, group, 0, -1));
  EXPECT_TRUE(group.Ranges.empty());
}

TEST_F(PageConditionsTest, PlansResolveTheirCriteria) {
  auto planOf = [](std::vector<std::vector<CRangeOfPages>> groups) {
    std::vector<CGroupOfPageRanges> plan(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
      plan[g].Ranges = groups[g];
      // The titles make it possible to see below that a group keeps its own fields when its ranges
      // are replaced.
      plan[g].Title = "group " + std::to_string(g);
    }
    return plan;
  };
  struct Case {
    const char* name;
    std::vector<CGroupOfPageRanges> plan;
    const char* resolved;  // GroupPagesByText
    const char* expanded;  // ExpandQueryRanges
  };
  // Found ranges take the place of their query and are not sorted: the fixed page 6 stays behind
  // 7..7. A pattern that does not compile, which AddRangesForCriteria refuses, merely contributes
  // no ranges here, and the call for the whole plan still returns true.
  const Case cases[] = {
      {"no criteria: untouched", planOf({{FixedRange(0, 2)}}), "0..1", "0..1"},
      {"a query range between fixed ones",
       planOf({{FixedRange(0, 1), QueryRange(1, u"Account"), FixedRange(6, 1)}}),
       "0..0 2..2 5..5 7..7 6..6", "0..0 2..2 5..5 7..7 6..6"},
      {"two query ranges, each in place",
       planOf(
           {{QueryRange(0, u"details"), FixedRange(0, 1), QueryRange(3, u"Account", u"details")}}),
       "3..3 0..0 2..3 5..6", "3..3 0..0 2..3 5..6"},
      {"a query that does not compile finds nothing",
       planOf({{QueryRange(1, u"("), FixedRange(1, 1)}}), "1..1", "1..1"},
      {"a group that finds nothing is dropped",
       planOf({{QueryRange(1, u"nowhere")}, {FixedRange(4, 2)}}), "4..5", "4..5"},
  };
  for (const Case& c : cases) {
    // Both functions rewrite the plan in place, so each one gets a fresh copy of the row's plan.
    std::vector<CGroupOfPageRanges> plan = c.plan;
    ASSERT_TRUE(GroupPagesByText(doc, plan, 0, -1)) << c.name;
    EXPECT_EQ(Describe(plan), c.resolved) << c.name;
    plan = c.plan;
    ASSERT_TRUE(ExpandQueryRanges(doc, plan)) << c.name;
    EXPECT_EQ(Describe(plan), c.expanded) << c.name;
  }
  // Group names and options survive; an odd page list pads its last range.
  std::vector<CGroupOfPageRanges> plan = planOf({{FixedRange(0, 1)}, {QueryRange(1, u"Acc")}});
  // "Acc" finds pages 2, 5 and 7, so this one range turns into three ranges of one page each. Only
  // the last may keep the flag; were it copied to all three, each single page would be padded.
  plan[1].Ranges[0].PadToEvenNumberOfPages = true;
  plan[1].Filename = "accounts";
  ASSERT_TRUE(GroupPagesByText(doc, plan, 0, -1));
  // The count is asserted before plan[1] is read, because groups that find nothing are dropped.
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[1].Filename, "accounts");
  EXPECT_EQ(plan[1].Title, "group 1");
  ASSERT_EQ(plan[1].Ranges.size(), 3u);
  EXPECT_FALSE(plan[1].Ranges[1].PadToEvenNumberOfPages);
  EXPECT_TRUE(plan[1].Ranges[2].PadToEvenNumberOfPages);

  std::vector<CGroupOfPageRanges> empty;
  // A plan without groups is refused, not returned as an empty success.
  EXPECT_FALSE(GroupPagesByText(doc, empty, 0, -1));

  // Without a document a query range cannot be expanded: nothing is dropped.
  CAcrobatDoc none{false};
  plan = planOf({{FixedRange(0, 1), QueryRange(1, u"Acc")}});
  EXPECT_FALSE(ExpandQueryRanges(none, plan));
  // The plan is unchanged after the failure, with the query range still in it, so a caller can
  // tell this case from a query that found nothing.
  EXPECT_EQ(plan[0].Ranges.size(), 2u);
  plan = planOf({{FixedRange(0, 1)}});
  // With only fixed ranges there is nothing to look up, so ExpandQueryRanges succeeds without a
  // document, whereas GroupPagesByText demands one for the same plan.
  EXPECT_TRUE(ExpandQueryRanges(none, plan));
  EXPECT_FALSE(GroupPagesByText(none, plan, 0, -1));
}

}  // namespace page_conditions_test
