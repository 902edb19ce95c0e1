// Page-range descriptions both ways: texts parsed into ranges (told by the sentences that
// describe them), the reasons given for texts that fail, and the sentences of ranges and
// text-query criteria.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <common/KeyValueFile.h>
#include <jobs/PageRanges.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>

namespace page_range_text_test {

class PageRangeTextTest : public qs::test::PlugInTest {};

const char* const kItemMessage =
    "One of the pages (or page ranges) is not correctly specified. Please check item number ";

std::string Sentences(const CGroupOfPageRanges& group) {
  std::string out;
  for (const CRangeOfPages& range : group.Ranges) {
    if (!out.empty()) out += " | ";
    out += range.GetDescriptionA();
  }
  return out;
}

TEST_F(PageRangeTextTest, DescriptionsParseIntoRanges) {
  struct Case {
    const char* text;
    char separator;
    const char* sentences;
  } cases[] = {
      {"1-3,7", ',', "All Pages from 1 to 3 (3 pages) | All Pages from 7 to 7 (1 page)"},
      {"10-1", ',', "All Pages from 1 to 10 (10 pages), Reverse Order"},
      {"2-8e", ',', "Even Pages from 2 to 8 (4 pages)"},
      {"3-7D", ',', "Odd Pages from 3 to 7 (3 pages)"},
      {"8-6E", ',', "Even Pages from 6 to 8 (2 pages), Reverse Order"},
      {"5E", ',', "All Pages from 5 to 5 (1 page)"},  // a suffix after one number does nothing
      {"5-", ',', "All Pages from 5 to 5 (1 page)"},
      {"5L", ',', "All Pages from 5 to 5 (1 page), From Last Page"},
      {"2-4L", ',', "All Pages from 2 to 1 (2 pages), From Last Page"},
      {"  4 - 6 ;9 ", ';', "All Pages from 4 to 6 (3 pages) | All Pages from 9 to 9 (1 page)"},
      {"1,2,", ',', "All Pages from 1 to 1 (1 page) | All Pages from 2 to 2 (1 page)"},
      {"'word'", ',', "Query Set of Pages Matching \"word\""},
      {"\"a, b\",3", ',', "Query Set of Pages Matching \"a, b\" | All Pages from 3 to 3 (1 page)"},
      {"Regex=^Inv\\d+", ',', "Query Set of Pages Matching \"^Inv\\d+\""},
      {"2147483647", ',', "All Pages from 2147483647 to 2147483647 (1 page)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CGroupOfPageRanges group;
    CStringArray messages;
    EXPECT_TRUE(ParsePageRangeList(group, c.text, c.separator, messages));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Sentences(group), c.sentences);
  }

  // The numbers behind the sentences: zero-based pages, the step and the options.
  CGroupOfPageRanges group;
  CStringArray messages;
  ASSERT_TRUE(ParsePageRangeList(group, "2-8e,10-1,5L", ',', messages));
  const CRangeOfPages& even = group.Ranges[0];
  EXPECT_EQ(even.Options, CRangeOfPages::kEvenPages);
  EXPECT_EQ(even.FirstPage, 1);
  EXPECT_EQ(even.LastPage, 7);
  EXPECT_EQ(even.Step, 2);
  EXPECT_EQ(group.Ranges[1].Options, CRangeOfPages::kReverse);
  EXPECT_EQ(group.Ranges[1].GetPageAtPosition(0, 10), 9);
  EXPECT_EQ(group.Ranges[2].Options, 0x13);
  EXPECT_EQ(group.Ranges[2].StartPage, 4);

  // Quoted texts and expressions are text queries with the defaults of a new range.
  group.Ranges.clear();
  ASSERT_TRUE(ParsePageRangeList(group, "'Größe',Regex=[0-9]{4}", ',', messages));
  const CPageRangeCriteria& text = group.Ranges[0].Query;
  EXPECT_TRUE(text.Enable);
  EXPECT_EQ(text.Target, 1);
  EXPECT_EQ(text.FirstPageQuery.Pattern, u"Größe");
  EXPECT_FALSE(text.FirstPageQuery.UseRegExp);
  EXPECT_TRUE(text.FirstPageQuery.IncludePagesBeforeFirstMatch);
  EXPECT_EQ(group.Ranges[0].NumPages, 0);
  EXPECT_EQ(group.Ranges[0].TransparencyLevel, 50);
  EXPECT_TRUE(group.Ranges[1].Query.FirstPageQuery.UseRegExp);
  EXPECT_EQ(group.Ranges[1].Query.FirstPageQuery.Pattern, u"[0-9]{4}");
  EXPECT_EQ(group.Ranges[0].GetDescription(), u"Query Set of Pages Matching \"Größe\"");
}

TEST_F(PageRangeTextTest, FailuresGiveTheirReasons) {
  const std::string invalid = "Invalid character encountered in the page range description.";
  const std::string empty = "Empty page range description string.";
  struct Case {
    const char* text;
    size_t rangesKept;
    std::string itemMessage;  // empty: none at all
    std::string itemReason;   // the item parser's own message, when it gives one
  } cases[] = {
      {"", 0, "", ""},
      {"'abc\"", 0, "1 ('abc\").", ""},  // a quote closed by the other kind
      {"''", 0, "1 ('').", ""},
      {"Regex=", 0, "1 (Regex=).", ""},
      {"regex=abc", 0, "1 (regex=abc).", invalid},  // the prefix is case-sensitive
      {"7x", 0, "1 (7x).", invalid},
      {"0-5", 0, "1 (0-5).", ""},
      {"3-0", 0, "1 (3-0).", ""},
      {"-5", 0, "1 (-5).", ""},
      {"1,,3", 1, "2 ().", empty},
      {"2,4-3,E", 2, "3 (E).", ""},
      // Page numbers past the largest integer are refused, never wrapped.
      {"2147483648", 0, "1 (2147483648).", ""},
      {"4294967297", 0, "1 (4294967297).", ""},
      {"1-2147483648", 0, "1 (1-2147483648).", ""},
      {"99999999999999999999999", 0, "1 (99999999999999999999999).", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CGroupOfPageRanges group;
    CStringArray messages;
    EXPECT_FALSE(ParsePageRangeList(group, c.text, ',', messages));
    EXPECT_EQ(group.Ranges.size(), c.rangesKept);
    std::vector<std::string> expected;
    if (!c.itemReason.empty()) expected.push_back(c.itemReason);
    if (!c.itemMessage.empty()) expected.push_back(kItemMessage + c.itemMessage);
    EXPECT_EQ(messages, expected);
  }
}

TEST_F(PageRangeTextTest, RangesAndCriteriaDescribeThemselves) {
  CGroupOfPageRanges group;
  group.AddRange(0, 1, 0);
  group.AddRange(0, 2, CRangeOfPages::kWatermark);
  group.Ranges[1].Watermark = "DRAFT";
  group.Ranges[1].SubTitle = "Part 1: ";
  group.AddRange(0, 2, CRangeOfPages::kWatermark);  // no watermark text: not named
  CRangeOfPages unresolved;
  unresolved.StartPage = 2;
  unresolved.NumPages = 3;  // the count shown is the resolved one
  group.Append(unresolved);
  EXPECT_EQ(Sentences(group),
            "All Pages from 1 to 1 (1 page) | Part 1: All Pages from 1 to 2 (2 pages), "
            "Watermark: DRAFT | All Pages from 1 to 2 (2 pages) | All Pages from 3 to 5 (0 pages)");

  struct Case {
    ASInt32 target;
    std::vector<std::uint32_t> attributes;
    const char16_t* sentence;
  } cases[] = {
      {1, {}, u"Query Set of Pages Matching \"Größe\""},
      {2, {}, u"Query Set of Pages Containing:  "},
      {2, {3, 16}, u"Query Set of Pages Containing: Image, Shading "},
      {3, {}, u"Query Page Range Matching \"Größe\" And \"Ende\""},
      {0, {}, u"Query Single Page Matching \"Größe\""},
      {7, {}, u"Query Single Page Matching \"Größe\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    CRangeOfPages range;
    range.Query.Enable = true;
    range.Query.Target = c.target;
    range.Query.PageAttributeArray = c.attributes;
    range.Query.FirstPageQuery.Pattern = u"Größe";
    range.Query.LastPageQuery.Pattern = u"Ende";
    range.SubTitle = "not shown ";
    EXPECT_EQ(range.Query.GetDescription(), c.sentence);
    EXPECT_EQ(range.GetDescription(), c.sentence);
    EXPECT_EQ(range.GetDescriptionA(), qs::platform::Utf16ToUtf8(c.sentence));
  }
}

TEST_F(PageRangeTextTest, MessageTextsFillOnlyTheirPlaces) {
  // A message text from outside with more places than values, or places of other kinds,
  // neither reads missing values nor writes anything: the extra places stay as they are.
  SetMessageText("IDS_FORMAT_ALL_PAGES_FROM", "%s pages %d..%d %n%x (%d) %% %d %s");
  SetMessageText("IDS_PAGE", "Seite");
  CGroupOfPageRanges group;
  group.AddRange(3, 1, 0);
  const CString sentence = group.Ranges[0].GetDescriptionA();
  MessageTextMap().erase("IDS_FORMAT_ALL_PAGES_FROM");
  MessageTextMap().erase("IDS_PAGE");
  EXPECT_EQ(sentence, "4 pages 4..1 %n%x (Seite) % %d %s");
  EXPECT_EQ(group.Ranges[0].GetDescriptionA(), "All Pages from 4 to 4 (1 page)");
}

}  // namespace page_range_text_test
