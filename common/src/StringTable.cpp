#include <common/StringTable.h>

#include <cinttypes>
#include <cstdio>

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
