// The Unicode module (see platform/UnicodeModule.h): ICU's converters, normalisation,
// character properties, bidirectional reordering and locale date data behind a table of plain
// functions.
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <platform/UnicodeModule.h>

namespace {

using qs::platform::UnicodeForm;
using qs::platform::UnicodeLocaleData;
using qs::platform::UnicodeLocaleText;
using qs::platform::UnicodeTable;

// ICU's status through the table's plain integer.
class Status {
 public:
  // The code starts from the caller's value, and ICU functions do nothing when handed a failure,
  // so the caller must set it to zero before a fresh call.
  explicit Status(std::int32_t* out) : out_(out), code_(static_cast<UErrorCode>(*out)) {}
  // Written back on scope exit, after the return value is computed, so early returns report their
  // status too.
  ~Status() { *out_ = static_cast<std::int32_t>(code_); }
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;
  // Lets `&s` go straight to ICU as its status pointer; `*&s` reads the code back.
  UErrorCode* operator&() { return &code_; }

 private:
  std::int32_t* out_;
  UErrorCode code_;
};

// The table's handle is the ICU converter itself under another pointer type, with no wrapper
// around it.
UConverter* Cnv(QsUnicodeConverter* converter) { return reinterpret_cast<UConverter*>(converter); }
const UConverter* Cnv(const QsUnicodeConverter* converter) {
  return reinterpret_cast<const UConverter*>(converter);
}

// ---- Locale date data ----

// False when the text does not fit.
bool Put(UnicodeLocaleText& to, const icu::UnicodeString& text) {
  // Length counts UTF-16 units and no terminator is added, so a text that exactly fills the array
  // fits. On false `to` is left as it was.
  const std::int32_t n = text.length();
  if (n < 0 || static_cast<size_t>(n) > sizeof(to.text) / sizeof(to.text[0])) return false;
  to.length = n;
  if (n != 0) std::memcpy(to.text, text.getBuffer(), static_cast<size_t>(n) * sizeof(char16_t));
  return true;
}

bool PutPattern(UnicodeLocaleText& to, std::unique_ptr<icu::DateFormat> format) {
  // A null format also gives null here, so a format ICU could not create counts as an empty
  // pattern, not as a failure.
  const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get());
  if (simple == nullptr) return true;  // no pattern: empty
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  return Put(to, pattern);
}

// True when ICU has date formats for the locale's language.
bool HasDateData(const icu::Locale& locale) {
  if (locale.isBogus() || locale.getLanguage()[0] == '\0') return false;
  int32_t count = 0;
  const icu::Locale* available = icu::DateFormat::getAvailableLocales(count);
  // Only the language is compared: de-AT passes as soon as any German locale is listed.
  for (int32_t i = 0; i < count; ++i)
    if (std::strcmp(available[i].getLanguage(), locale.getLanguage()) == 0) return true;
  return false;
}

bool FillDateData(const icu::Locale& locale, UnicodeLocaleData& out) {
  if (!HasDateData(locale)) return false;
  UErrorCode status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(locale, status);
  // The default warning is not a failure to U_FAILURE, so it is tested apart; without that,
  // fallback names would pass as the locale's own.
  if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING) return false;

  bool fits = PutPattern(out.shortDate,
                         std::unique_ptr<icu::DateFormat>(
                             icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale)));
  // The call stands left of `&&` so it runs even after an earlier text did not fit; the same holds
  // below.
  fits = PutPattern(out.time, std::unique_ptr<icu::DateFormat>(icu::DateFormat::createTimeInstance(
                                  icu::DateFormat::kMedium, locale))) &&
         fits;
  int32_t count = 0;
  using Symbols = icu::DateFormatSymbols;
  const icu::UnicodeString* names = symbols.getMonths(count, Symbols::STANDALONE, Symbols::WIDE);
  // Stops at twelve even if ICU gives more, as for calendars with a thirteenth month.
  for (int32_t i = 0; i < count && i < 12; ++i) fits = Put(out.months[i], names[i]) && fits;
  names = symbols.getMonths(count, Symbols::STANDALONE, Symbols::ABBREVIATED);
  for (int32_t i = 0; i < count && i < 12; ++i) fits = Put(out.abbrevMonths[i], names[i]) && fits;
  // ICU counts weekdays from 1 (Sunday) to 7; the table from Monday.
  names = symbols.getWeekdays(count, Symbols::STANDALONE, Symbols::WIDE);
  // Entry 0 is unused. Sunday, 1, goes to (1 + 5) % 7 = 6; Monday, 2, to 0; Saturday, 7, to 5.
  for (int32_t i = 1; i < count && i <= 7; ++i) fits = Put(out.days[(i + 5) % 7], names[i]) && fits;
  names = symbols.getWeekdays(count, Symbols::STANDALONE, Symbols::ABBREVIATED);
  for (int32_t i = 1; i < count && i <= 7; ++i)
    fits = Put(out.abbrevDays[(i + 5) % 7], names[i]) && fits;
  names = symbols.getAmPmStrings(count);
  if (count >= 2) {
    fits = Put(out.am, names[0]) && fits;
    fits = Put(out.pm, names[1]) && fits;
  }
  return fits;
}

