/*
 * Turns text into other forms: MD5 digests as text, PDF strings as UTF-8 or UTF-16, and fields
 * escaped for CSV, character references, URLs and XML; it also reads hex colors. The digest
 * functions bring their input to plain bytes and share DigestChunk. The readers of PDF strings
 * clear their output first and turn a host error that is not fatal into false. Several escapers
 * come in a narrow and a wide form, and the two do not always give the same result for the same
 * text.
 */
#include <common/TextDigest.h>

#include <common/HostErrors.h>

#include <unicode/uchar.h>

#include <cstdio>
#include <cstring>

#include <common/Escaping.h>
#include <common/HostText.h>
#include <common/NorrMD5.h>
#include <platform/Unicode.h>

namespace {

bool DigestChunk(const void* bytes, std::size_t count, CString& out) {
  out.clear();
  CNorrMD5 md5;
  md5.HashChunk(bytes, count);
  md5.FinishDigestText(out);
  return !out.empty();
}

bool IsAsciiAlnum(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

bool IsCharRefKept(char32_t c) {
  return IsAsciiAlnum(c) ||
         (c < 0x80 && std::strchr("?,!+-[]. \"'():", static_cast<int>(c)) && c != 0);
}

bool IsUrlKept(char32_t c) {
  return IsAsciiAlnum(c) ||
         (c < 0x80 && c != 0 && std::strchr(",+;/?:@=#&._$*'()", static_cast<int>(c)) != nullptr);
}

CString Reference(char32_t c) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "&#%u;", static_cast<unsigned>(c));
  return buffer;
}

// The four bytes hold the percent sign, two lower-case digits and the terminator.
void AppendPercent(CString& out, unsigned char byte) {
  char buffer[4];
  std::snprintf(buffer, sizeof buffer, "%%%02x", byte);
  out += buffer;
}

// The leading hex digits (at most two) of a pair, as strtol reads "0x" and the pair.
unsigned HexPair(const char* pair) {
  unsigned value = 0;
  for (int i = 0; i < 2; ++i) {
    const char c = pair[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

bool TextDigestMD5A(const CString& text, CString& out) {
  return DigestChunk(text.data(), text.size(), out);
}

// Hashes the units low byte first on every machine, so digests agree between platforms. "A" is
// hashed as 41 00 and therefore differs from TextDigestMD5A of the same text.
bool TextDigestMD5(const CStringW& text, CString& out) {
  CString bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return DigestChunk(bytes.data(), bytes.size(), out);
}

bool DataDigestMD5(const void* bytes, std::size_t count, CString& out) {
  // Null with a count of zero passes and is hashed as empty input.
  if (bytes == nullptr && count > 0) {
    out.clear();
    return false;
  }
  return DigestChunk(bytes, count, out);
}

CString& FormatDigestHex(const unsigned char digest[16], CString& out, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  out.clear();
  for (int i = 0; i < 16; ++i) {
    out += digits[digest[i] >> 4];
    out += digits[digest[i] & 0xF];
  }
  return out;
}

// The second byte is read only when the first is 0xFE, so an empty string is not read past its
// terminator.
bool IsUtf16BeText(const char* bytes) {
  return bytes != nullptr && static_cast<unsigned char>(bytes[0]) == 0xFE &&
         static_cast<unsigned char>(bytes[1]) == 0xFF;
}

// Returns false for null, for a text that is too long, for a host error that is not fatal and for
// an empty result. In all these cases the output is empty.
bool PdfTextToHostString(const char* pdText, CString& out) {
  out.clear();
  if (pdText == nullptr) return false;
  std::size_t byteLength = 0;
  if (IsUtf16BeText(pdText)) {
    // UTF-16 text has zero bytes inside its characters ("A" is 00 41), so the end is a unit with
    // both bytes zero. The byte order mark is counted as a unit.
    std::size_t units = 0;
    while (pdText[2 * units] != 0 || pdText[2 * units + 1] != 0) ++units;
    // Equals the limit of 4028 bytes in the other branch, at two bytes a unit.
    if (units >= 2014) return false;
    byteLength = 2 * units;
  } else {
    byteLength = std::strlen(pdText);
    if (byteLength >= 4028) return false;
  }
  try {
    // The host encoding is UTF-8: the host text's characters, written as UTF-8.
    out = qs::platform::Utf16ToUtf8(PDTextToWide(pdText, static_cast<ASInt32>(byteLength)));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    out.clear();
  }
  return !out.empty();
}

bool GetCosStringHostText(CosObj string, CString& out) {
  out.clear();
  try {
    ASTArraySize length = 0;
    const char* bytes = CosStringValue(string, &length);
    if (bytes == nullptr || length <= 0) return false;
    // The host encoding is UTF-8: the text's characters up to the first zero, as UTF-8.
    out = qs::platform::Utf16ToUtf8(PDTextToWide(bytes, length));
    // The text may contain zeros; the cut makes size() agree with c_str(). If the text begins with
    // a zero, the result is empty and still counts as success. GetCosStringText makes no such cut.
    out.resize(std::strlen(out.c_str()));
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    out.clear();
    return false;
  }
}

bool GetCosStringText(CosObj string, CStringW& out) {
  out.clear();
  try {
    ASTArraySize length = 0;
    const char* bytes = CosStringValue(string, &length);
    if (bytes == nullptr || length <= 0) return false;
    out = PDTextToWide(bytes, length);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    out.clear();
    return false;
  }
}

// Keeps the field on one line and doubles its quotes: a"b becomes "a""b". Each line-break
// character becomes a space, so a CR LF pair gives two. A field without comma or quote gets no
// quotes around it.
CString QuoteCsvField(const CString& text) {
  CString out;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      out += ' ';
    } else {
      out += c;
      if (c == '"') out += '"';
    }
  }
  if (out.find_first_of(",\"") != CString::npos) out = "\"" + out + "\"";
  return out;
}

CStringW QuoteCsvFieldW(const CStringW& text) {
  CStringW out;
  for (char16_t c : text) {
    if (c == u'\n' || c == u'\r') {
      out += u' ';
    } else {
      out += c;
      if (c == u'"') out += u'"';
    }
  }
  if (out.find_first_of(u",\"") != CStringW::npos) out = u"\"" + out + u"\"";
  return out;
}

// Every non-ASCII character becomes a decimal reference, as in &#233; for U+00E9, whereas
// EscapeCharRefsW keeps Unicode letters and digits.
CString EscapeCharRefs(const CString& text) {
  CString out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    // Decoding moves pos on, which is why the loop has no step of its own.
    const char32_t c = qs::platform::DecodeUtf8(text, pos);
    if (IsCharRefKept(c)) {
      out.append(text, start, pos - start);
    } else {
      out += Reference(c);
    }
  }
  return out;
}

