// PDF dates, host time records and the local date and time texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <common/PdfDate.h>
#include <platform/Locale.h>

#include "FixedLocaleTest.h"

namespace pdf_date_test {

using qs::platform::LocaleItem;

class PdfDateTest : public qs::test::FixedLocaleTest {
 protected:
  // Reads the year in UTC, to match the Utc() values it is compared with. The tm_year field counts
  // from 1900.
  static int ThisYear() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    return t.tm_year + 1900;
  }
};

// The text needs "D:", in either case and at any position, with 14 digits right after it. Thirteen
// digits are too few, and a blank after the colon breaks the match.
TEST_F(PdfDateTest, RecognisesPdfDateText) {
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {
      {"D:20220209050607", true}, {"d:20220209050607Z", true}, {"Created D:20220209050607", true},
      {"D:2022020905060", false}, {"20220209050607", false},   {"D: 20220209050607", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPdfDateText(c.text), c.expected) << c.text;
}

TEST_F(PdfDateTest, ReadsPdfDates) {
  std::int64_t value = 0;
  PdfDateToTime64(value, "D:20220209050607+01'00'", -1);
  // The offset +01'00' is not applied: the fields are taken as they stand, so 05:06:07 stays
  // 05:06:07 and does not become 04:06:07.
  EXPECT_EQ(value, Utc(2022, 2, 9, 5, 6, 7));
  // A year before 1970 or after next year becomes this year; other fields take defaults.
  // (The year is read before and after, in case the test runs across New Year.)
  int year = ThisYear();
  PdfDateToTime64(value, "D:19690209050607", -1);
  EXPECT_TRUE(value == Utc(year, 2, 9, 5, 6, 7) || value == Utc(ThisYear(), 2, 9, 5, 6, 7));
  year = ThisYear();
  // Every field here is out of range: year 2999, month 13, day 99, hour 24, minute 60 and second
  // 61. Month and day fall back to 1 and the time to 00:00:00.
  PdfDateToTime64(value, "D:29991399246061", -1);
  EXPECT_TRUE(value == Utc(year, 1, 1, 0, 0, 0) || value == Utc(ThisYear(), 1, 1, 0, 0, 0));
  value = 5;
  PdfDateToTime64(value, "2022-02-09", 1234);
  // The last argument is the result for a text that is not a PDF date. The earlier value 5 is
  // overwritten too.
  EXPECT_EQ(value, 1234);

  PdfDateToTime64Clamped(value, "D:20990209050607");
  // This variant moves a field to the nearest limit instead of using a default, so the year 2099
  // becomes 2050 and the other fields are kept.
  EXPECT_EQ(value, Utc(2050, 2, 9, 5, 6, 7));
  PdfDateToTime64Clamped(value, "D:1900");  // short and unchecked: every field clamped
  EXPECT_EQ(value, Utc(1970, 1, 1, 0, 0, 0));
  const std::int64_t before = std::time(nullptr);
  PdfDateToTime64Clamped(value, "");
  EXPECT_GE(value, before);
  EXPECT_LE(value, static_cast<std::int64_t>(std::time(nullptr)));
}

TEST_F(PdfDateTest, TimeRecordsKeepDatesAfter2030) {
  const auto convert = [](ASInt16 year, ASInt16 month) {
    // The last three fields, 999, 3 and 5, are deliberately not zero. The expected times ignore
    // them, so neither the milliseconds nor the offset shifts the result.
    ASTimeRec record{year, month, 15, 10, 20, 30, 999, 3, 5};
    std::int64_t value = 0;
    EXPECT_TRUE(TimeRecToTime64(record, value));
    return value;
  };
  EXPECT_EQ(convert(2040, 6), Utc(2040, 6, 15, 10, 20, 30));
  // Two years after 2030 must stay distinct and in order, which a common upper limit near 2030
  // would break.
  EXPECT_LT(convert(2031, 6), convert(2035, 6));
  // The date parser's range, and a month of 13 clamped to 12.
  EXPECT_EQ(convert(3500, 6), Utc(3000, 6, 15, 10, 20, 30));
  EXPECT_EQ(convert(1900, 6), Utc(1970, 6, 15, 10, 20, 30));
  EXPECT_EQ(convert(2024, 13), Utc(2024, 12, 15, 10, 20, 30));
}

TEST_F(PdfDateTest, CurrentTimeRecordHasTheLocalFields) {
  ASTimeRec record;
  // Preset to nonzero values, so the zeros checked below prove that the call writes both fields.
  record.millisecond = 77;
  record.gmtOffset = 3;
  GetCurrentTimeRec(record);
  EXPECT_GE(record.year, 2024);
  EXPECT_GE(record.month, 1);
  EXPECT_LE(record.month, 12);
  // The day of the week counts from 0 here, whereas the formatting functions tested below take 1
  // for Sunday.
  EXPECT_GE(record.day, 0);
  EXPECT_LE(record.day, 6);
  EXPECT_EQ(record.millisecond, 0);
  EXPECT_EQ(record.gmtOffset, 0);
}

TEST_F(PdfDateTest, FormatsPdfDatesInEachProfile) {
  struct Case {
    const char* profile;
    const char* date;
    const char* expected;
    // The expected text of FormatPdfDateLongYear, which pads day and month to two digits in the
    // en-US rows. The 1850 row is the same in both columns, because its fixed form is used by both
    // functions.
    const char* longYear;
  } cases[] = {
      {"en-US", "D:20240305210509", "3/5/2024 21:05:09", "03/05/2024 21:05:09"},
      {"de-DE", "D:20240305210509", "05.03.2024 21:05:09", "05.03.2024 21:05:09"},
      {"ISO", "D:20240305210509", "2024-03-05 21:05:09", "2024-03-05 21:05:09"},
      // 31 April does not exist: the date is written, the time is not.
      {"en-US", "D:20210431120000", "4/31/2021 Invalid DateTime", "04/31/2021 Invalid DateTime"},
      {"de-DE", "D:20210431120000", "31.04.2021 Invalid DateTime", "31.04.2021 Invalid DateTime"},
      {"ISO", "D:20230229000000", "2023-02-29 Invalid DateTime", "2023-02-29 Invalid DateTime"},
      {"ISO", "D:20240229000000", "2024-02-29 00:00:00", "2024-02-29 00:00:00"},
      // Fields out of range take defaults; years up to 1899 have a fixed form.
      {"en-US", "D:20241399256070", "1/1/2024 00:00:00", "01/01/2024 00:00:00"},
      {"en-US", "D:18500305210509", "3/5/1850 21:5:9", "3/5/1850 21:5:9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.date);
    qs::platform::SetUserLocaleOverride(c.profile);
    CString out;
    // Both calls write into the same string, so each must replace the text of the one before.
    EXPECT_TRUE(FormatPdfDate(c.date, out));
    EXPECT_EQ(out, c.expected);
    EXPECT_TRUE(FormatPdfDateLongYear(c.date, out));
    EXPECT_EQ(out, c.longYear);
  }
  CString out = "old";
  EXPECT_FALSE(FormatPdfDate("yesterday", out));
  // A text that is not a date gives false and also clears the old content.
  EXPECT_EQ(out, "");
}

// The length of a run of letters picks the form: d gives 5, dd 05, ddd Tue and dddd Tuesday, while
// y gives only the last digit of the year. Runs of an unsupported length, such as yyy or MMMMM,
// write nothing, but the characters between the runs are kept.
TEST_F(PdfDateTest, ShortDatePatternRuns) {
  struct Case {
    const char16_t* pattern;
    int dayOfWeek;
    const char* expected;
  } cases[] = {
      {u"dd.MM.yyyy", 3, "05.03.2024"},
      {u"d/M/yy", 3, "5/3/24"},
      {u"dddd, MMMM d, yyyy", 3, "Tuesday, March 5, 2024"},
      {u"ddd d MMM y", 3, "Tue 5 Mar 4"},
      {u"ddd d", -1, " 5"},  // no day of the week: no name
      {u"ddd d", 1, "Sun 5"},
      {u"ddd d", 7, "Sat 5"},
      {u"yyy MMMMM ddddd 'd'", 3, "   '5'"},  // quotes are not special
      {u"yyy", 3, "03/05/2024"},              // nothing written: the fixed form
  };
  for (const auto& c : cases) {
    qs::platform::SetUserLocaleOverrideItem(LocaleItem::ShortDatePattern, c.pattern);
    CString out;
    // The day of the week comes before the day of the month. The name is taken from that argument
    // and not worked out from the date, so passing 1 writes "Sun" for a Tuesday.
    FormatLocalShortDate(out, 2024, 3, c.dayOfWeek, 5);
    EXPECT_EQ(out, c.expected);
  }
  qs::platform::SetUserLocaleOverrideItem(LocaleItem::ShortDatePattern, u"dddd/M/yy");
  CString out;
  FormatLocalShortDateLongYear(out, 2024, 3, 3, 5);
  // The long-year form keeps the order and separators of the pattern but writes numbers only: dddd
  // becomes 05, M becomes 03 and yy becomes 2024.
  EXPECT_EQ(out, "05/03/2024");
  qs::platform::SetUserLocaleOverrideItem(LocaleItem::ShortDatePattern, u"");
  FormatLocalShortDateLongYear(out, 24, 3, 3, 5);
  // The year is padded to four digits and not moved into a century, so 24 reads 0024.
  EXPECT_EQ(out, "03/05/0024");
}

// Lower-case h runs on a 12-hour clock: hour 21 is 09 PM, hour 0 is 12 AM and hour 12 is 12 PM. A
// single t gives just the first letter of the marker. HHH and mmm are not supported and write
// nothing, which leaves only the colon.
TEST_F(PdfDateTest, TimePatternRuns) {
  struct Case {
    const char16_t* pattern;
    std::int64_t time;
    const char* expected;
  } cases[] = {
      {u"hh:mm tt", Utc(2024, 3, 5, 21, 5, 9), "09:05 PM"},
      {u"h:mm:ss tt", Utc(2024, 3, 5, 0, 0, 0), "12:00:00 AM"},
      {u"h:mm:ss tt", Utc(2024, 3, 5, 12, 30, 0), "12:30:00 PM"},
      {u"HH:mm:ss", Utc(2024, 3, 5, 7, 8, 9), "07:08:09"},
      {u"H.m.s t", Utc(2024, 3, 5, 7, 8, 9), "7.8.9 A"},
      {u"HHH:mmm", Utc(2024, 3, 5, 7, 8, 9), ":"},
      {u"", Utc(2024, 3, 5, 7, 8, 9), "07:08:09"},  // no pattern: "%X"
  };
  for (const auto& c : cases) {
    qs::platform::SetUserLocaleOverrideItem(LocaleItem::TimePattern, c.pattern);
    CString out;
    FormatLocalTime(out, c.time);
    EXPECT_EQ(out, c.expected);
  }
  qs::platform::SetUserLocaleOverride("de-DE");
  CString out;
  FormatLocalTime(out, Utc(2024, 3, 5, 21, 5, 9));
  EXPECT_EQ(out, "21:05:09");
}

// Contrasts two ways to treat a value outside its range: clamping 15 to 0..10 gives the limit 10,
// while the other helper gives the default 3. The limits themselves are in range, so 10 is kept.
TEST_F(PdfDateTest, ClampingHelpers) {
  EXPECT_EQ(ClampInt(-5, 0, 10), 0);
  EXPECT_EQ(ClampInt(15, 0, 10), 10);
  EXPECT_EQ(InRangeOrDefault(15, 0, 10, 3), 3);
  EXPECT_EQ(InRangeOrDefault(10, 0, 10, 3), 10);
  EXPECT_DOUBLE_EQ(ClampDouble(1.5, 0, 1), 1.0);
  EXPECT_DOUBLE_EQ(InRangeOrDefaultDouble(-0.1, 0, 1, 0.5), 0.5);
}

}  // namespace pdf_date_test
