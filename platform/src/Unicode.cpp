/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. The decoders read at a position
 * and move it past what they consumed, and the appenders write the resulting code point in the
 * other encoding; the two whole-string functions loop over such a pair. Malformed input never
 * stops a conversion: it becomes U+FFFD.
 */
#include <platform/Unicode.h>

namespace qs::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// `pos` must be below the size on entry. It advances by at least one byte even on bad input, so
// callers' loops end.
char32_t DecodeUtf8(std::string_view s, size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int need = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  size_t p = pos + 1;
  for (int i = 0; i < need; ++i, ++p) {
    if (p >= s.size() || !IsContinuation(static_cast<unsigned char>(s[p]))) {
      pos = p;  // the maximal invalid prefix stands for one replacement character
      return kReplacement;
    }
    cp = (cp << 6) | (static_cast<unsigned char>(s[p]) & 0x3F);
  }
  pos = p;
  // Catches what the lead byte lets through: E0 80 80 decodes to 0, below the minimum 0x800 for
  // three bytes.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

void AppendUtf8(CString& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUtf16(CStringW& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 leaves 0xF600, which splits into the pair D83D DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

CStringW Utf8ToUtf16(std::string_view utf8) {
  CStringW out;
  // Enough for any input, as no sequence yields more UTF-16 units than it has bytes.
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) AppendUtf16(out, DecodeUtf8(utf8, pos));
  return out;
}

char32_t DecodeUtf16(std::u16string_view utf16, size_t& pos) {
  char32_t cp = utf16[pos++];
  // A high surrogate joins only with a low one right after it; a lone surrogate becomes U+FFFD and
  // the unit after it is read separately.
  if (cp >= 0xD800 && cp <= 0xDBFF && pos < utf16.size() && utf16[pos] >= 0xDC00 &&
      utf16[pos] <= 0xDFFF)
    return 0x10000 + ((cp - 0xD800) << 10) + (utf16[pos++] - 0xDC00);
  return cp >= 0xD800 && cp <= 0xDFFF ? kReplacement : cp;
}

CString Utf16ToUtf8(std::u16string_view utf16) {
  CString out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size();) AppendUtf8(out, DecodeUtf16(utf16, i));
  return out;
}

}  // namespace qs::platform