std::int32_t LocaleDateData(const char* name, UnicodeLocaleData* out) {
  // Exceptions are turned into result codes here, so none leaves through the plain function table.
  try {
    *out = UnicodeLocaleData{};
    icu::Locale locale;
    if (name == nullptr) {
      locale = icu::Locale::getDefault();
    } else {
      UErrorCode status = U_ZERO_ERROR;
      // Language tags use hyphens (de-DE); a name that does not parse as one is tried as an ICU
      // locale id (de_DE).
      locale = icu::Locale::forLanguageTag(name, status);
      if (U_FAILURE(status) || locale.isBogus() || locale.getLanguage()[0] == '\0')
        locale = icu::Locale(name);
    }
    // Filling can fail halfway, when one text is too long, so the output is cleared again: the
    // caller gets all of the data or none.
    if (FillDateData(locale, *out)) return qs::platform::kUnicodeLocaleFound;
    *out = UnicodeLocaleData{};
    return qs::platform::kUnicodeLocaleMissing;
  } catch (const std::bad_alloc&) {
    return qs::platform::kUnicodeNoMemory;
  } catch (...) {
    return qs::platform::kUnicodeLocaleMissing;
  }
}

// ---- Converters ----

QsUnicodeConverter* ConverterOpen(const char* name, std::int32_t* status) {
  Status s(status);
  // Null on failure, with the reason in `status`. The caller owns the converter and gives it back
  // through ConverterClose.
  return reinterpret_cast<QsUnicodeConverter*>(ucnv_open(name, &s));
}

void ConverterClose(QsUnicodeConverter* converter) { ucnv_close(Cnv(converter)); }

const char* ConverterName(const QsUnicodeConverter* converter, std::int32_t* status) {
  Status s(status);
  // The name belongs to the converter and must not be used after it is closed.
  return ucnv_getName(Cnv(converter), &s);
}

// Zero means equal; case, hyphens and underscores are ignored, so "UTF-8" matches "utf8".
std::int32_t CompareNames(const char* a, const char* b) { return ucnv_compareNames(a, b); }

std::int32_t MinCharSize(const QsUnicodeConverter* converter) {
  return ucnv_getMinCharSize(Cnv(converter));
}

std::int32_t MaxCharSize(const QsUnicodeConverter* converter) {
  return ucnv_getMaxCharSize(Cnv(converter));
}

void StopOnUnmapped(QsUnicodeConverter* converter, std::int32_t* status) {
  Status s(status);
  // ICU's default is to write a substitution character; with this callback the conversion stops
  // with an error instead.
  ucnv_setFromUCallBack(Cnv(converter), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &s);
}

void SetSubstChars(QsUnicodeConverter* converter, const char* chars, std::int8_t length,
                   std::int32_t* status) {
  Status s(status);
  ucnv_setSubstChars(Cnv(converter), chars, length, &s);
}

