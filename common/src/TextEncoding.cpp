#include <common/TextEncoding.h>

#include <common/HostOwners.h>

#include <climits>
#include <cstring>
#include <vector>

#include <host/HostCalls.h>
#include <platform/Unicode.h>

namespace {

// A new host buffer holding the bytes and two zero bytes after them.
char* NewHostBuffer(const void* bytes, size_t length) {
  auto* buffer = static_cast<char*>(ASmalloc(length + 2));
  if (buffer == nullptr) ASRaise(kASErrNoMemory);
  if (length != 0) std::memcpy(buffer, bytes, length);
  buffer[length] = '\0';
  buffer[length + 1] = '\0';
  return buffer;
}

ASInt32 CheckedLength(size_t length) {
  if (length > static_cast<size_t>(INT32_MAX)) ASRaise(kASErrBadParameter);
  return static_cast<ASInt32>(length);
}

// The units of one character that starts at `pos`, which moves past it: malformed bytes
// step as the UTF-8 decoder steps over them, one unit for each replacement character.
int StepCharacter(std::string_view utf8, size_t& pos) {
  return qs::platform::DecodeUtf8(utf8, pos) >= 0x10000 ? 2 : 1;
}

}  // namespace

bool Utf8ToWide(const char* bytes, int byteCount, CStringW& out) {
  out.clear();
  if (bytes == nullptr || byteCount <= 0) return false;
  out = qs::platform::Utf8ToUtf16(std::string_view(bytes, static_cast<size_t>(byteCount)));
  const size_t zero = out.find(u'\0');
  if (zero != CStringW::npos) out.resize(zero);
  return true;
}

bool Utf8ToWide(std::string_view bytes, CStringW& out) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    out.clear();
    return false;
  }
  return Utf8ToWide(bytes.data(), static_cast<int>(bytes.size()), out);
}

bool WideToAnsi(const char16_t* units, int count, CString& out) {
  out.clear();
  if (units == nullptr || count <= 0) return false;
  out = qs::platform::Utf16ToUtf8(std::u16string_view(units, static_cast<size_t>(count)));
  const size_t zero = out.find('\0');
  if (zero != CString::npos) out.resize(zero);
  return true;
}

bool WideToAnsi(std::u16string_view units, CString& out) {
  if (units.size() > static_cast<size_t>(INT_MAX)) {
    out.clear();
    return false;
  }
  return WideToAnsi(units.data(), static_cast<int>(units.size()), out);
}

std::unique_ptr<char[]> WideToUtf8(const char16_t* units, int count, int& byteCount) {
  byteCount = 0;
  if (units == nullptr) return nullptr;
  const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  // Four bytes per unit is more than any unit needs: a surrogate pair makes four bytes of
  // two units, a lone surrogate three bytes (U+FFFD).
  std::unique_ptr<char[]> buffer(new char[4 * n + 2]());
  const CString utf8 = qs::platform::Utf16ToUtf8(std::u16string_view(units, n));
  std::memcpy(buffer.get(), utf8.data(), utf8.size());
  byteCount = static_cast<int>(utf8.size());
  return buffer;
}

int Utf16IndexToUtf8Offset(std::string_view utf8, int index) {
  size_t pos = 0;
  for (int units = 0; units < index && pos < utf8.size();) units += StepCharacter(utf8, pos);
  return static_cast<int>(pos);
}

int Utf8OffsetToUtf16Index(std::string_view utf8, int byteOffset) {
  size_t pos = 0;
  int units = 0;
  while (byteOffset > 0 && pos < static_cast<size_t>(byteOffset) && pos < utf8.size())
    units += StepCharacter(utf8, pos);
  return units;
}

