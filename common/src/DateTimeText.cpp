/*
 * Turns a date of three slash-separated numbers followed by a time into a time value, and turns
 * that value into text through a strftime layout. UTF-16 and UTF-8 input share ParseWithOrder and
 * differ in the date order they start from: the user's locale for UTF-16, month/day/year for
 * UTF-8. The formatting functions clear the result, parse, and hand the outcome to FormatTime; the
 * reformatting ones first pick the layout from a table by number. A number out of range is
 * replaced by a default and does not make the parse fail.
 */
#include <common/DateTimeText.h>

#include <cstdio>
#include <cstdlib>

#include <common/RegularExpression.h>
#include <platform/Locale.h>
#include <platform/Unicode.h>

#include "LocalTime.h"

namespace {

// Each date part takes up to four digits because the year may stand first or last. The time is
// required, so a date alone does not match.
constexpr const char16_t* kDatePattern =
    u"(\\d{1,4})/(\\d{1,4})/(\\d{1,4})\\s+(\\d{1,2}):(\\d{1,2}):(\\d{1,2})";

enum DateOrder { kMonthDayYear = 0, kDayMonthYear = 1, kYearMonthDay = 2 };

// The user's date order, read again only when the locale settings change; a missing or
// unknown answer keeps the order read before (month/day/year at start).
int LocaleDateOrder() {
  static int order = kMonthDayYear;
  static unsigned readAt = 0;
  const unsigned generation = qs::platform::UserLocaleGeneration();
  if (readAt != generation) {
    // Noted before the locale is asked, so after a failed answer it is not asked again until the
    // generation changes.
    readAt = generation;
    CStringW answer;
    if (qs::platform::GetUserLocaleInfo(qs::platform::LocaleItem::DateOrder, answer) &&
        answer[0] >= u'0' && answer[0] <= u'2')
      order = answer[0] - u'0';
  }
  return order;
}

// The leading decimal number of a group, as the C library's atoi reads it.
int GroupNumber(const CStringW& group) {
  return std::atoi(qs::platform::Utf16ToUtf8(group).c_str());
}

bool ParseWithOrder(const CStringW& text, int order, std::int64_t& time) {
  static CRegularExpression* pattern = [] {
    auto* expression = new CRegularExpression;  // compiled once, kept for the process
    expression->CompileNoCaseW(kDatePattern);
    return expression;
  }();
  CStringArrayW groups;
  if (!pattern->GetSubMatchesW(text, 0, groups) || groups.size() < 3) return false;
  const int first = GroupNumber(groups[0]);
  const int second = GroupNumber(groups[1]);
  const int third = GroupNumber(groups[2]);

  int month = first, day = second, year = third;
  if (order == kDayMonthYear) {
    day = first, month = second, year = third;
  } else if (order == kYearMonthDay) {
    year = first, month = second, day = third;
  }
  // A first number that cannot be a month is taken as the day: 25/12/2020 read as month/day/year
  // starts with month 25 and becomes day 25, month 12.
  if (month > 12 && month <= 31) day = first, month = second, year = third;
  // Above 31 it can be neither month nor day, so the year must come first: 2020/03/15 starts with
  // month 2020 and becomes year 2020, month 3, day 15.
  if (month > 31) year = first, month = second, day = third;

  // Two-digit years turn at 50: 49 gives 2049 and 99 gives 1999.
  if (year < 50) {
    year += 2000;
  } else if (year < 100) {
    year += 1900;
  }
  int hour = 0, minute = 0, secs = 0;
  if (groups.size() >= 6) {
    hour = GroupNumber(groups[3]);
    minute = GroupNumber(groups[4]);
    secs = GroupNumber(groups[5]);
  }
  // A number out of range takes the default, not the nearest limit: month 13 becomes 1, not 12.
  // The day is checked against 31 whatever the month.
  month = ClampOrDefault(month, 1, 12, 1);
  day = ClampOrDefault(day, 1, 31, 1);
  year = ClampOrDefault(year, 1970, 3000, 2010);
  hour = ClampOrDefault(hour, 0, 23, 0);
  minute = ClampOrDefault(minute, 0, 59, 0);
  secs = ClampOrDefault(secs, 0, 59, 0);
  time = qs::common::dates::LocalFieldsToTime(year, month, day, hour, minute, secs);
  return true;
}

// Relies on the caller having cleared the result: with a null format nothing is written, so the
// return is false.
bool FormatTime(bool parsed, std::int64_t time, const char* format, CString& result) {
  if (!parsed) return false;
  if (format != nullptr) {
    std::tm fields{};
    if (!qs::common::dates::TimeToLocalFields(time, fields))
      throw std::invalid_argument("the time value has no local date");
    char buffer[128];
    // strftime returns 0 when the text does not fit the buffer, which leaves the result empty and
    // the return false.
    const size_t n = std::strftime(buffer, sizeof buffer, format, &fields);
    result.assign(buffer, n);
  }
  return !result.empty();
}

}  // namespace

