#pragma once
// The texts the system shows to users, loaded by number from the plug-in's string table.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

#include <platform/Strings.h>

// The text of that number from the string table, in the ANSI code page (UTF-8); when the
// table has no such text, or an empty one, "Application Error: %d" filled with the number
// as a signed decimal.
CString LoadStringResource(std::uint32_t number);

// A value that fills a conversion of a string-table text: a text as it is, or a whole number
// in decimal. It converts implicitly, so that a list of values reads {name, count}.
class CFillValue {
 public:
  CFillValue(const CString& text) : Text(text) {}
  CFillValue(const char* text) : Text(text) {}
  template <typename Number, std::enable_if_t<std::is_integral_v<Number>, int> = 0>
  CFillValue(Number number) : Text(std::to_string(number)) {}

  CString Text;
};

// That text with its conversions filled in order with `values`: each %d or %s, with or
// without a width (%2d), takes the next value as it is, its width ignored. The table's
// formats hold C conversions; what is left over (conversions past the last value, other
// characters after a %) stays as written, and no value is read again as a format.
CString LoadStringFilled(std::uint32_t number, std::initializer_list<CFillValue> values);