bool PDTextToNarrow(const char* pdText, CString& out) {
  out.clear();
  if (pdText == nullptr) return false;
  // A UTF-16 string holds zero bytes inside its characters: it ends at its first zero unit.
  const auto* bytes = reinterpret_cast<const unsigned char*>(pdText);
  size_t length = 0;
  if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
    length = 2;
    while (bytes[length] != 0 || bytes[length + 1] != 0) length += 2;
  } else {
    length = std::strlen(pdText);
  }
  // Four bytes for each byte of the string hold any translation; the last byte stays zero.
  const size_t size = 4 * static_cast<size_t>(CheckedLength(length)) + 16;
  std::vector<char> host(size, '\0');
  const ASUns32 written = PDXlateToHostEx(pdText, static_cast<ASUns32>(length), host.data(),
                                          static_cast<ASUns32>(size - 1));
  if (written == 0) return false;
  out = host.data();
  return !out.empty();
}

char* ConvertToPDFDocEncoding(const char* text, bool unicode, ASInt32& byteLength) {
  byteLength = 0;
  if (text == nullptr) return nullptr;
  const size_t length = std::strlen(text);
  const size_t size = 4 * static_cast<size_t>(CheckedLength(length)) + 16;
  HostMemory<char> buffer(static_cast<char*>(ASmalloc(size)));
  if (!buffer) ASRaise(kASErrNoMemory);
  std::memset(buffer.get(), 0, size);
  // Two zero bytes stay at the end, so that a UTF-16 string ends in a zero unit.
  const ASUns32 written = PDXlateToPDFDocEncEx(unicode, text, static_cast<ASUns32>(length),
                                               buffer.get(), static_cast<ASUns32>(size - 2));
  byteLength = static_cast<ASInt32>(written);
  return buffer.release();
}

char* ConvertToPDFTextAsUnicode(const char* text, ASInt32& byteLength) {
  return ConvertToPDFDocEncoding(text, true, byteLength);
}

char* UnicodeToPDFDocEncoding(const char16_t* units, int count, ASInt32& byteLength) {
  byteLength = 0;
  if (units == nullptr) return nullptr;
  return ToUtf16BEWithBOMSized(units, count, byteLength);
}

std::string Utf16BEWithBOM(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(2 * text.size() + 2);
  bytes.push_back('\xFE');
  bytes.push_back('\xFF');
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit >> 8));
    bytes.push_back(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

char* ToUtf16BEWithBOMSized(const char16_t* units, int count, ASInt32& byteLength) {
  const size_t n = units != nullptr && count > 0 ? static_cast<size_t>(count) : 0;
  const ASInt32 length = CheckedLength(2 * n + 2);
  const std::string bytes = Utf16BEWithBOM(std::u16string_view(units, n));
  char* buffer = NewHostBuffer(bytes.data(), bytes.size());
  byteLength = length;
  return buffer;
}

char* ToUtf16BEWithBOM(const char16_t* units, int count) {
  ASInt32 ignored = 0;
  return ToUtf16BEWithBOMSized(units, count, ignored);
}

char* ToUtf16BEWithBOM(const CStringW& text) {
  if (text.size() > static_cast<size_t>(INT_MAX / 2)) ASRaise(kASErrBadParameter);
  return ToUtf16BEWithBOM(text.data(), static_cast<int>(text.size()));
}

CosObj MakeCosTextString(CosDoc doc, const CStringW& text) {
  if (text.size() > static_cast<size_t>(INT_MAX / 2)) ASRaise(kASErrBadParameter);
  ASInt32 length = 0;
  const HostMemory<char> bytes(
      ToUtf16BEWithBOMSized(text.data(), static_cast<int>(text.size()), length));
  return CosNewString(doc, false, bytes.get(), length);
}

namespace {

// The characters WinAnsiEncoding places at 0x80 to 0x9F (0 where it has none).
constexpr char16_t kWinAnsiHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

char WinAnsiCode(char32_t c) {
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    if (kWinAnsiHigh[i] != 0 && kWinAnsiHigh[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

bool IsWinAnsiText(std::u16string_view text) {
  for (const char16_t unit : text)
    if (unit != u'?' && (qs::platform::IsSurrogate(unit) || WinAnsiCode(unit) == '?')) return false;
  return true;
}

std::string UnicodeToWinAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A pair stands for one character outside the basic plane: one "?".
    if (qs::platform::IsSurrogatePairAt(text, i)) ++i;
    out.push_back(qs::platform::IsSurrogate(unit) ? '?' : WinAnsiCode(unit));
  }
  return out;
}
