// Date and time texts: the parser under the three date orders, reformatting, PDF date text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <common/DateTimeText.h>
#include <platform/Locale.h>

#include "FixedLocaleTest.h"

namespace date_time_text_test {

// Checks that date and time text becomes the right time value and comes back out in other forms.
// The wide parser takes its field order from the user locale, so tests set an override before
// parsing, while the narrow parser starts from month/day/year whatever the locale. Reformatting
// and custom formats start from source text, not from a parsed value, so they can fail on the text
// as well as on the layout or format. Output variables begin with a marker, which shows whether a
// failing call clears them or leaves them alone.
class DateTimeTextTest : public qs::test::FixedLocaleTest {};

// The month field decides the repair. Under ISO, 12/31/2021 first gives month 31, so the numbers
// are re-read as day 12, month 31, year 2021, and the month then falls back to 1: 12 January 2021.
TEST_F(DateTimeTextTest, ParsesInEachDateOrderWithItsRepairs) {
  struct Case {
    const char* profile;  // en-US month/day/year, de-DE day/month/year, ISO year/month/day
    const char16_t* text;
    std::int64_t expected;
  } cases[] = {
      {"en-US", u"12/31/2021 23:59:58", Utc(2021, 12, 31, 23, 59, 58)},
      // A month of 13 to 31 reads the numbers as day/month/year.
      {"en-US", u"31/12/2021 10:00:00", Utc(2021, 12, 31, 10, 0, 0)},
      // A month above 31 reads them as year/month/day.
      {"en-US", u"2021/12/31 08:05:09", Utc(2021, 12, 31, 8, 5, 9)},
      {"de-DE", u"5/3/2024 1:02:03", Utc(2024, 3, 5, 1, 2, 3)},
      // Day 12, month 31: re-read as day/month/year the month is still 31, bounded to 1.
      {"de-DE", u"12/31/2021 23:59:58", Utc(2021, 1, 12, 23, 59, 58)},
      // Only the month is repaired: day 2021 (bounded to 1), month 12, year 31.
      {"de-DE", u"2021/12/31 08:05:09", Utc(2031, 12, 1, 8, 5, 9)},
      {"ISO", u"2021/12/31 08:05:09", Utc(2021, 12, 31, 8, 5, 9)},
      {"ISO", u"24/3/5 1:02:03", Utc(2024, 3, 5, 1, 2, 3)},
      {"ISO", u"12/31/2021 0:00:00", Utc(2021, 1, 12, 0, 0, 0)},
      // Two-digit years, defaults for fields out of range, carry of a day past the month.
      {"en-US", u"1/2/49 0:0:0", Utc(2049, 1, 2, 0, 0, 0)},
      {"en-US", u"1/2/50 0:0:0", Utc(2010, 1, 2, 0, 0, 0)},
      {"en-US", u"1/2/3001 24:60:61", Utc(2010, 1, 2, 0, 0, 0)},
      {"en-US", u"0/32/2020 5:6:7", Utc(2020, 1, 1, 5, 6, 7)},
      {"en-US", u"4/31/2021 1:2:3", Utc(2021, 5, 1, 1, 2, 3)},
      {"en-US", u"Saved on 3/4/2021  1:02:03 by the clerk", Utc(2021, 3, 4, 1, 2, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(c.expected));
    // The parser picks its date order from this locale, so the override has to be in place before
    // the call below.
    ASSERT_TRUE(qs::platform::SetUserLocaleOverride(c.profile));
    // No row expects -7, so a parser that returns true without storing a result fails the
    // comparison.
    std::int64_t value = -7;
    ASSERT_TRUE(ParseDateTimeText(c.text, value));
    EXPECT_EQ(value, c.expected);
  }
}

// A refusal must also leave the caller's value at 42. The rows have no time, dashes for slashes,
// no text at all, and a time without seconds.
TEST_F(DateTimeTextTest, TextWithoutDateAndTimeIsRefused) {
  for (const char16_t* text : {u"12/31/2021", u"12-31-2021 10:00:00", u"", u"12/31/2021 10:00"}) {
    std::int64_t value = 42;
    EXPECT_FALSE(ParseDateTimeText(text, value));
    EXPECT_EQ(value, 42);
  }
}

TEST_F(DateTimeTextTest, NarrowParserAlwaysStartsFromMonthDayYear) {
  // With de-DE in force the wide parser would read 5/3/2024 as 5 March; the narrow one must still
  // give 3 May.
  qs::platform::SetUserLocaleOverride("de-DE");
  std::int64_t value = 0;
  ASSERT_TRUE(ParseDateTimeTextA("5/3/2024 1:02:03", value));
  EXPECT_EQ(value, Utc(2024, 5, 3, 1, 2, 3));
}

// The source is 4 March, so day and month differ and a swapped order shows up, as between layouts
// 7 and 9. Layout 11 is layout 1 without the seconds.
TEST_F(DateTimeTextTest, ReformatsInTheFixedLayouts) {
  struct Case {
    int layout;
    const char* expected;
  } cases[] = {
      {1, "20210304 010203"}, {2, "20210304"},
      {3, "03-04-2021"},      {4, "03-04-2021 01:02:03"},
      {5, "04-03-2021"},      {6, "04-03-2021 01:02:03"},
      {7, "2021-03-04"},      {8, "2021-03-04 01:02:03"},
      {9, "2021-04-03"},      {10, "2021-04-03 01:02:03"},
      {11, "20210304 0102"},
  };
  for (const auto& c : cases) {
    CString out;
    EXPECT_TRUE(ReformatDateText(u"3/4/2021 1:02:03", c.layout, out));
    EXPECT_EQ(out, c.expected) << c.layout;
    EXPECT_TRUE(ReformatDateTextA("3/4/2021 1:02:03", c.layout, out));
    EXPECT_EQ(out, c.expected) << c.layout;
  }
  // A layout outside 1 to 11 returns false but still hands back the source text, converted to
  // UTF-8.
  for (int layout : {0, 12, -1}) {
    CString out = "old";
    EXPECT_FALSE(ReformatDateText(u"3/4/2021 1:02:03 \u00E9", layout, out));
    EXPECT_EQ(out, "3/4/2021 1:02:03 \xC3\xA9");
  }
  // When the text itself cannot be parsed the result is emptied instead, even though layout 7 is
  // valid.
  CString out = "old";
  EXPECT_FALSE(ReformatDateText(u"no date", 7, out));
  EXPECT_EQ(out, "");
}

TEST_F(DateTimeTextTest, FormatsNothingWithoutAFittingFormat) {
  CString out = "old";
  EXPECT_FALSE(FormatDateText(u"3/4/2021 1:02:03", nullptr, out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(FormatDateTextA("3/4/2021 1:02:03", std::string(130, 'x').c_str(), out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(FormatDateTextA("3/4/2021 1:02:03", "%d.%m.%Y", out));
  EXPECT_EQ(out, "04.03.2021");
}

TEST_F(DateTimeTextTest, MakesPdfDateText) {
  CString out;
  EXPECT_TRUE(MakePdfDateString(2022, 2, 9, 5, 6, 7, out));
  EXPECT_EQ(out, "D:20220209050607");
  // A value below the range yields the default 7, not the nearest bound 1; the upper bound 12
  // itself is accepted.
  EXPECT_EQ(ClampOrDefault(0, 1, 12, 7), 7);
  EXPECT_EQ(ClampOrDefault(12, 1, 12, 7), 12);
}

}  // namespace date_time_text_test
