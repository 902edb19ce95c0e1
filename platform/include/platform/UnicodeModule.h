#pragma once
// What the platform and the host need of ICU lives in a module of its own, libqsunicode.so,
// beside libqsplatform (or in its "../lib"), loaded the first time one of its operations is
// needed: a process that never converts a named encoding, normalises text, reorders
// right-to-left text or reads the user's date settings never maps ICU. The module hands out one
// table of plain functions; nothing it does throws, failures come back as status codes.
//
// Status codes are ICU's error codes: 0 is success, a negative code a warning (success),
// a positive code a failure. kUnicodeBufferOverflow is the failure of a call whose
// destination was too small (with the length it needs as the result).

#include <cstdint>
#include <string>
#include <string_view>

#include <platform/Export.h>

// A converter of a named encoding, opened by the module.
struct QsUnicodeConverter;

namespace qs::platform {

constexpr std::int32_t kUnicodeBufferOverflow = 15;
constexpr bool UnicodeFailed(std::int32_t status) { return status > 0; }

enum class UnicodeForm : std::int32_t { NFC = 0, NFKC = 1 };

// One text of a locale's date settings, UTF-16.
struct UnicodeLocaleText {
  std::int32_t length;  // 0: the locale has no such text
  char16_t text[256];
};

// A locale's date settings as ICU has them: the short-date and medium-time patterns in
// ICU's own pattern letters (empty when the locale's formats have no pattern), the
// stand-alone month and weekday names (weekdays from Monday) and the designators.
struct UnicodeLocaleData {
  UnicodeLocaleText shortDate;
  UnicodeLocaleText time;
  UnicodeLocaleText months[12];
  UnicodeLocaleText abbrevMonths[12];
  UnicodeLocaleText days[7];
  UnicodeLocaleText abbrevDays[7];
  UnicodeLocaleText am;
  UnicodeLocaleText pm;
};

// The results of UnicodeTable::localeDateData.
enum : std::int32_t { kUnicodeLocaleFound = 1, kUnicodeLocaleMissing = 0, kUnicodeNoMemory = -1 };

struct UnicodeTable {
  std::uint32_t size;  // sizeof(UnicodeTable) of the module's build

  // The date settings of the ICU locale `name` (a language tag such as "ja-JP", or an ICU
  // name such as "fr_FR"), or of ICU's default locale (which follows LC_ALL, LC_MESSAGES
  // and LANG) for null: kUnicodeLocaleMissing when ICU has no date data for its language
  // (or a text does not fit), kUnicodeNoMemory when memory ran out.
  std::int32_t (*localeDateData)(const char* name, UnicodeLocaleData* out);

  // Converters (ICU's ucnv_ calls of the same names). `open` answers null with a failure
  // status for a name ICU does not know; `name` is the converter's canonical name.
  QsUnicodeConverter* (*converterOpen)(const char* name, std::int32_t* status);
  void (*converterClose)(QsUnicodeConverter* converter);
  const char* (*converterName)(const QsUnicodeConverter* converter, std::int32_t* status);
  // 0 when the two names name the same encoding by ICU's rules of comparison.
  std::int32_t (*compareNames)(const char* a, const char* b);
  std::int32_t (*minCharSize)(const QsUnicodeConverter* converter);
  std::int32_t (*maxCharSize)(const QsUnicodeConverter* converter);
  // From here on, a character the encoding has no code for stops conversion with a failure.
  void (*stopOnUnmapped)(QsUnicodeConverter* converter, std::int32_t* status);
  void (*setSubstChars)(QsUnicodeConverter* converter, const char* chars, std::int8_t length,
                        std::int32_t* status);
  std::int32_t (*fromUChars)(QsUnicodeConverter* converter, char* dest, std::int32_t capacity,
                             const char16_t* src, std::int32_t length, std::int32_t* status);
  std::int32_t (*toUChars)(QsUnicodeConverter* converter, char16_t* dest, std::int32_t capacity,
                           const char* src, std::int32_t length, std::int32_t* status);

  // `src` normalised to `form` in `dest`; the length of the result.
  std::int32_t (*normalize)(UnicodeForm form, const char16_t* src, std::int32_t length,
                            char16_t* dest, std::int32_t capacity, std::int32_t* status);
  // Non-zero for a letter (general category L: ICU's u_isalpha).
  std::int32_t (*isAlphabetic)(std::int32_t codePoint);
  // The order in which the Unicode bidirectional algorithm shows `text` (one paragraph, of
  // the direction of its first strong character): map[k] is the index of the unit shown
  // k-th (ICU's ubidi_getVisualMap). Applied to right-to-left text stored in the order it is
  // shown (as page content draws it), it gives the order it is read in.
  void (*bidiOrder)(const char16_t* text, std::int32_t length, std::int32_t* map,
                    std::int32_t* status);
  // The embedding level the bidirectional algorithm gives each unit of `text`, read as
  // bidiOrder reads it: odd for a unit of a right-to-left run (ICU's ubidi_getLevels).
  void (*bidiLevels)(const char16_t* text, std::int32_t length, std::uint8_t* levels,
                     std::int32_t* status);
  // The character whose glyph is the mirror image of `codePoint`'s ("(" for ")": ICU's
  // u_charMirror); the code point itself when it has none.
  std::int32_t (*charMirror)(std::int32_t codePoint);
};

// The module's table, loaded on the first call (once for the process, thread-safe); null
// when it cannot be loaded, with the reason (dlerror's text) in `error`.
QS_PLATFORM_API const UnicodeTable* LoadUnicodeModule(std::string& error);

// `text` in the normalisation form, through the module; the text as it is when the module
// cannot be loaded or cannot normalise it.
QS_PLATFORM_API std::u16string NormalizedText(UnicodeForm form, std::u16string_view text);

// The marks of direction that show nothing: LRM, RLM, ALM, the embeddings, overrides and
// isolates with their ends.
constexpr bool IsBidiControl(char32_t c) {
  return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// Whether the bidirectional algorithm gives the paragraph `text` a right-to-left direction
// (its first strong character is right to left); false when the module cannot be loaded.
QS_PLATFORM_API bool IsRightToLeftParagraph(std::u16string_view text);

// A line of a paragraph broken into lines, so that drawn as a paragraph of its own it keeps
// the direction of the paragraph (`rightToLeft`): with RIGHT-TO-LEFT MARK (U+200F) in front
// of its first character that is no blank when the paragraph is right to left and the line
// has right-to-left characters but would start left to right by its own first strong one
// (an English word a Hebrew sentence wrapped onto a line). Any other line as it is.
QS_PLATFORM_API std::u16string KeepParagraphDirection(std::u16string_view line, bool rightToLeft);

}  // namespace qs::platform

#define QS_UNICODE_MODULE_FILE "libqsunicode.so"
#define QS_UNICODE_MODULE_ENTRY "QsUnicodeModuleTable"
extern "C" using QsUnicodeModuleTableProc = const qs::platform::UnicodeTable * (*)();
