#pragma once
// The user's locale settings for dates and times: the date order, the short-date and time
// patterns, the month and day names and the morning and afternoon designators.
//
// The answers come from ICU for the user's locale (ICU's default locale, which follows
// LC_ALL, LC_MESSAGES and LANG). ICU's patterns are rewritten into the pattern letters the
// system's date routines walk:
//   short date: d dd (day), ddd dddd (day name), M MM (month), MMM MMMM (month name),
//               y (year in the decade), yy (two digits), yyyy (the full year)
//   time:       h hh (12-hour clock), H HH (24-hour clock), m mm, s ss, t tt (designator)
// Other characters are literal text.
//
// An override replaces the user's locale for the whole process: tests use the fixed
// profiles "en-US", "de-DE" and "ISO", whose answers never change with the ICU version;
// any other name is an ICU locale whose data is used.
//
// ICU's data is read through the Unicode module (platform/UnicodeModule.h): a question that
// needs it throws std::runtime_error, with the loader's reason, when the module cannot be
// loaded.

#include <platform/Export.h>
#include <platform/Strings.h>

namespace qs::platform {

enum class LocaleItem {
  DateOrder,         // "0" month/day/year, "1" day/month/year, "2" year/month/day
  ShortDatePattern,  // e.g. "M/d/yyyy"
  TimePattern,       // e.g. "h:mm:ss tt", with seconds
  MonthName,         // index 1 (January) to 12
  AbbrevMonthName,   // index 1 (January) to 12
  DayName,           // index 1 (Monday) to 7 (Sunday)
  AbbrevDayName,     // index 1 (Monday) to 7 (Sunday)
  AmDesignator,      // before noon
  PmDesignator,      // from noon on
};

// The setting for the user's locale. `index` selects a month or a day for the name items
// and is ignored otherwise. False (and `out` empty) for an index out of range or an answer
// the locale does not have.
QS_PLATFORM_API bool GetUserLocaleInfo(LocaleItem item, CStringW& out, int index = 0);
// The same in UTF-8.
QS_PLATFORM_API bool GetUserLocaleInfoA(LocaleItem item, CString& out, int index = 0);

// Replaces the user's locale by a fixed profile ("en-US", "de-DE", "ISO") or an ICU locale
// name ("fr_FR", "ja-JP"); null or "" goes back to the user's locale. False, with nothing
// changed, for a name ICU has no data for.
QS_PLATFORM_API bool SetUserLocaleOverride(const char* name);

// Changes one answer of the override (starting from the fixed profile "en-US" when there
// is none), e.g. to try a short-date pattern no profile has. False for an index out of range.
QS_PLATFORM_API bool SetUserLocaleOverrideItem(LocaleItem item, const CStringW& value,
                                               int index = 0);

// A number that grows whenever the locale answers may have changed (each override), so a
// caller that keeps an answer for the rest of the process can tell when to read it again.
QS_PLATFORM_API unsigned UserLocaleGeneration();

}  // namespace qs::platform
