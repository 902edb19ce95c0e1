/*
 * Fetches texts by number from the resource string table as UTF-8 and fills in placeholders.
 */
#include <common/StringTable.h>

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <string>

#include <platform/Unicode.h>
#include <resources/StringTable.h>

CString LoadStringResource(std::uint32_t number) {
  const char16_t* text = FindStringResource(number);
  // An empty entry counts as missing and gets the fallback text.
  if (text != nullptr && *text != u'\0') return qs::platform::Utf16ToUtf8(text);
  char fallback[48];
  // The number is shown as signed, so 4294967295 appears as -1.
  std::snprintf(fallback, sizeof fallback, "Application Error: %" PRId32,
                static_cast<std::int32_t>(number));
  return fallback;
}

// Replaces %d and %s by the values in turn: "%d of %s" with 3 and "x" gives "3 of x". Digits after
// the percent sign are skipped and do not choose a value. Once the values run out, later
// placeholders stay as they are.
CString LoadStringFilled(std::uint32_t number, std::initializer_list<CFillValue> values) {
  const CString format = LoadStringResource(number);
  CString out;
  auto value = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && value != values.end()) {
      size_t end = i + 1;
      while (end < format.size() && std::isdigit(static_cast<unsigned char>(format[end]))) ++end;
      if (end < format.size() && (format[end] == 'd' || format[end] == 's')) {
        out += (value++)->Text;
        i = end;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}
