// Page-range records: resolution into pages, page positions in ranges and groups, the group
// operations and output options, and the cabinet forms (round trip through a cabinet file,
// defaults of missing keys, damaged cabinets).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <host/HostCalls.h>
#include <jobs/PageRanges.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace page_ranges_test {

class PageRangesTest : public qs::test::PlugInTest {};

CRangeOfPages Resolved(int start, int count, ASInt32 options) {
  CGroupOfPageRanges group;
  group.AddRange(start, count, options);
  return group.Ranges[0];
}

// The numbers of a range as "first..last/count/step".
std::string Span(const CRangeOfPages& r) {
  return std::to_string(r.FirstPage) + ".." + std::to_string(r.LastPage) + "/" +
         std::to_string(r.NumActualPages) + "/" + std::to_string(r.Step);
}

std::string Spans(const CGroupOfPageRanges& group) {
  std::string out;
  for (const CRangeOfPages& r : group.Ranges) out += Span(r) + " ";
  return out;
}

TEST_F(PageRangesTest, ResolvesRangesIntoPages) {
  struct Case {
    int start, count;
    ASInt32 options;
    ASInt32 optionsAfter;
    const char* span;
  } cases[] = {
      {0, 10, 2, 2, "1..9/5/2"},   // even page numbers 2..10
      {0, 10, 1, 1, "0..8/5/2"},   // odd page numbers 1..9
      {0, 10, 3, 0, "0..9/10/1"},  // both parities: all pages, the bits cleared
      {0, 10, 0, 0, "0..9/10/1"},
      {1, 7, 2, 2, "1..7/4/2"},        // one-based 2..8, even
      {2, 5, 1, 1, "2..6/3/2"},        // one-based 3..7, odd
      {3, 1, 2, 2, "3..3/1/2"},        // one-based page 4 is even
      {2, 1, 2, 2, "4..3/0/2"},        // one-based page 3 is not: empty
      {4, 0, 0, 0, "5..4/0/1"},        // empty: one-based and last below first
      {6, 3, 0x14, 0x14, "0..0/6/1"},  // from the last page: |StartPage - LastPage| pages
      // Numbers at the end of the integer range stop there instead of wrapping.
      {INT_MAX - 1, 5, 0, 0, "2147483646..2147483646/1/1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.count));
    CGroupOfPageRanges group;
    group.AddRange(c.start, c.count, c.options);
    ASSERT_EQ(group.Ranges.size(), 1u);
    EXPECT_EQ(group.Ranges[0].Options, c.optionsAfter);
    EXPECT_EQ(Span(group.Ranges[0]), c.span);
  }
  // A negative start or a count below one keeps the range's zero.
  CGroupOfPageRanges group;
  group.AddRange(-3, -2, 0);
  EXPECT_EQ(group.Ranges[0].StartPage, 0);
  EXPECT_EQ(group.Ranges[0].NumPages, 0);
  EXPECT_EQ(group.Ranges[0].TransparencyLevel, 50);
  EXPECT_TRUE(group.Ranges[0].WatermarkBehindText);
}

TEST_F(PageRangesTest, PositionsOfPagesInRangesAndGroups) {
  const CRangeOfPages reversed = Resolved(0, 10, CRangeOfPages::kReverse);
  EXPECT_EQ(reversed.GetPositionOfPage(9, 10), 0);
  EXPECT_EQ(reversed.GetPositionOfPage(0, 10), 9);
  EXPECT_EQ(reversed.GetPageAtPosition(9, 10), 0);
  EXPECT_EQ(reversed.GetPageAtPosition(0, 10), 9);
  EXPECT_EQ(reversed.GetPageAtPosition(10, 10), -1);
  EXPECT_EQ(reversed.GetPositionOfPage(10, 12), -1);

  const CRangeOfPages even = Resolved(0, 10, CRangeOfPages::kEvenPages);  // pages 1, 3, .. 9
  EXPECT_EQ(even.GetPositionOfPage(5, 10), 2);
  EXPECT_EQ(even.GetPositionOfPage(4, 10), -1);  // between the steps
  EXPECT_EQ(even.GetPageAtPosition(4, 10), 9);

  CRangeOfPages stepless = Resolved(0, 10, 0);
  stepless.Step = 0;
  EXPECT_EQ(stepless.GetPositionOfPage(3, 10), -1);
  EXPECT_EQ(stepless.GetPageAtPosition(3, 10), -1);

  // From the last page: FirstPage is an offset from the end.
  CRangeOfPages fromLast = Resolved(0, 3, CRangeOfPages::kFromLastPage);
  fromLast.FirstPage = 0;
  fromLast.NumActualPages = 3;
  EXPECT_EQ(fromLast.GetPositionOfPage(9, 10), 0);
  EXPECT_EQ(fromLast.GetPageAtPosition(0, 10), 9);

  // A group: pages 2..4, then 8..6 reversed, then the odd page numbers 1, 3 (pages 0, 2).
  CGroupOfPageRanges group;
  group.AddRange(2, 3, 0);
  group.AddRange(6, 3, CRangeOfPages::kReverse);
  group.AddRange(0, 3, CRangeOfPages::kOddPages);
  const int pages[] = {2, 3, 4, 8, 7, 6, 0, 2};
  for (int position = 0; position < 8; ++position) {
    EXPECT_EQ(group.GetPageAtPosition(position, 10), pages[position]) << position;
  }
  EXPECT_EQ(group.GetPageAtPosition(8, 10), -1);
  EXPECT_EQ(group.GetPageAtPosition(-1, 10), -1);
  EXPECT_EQ(group.GetPositionOfPage(7, 10), 4);
  EXPECT_EQ(group.GetPositionOfPage(2, 10), 0);  // the first range holding it
  EXPECT_EQ(group.GetPositionOfPage(5, 10), -1);
  EXPECT_EQ(group.GetTotalPageCount(), 9);  // spanned pages, not the odd ones only

  // A plan: the incoming group is kept when it holds the page, else the last one that does.
  std::vector<CGroupOfPageRanges> plan(3);
  plan[0].AddRange(0, 5, 0);
  plan[1].AddRange(5, 5, 0);
  plan[2].AddRange(3, 4, 0);
  int position = -1, index = 0;
  EXPECT_TRUE(FindPageGroup(plan, 4, 10, position, index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(position, 4);
  index = 1;
  EXPECT_TRUE(FindPageGroup(plan, 4, 10, position, index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(position, 1);
  index = 0;
  EXPECT_FALSE(FindPageGroup(plan, 11, 12, position, index));
  EXPECT_EQ(index, -1);
}

TEST_F(PageRangesTest, SortsMergesAndRemovesRanges) {
  CGroupOfPageRanges group;
  group.AddRange(5, 5, 0);  // 5..9
  group.AddRange(5, 3, 0);  // 5..7
  group.AddRange(2, 2, 0);  // 2..3
  group.SortRanges();
  EXPECT_EQ(Spans(group), "2..3/2/1 5..9/5/1 ");

  // Neighbours that continue each other with the same options join; others stay.
  CGroupOfPageRanges merge;
  merge.AddRange(0, 3, 0);
  merge.AddRange(3, 2, 0);
  merge.AddRange(5, 2, 0);
  merge.AddRange(7, 1, CRangeOfPages::kReverse);  // other options
  merge.AddRange(9, 2, 0);                        // a gap before it
  merge.MergeAdjacentRanges();
  EXPECT_EQ(Spans(merge), "0..6/7/1 7..7/1/1 9..10/2/1 ");

  CGroupOfPageRanges watermarks;
  watermarks.AddRange(0, 2, CRangeOfPages::kWatermark);
  watermarks.AddRange(2, 2, CRangeOfPages::kWatermark);
  watermarks.AddRange(4, 2, CRangeOfPages::kWatermark);
  watermarks.Ranges[0].Watermark = "DRAFT";
  watermarks.Ranges[1].Watermark = "DRAFT";
  watermarks.Ranges[2].Watermark = "draft";  // compared with case
  watermarks.MergeAdjacentRanges();
  EXPECT_EQ(Spans(watermarks), "0..3/4/1 4..5/2/1 ");

  CGroupOfPageRanges fromLast;
  fromLast.AddRange(0, 2, CRangeOfPages::kFromLastPage);
  fromLast.AddRange(2, 2, CRangeOfPages::kFromLastPage);
  fromLast.MergeAdjacentRanges();
  EXPECT_EQ(fromLast.Ranges.size(), 2u);

  // Overlap needs an end of this range inside the other one.
  const CRangeOfPages outer = Resolved(0, 10, 0), inner = Resolved(3, 2, 0);
  EXPECT_TRUE(inner.Overlaps(outer));
  EXPECT_FALSE(outer.Overlaps(inner));
  CGroupOfPageRanges overlapping;
  overlapping.AddRange(0, 10, 0);  // encloses 3..4: stays
  overlapping.AddRange(4, 3, 0);   // 4..6: starts inside
  overlapping.AddRange(8, 2, 0);   // 8..9: apart
  overlapping.AddRange(2, 2, 0);   // 2..3: ends inside
  EXPECT_TRUE(overlapping.RemoveRangesOverlapping(inner));
  EXPECT_EQ(Spans(overlapping), "0..9/10/1 8..9/2/1 ");
  EXPECT_TRUE(overlapping.RemoveOverlappingRanges({Resolved(8, 1, 0)}));
  EXPECT_EQ(Spans(overlapping), "0..9/10/1 ");
  EXPECT_TRUE(overlapping.RemoveOverlappingRanges(overlapping.Ranges));  // its own list
  EXPECT_TRUE(overlapping.Ranges.empty());

  // Inserting, appending and removing by index.
  CGroupOfPageRanges list;
  list.AddRange(0, 1, 0);
  EXPECT_FALSE(list.InsertRangesAt(-1, {Resolved(9, 1, 0)}));
  EXPECT_TRUE(list.InsertRangesAt(0, {Resolved(5, 1, 0), Resolved(6, 1, 0)}));
  EXPECT_TRUE(list.InsertRangesAt(99, {Resolved(7, 1, 0)}));
  EXPECT_TRUE(list.AppendRanges(list.Ranges));
  EXPECT_EQ(Spans(list),
            "5..5/1/1 6..6/1/1 0..0/1/1 7..7/1/1 5..5/1/1 6..6/1/1 0..0/1/1 7..7/1/1 ");
  EXPECT_FALSE(list.RemoveRangeAt(8));
  EXPECT_FALSE(list.RemoveRangeAt(-1));
  EXPECT_TRUE(list.RemoveRangeAt(0));
  EXPECT_EQ(list.Append(Resolved(1, 1, 0)), 7);
  EXPECT_EQ(list.GetPageSpanName(), "From_7_To_2");
  EXPECT_EQ(CGroupOfPageRanges().GetPageSpanName(), "NoPages");
}

TEST_F(PageRangesTest, OutputOptionsAndCriteria) {
  CGroupOfPageRanges group;
  group.SetEmailEnable(true);
  group.SetCopyDocProps(false);
  group.SetProperty("docprops:overwrite", "Yes");  // only the exact "yes" counts
  group.SetProperty("email:gui", nullptr);
  group.SetDocPropTitle("Annual report");
  EXPECT_TRUE(group.GetEmailEnable());
  EXPECT_FALSE(group.GetCopyDocProps());
  EXPECT_FALSE(group.GetOverwriteDocProps());
  EXPECT_FALSE(group.GetEmailGui());
  EXPECT_TRUE(group.HasProperty("email:gui"));
  EXPECT_EQ(group.Properties.at("email:enable"), "yes");
  EXPECT_EQ(group.Properties.at("docprops:copy"), "no");
  CString text;
  EXPECT_TRUE(group.GetDocPropTitle(text));
  EXPECT_EQ(text, "Annual report");
  EXPECT_FALSE(group.GetEmailTo(text));
  group.Clear();
  EXPECT_TRUE(group.GetEmailEnable());  // clearing keeps the options

  CPageRangeCriteria criteria;
  EXPECT_FALSE(criteria.IsDefined());
  criteria.FirstPageQuery.Pattern = u"Invoice";
  EXPECT_TRUE(criteria.IsDefined());
  criteria.Target = 3;
  EXPECT_FALSE(criteria.IsDefined());
  criteria.LastPageQuery.Pattern = u"Total";
  EXPECT_TRUE(criteria.IsDefined());
  criteria.Target = 2;
  EXPECT_FALSE(criteria.IsDefined());
  criteria.PageAttributeArray.push_back(3);
  EXPECT_TRUE(criteria.IsDefined());
}

// ---- Cabinet forms ----

// Every stored member of a group, for comparing two groups.
std::string Describe(const CGroupOfPageRanges& g) {
  auto text = [](const CStringW& w) { return qs::platform::Utf16ToUtf8(w); };
  auto query = [&](const CPageTextQuery& q) {
    return text(q.Pattern) + "|" + std::to_string(q.UseRegExp) + std::to_string(q.WholeWords) +
           std::to_string(q.MatchCase) + std::to_string(q.PrevBreakPage) +
           std::to_string(q.UseAreaFilter) + std::to_string(q.ExcludeSeparatorPages) +
           std::to_string(q.CombineIntoOneDocumentBasedOnText) +
           std::to_string(q.IncludePagesBeforeFirstMatch) +
           std::to_string(q.AllowDuplicateSplitPages) + "|" + std::to_string(q.Area.left) + "," +
           std::to_string(q.Area.top) + "," + std::to_string(q.Area.right) + "," +
           std::to_string(q.Area.bottom);
  };
  std::string out = g.Filename + ";" + g.Title + ";";
  for (const CRangeOfPages& r : g.Ranges) {
    out += "[" + std::to_string(r.StartPage) + "," + std::to_string(r.NumPages) + "," +
           std::to_string(r.Options) + "," + r.Watermark + "," +
           std::to_string(r.TransparencyLevel) + "," + std::to_string(r.WatermarkBehindText) + "," +
           std::to_string(r.WatermarkFontSize) + "," + r.SubTitle + "," +
           std::to_string(r.PadToEvenNumberOfPages) + "," + Span(r) + ",criteria " +
           std::to_string(r.Query.Enable) + std::to_string(r.Query.Target) +
           std::to_string(r.Query.ExcludeLastPage) + " attrs";
    for (auto a : r.Query.PageAttributeArray) out += " " + std::to_string(a);
    out +=
        " first " + query(r.Query.FirstPageQuery) + " last " + query(r.Query.LastPageQuery) + "]";
  }
  for (const auto& [key, value] : g.Properties) out += key + "=" + value + ";";
  return out;
}

TEST_F(PageRangesTest, CabinetFormsRoundTripThroughAFile) {
  CGroupOfPageRanges group;
  group.Filename = "Teil 1 — Übersicht.pdf";
  group.Title = "Übersicht";
  group.AddRange(2, 5, CRangeOfPages::kEvenPages | CRangeOfPages::kReverse);
  group.AddRange(0, 1, CRangeOfPages::kWatermark);
  CRangeOfPages& marked = group.Ranges[1];
  marked.Watermark = "ENTWURF";
  marked.TransparencyLevel = 20;
  marked.WatermarkBehindText = false;
  marked.WatermarkFontSize = 72;
  marked.SubTitle = "Anhang: ";
  marked.PadToEvenNumberOfPages = true;
  CRangeOfPages query;
  query.Query.Enable = true;
  query.Query.Target = 3;
  query.Query.ExcludeLastPage = true;
  query.Query.PageAttributeArray = {3, 16, 47};
  query.Query.PageList = {1, 2};  // never stored
  CPageTextQuery& first = query.Query.FirstPageQuery;
  first.Pattern = u"Rechnung \u2116\\d+";
  first.UseRegExp = first.WholeWords = first.MatchCase = first.PrevBreakPage = true;
  first.UseAreaFilter = first.ExcludeSeparatorPages = true;
  first.CombineIntoOneDocumentBasedOnText = first.AllowDuplicateSplitPages = true;
  first.IncludePagesBeforeFirstMatch = false;
  first.Area = {72 << 16, 700 << 16, 300 << 16, (650 << 16) + 0x8000};
  query.Query.LastPageQuery.Pattern = u"Summe";
  group.Append(query);
  group.SetEmailTo("a@example.com; b@example.com");
  group.SetCopyDocProps(true);

  qs::test::TempFolder folder;
  const std::string path = folder / "group.cab";
  {
    CabinetOwner cab(ASCabNew());
    ASCabPutInt(cab.get(), "Stale", 1);  // the writer empties the cabinet first
    ASSERT_TRUE(group.SaveToCab(cab.get()));
    EXPECT_FALSE(ASCabKnown(cab.get(), "Stale"));
    ASSERT_TRUE(CabSaveToFileA(path.c_str(), cab.get()));
  }
  CabinetOwner loaded(CabLoadFromFileA(path.c_str()));
  ASSERT_TRUE(loaded);
  CGroupOfPageRanges read;
  read.AddRange(9, 9, 0);  // replaced by the read
  ASSERT_TRUE(read.LoadFromCab(loaded.get()));
  EXPECT_EQ(Describe(read), Describe(group));
  EXPECT_TRUE(read.Ranges[2].Query.PageList.empty());

  // Under a key of a parent cabinet, for a group and for one range.
  CabinetOwner parent(ASCabNew());
  ASSERT_TRUE(group.SaveToCabKey(parent.get(), "ExcludePageRanges"));
  ASSERT_TRUE(group.Ranges[2].SaveToCabKey(parent.get(), "OneRange"));
  CGroupOfPageRanges byKey;
  ASSERT_TRUE(byKey.LoadFromCabKey(parent.get(), "ExcludePageRanges"));
  EXPECT_EQ(Describe(byKey), Describe(group));
  CGroupOfPageRanges single;
  single.Ranges.emplace_back();
  ASSERT_TRUE(single.Ranges[0].LoadFromCabKey(parent.get(), "OneRange"));
  CGroupOfPageRanges expected;
  expected.Append(group.Ranges[2]);
  EXPECT_EQ(Describe(single), Describe(expected));
  // A missing key: the group is emptied and that is all; a range fails.
  EXPECT_TRUE(byKey.LoadFromCabKey(parent.get(), "Missing"));
  EXPECT_TRUE(byKey.Ranges.empty() && byKey.Filename.empty());
  single.Ranges[0].StartPage = 4;
  EXPECT_FALSE(single.Ranges[0].LoadFromCabKey(parent.get(), "Missing"));
  EXPECT_EQ(single.Ranges[0].StartPage, 0);  // its numbers are cleared
}

TEST_F(PageRangesTest, MissingKeysReadAsDefaults) {
  // A query without keys: IncludePagesBeforeFirstMatch on, the rest off.
  CabinetOwner empty(ASCabNew());
  CPageTextQuery query;
  query.Pattern = u"old";
  query.MatchCase = true;
  query.IncludePagesBeforeFirstMatch = false;
  EXPECT_TRUE(query.LoadFromCab(empty.get()));
  EXPECT_TRUE(query.Pattern.empty());
  EXPECT_FALSE(query.MatchCase);
  EXPECT_TRUE(query.IncludePagesBeforeFirstMatch);

  // A range with nothing but its criteria's two queries.
  CabinetOwner cab(ASCabNew());
  ASCab criteria = ASCabNew();
  ASCabPutCab(criteria, "FirstPageQuery", ASCabNew());
  ASCabPutCab(criteria, "LastPageQuery", ASCabNew());
  ASCabPutCab(cab.get(), "Query", criteria);
  CRangeOfPages range;
  range.StartPage = 7;
  range.Watermark = "x";
  range.TransparencyLevel = 1;
  range.WatermarkBehindText = false;
  range.Query.Target = 3;
  ASSERT_TRUE(range.LoadFromCab(cab.get()));
  EXPECT_EQ(Span(range), "0..0/0/0");
  EXPECT_EQ(range.StartPage, 0);
  EXPECT_TRUE(range.Watermark.empty());
  EXPECT_EQ(range.TransparencyLevel, 50);
  EXPECT_EQ(range.WatermarkFontSize, 45);
  EXPECT_TRUE(range.WatermarkBehindText);
  EXPECT_FALSE(range.PadToEvenNumberOfPages);
  EXPECT_EQ(range.Query.Target, 0);  // unlike a new range's 1
  EXPECT_FALSE(range.Query.Enable);
  EXPECT_TRUE(range.Query.FirstPageQuery.IncludePagesBeforeFirstMatch);

  CGroupOfPageRanges group;
  group.Filename = "kept?";
  group.SetEmailGui(true);
  ASSERT_TRUE(group.LoadFromCab(empty.get()));
  EXPECT_TRUE(group.Filename.empty());
  EXPECT_TRUE(group.Ranges.empty());
  EXPECT_TRUE(group.Properties.empty());
}

// A cabinet of a criteria with the given attribute count and both queries.
ASCab CriteriaCab(int attributes, bool withArray, bool withQueries) {
  ASCab cab = ASCabNew();
  ASCabPutInt(cab, "NumAttributes", attributes);
  if (withArray) {
    ASCab items = ASCabNew();
    for (int i = 0; i < attributes; ++i) ASCabPutInt(items, std::to_string(i).c_str(), i % 53);
    ASCabPutCab(cab, "PageAttributeArray", items);
  }
  if (withQueries) {
    ASCabPutCab(cab, "FirstPageQuery", ASCabNew());
    ASCabPutCab(cab, "LastPageQuery", ASCabNew());
  }
  return cab;
}

TEST_F(PageRangesTest, DamagedCabinetsAreRefused) {
  struct CriteriaCase {
    int attributes;
    bool withArray, withQueries, ok;
  } criteriaCases[] = {
      {100, true, true, true},   // the largest list
      {101, true, true, false},  // one more
      {2, false, true, false},   // a count without its list
      {0, false, false, false},  // no queries
      {-5, false, true, true},   // a negative count reads nothing
  };
  for (const CriteriaCase& c : criteriaCases) {
    SCOPED_TRACE(c.attributes);
    CabinetOwner cab(CriteriaCab(c.attributes, c.withArray, c.withQueries));
    CPageRangeCriteria criteria;
    EXPECT_EQ(criteria.LoadFromCab(cab.get()), c.ok);
    if (c.ok) {
      EXPECT_EQ(criteria.PageAttributeArray.size(), c.attributes > 0 ? 100u : 0u);
    }
  }

  // A range needs its criteria, even with every number present.
  CRangeOfPages range = Resolved(1, 2, 0);
  CabinetOwner rangeCab(ASCabNew());
  ASSERT_TRUE(range.SaveToCab(rangeCab.get()));
  ASCabRemove(rangeCab.get(), "Query");
  EXPECT_FALSE(CRangeOfPages().LoadFromCab(rangeCab.get()));
  ASCabPutInt(rangeCab.get(), "Query", 1);  // a number where the cabinet belongs
  EXPECT_FALSE(CRangeOfPages().LoadFromCab(rangeCab.get()));

  // A group that promises three ranges but holds two: two are read, the options are not.
  CGroupOfPageRanges group;
  group.AddRange(0, 2, 0);
  group.AddRange(4, 2, 0);
  group.AddRange(8, 2, 0);
  group.SetEmailEnable(true);
  CabinetOwner cab(ASCabNew());
  ASSERT_TRUE(group.SaveToCab(cab.get()));
  ASCabRemove(cab.get(), "Range2");
  CGroupOfPageRanges read;
  EXPECT_FALSE(read.LoadFromCab(cab.get()));
  EXPECT_EQ(Spans(read), "0..1/2/1 4..5/2/1 ");
  EXPECT_TRUE(read.Properties.empty());

  // The count limit: 10,000 ranges are read, 10,001 refused at once.
  CabinetOwner many(ASCabNew());
  for (int i = 0; i < 10000; ++i) {
    ASCab sub = ASCabNew();
    ASCabPutInt(sub, "StartPage", i);
    ASCabPutCab(sub, "Query", CriteriaCab(0, false, true));
    ASCabPutCab(many.get(), ("Range" + std::to_string(i)).c_str(), sub);
  }
  ASCabPutInt(many.get(), "NumRanges", 10000);
  EXPECT_TRUE(read.LoadFromCab(many.get()));
  EXPECT_EQ(read.Ranges.size(), 10000u);
  EXPECT_EQ(read.Ranges.back().StartPage, 9999);
  ASCabPutInt(many.get(), "NumRanges", 10001);
  EXPECT_FALSE(read.LoadFromCab(many.get()));
  EXPECT_TRUE(read.Ranges.empty());
}

}  // namespace page_ranges_test
