/*
 * Converts between UTF-16 and numbered code pages. Code pages treated as UTF-8 go through the
 * platform's own routines; for the others an ICU converter is opened for each call, found by
 * trying several names made from the number. Converting to a code page also reports whether
 * characters were lost, while converting from one shows failure only as an empty result.
 */
#include <common/CodePage.h>

#include <platform/Unicode.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <string>

namespace {

// Code page numbers whose ICU name is not "windows-N", "ibm-N" or "cpN".
const char* KnownName(std::uint32_t codePage) {
  switch (codePage) {
    case 20127:
      return "US-ASCII";
    case 20866:
      return "KOI8-R";
    case 21866:
      return "KOI8-U";
    case 50220:
      return "ISO-2022-JP";
    case 51932:
      return "EUC-JP";
    case 51949:
      return "EUC-KR";
    case 54936:
      return "GB18030";
    case 10000:
      return "macintosh";
    default:
      break;
  }
  if (codePage >= 28591 && codePage <= 28606) {
    static thread_local std::string name;
    // 28605 becomes "ISO-8859-15". The returned pointer holds only until the next such call on
    // this thread; OpenConverter copies the text at once.
    name = "ISO-8859-" + std::to_string(codePage - 28590);
    return name.c_str();
  }
  return nullptr;
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(std::uint32_t codePage) {
  // Room for the known name and the three built ones, tried in this order; 437 gives
  // "windows-437", "ibm-437" and "cp437". The first name ICU opens wins, and an empty pointer
  // means that none did.
  std::string names[4];
  int count = 0;
  if (const char* known = KnownName(codePage)) names[count++] = known;
  const std::string number = std::to_string(codePage);
  names[count++] = "windows-" + number;
  names[count++] = "ibm-" + number;
  names[count++] = "cp" + number;
  for (int i = 0; i < count; ++i) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(names[i].c_str(), &status);
    if (U_SUCCESS(status) && c != nullptr) return Converter(c);
  }
  return Converter();
}

// Substitutes like ICU's own substitute callback and notes that it did.
void NoteSubstitution(const void* context, UConverterFromUnicodeArgs* args, const UChar* units,
                      int32_t length, UChar32 cp, UConverterCallbackReason reason,
                      UErrorCode* status) {
  // The reasons up to UCNV_IRREGULAR are characters that could not be converted. ICU also calls
  // back on reset, close and clone, which must not count as loss. The context is the caller's
  // bool.
  if (reason <= UCNV_IRREGULAR) *static_cast<bool*>(const_cast<void*>(context)) = true;
  UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, cp, reason, status);
}

CString WideToUtf8Lossy(std::u16string_view text, char defaultChar, bool& used) {
  CString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (qs::platform::IsSurrogate(cp)) {
      const bool paired = qs::platform::IsSurrogatePairAt(text, i);
      // A lone surrogate has no valid UTF-8 form, so it is replaced by the default character or
      // U+FFFD and noted as loss.
      if (!paired) {
        used = true;
        if (defaultChar != 0) {
          out += defaultChar;
        } else {
          qs::platform::AppendUtf8(out, 0xFFFD);
        }
        continue;
      }
      // Takes the low half as well and steps over it: D83D DE00 becomes U+1F600, four bytes in
      // UTF-8.
      cp = qs::platform::CombineSurrogates(cp, text[++i]);
    }
    qs::platform::AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace

bool IsUtf8CodePage(std::uint32_t codePage) {
  return codePage <= 3 || codePage == kCodePageUtf8;  // ANSI, OEM, Mac and thread code pages
}

// Empty for empty input, for a code page ICU does not know and for a failed conversion; the caller
// cannot tell these apart.
CStringW CodePageToWide(std::string_view bytes, std::uint32_t codePage) {
  if (bytes.empty()) return {};
  if (IsUtf8CodePage(codePage)) return qs::platform::Utf8ToUtf16(bytes);
  Converter c = OpenConverter(codePage);
  if (!c) return {};
  CStringW out(bytes.size() + 2, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n =
      ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                    bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // On overflow ICU returns the full length needed, so the second try fits. The status must be
    // cleared first, because ICU functions do nothing when handed a failed one.
    out.assign(static_cast<size_t>(n) + 1, u'\0');
    status = U_ZERO_ERROR;
    ucnv_resetToUnicode(c.get());
    n = ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(out.data()),
                      static_cast<int32_t>(out.size()), bytes.data(),
                      static_cast<int32_t>(bytes.size()), &status);
  }
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<size_t>(n));
  return out;
}

CString WideToCodePage(std::u16string_view text, std::uint32_t codePage, char defaultChar,
                       bool* usedDefault) {
  // Declared ahead of the converter, whose callback holds its address.
  bool used = false;
  CString out;
  if (text.empty()) {
  } else if (IsUtf8CodePage(codePage)) {
    out = WideToUtf8Lossy(text, defaultChar, used);
  } else if (Converter c = OpenConverter(codePage)) {
    UErrorCode status = U_ZERO_ERROR;
    const char substitute = defaultChar != 0 ? defaultChar : '?';
    // The statuses chain: if ICU refuses the substitute byte, the calls after it do nothing and
    // the failure branch below clears the text and reports loss.
    ucnv_setSubstChars(c.get(), &substitute, 1, &status);
    ucnv_setFromUCallBack(c.get(), NoteSubstitution, &used, nullptr, nullptr, &status);
    out.assign(text.size() * 4 + 4, '\0');
    int32_t n = ucnv_fromUChars(c.get(), out.data(), static_cast<int32_t>(out.size()),
                                reinterpret_cast<const UChar*>(text.data()),
                                static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<size_t>(n) + 1, '\0');
      status = U_ZERO_ERROR;
      ucnv_resetFromUnicode(c.get());
      n = ucnv_fromUChars(c.get(), out.data(), static_cast<int32_t>(out.size()),
                          reinterpret_cast<const UChar*>(text.data()),
                          static_cast<int32_t>(text.size()), &status);
    }
    if (U_FAILURE(status)) {
      out.clear();
      used = true;
    } else {
      out.resize(static_cast<size_t>(n));
    }
  } else {
    used = true;
  }
  // Set to true on loss but never to false, so a caller can gather the result over several calls
  // and must clear the flag itself beforehand.
  if (usedDefault != nullptr && used) *usedDefault = true;
  return out;
}
