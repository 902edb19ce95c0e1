#include <engine/WholeWordRule.h>

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <platform/Unicode.h>

namespace {

// The code point that the unit at `index` belongs to: a high surrogate with the low one after
// it, a low surrogate with the high one before it.
UChar32 CodePointAt(std::u16string_view text, size_t index) {
  const char16_t unit = text[index];
  if (qs::platform::IsHighSurrogate(unit) && qs::platform::IsSurrogatePairAt(text, index)) {
    return static_cast<UChar32>(qs::platform::CombineSurrogates(unit, text[index + 1]));
  }
  if (qs::platform::IsLowSurrogate(unit) && index > 0 &&
      qs::platform::IsSurrogatePairAt(text, index - 1)) {
    return static_cast<UChar32>(qs::platform::CombineSurrogates(text[index - 1], unit));
  }
  return unit;
}

}  // namespace

bool IsNumberJoiner(char16_t c) {
  return c == u'.' || c == u'-' || (c >= u'\u2010' && c <= u'\u2015') || c == u'\u2212' ||
         c == u'\u00AD';
}

bool IsWordCharacterAt(std::u16string_view text, size_t index) {
  const UChar32 c = CodePointAt(text, index);
  if (c == 0x02BC) return false;  // the modifier letter apostrophe, compared as "'"
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_PC_MASK)) != 0;
}

bool IsDigitAt(std::u16string_view text, size_t index) {
  return u_isdigit(CodePointAt(text, index)) != 0;
}

bool IsIdeographOrKanaAt(std::u16string_view text, size_t index) {
  const UChar32 c = CodePointAt(text, index);
  if (c < 0x2E80) return false;  // below the CJK blocks: most text
  if (u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC)) return true;
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  return U_SUCCESS(status) && (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA ||
                               script == USCRIPT_KATAKANA_OR_HIRAGANA);
}

namespace {

// Whether the characters at `a` and `b = a + 1` (or the code points there) are apart as
// words: not both word characters, one of them a superscript or subscript and the other
// not, or one of them an ideograph or kana (Chinese and
// Japanese write no blanks between words, and ICU's word breaks part every ideograph and
// kana from the characters beside it but for a dictionary's words).
bool WordBoundaryBetween(std::u16string_view text, size_t a, size_t b) {
  if (!IsWordCharacterAt(text, a) || !IsWordCharacterAt(text, b)) return true;
  if (IsScriptMark(text[a]) != IsScriptMark(text[b])) return true;
  return IsIdeographOrKanaAt(text, a) || IsIdeographOrKanaAt(text, b);
}

}  // namespace

bool IsWholeWordOccurrence(std::u16string_view text, int start, int end) {
  const int n = static_cast<int>(text.size());
  if (start < 0 || end < start || end >= n) return false;
  const auto at = [](int i) { return static_cast<size_t>(i); };
  if (start > 0) {
    const char16_t before = text[at(start - 1)];
    if (IsDigitAt(text, at(start)) && start > 1 && IsNumberJoiner(before) &&
        IsDigitAt(text, at(start - 2))) {
      return false;
    }
    if (!WordBoundaryBetween(text, at(start - 1), at(start))) return false;
  }
  if (end < n - 1) {
    const char16_t after = text[at(end + 1)];
    if (IsDigitAt(text, at(end)) && end < n - 2 && IsNumberJoiner(after) &&
        IsDigitAt(text, at(end + 2))) {
      return false;
    }
    if (!WordBoundaryBetween(text, at(end), at(end + 1))) return false;
  }
  return true;
}
