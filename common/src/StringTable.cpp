#include <common/StringTable.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include <platform/Unicode.h>
#include <resources/StringTable.h>

CString LoadStringResource(std::uint32_t number) {
  const char16_t* text = FindStringResource(number);
  if (text != nullptr && *text != u'\0') return qs::platform::Utf16ToUtf8(text);
  char fallback[48];
  std::snprintf(fallback, sizeof fallback, "Application Error: %" PRId32,
                static_cast<std::int32_t>(number));
  return fallback;
}

CString LoadStringFilled(std::uint32_t number, std::initializer_list<int> values) {
  CString format = LoadStringResource(number);
  size_t from = 0;
  for (int value : values) {
    const size_t at = format.find("%d", from);
    if (at == CString::npos) break;
    const std::string digits = std::to_string(value);
    format.replace(at, 2, digits);
    from = at + digits.size();
  }
  return format;
}