// Callers pass these indexes as layout numbers, so the order must stay. Entry 0 has no format, and
// the range checks in both reformatting functions must follow the table if it grows.
const char* const kDateTextLayouts[12] = {nullptr,
                                          "%Y%m%d %H%M%S",
                                          "%Y%m%d",
                                          "%m-%d-%Y",
                                          "%m-%d-%Y %H:%M:%S",
                                          "%d-%m-%Y",
                                          "%d-%m-%Y %H:%M:%S",
                                          "%Y-%m-%d",
                                          "%Y-%m-%d %H:%M:%S",
                                          "%Y-%d-%m",
                                          "%Y-%d-%m %H:%M:%S",
                                          "%Y%m%d %H%M"};

int ClampOrDefault(int value, int low, int high, int defaultValue) {
  return value >= low && value <= high ? value : defaultValue;
}

bool ParseDateTimeText(const CStringW& text, std::int64_t& time) {
  return ParseWithOrder(text, LocaleDateOrder(), time);
}

// The locale plays no part here: 03/04/2020 is 4 March, while ParseDateTimeText gives 3 April to a
// user with day/month/year.
bool ParseDateTimeTextA(const CString& text, std::int64_t& time) {
  return ParseWithOrder(qs::platform::Utf8ToUtf16(text), kMonthDayYear, time);
}

bool FormatDateText(const CStringW& text, const char* format, CString& result) {
  result.clear();
  std::int64_t time = 0;
  const bool parsed = ParseDateTimeText(text, time);
  return FormatTime(parsed, time, format, result);
}

// The text and the result must be different strings, since the result is cleared before the text
// is read.
bool FormatDateTextA(const CString& text, const char* format, CString& result) {
  result.clear();
  std::int64_t time = 0;
  const bool parsed = ParseDateTimeTextA(text, time);
  return FormatTime(parsed, time, format, result);
}

bool ReformatDateText(const CStringW& text, int layout, CString& result) {
  // An unknown layout number hands back the input text with false; a failed parse also returns
  // false but leaves the result empty.
  if (layout < 1 || layout > 11) {
    result = qs::platform::Utf16ToUtf8(text);
    return false;
  }
  return FormatDateText(text, kDateTextLayouts[layout], result);
}

bool ReformatDateTextA(const CString& text, int layout, CString& result) {
  if (layout < 1 || layout > 11) {
    result = text;
    return false;
  }
  return FormatDateTextA(text, kDateTextLayouts[layout], result);
}

// Pads with zeros and checks no ranges: 2024, 3, 5, 7, 8, 9 gives D:20240305070809.
bool MakePdfDateString(int year, int month, int day, int hour, int minute, int second,
                       CString& result) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "D:%04d%02d%02d%02d%02d%02d", year, month, day, hour, minute,
                second);
  result = buffer;
  return true;
}