std::int32_t FromUChars(QsUnicodeConverter* converter, char* dest, std::int32_t capacity,
                        const char16_t* src, std::int32_t length, std::int32_t* status) {
  Status s(status);
  // Returns the full length needed even when `capacity` is too small, with a buffer overflow
  // status, so a first call with capacity 0 measures the output.
  return ucnv_fromUChars(Cnv(converter), dest, capacity, src, length, &s);
}

std::int32_t ToUChars(QsUnicodeConverter* converter, char16_t* dest, std::int32_t capacity,
                      const char* src, std::int32_t length, std::int32_t* status) {
  Status s(status);
  // Here `capacity` counts UTF-16 units and `length` bytes.
  return ucnv_toUChars(Cnv(converter), dest, capacity, src, length, &s);
}

// ---- Normalisation and properties ----

std::int32_t Normalize(UnicodeForm form, const char16_t* src, std::int32_t length, char16_t* dest,
                       std::int32_t capacity, std::int32_t* status) {
  Status s(status);
  // These instances are shared and owned by ICU, so they are not closed. Any form but NFKC gets
  // NFC.
  const UNormalizer2* normalizer =
      form == UnicodeForm::NFKC ? unorm2_getNFKCInstance(&s) : unorm2_getNFCInstance(&s);
  if (U_FAILURE(*&s)) return 0;
  return unorm2_normalize(normalizer, src, length, dest, capacity, &s);
}

// Tests for the letter categories, which is narrower than Unicode's Alphabetic property: the Roman
// numeral U+2160 gives 0.
std::int32_t IsAlphabetic(std::int32_t codePoint) { return u_isalpha(codePoint) ? 1 : 0; }

void BidiOrder(const char16_t* text, std::int32_t length, std::int32_t* map, std::int32_t* status) {
  Status s(status);
  UBiDi* bidi = ubidi_openSized(length, 0, &s);
  if (U_FAILURE(*&s)) return;
  // The paragraph's direction comes from its first strong character, left to right if there is
  // none.
  ubidi_setPara(bidi, text, length, UBIDI_DEFAULT_LTR, nullptr, &s);
  // `map` needs `length` entries and gives the logical index at each visual position: a Latin
  // letter followed by two Hebrew ones gives 0, 2, 1.
  if (U_SUCCESS(*&s)) ubidi_getVisualMap(bidi, map, &s);
  ubidi_close(bidi);
}

void BidiLevels(const char16_t* text, std::int32_t length, std::uint8_t* levels,
                std::int32_t* status) {
  Status s(status);
  UBiDi* bidi = ubidi_openSized(length, 0, &s);
  if (U_FAILURE(*&s)) return;
  ubidi_setPara(bidi, text, length, UBIDI_DEFAULT_LTR, nullptr, &s);
  const UBiDiLevel* got = U_SUCCESS(*&s) ? ubidi_getLevels(bidi, &s) : nullptr;
  // The levels belong to `bidi`, so they are copied before it is closed. Odd levels run right to
  // left: the same three letters give 0, 1, 1.
  if (got != nullptr && U_SUCCESS(*&s)) std::copy(got, got + length, levels);
  ubidi_close(bidi);
}

// A character without a mirror image comes back unchanged; "(" gives ")".
std::int32_t CharMirror(std::int32_t codePoint) { return u_charMirror(codePoint); }

}  // namespace

extern "C" QS_PLATFORM_API const UnicodeTable* QsUnicodeModuleTable() {
  // Filled by position, so the order must match the struct. Swapping entries of the same
  // signature, such as MinCharSize and MaxCharSize, would still compile.
  static const UnicodeTable table{
      sizeof(UnicodeTable), &LocaleDateData, &ConverterOpen, &ConverterClose, &ConverterName,
      &CompareNames,        &MinCharSize,    &MaxCharSize,   &StopOnUnmapped, &SetSubstChars,
      &FromUChars,          &ToUChars,       &Normalize,     &IsAlphabetic,   &BidiOrder,
      &BidiLevels,          &CharMirror};
  return &table;
}
