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

// UTF-16 surrogates, for code that keeps a lone surrogate as it is rather than as U+FFFD.
constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
// The code point of a high surrogate and the low surrogate after it.
constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}
// The surrogates of a code point above U+FFFF.
constexpr char16_t HighSurrogateOf(char32_t cp) {
  return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
}
constexpr char16_t LowSurrogateOf(char32_t cp) {
  return static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
}
// True when a high surrogate followed by a low one starts at `pos`.
constexpr bool IsSurrogatePairAt(std::u16string_view text, size_t pos) {
  return pos + 1 < text.size() && IsHighSurrogate(text[pos]) && IsLowSurrogate(text[pos + 1]);
}

}  // namespace qs::platform
