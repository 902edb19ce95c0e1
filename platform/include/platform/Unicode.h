#pragma once
// Conversions between UTF-8 and UTF-16, the platform's stand-in for the code-page calls.
// Malformed input never fails: an invalid UTF-8 sequence and a lone surrogate each become
// U+FFFD.

#include <platform/Export.h>
#include <platform/Strings.h>

namespace qs::platform {

QS_PLATFORM_API CStringW Utf8ToUtf16(std::string_view utf8);
QS_PLATFORM_API CString Utf16ToUtf8(std::u16string_view utf16);

// Decodes one code point at `pos` and advances it; U+FFFD for a malformed sequence
// (which consumes one byte, or the maximal invalid prefix).
QS_PLATFORM_API char32_t DecodeUtf8(std::string_view utf8, size_t& pos);
// Decodes one code point of UTF-16 at `pos` and advances it: a surrogate pair is one code
// point, a lone surrogate U+FFFD.
QS_PLATFORM_API char32_t DecodeUtf16(std::u16string_view utf16, size_t& pos);
QS_PLATFORM_API void AppendUtf8(CString& out, char32_t cp);
QS_PLATFORM_API void AppendUtf16(CStringW& out, char32_t cp);

}  // namespace qs::platform
