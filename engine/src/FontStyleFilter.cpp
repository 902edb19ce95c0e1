/*
 * Tests the style of PDF text against a font name, a font size with a tolerance, or both. The
 * overloads that take host objects read names and sizes through the host and hand plain values to
 * the overloads that decide, so the rules stay in one place. A word is judged either by its first
 * character or by its style transitions, which also give the matching stretch. The settings are
 * kept in a cabinet under one key, and loading resets them first, so nothing of an earlier filter
 * survives.
 */
#include <engine/FontStyleFilter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/StringUtils.h>
#include <platform/Unicode.h>

namespace {

// Floor for the size tolerance: with a tolerance of 0, sizes that differ only by fixed-point
// rounding still count as equal.
constexpr double kMinimumTolerance = 0.001;
constexpr size_t kMaxTransitions = 255;

CString UpperCased(const CString& text) {
  CStringW wide = qs::platform::Utf8ToUtf16(text);
  MakeUpperInvariant(wide);
  return qs::platform::Utf16ToUtf8(wide);
}

// The font name of a style as the host reports it, subset prefix included, into a buffer of
// 64 bytes.
CString StyleFontName(PDStyle style) {
  char buffer[64] = {};
  PDStyleGetFontName(style, buffer, sizeof buffer);
  // Whatever the host wrote, the string ends here, so a name keeps at most 63 bytes.
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

}  // namespace

CFontStyleFilter::CFontStyleFilter()
    : MatchFontName(false), MatchFontSize(false), FontSize(10.0), FontSizeTolerance(0.5) {
  SetDefaults();
}

CFontStyleFilter::~CFontStyleFilter() = default;

void CFontStyleFilter::SetDefaults() {
  MatchFontName = false;
  MatchFontSize = false;
  FontSize = 10.0;
  FontSizeTolerance = 0.5;
  FontName.clear();
}

// With neither test on, everything matches. The name test finds FontName anywhere in the name,
// whatever the case: "arial" matches "ABCDEF+Arial-BoldMT", and an empty FontName matches every
// font.
bool CFontStyleFilter::MatchStyle(const CString& fontName, double fontSize) const {
  if (MatchFontName) {
    CString base = fontName;
    StripSubsetPrefix(base);
    if (UpperCased(base).find(UpperCased(FontName)) == CString::npos) return false;
  }
  if (MatchFontSize) {
    return std::fabs(fontSize - FontSize) <= std::max(FontSizeTolerance, kMinimumTolerance);
  }
  return true;
}

// Positions must ascend. With styles that fail at 0, match at 3 and fail at 7, end becomes 0, is
// dropped when first becomes 3, and finishes as 7. An end of -1 beside a match means no failing
// style follows first.
bool CFontStyleFilter::MatchWordChars(const std::vector<CFontStyleTransition>& transitions,
                                      int& first, int& end) const {
  first = 0;
  end = -1;
  if (!IsActive()) return true;
  first = -1;
  bool result = false;
  const size_t count = std::min(transitions.size(), kMaxTransitions);
  for (size_t i = 0; i < count; ++i) {
    const CFontStyleTransition& transition = transitions[i];
    // A stretch of unknown style neither starts nor ends a match.
    if (!transition.HasStyle) continue;
    if (MatchStyle(transition.FontName, transition.FontSize)) {
      result = true;
      if (first < 0) {
        first = transition.Position;
        if (end >= 0 && end < first) end = -1;
      }
    } else {
      end = transition.Position;
    }
  }
  return result;
}

bool CFontStyleFilter::MatchStyle(PDStyle style) const {
  // The name test removes the subset prefix itself.
  const CString name = MatchFontName ? StyleFontName(style) : CString();
  const double size = MatchFontSize ? ASFixedToFloat(PDStyleGetFontSize(style)) : 0.0;
  return MatchStyle(name, size);
}

// Only the first character's style counts here. An inactive filter or a null word passes; an empty
// word, a missing style or a non-fatal host error does not.
bool CFontStyleFilter::MatchWord(PDWordFinder wordFinder, PDWord word) const {
  if (!IsActive() || word == nullptr) return true;
  try {
    if (PDWordGetLength(word) == 0) return false;
    const PDStyle style = PDWordGetNthCharStyle(wordFinder, word, 0);
    return style != nullptr && MatchStyle(style);
  } catch (const HostError& error) {
    RethrowIfFatal(error);
    return false;
  }
}

bool CFontStyleFilter::MatchWordChars(PDWordFinder wordFinder, PDWord word, int& first,
                                      int& end) const {
  first = 0;
  end = -1;
  if (!IsActive() || word == nullptr) return true;
  try {
    ASInt16 positions[kMaxTransitions];
    // Clamped to the array, so the loop cannot read past positions.
    const int count = std::min<int>(
        PDWordGetStyleTransitions(word, positions, static_cast<ASInt16>(kMaxTransitions)),
        static_cast<int>(kMaxTransitions));
    std::vector<CFontStyleTransition> transitions;
    for (int i = 0; i < count; ++i) {
      CFontStyleTransition& transition = transitions.emplace_back();
      transition.Position = positions[i];
      const PDStyle style = PDWordGetNthCharStyle(wordFinder, word, positions[i]);
      transition.HasStyle = style != nullptr;
      if (style == nullptr) continue;
      transition.FontName = StyleFontName(style);
      transition.FontSize = ASFixedToFloat(PDStyleGetFontSize(style));
    }
    return MatchWordChars(transitions, first, end);
  } catch (const HostError& error) {
    RethrowIfFatal(error);
    // first may still be 0, which stands for the whole word; -1 keeps a failed reading from
    // looking like that.
    first = -1;
    end = -1;
    return false;
  }
}

void CFontStyleFilter::Describe(CString& out) const {
  out.clear();
  if (MatchFontName) out = "Font: " + FontName;
  if (MatchFontSize) {
    char size[96];
    std::snprintf(size, sizeof size, "Size: %3.1f \u00B1 %3.1f", FontSize, FontSizeTolerance);
    if (!out.empty()) out += ", ";
    out += size;
  }
  const size_t begin = out.find_first_not_of(" \t\r\n");
  const size_t last = out.find_last_not_of(" \t\r\n");
  out = begin == CString::npos ? CString() : out.substr(begin, last - begin + 1);
}

bool CFontStyleFilter::LoadFromCab(const char* key, ASConstCab cabinet) {
  SetDefaults();
  if (cabinet == nullptr || key == nullptr || !ASCabKnown(cabinet, key) ||
      ASCabGetType(cabinet, key) != kASValueCabinet) {
    return false;
  }
  ASConstCab sub = ASCabGetCab(cabinet, key);
  MatchFontName = ASCabGetBool(sub, "MatchFontName", false);
  MatchFontSize = ASCabGetBool(sub, "MatchFontSize", false);
  FontSize = ASCabGetDouble(sub, "FontSize", 10.0);
  FontSizeTolerance = ASCabGetDouble(sub, "FontSizeTolerance", 0.5);
  CabGetString(FontName, "FontName", sub, "");
  return true;
}

bool CFontStyleFilter::SaveToCab(const char* key, ASCab cabinet) const {
  if (cabinet == nullptr || key == nullptr) return false;
  CabinetOwner sub(ASCabNew());
  if (!sub) return false;
  ASCabPutBool(sub.get(), "MatchFontName", MatchFontName);
  ASCabPutBool(sub.get(), "MatchFontSize", MatchFontSize);
  ASCabPutDouble(sub.get(), "FontSize", FontSize);
  ASCabPutDouble(sub.get(), "FontSizeTolerance", FontSizeTolerance);
  CabPutString("FontName", sub.get(), FontName.c_str());
  // The parent cabinet takes over sub here; until then its owner frees it.
  ASCabPutCab(cabinet, key, sub.release());
  return true;
}

void StripSubsetPrefix(CString& name) {
  const size_t plus = name.find('+');
  // "ABCDEF+Arial" becomes "Arial"; a plus sign at index 0 or 1 counts as part of the name, so
  // "A+B" stays whole.
  if (plus != CString::npos && plus > 1) name.erase(0, plus + 1);
}

void GetStyleFontBaseName(PDStyle style, CString& name) {
  name = StyleFontName(style);
  StripSubsetPrefix(name);
}
