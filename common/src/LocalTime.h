#pragma once
// Local calendar fields and 64-bit time values (seconds since 1970-01-01 00:00 UTC), through
// the C library's local-time conversions (the TZ setting; daylight saving decided by the
// system). Private to the date routines.

#include <cstdint>
#include <ctime>
#include <stdexcept>

namespace qs::common::dates {

// The time value of local calendar fields; fields beyond their range carry over (the 31st
// of April is the 1st of May). Throws std::invalid_argument when the system cannot convert
// them.
inline std::int64_t LocalFieldsToTime(int year, int month, int day, int hour, int minute,
                                      int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  fields.tm_wday = -1;  // mktime sets it on success: -1 is also a valid time value
  const std::time_t value = std::mktime(&fields);
  if (value == static_cast<std::time_t>(-1) && fields.tm_wday == -1)
    throw std::invalid_argument("the local date and time cannot be converted");
  return static_cast<std::int64_t>(value);
}

// The local calendar fields of a time value; false when the system cannot compute them.
inline bool TimeToLocalFields(std::int64_t value, std::tm& fields) {
  const std::time_t time = static_cast<std::time_t>(value);
  return localtime_r(&time, &fields) != nullptr;
}

inline std::int64_t CurrentTime() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace qs::common::dates