CStringW EscapeCharRefsW(const CStringW& text) {
  CStringW out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    std::size_t units = 1;
    // A pair is joined first, so that it yields one reference for the character and not one for
    // each half.
    if (qs::platform::IsSurrogatePairAt(text, i)) {
      c = qs::platform::CombineSurrogates(c, text[i + 1]);
      units = 2;
    }
    if (IsCharRefKept(c) || (c >= 0x80 && u_isalnum(static_cast<UChar32>(c)))) {
      out.append(text, i, units);
    } else {
      out += qs::platform::Utf8ToUtf16(Reference(c));
    }
    i += units - 1;
  }
  return out;
}

// Works on bytes, so U+00E9 in UTF-8 becomes %c3%a9. The percent sign is not among the kept
// characters: escaping twice turns %20 into %2520.
CString EscapeUrl(const CString& text) {
  CString out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The curly double quotes U+201C and U+201D stay as they are.
    if (byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0x9C ||
         static_cast<unsigned char>(text[i + 2]) == 0x9D)) {
      out.append(text, i, 3);
      i += 2;
    } else if (IsUrlKept(byte)) {
      out += static_cast<char>(byte);
    } else {
      AppendPercent(out, byte);
    }
  }
  return out;
}

CStringW EscapeUrlW(const CStringW& text) {
  CString out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (IsUrlKept(unit)) {
      out += static_cast<char>(unit);
    } else if (unit == u'\u201C' || unit == u'\u201D') {
      qs::platform::AppendUtf8(out, unit);
    } else if (unit <= 0xFF) {
      AppendPercent(out, static_cast<unsigned char>(unit));
    } else {
      char32_t c = unit;
      if (qs::platform::IsSurrogatePairAt(text, i)) {
        c = qs::platform::CombineSurrogates(c, text[i + 1]);
        ++i;
      }
      CString bytes;
      qs::platform::AppendUtf8(bytes, c);
      for (char b : bytes) AppendPercent(out, static_cast<unsigned char>(b));
    }
  }
  return qs::platform::Utf8ToUtf16(out);
}

CString EscapeXmlCopy(const CString& text) {
  CString copy = text;
  EscapeXml(copy);
  return copy;
}

// Takes six hex digits, or seven characters of which the first is skipped unchecked. The first
// pair lands in the lowest byte: "#FF8000" gives 255 + 128 * 256 + 0 = 33023. Null or another
// length gives 0, which is also the value of "#000000".
std::uint32_t ParseHexColor(const char* text) {
  if (text == nullptr) return 0;
  const std::size_t length = std::strlen(text);
  const char* pairs = nullptr;
  if (length == 7) {
    pairs = text + 1;
  } else if (length == 6) {
    pairs = text;
  } else {
    return 0;
  }
  return HexPair(pairs) + HexPair(pairs + 2) * 256 + HexPair(pairs + 4) * 65536;
}
