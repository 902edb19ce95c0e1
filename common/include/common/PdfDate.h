#pragma once
// PDF dates ("D:YYYYMMDDHHmmSS..."), the host's time records and dates shown in the user's
// locale patterns.
//
// Time values are 64-bit counts of seconds since 1970-01-01 00:00 UTC, made from local
// calendar fields. The converters throw std::invalid_argument when the system cannot convert
// the fields (which the clamping makes practically impossible on 64-bit Linux).

#include <cstdint>

#include <host/HostTypes.h>
#include <platform/Strings.h>

// low when value < low, high when value > high, else the value.
int ClampInt(int value, int low, int high);
double ClampDouble(double value, double low, double high);
// The default when value < low or value > high, else the value.
int InRangeOrDefault(int value, int low, int high, int defaultValue);
double InRangeOrDefaultDouble(double value, double low, double high, double defaultValue);

// True when the text holds "D:" (either case) followed by 14 digits anywhere.
bool IsPdfDateText(const CString& text);

// The local time of a PDF date; the fields are read from the start of the text (year at 2,
// then month, day, hour, minute, second). A text that is not a PDF date gives the fallback.
// A year outside 1970 to next year becomes this year; other fields out of range take 1 (month,
// day) or 0.
void PdfDateToTime64(std::int64_t& time, const CString& pdfDate, std::int64_t fallback);
// An empty text gives the current time; otherwise the fields, read without testing the
// text's form, are clamped (year 1970-2050) and converted.
void PdfDateToTime64Clamped(std::int64_t& time, const CString& pdfDate);

// The local time of a host time record: year clamped to 1970-3000 (the date parser's range),
// month 1-12, day 1-31, hour 0-23, minute and second 0-59; milliseconds, day of the week and
// GMT offset are not read. True.
bool TimeRecToTime64(const ASTimeRec& record, std::int64_t& time);
// The record of the current local time (day of the week 0 Sunday to 6 Saturday; millisecond
// and GMT offset 0). When the local time cannot be computed, the date fields are 0 and hour,
// minute and second -1.
void GetCurrentTimeRec(ASTimeRec& record);

// A PDF date as the user's short date, a blank and the time ("%X"); "Invalid DateTime" in
// place of the time for a date that does not exist (31 April). A year up to 1899 gives
// "month/day/year hour:minute:second". False (and an empty output) when the text is not a
// PDF date.
bool FormatPdfDate(const CString& pdfDate, CString& out);
// The same with the date written by FormatLocalShortDateLongYear.
bool FormatPdfDateLongYear(const CString& pdfDate, CString& out);

// The date in the user's short-date pattern: d, dd (day), ddd, dddd (day name, by the day of
// the week 1 Sunday to 7 Saturday; nothing for -1), M, MM (month), MMM, MMMM (month name),
// y (year mod 10), yy (year mod 100, two digits), yyyy (year); other characters are copied.
// Without a pattern or output: "MM/DD/YYYY" with zero-padded month and day.
void FormatLocalShortDate(CString& out, int year, int month, int dayOfWeek, int day);
// The same pattern with every run of M and d as two digits and every run of y as the year.
void FormatLocalShortDateLongYear(CString& out, int year, int month, int dayOfWeek, int day);
// The local time of a value in the user's time pattern: H, HH, h, hh (12-hour clock), m, mm,
// s, ss, t (the designator's first character), tt (the designator). Without a pattern or
// output: strftime's "%X".
void FormatLocalTime(CString& out, std::int64_t time);
