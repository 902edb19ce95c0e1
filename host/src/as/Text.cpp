// Host text objects (ASText): Unicode text held as UTF-16, converted on request to PDF
// text strings, UTF-16 in either byte order, UTF-8 (the host encoding) and the encodings
// that ICU's converters know by name (through the Unicode module, as/Unicode.h).
//
// A host text never holds U+0000: every setter takes its input up to the first zero
// character, also where a byte length is given (a sized PDF text string with an embedded
// zero byte ends there). So the zero-terminated forms that the getters hand out always
// carry the whole text, and every way of reading a text agrees on its content.
// Lone surrogates are kept in the UTF-16 text; the UTF-8 forms turn them into U+FFFD.
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <platform/Unicode.h>
#include "as/PDFDocEncoding.h"
#include "as/Unicode.h"
#include "runtime/HostImpl.h"

struct ASTextRec {
  std::u16string text;
  // The encoded forms handed out by ASTextGetEncoded, by canonical encoding name. Each
  // holds its bytes followed by three zero bytes (four with the string's own terminator),
  // so that a form in a multi-byte encoding is zero-terminated too. Dropped on change.
  mutable std::map<std::string, std::string> encoded;
};

namespace qs::host {
namespace {

// The host encoding, for every script.
constexpr char kHostEncoding[] = "UTF-8";
constexpr size_t kEncodedPadding = 3;

ASTextRec& Checked(ASConstText text, const char* call) {
  if (text == nullptr) Raise(kASErrBadParameter, std::string(call) + ": no text");
  return *const_cast<ASText>(text);
}

void Assign(ASTextRec& rec, std::u16string value) {
  if (const size_t zero = value.find(u'\0'); zero != std::u16string::npos) value.resize(zero);
  rec.text = std::move(value);
  rec.encoded.clear();
}

void CheckLength(ASInt32 length, const char* call) {
  if (length < 0) Raise(kASErrBadParameter, std::string(call) + ": negative length");
}

// New host memory holding `size` bytes of `data` followed by `zeros` zero bytes.
char* HostCopy(const void* data, size_t size, size_t zeros) {
  auto* block = static_cast<char*>(impl::ASmalloc(size + zeros));
  if (block == nullptr) Raise(kASErrNoMemory);
  if (size != 0) std::memcpy(block, data, size);
  std::memset(block + size, 0, zeros);
  return block;
}

std::string ToUtf16BE(std::u16string_view text) {
  std::string out;
  out.reserve(2 * text.size());
  for (char16_t unit : text) {
    out.push_back(static_cast<char>(unit >> 8));
    out.push_back(static_cast<char>(unit & 0xFF));
  }
  return out;
}

std::u16string FromUtf16Bytes(const unsigned char* bytes, size_t units, bool bigEndian) {
  std::u16string out(units, u'\0');
  if (bigEndian) {
    for (size_t i = 0; i < units; ++i)
      out[i] = static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    if (!out.empty() && out[0] == 0xFEFF) out.erase(0, 1);  // the byte-order mark
  } else if (units != 0) {
    std::memcpy(out.data(), bytes, 2 * units);
  }
  return out;
}

size_t Utf16UnitsToZero(const unsigned char* bytes) {
  size_t n = 0;
  while (bytes[2 * n] != 0 || bytes[2 * n + 1] != 0) ++n;
  return n;
}

// The length of a zero-terminated PDF text string: a marked UTF-16 string ends at its
// first zero unit (two zero bytes on a unit boundary), any other at its first zero byte.
// A marked string must therefore end with two zero bytes, as every UTF-16 form does.
size_t PDTextLength(const char* pdText) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(pdText);
  if (bytes[0] == 0xFE && bytes[1] == 0xFF) return 2 + 2 * Utf16UnitsToZero(bytes + 2);
  return std::strlen(pdText);
}

// ---- Named encodings ----

struct ConverterCloser {
  // A converter exists only once the module is loaded.
  void operator()(QsUnicodeConverter* converter) const { Unicode().converterClose(converter); }
};
using Converter = std::unique_ptr<QsUnicodeConverter, ConverterCloser>;

// The host encoding's own name is told without the module, which other names need.
bool NamesUtf8(ASHostEncoding encoding) {
  return encoding == nullptr || std::strcmp(encoding, kHostEncoding) == 0 ||
         Unicode().compareNames(encoding, kHostEncoding) == 0;
}

bool Failed(std::int32_t status) { return platform::UnicodeFailed(status); }

// The ICU converter of a named encoding; null for UTF-8, which the host converts itself.
Converter OpenConverter(ASHostEncoding encoding) {
  if (NamesUtf8(encoding)) return nullptr;
  if (*encoding == '\0') Raise(kASErrUnsupported, "empty encoding name");
  const platform::UnicodeTable& unicode = Unicode();
  std::int32_t status = 0;
  Converter converter(unicode.converterOpen(encoding, &status));
  if (Failed(status) || !converter)
    Raise(kASErrUnsupported, std::string("unknown encoding \"") + encoding + "\"");
  status = 0;
  const char* canonical = unicode.converterName(converter.get(), &status);
  if (!Failed(status) && std::strcmp(canonical, kHostEncoding) == 0) return nullptr;
  return converter;
}

std::string CanonicalName(const Converter& converter) {
  if (!converter) return kHostEncoding;
  std::int32_t status = 0;
  const char* name = Unicode().converterName(converter.get(), &status);
  return !Failed(status) ? name : "";
}

int32_t IcuLength(size_t size) {
  if (size > static_cast<size_t>(INT32_MAX / 16)) Raise(kASErrBadParameter, "text too long");
  return static_cast<int32_t>(size);
}

// Encodes the text. Strict: false when a character has no code in the encoding (or is a
// lone surrogate); otherwise such characters become the substitution character ("?" in
// single-byte encodings).
bool Encode(const Converter& converter, std::u16string_view text, bool strict, std::string& out) {
  if (!converter) {
    out = platform::Utf16ToUtf8(text);
    return true;
  }
  const platform::UnicodeTable& unicode = Unicode();
  QsUnicodeConverter* cnv = converter.get();
  std::int32_t status = 0;
  if (strict) {
    unicode.stopOnUnmapped(cnv, &status);
  } else if (unicode.minCharSize(cnv) == 1) {
    unicode.setSubstChars(cnv, "?", 1, &status);
  }
  status = 0;
  const int32_t length = IcuLength(text.size());
  // At most this many bytes per character, with room for a converter's state changes.
  const int32_t capacity = (length + 10) * unicode.maxCharSize(cnv);
  out.assign(static_cast<size_t>(capacity), '\0');
  const int32_t written =
      unicode.fromUChars(cnv, out.data(), capacity, text.data(), length, &status);
  if (Failed(status)) {
    if (strict) return false;
    Raise(kASErrInternal, std::string("conversion to ") + CanonicalName(converter) + " failed");
  }
  out.resize(static_cast<size_t>(written));
  return true;
}

// The length of zero-terminated text in the encoding: up to the first character-sized
// group of zero bytes.
size_t EncodedLength(const Converter& converter, const char* encoded) {
  const int unit = converter ? Unicode().minCharSize(converter.get()) : 1;
  if (unit <= 1) return std::strlen(encoded);
  size_t n = 0;
  for (;; n += static_cast<size_t>(unit)) {
    bool zero = true;
    for (int i = 0; i < unit && zero; ++i) zero = encoded[n + static_cast<size_t>(i)] == '\0';
    if (zero) return n;
  }
}

std::u16string Decode(const Converter& converter, std::string_view bytes) {
  if (!converter) return platform::Utf8ToUtf16(bytes);
  const platform::UnicodeTable& unicode = Unicode();
  QsUnicodeConverter* cnv = converter.get();
  const int32_t length = IcuLength(bytes.size());
  std::int32_t status = 0;
  const int32_t needed = unicode.toUChars(cnv, nullptr, 0, bytes.data(), length, &status);
  if (status != platform::kUnicodeBufferOverflow && Failed(status))
    Raise(kASErrInternal, std::string("conversion from ") + CanonicalName(converter) + " failed");
  std::u16string out(static_cast<size_t>(needed) + 1, u'\0');
  status = 0;
  const int32_t written =
      unicode.toUChars(cnv, out.data(), needed + 1, bytes.data(), length, &status);
  if (Failed(status))
    Raise(kASErrInternal, std::string("conversion from ") + CanonicalName(converter) + " failed");
  out.resize(static_cast<size_t>(written));
  return out;
}

const std::string& EncodedForm(const ASTextRec& rec, ASHostEncoding encoding) {
  const Converter converter = OpenConverter(encoding);
  const std::string key = CanonicalName(converter);
  if (const auto found = rec.encoded.find(key); found != rec.encoded.end()) return found->second;
  std::string bytes;
  Encode(converter, rec.text, false, bytes);
  bytes.append(kEncodedPadding, '\0');
  return rec.encoded.emplace(key, std::move(bytes)).first->second;
}

void SetPD(ASTextRec& rec, const char* pdText, size_t length) {
  Assign(rec, pdText == nullptr ? std::u16string() : PDTextToUnicode({pdText, length}));
}

void SetUnicode(ASTextRec& rec, const ASUTF16Val* unicode, ASUnicodeFormat format,
                const size_t* byteLength, const char* call) {
  if (format != kUTF16BigEndian && format != kUTF16HostEndian && format != kUTF8)
    Raise(kASErrBadParameter, std::string(call) + ": unknown Unicode format");
  if (unicode == nullptr) {
    Assign(rec, {});
    return;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(unicode);
  if (format == kUTF8) {
    const char* utf8 = reinterpret_cast<const char*>(unicode);
    const size_t n = byteLength ? *byteLength : std::strlen(utf8);
    Assign(rec, platform::Utf8ToUtf16({utf8, n}));
    return;
  }
  // A sized odd byte count leaves its last byte out.
  const size_t units = byteLength ? *byteLength / 2 : Utf16UnitsToZero(bytes);
  Assign(rec, FromUtf16Bytes(bytes, units, format == kUTF16BigEndian));
}

ASText NewText() { return new ASTextRec; }

}  // namespace

namespace impl {

ASHostEncoding ASScriptToHostEncoding(ASScript /*script*/) { return kHostEncoding; }

ASText ASTextNew() { return NewText(); }

void ASTextDestroy(ASText text) { delete text; }

ASText ASTextDup(ASConstText text) {
  const ASTextRec& rec = Checked(text, "ASTextDup");
  std::unique_ptr<ASTextRec> copy(NewText());
  copy->text = rec.text;
  return copy.release();
}

void ASTextCopy(ASText to, ASConstText from) {
  ASTextRec& target = Checked(to, "ASTextCopy");
  const ASTextRec& source = Checked(from, "ASTextCopy");
  if (&target != &source) Assign(target, source.text);
}

void ASTextMakeEmpty(ASText text) { Assign(Checked(text, "ASTextMakeEmpty"), {}); }

ASBool ASTextIsEmpty(ASConstText text) { return Checked(text, "ASTextIsEmpty").text.empty(); }

ASInt32 ASTextCmp(ASConstText a, ASConstText b) {
  const int order = Checked(a, "ASTextCmp").text.compare(Checked(b, "ASTextCmp").text);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

ASText ASTextFromPDText(const char* pdText) {
  std::unique_ptr<ASTextRec> text(NewText());
  ASTextSetPDText(text.get(), pdText);
  return text.release();
}

ASText ASTextFromSizedPDText(const char* pdText, ASInt32 length) {
  std::unique_ptr<ASTextRec> text(NewText());
  ASTextSetSizedPDText(text.get(), pdText, length);
  return text.release();
}

ASText ASTextFromUnicode(const ASUTF16Val* unicode, ASUnicodeFormat format) {
  std::unique_ptr<ASTextRec> text(NewText());
  ASTextSetUnicode(text.get(), unicode, format);
  return text.release();
}

ASText ASTextFromEncoded(const char* encoded, ASHostEncoding encoding) {
  std::unique_ptr<ASTextRec> text(NewText());
  ASTextSetEncoded(text.get(), encoded, encoding);
  return text.release();
}

void ASTextSetPDText(ASText text, const char* pdText) {
  ASTextRec& rec = Checked(text, "ASTextSetPDText");
  SetPD(rec, pdText, pdText == nullptr ? 0 : PDTextLength(pdText));
}

void ASTextSetSizedPDText(ASText text, const char* pdText, ASInt32 length) {
  ASTextRec& rec = Checked(text, "ASTextSetSizedPDText");
  CheckLength(length, "ASTextSetSizedPDText");
  SetPD(rec, pdText, static_cast<size_t>(length));
}

void ASTextSetUnicode(ASText text, const ASUTF16Val* unicode, ASUnicodeFormat format) {
  SetUnicode(Checked(text, "ASTextSetUnicode"), unicode, format, nullptr, "ASTextSetUnicode");
}

void ASTextSetSizedUnicode(ASText text, const ASUTF16Val* unicode, ASUnicodeFormat format,
                           ASInt32 byteLength) {
  ASTextRec& rec = Checked(text, "ASTextSetSizedUnicode");
  CheckLength(byteLength, "ASTextSetSizedUnicode");
  const size_t n = static_cast<size_t>(byteLength);
  SetUnicode(rec, unicode, format, &n, "ASTextSetSizedUnicode");
}

void ASTextSetEncoded(ASText text, const char* encoded, ASHostEncoding encoding) {
  ASTextRec& rec = Checked(text, "ASTextSetEncoded");
  const Converter converter = OpenConverter(encoding);  // an unknown name raises first
  if (encoded == nullptr) {
    Assign(rec, {});
    return;
  }
  Assign(rec, Decode(converter, {encoded, EncodedLength(converter, encoded)}));
}

char* ASTextGetPDTextCopy(ASConstText text, ASInt32* length) {
  const std::string pd = UnicodeToPDText(Checked(text, "ASTextGetPDTextCopy").text);
  if (pd.size() > static_cast<size_t>(INT32_MAX)) Raise(kASErrBadParameter, "text too long");
  const bool utf16 = pd.size() >= 2 && pd[0] == '\xFE' && pd[1] == '\xFF';
  char* copy = HostCopy(pd.data(), pd.size(), utf16 ? 2 : 1);
  if (length != nullptr) *length = static_cast<ASInt32>(pd.size());
  return copy;
}

char* ASTextGetScriptTextCopy(ASConstText text, ASScript script) {
  const ASTextRec& rec = Checked(text, "ASTextGetScriptTextCopy");
  if (script == kASEUnicodeScript) {
    const std::string bytes = "\xFE\xFF" + ToUtf16BE(rec.text);
    return HostCopy(bytes.data(), bytes.size(), 2);
  }
  const std::string utf8 = platform::Utf16ToUtf8(rec.text);
  return HostCopy(utf8.data(), utf8.size(), 1);
}

// The caller's own name comes back when its encoding holds every character; otherwise (and
// for no preference) the host encoding.
ASHostEncoding ASTextGetBestEncoding(ASConstText text, ASHostEncoding preferred) {
  const ASTextRec& rec = Checked(text, "ASTextGetBestEncoding");
  if (preferred == nullptr) return kHostEncoding;
  const Converter converter = OpenConverter(preferred);
  std::string ignored;
  return Encode(converter, rec.text, true, ignored) ? preferred : kHostEncoding;
}

const char* ASTextGetEncoded(ASConstText text, ASHostEncoding encoding) {
  return EncodedForm(Checked(text, "ASTextGetEncoded"), encoding).c_str();
}

char* ASTextGetEncodedCopy(ASConstText text, ASHostEncoding encoding) {
  const std::string& form = EncodedForm(Checked(text, "ASTextGetEncodedCopy"), encoding);
  return HostCopy(form.data(), form.size() - kEncodedPadding, kEncodedPadding + 1);
}

const ASUTF16Val* ASTextGetUnicode(ASConstText text) {
  return Checked(text, "ASTextGetUnicode").text.c_str();
}

ASUTF16Val* ASTextGetUnicodeCopy(ASConstText text, ASUnicodeFormat format) {
  const ASTextRec& rec = Checked(text, "ASTextGetUnicodeCopy");
  switch (format) {
    case kUTF16BigEndian: {
      const std::string bytes = ToUtf16BE(rec.text);
      return reinterpret_cast<ASUTF16Val*>(HostCopy(bytes.data(), bytes.size(), 2));
    }
    case kUTF16HostEndian:
      return reinterpret_cast<ASUTF16Val*>(HostCopy(rec.text.data(), 2 * rec.text.size(), 2));
    case kUTF8: {
      // One zero byte ends the UTF-8 text; a second keeps a reader of units in bounds.
      const std::string utf8 = platform::Utf16ToUtf8(rec.text);
      return reinterpret_cast<ASUTF16Val*>(HostCopy(utf8.data(), utf8.size(), 2));
    }
  }
  Raise(kASErrBadParameter, "ASTextGetUnicodeCopy: unknown Unicode format");
}

}  // namespace impl
}  // namespace qs::host
