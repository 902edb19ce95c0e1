#include <engine/FoldedText.h>

#include <algorithm>
#include <string>

#include <unicode/uchar.h>

#include <engine/WholeWordRule.h>
#include <platform/Unicode.h>
#include <platform/UnicodeModule.h>

namespace {

// The character properties asked of ICU here come from its built-in property tables: its
// normalisation data (the combining classes, the quick checks) is loaded on first use into
// caches that live as long as the library, which is unloaded with the plug-in, so normalising
// goes through the platform's Unicode module instead.

// A combining mark (general category M): it goes with the character before it.
bool IsCombiningMark(char32_t c) {
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0;
}

// A character without a decomposition mapping, canonical or compatibility: alone, it is its
// own compatibility form.
bool HasNoDecomposition(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_DECOMPOSITION_TYPE) == U_DT_NONE;
}

bool IsApostrophe(char32_t c) { return c == 0x2018 || c == 0x2019 || c == 0x02BC || c == 0xFF07; }

bool IsDash(char32_t c) { return (c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0x00AD; }

char32_t CodePointAt(std::u16string_view text, size_t i, size_t& units) {
  if (qs::platform::IsSurrogatePairAt(text, i)) {
    units = 2;
    return qs::platform::CombineSurrogates(text[i], text[i + 1]);
  }
  units = 1;
  return text[i];
}

}  // namespace

char32_t FoldedCase(char32_t c) {
  return static_cast<char32_t>(u_foldCase(u_tolower(static_cast<UChar32>(c)), U_FOLD_CASE_DEFAULT));
}

void CFoldedText::Fold(std::u16string_view text, bool foldCase) {
  m_first.clear();
  m_last.clear();
  // Most page text holds nothing that folds but its case: no character from U+00A0 on.
  if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < u'\u00A0'; })) {
    m_text.assign(text);
    if (foldCase)
      for (char16_t& c : m_text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
    return;
  }
  m_text.clear();
  m_text.reserve(text.size());
  m_first.reserve(text.size());
  m_last.reserve(text.size());
  std::u16string form;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // One character and the combining marks after it.
    size_t units = 1;
    const char32_t first = CodePointAt(text, i, units);
    size_t end = i + units;
    while (end < n) {
      size_t markUnits = 1;
      const char32_t next = CodePointAt(text, end, markUnits);
      if (!IsCombiningMark(next)) break;
      end += markUnits;
    }
    const std::u16string_view segment = text.substr(i, end - i);
    if (end == i + units && (first < 0xA0 || HasNoDecomposition(first))) {
      form.assign(segment);
    } else {
      form = qs::platform::NormalizedText(qs::platform::UnicodeForm::NFKC, segment);
    }
    const int sourceFirst = static_cast<int>(i);
    const int sourceLast = static_cast<int>(end) - 1;
    for (size_t k = 0; k < form.size();) {
      size_t formUnits = 1;
      char32_t c = CodePointAt(form, k, formUnits);
      k += formUnits;
      if (c == kSearchBoundary) continue;
      if (IsApostrophe(c))
        c = U'\'';
      else if (IsDash(c))
        c = U'-';
      if (foldCase) c = FoldedCase(c);
      const size_t before = m_text.size();
      if (c > 0xFFFF && c <= 0x10FFFF)
        qs::platform::AppendUtf16(m_text, c);
      else
        m_text += static_cast<char16_t>(c);
      for (size_t u = before; u < m_text.size(); ++u) {
        m_first.push_back(sourceFirst);
        m_last.push_back(sourceLast);
      }
    }
    i = end;
  }
}

CStringW FoldedForMatching(std::u16string_view text, bool foldCase) {
  CFoldedText folded;
  folded.Fold(text, foldCase);
  return folded.Text();
}
