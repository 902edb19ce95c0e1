#pragma once
// Date and time texts written as three numbers separated by "/" and a time
// ("12/31/2021 23:59:58"): reading them in the user's date order, writing them in fixed
// layouts, and the PDF date text.
//
// Time values are 64-bit counts of seconds since 1970-01-01 00:00 UTC, built from local
// calendar fields (the process's time zone, daylight saving decided by the system).

#include <cstdint>

#include <platform/Strings.h>

// The value when it lies in low..high, else the default.
int ClampOrDefault(int value, int low, int high, int defaultValue);

// Finds "n/n/n h:m:s" anywhere in the text (numbers of 1 to 4 digits, the time required)
// and sets the time value. The three numbers are read in the user's date order (month/day/
// year, day/month/year or year/month/day), then repaired: a month of 13 to 31 reads the
// numbers as day/month/year, a month above 31 as year/month/day. Two-digit years below 50
// are 20xx, from 50 on 19xx. Out-of-range fields take defaults (year 1970..3000 else 2010,
// month and day else 1, hour, minute and second else 0); a day beyond the month's length
// carries into the next month. False, with the value untouched, when there is no such text.
bool ParseDateTimeText(const CStringW& text, std::int64_t& time);
// The same for UTF-8 text, always reading month/day/year first.
bool ParseDateTimeTextA(const CString& text, std::int64_t& time);

// The parsed date formatted by strftime in local time (up to 127 characters; a longer or
// missing format gives an empty result). True when the result is not empty.
bool FormatDateText(const CStringW& text, const char* format, CString& result);
bool FormatDateTextA(const CString& text, const char* format, CString& result);

// Layouts 1 to 11 of ReformatDateText.
extern const char* const kDateTextLayouts[12];
// The text in layout 1 "%Y%m%d %H%M%S", 2 "%Y%m%d", 3 "%m-%d-%Y", 4 "%m-%d-%Y %H:%M:%S",
// 5 "%d-%m-%Y", 6 "%d-%m-%Y %H:%M:%S", 7 "%Y-%m-%d", 8 "%Y-%m-%d %H:%M:%S", 9 "%Y-%d-%m",
// 10 "%Y-%d-%m %H:%M:%S" or 11 "%Y%m%d %H%M". Any other layout: the result is the text
// itself and false.
bool ReformatDateText(const CStringW& text, int layout, CString& result);
bool ReformatDateTextA(const CString& text, int layout, CString& result);

// "D:YYYYMMDDHHmmSS" from the fields; always true.
bool MakePdfDateString(int year, int month, int day, int hour, int minute, int second,
                       CString& result);
