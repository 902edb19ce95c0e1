/*
 * Reads date texts of the form "D:" plus 14 digits, turns them into 64-bit times and writes dates
 * and times in the user's locale patterns. ReadFields cuts the text at fixed positions, then
 * fields outside their range are replaced or clamped before they reach LocalFieldsToTime or a
 * short-date writer. The fields are taken as local time, and nothing after the seconds is read.
 * Conversions to a time value can throw std::invalid_argument.
 */
#include <common/PdfDate.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <common/RegularExpression.h>
#include <platform/Locale.h>
#include <platform/Unicode.h>

#include "LocalTime.h"

namespace {

using qs::platform::LocaleItem;

// Holds the numbers as read, possibly 0 or out of range; callers correct them before use.
struct PdfDateFields {
  int year, month, day, hour, minute, second;
};

// The leading decimal number (as atoi reads it) of the characters at pos..pos+length.
int FieldAt(const CString& text, size_t pos, size_t length) {
  // Text that ends too early gives 0; without this test substr would throw for a position beyond
  // the end.
  if (pos >= text.size()) return 0;
  return std::atoi(text.substr(pos, length).c_str());
}

// The first two characters are skipped: "D:20240315103000" gives 2024, 3, 15, 10, 30 and 0.
PdfDateFields ReadFields(const CString& text) {
  return {FieldAt(text, 2, 4),  FieldAt(text, 6, 2),  FieldAt(text, 8, 2),
          FieldAt(text, 10, 2), FieldAt(text, 12, 2), FieldAt(text, 14, 2)};
}

int CurrentLocalYear() {
  std::tm now{};
  if (!qs::common::dates::TimeToLocalFields(qs::common::dates::CurrentTime(), now)) return 1970;
  return now.tm_year + 1900;
}

// The format must hold exactly one conversion, for an int.
void Append(CString& out, const char* format, int value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}

// The length of the run of equal characters at pos.
size_t RunLength(const CString& text, size_t pos) {
  size_t end = pos;
  while (end < text.size() && text[end] == text[pos]) ++end;
  return end - pos;
}

bool LocaleText(LocaleItem item, CString& out, int index = 0) {
  return qs::platform::GetUserLocaleInfoA(item, out, index);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must lie in 1 to 12, because it indexes the table; FormatPdfDateWith corrects it
// beforehand.
int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The day of the week, 1 Sunday to 7 Saturday, of a date of the Gregorian calendar.
int DayOfWeek(int year, int month, int day) {
  // Days from 1970-01-01 (a Thursday), after the civil-from-days algorithm.
  const int y = year - (month <= 2 ? 1 : 0);
  // y counts years that start in March, which puts the leap day at the end of the year. Taking 399
  // off a negative y makes the division round down, so yearOfEra stays within 0 to 399.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  // The fraction gives the days before a month counted from March: April is month 1 and gives 155
  // / 5 = 31, May is month 2 and gives 308 / 5 = 61.
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days, and 719468 days lie between 1 March of year 0 and
  // 1970-01-01. For 2024-03-15 this is 5 * 146097 + 8780 - 719468 = 19797.
  const long days = static_cast<long>(era) * 146097 + dayOfEra - 719468;
  // Adding 7 keeps days before 1970 from giving a negative result, and 4 stands for the Thursday
  // of day 0. Day 19797 leaves 1, and 12 % 7 = 5 is a Friday, returned as 6.
  const long weekday = ((days % 7) + 7 + 4) % 7;  // 0 Sunday
  return static_cast<int>(weekday) + 1;
}

// FormatPdfDate with either short-date writer.
bool FormatPdfDateWith(const CString& pdfDate, CString& out,
                       void (*formatDate)(CString&, int, int, int, int)) {
  out.clear();
  if (!IsPdfDateText(pdfDate)) return false;
  PdfDateFields f = ReadFields(pdfDate);
  // A field out of range falls back to its default instead of failing the call: month 13 becomes
  // January.
  f.month = InRangeOrDefault(f.month, 1, 12, 1);
  f.day = InRangeOrDefault(f.day, 1, 31, 1);
  f.hour = InRangeOrDefault(f.hour, 0, 23, 0);
  f.minute = InRangeOrDefault(f.minute, 0, 59, 0);
  f.second = InRangeOrDefault(f.second, 0, 59, 0);
  char buffer[128];
  // Years up to 1899 bypass the locale and get no padding: "D:18500704090500" gives "7/4/1850
  // 9:5:0".
  if (f.year <= 1899) {
    std::snprintf(buffer, sizeof buffer, "%d/%d/%d %d:%d:%d", f.month, f.day, f.year, f.hour,
                  f.minute, f.second);
    out = buffer;
    return true;
  }
  // A calendar date exists when its day lies within its month (the year has four digits).
  const bool possible = f.day <= DaysInMonth(f.year, f.month);
  CString date;
  // A date such as 31 April is still written from its numbers. The weekday -1 makes the writer
  // leave out day names, and the time part stays "Invalid DateTime".
  formatDate(date, f.year, f.month, possible ? DayOfWeek(f.year, f.month, f.day) : -1, f.day);
  CString time = "Invalid DateTime";
  if (possible) {
    std::tm fields{};
    fields.tm_year = f.year - 1900;
    fields.tm_mon = f.month - 1;
    fields.tm_mday = f.day;
    fields.tm_hour = f.hour;
    fields.tm_min = f.minute;
    fields.tm_sec = f.second;
    // tm_wday counts from 0 for Sunday, DayOfWeek from 1.
    fields.tm_wday = DayOfWeek(f.year, f.month, f.day) - 1;
    time.assign(buffer, std::strftime(buffer, sizeof buffer, "%X", &fields));
  }
  out = date + " " + time;
  return true;
}

}  // namespace

int ClampInt(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

double ClampDouble(double value, double low, double high) {
  return value < low ? low : (value > high ? high : value);
}

// Differs from ClampInt in what a bad value becomes: 13 in 1 to 12 with default 1 gives 1 here,
// while ClampInt gives 12.
int InRangeOrDefault(int value, int low, int high, int defaultValue) {
  return value < low || value > high ? defaultValue : value;
}

double InRangeOrDefaultDouble(double value, double low, double high, double defaultValue) {
  return value < low || value > high ? defaultValue : value;
}

// The expression is built by the first call and never deleted, so it can still be used while the
// process shuts down.
bool IsPdfDateText(const CString& text) {
  static CRegularExpression* pattern = [] {
    auto* expression = new CRegularExpression;  // compiled once, kept for the process
    expression->CompileNoCase("D:\\d{14}");
    return expression;
  }();
  return pattern->IsMatch(text, 0);
}

// Text that is not a date gives the fallback. Otherwise each bad field is replaced on its own, and
// a day beyond its month carries over, so 31 April becomes 1 May.
void PdfDateToTime64(std::int64_t& time, const CString& pdfDate, std::int64_t fallback) {
  if (!IsPdfDateText(pdfDate)) {
    time = fallback;
    return;
  }
  PdfDateFields f = ReadFields(pdfDate);
  const int thisYear = CurrentLocalYear();
  // Years before 1970 or later than next year are taken as wrong and become the current year.
  f.year = InRangeOrDefault(f.year, 1970, thisYear + 1, thisYear);
  f.month = InRangeOrDefault(f.month, 1, 12, 1);
  f.day = InRangeOrDefault(f.day, 1, 31, 1);
  f.hour = InRangeOrDefault(f.hour, 0, 23, 0);
  f.minute = InRangeOrDefault(f.minute, 0, 59, 0);
  f.second = InRangeOrDefault(f.second, 0, 59, 0);
  time = qs::common::dates::LocalFieldsToTime(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

// Only empty text is special and gives the current time. Other text is not checked against the
// pattern: unreadable fields become 0 and are then clamped, so "abc" gives 1 January 1970,
// 00:00:00.
void PdfDateToTime64Clamped(std::int64_t& time, const CString& pdfDate) {
  if (pdfDate.empty()) {
    time = qs::common::dates::CurrentTime();
    return;
  }
  const PdfDateFields f = ReadFields(pdfDate);
  time = qs::common::dates::LocalFieldsToTime(
      ClampInt(f.year, 1970, 2050), ClampInt(f.month, 1, 12), ClampInt(f.day, 1, 31),
      ClampInt(f.hour, 0, 23), ClampInt(f.minute, 0, 59), ClampInt(f.second, 0, 59));
}

// Returns true whenever it returns; a time the system cannot convert leaves through the exception
// of LocalFieldsToTime.
bool TimeRecToTime64(const ASTimeRec& record, std::int64_t& time) {
  // The year range is the date parser's: a cap at 2030 would make every later file date
  // equal.
  time = qs::common::dates::LocalFieldsToTime(
      ClampInt(record.year, 1970, 3000), ClampInt(record.month, 1, 12),
      ClampInt(record.date, 1, 31), ClampInt(record.hour, 0, 23), ClampInt(record.minute, 0, 59),
      ClampInt(record.second, 0, 59));
  return true;
}

void GetCurrentTimeRec(ASTimeRec& record) {
  record = ASTimeRec{};
  std::tm now{};
  if (!qs::common::dates::TimeToLocalFields(qs::common::dates::CurrentTime(), now)) {
    // Marks an unknown time: the clock fields are -1 while the date fields stay 0.
    record.hour = record.minute = record.second = -1;
    return;
  }
  record.year = static_cast<ASInt16>(now.tm_year + 1900);
  record.month = static_cast<ASInt16>(now.tm_mon + 1);
  record.date = static_cast<ASInt16>(now.tm_mday);
  // day is the weekday, 0 for Sunday; the day of the month is in date.
  record.day = static_cast<ASInt16>(now.tm_wday);
  record.hour = static_cast<ASInt16>(now.tm_hour);
  record.minute = static_cast<ASInt16>(now.tm_min);
  record.second = static_cast<ASInt16>(now.tm_sec);
}

bool FormatPdfDate(const CString& pdfDate, CString& out) {
  return FormatPdfDateWith(pdfDate, out, &FormatLocalShortDate);
}

bool FormatPdfDateLongYear(const CString& pdfDate, CString& out) {
  return FormatPdfDateWith(pdfDate, out, &FormatLocalShortDateLongYear);
}

// Walks the locale's pattern, where a run of M, d or y picks the form and other characters are
// copied. For 5 March 2024, "dd/MM/yyyy" gives "05/03/2024". dayOfWeek runs from 1 for Sunday to
// 7; any other value leaves day names out.
void FormatLocalShortDate(CString& out, int year, int month, int dayOfWeek, int day) {
  out.clear();
  CString pattern;
  if (LocaleText(LocaleItem::ShortDatePattern, pattern)) {
    for (size_t i = 0; i < pattern.size();) {
      const char c = pattern[i];
      if (c != 'M' && c != 'd' && c != 'y') {
        out += c;
        ++i;
        continue;
      }
      const size_t run = RunLength(pattern, i);
      i += run;
      CString name;
      if (c == 'M') {
        if (run == 1) Append(out, "%d", month);
        if (run == 2) Append(out, "%02d", month);
        if (run == 3 && LocaleText(LocaleItem::AbbrevMonthName, name, month)) out += name;
        if (run == 4 && LocaleText(LocaleItem::MonthName, name, month)) out += name;
      } else if (c == 'd') {
        // The locale counts days from Monday (1) to Sunday (7); dayOfWeek from Sunday (1).
        const int localeDay = dayOfWeek == 1 ? 7 : dayOfWeek - 1;
        const bool known = dayOfWeek >= 1 && dayOfWeek <= 7;
        if (run == 1) Append(out, "%d", day);
        if (run == 2) Append(out, "%02d", day);
        if (run == 3 && known && LocaleText(LocaleItem::AbbrevDayName, name, localeDay))
          out += name;
        if (run == 4 && known && LocaleText(LocaleItem::DayName, name, localeDay)) out += name;
      } else {
        if (run == 1) Append(out, "%d", year % 10);
        if (run == 2) Append(out, "%02d", year % 100);
        if (run == 4) Append(out, "%d", year);
      }
    }
  }
  // Reached when the locale has no pattern or the pattern produced nothing; the order is then
  // month, day, year.
  if (out.empty()) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%02d", month, day, year);
    out = buffer;
  }
}

// Keeps the order and separators of the locale but ignores run lengths: "M/d/yy" gives
// "03/05/2024" for 5 March 2024. The weekday parameter is there so that FormatPdfDateWith can take
// either writer.
void FormatLocalShortDateLongYear(CString& out, int year, int month, int /*dayOfWeek*/, int day) {
  out.clear();
  CString pattern;
  if (LocaleText(LocaleItem::ShortDatePattern, pattern)) {
    for (size_t i = 0; i < pattern.size();) {
      const char c = pattern[i];
      if (c != 'M' && c != 'd' && c != 'y') {
        out += c;
        ++i;
        continue;
      }
      i += RunLength(pattern, i);
      if (c == 'M') Append(out, "%02d", month);
      if (c == 'd') Append(out, "%02d", day);
      if (c == 'y') Append(out, "%d", year);
    }
  }
  if (out.empty()) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", month, day, year);
    out = buffer;
  }
}

// Fills the locale's time pattern. When the system cannot compute local fields, a pattern still
// gets -1 for each number, while the fallback without a pattern throws.
void FormatLocalTime(CString& out, std::int64_t time) {
  out.clear();
  std::tm fields{};
  const bool known = qs::common::dates::TimeToLocalFields(time, fields);
  const int hour = known ? fields.tm_hour : -1;
  // Midnight and noon both read 12, and 13 reads 1.
  const int hour12 = known ? (hour % 12 == 0 ? 12 : hour % 12) : -1;
  const int minute = known ? fields.tm_min : -1;
  const int second = known ? fields.tm_sec : -1;
  CString pattern;
  if (LocaleText(LocaleItem::TimePattern, pattern)) {
    for (size_t i = 0; i < pattern.size();) {
      const char c = pattern[i];
      if (std::strchr("Hhmst", c) == nullptr) {
        out += c;
        ++i;
        continue;
      }
      const size_t run = RunLength(pattern, i);
      i += run;
      // Runs of three or more letters write nothing.
      if (run > 2) continue;
      const char* format = run == 1 ? "%d" : "%02d";
      if (c == 'H') Append(out, format, hour);
      if (c == 'h') Append(out, format, hour12);
      if (c == 'm') Append(out, format, minute);
      if (c == 's') Append(out, format, second);
      if (c == 't') {
        CStringW designator;
        qs::platform::GetUserLocaleInfo(
            known && hour < 12 ? LocaleItem::AmDesignator : LocaleItem::PmDesignator, designator);
        if (run == 2) {
          out += qs::platform::Utf16ToUtf8(designator);
        } else if (!designator.empty()) {
          // A single t writes only the first character of the designator. DecodeUtf8 moves pos
          // past it, so a character of several bytes is not split.
          size_t pos = 0;
          const CString text = qs::platform::Utf16ToUtf8(designator);
          qs::platform::DecodeUtf8(text, pos);
          out += text.substr(0, pos);
        }
      }
    }
  }
  if (out.empty()) {
    // strftime must not run on fields that were never filled in.
    if (!known) throw std::invalid_argument("the time value has no local time");
    char buffer[128];
    out.assign(buffer, std::strftime(buffer, sizeof buffer, "%X", &fields));
  }
}
