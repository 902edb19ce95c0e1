#include <engine/TextCopyFinder.h>

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <map>
#include <string>

#include <engine/KeywordTree.h>
#include <platform/Unicode.h>
#include <platform/UnicodeModule.h>

namespace {

using qs::platform::AppendUtf16;
using qs::platform::DecodeUtf16;

// The shortest removed text looked for, in letters and digits; for a text of scripts written
// without blanks, the shortest in their letters. The shortest place's text looked for inside
// a removed one.
constexpr std::size_t kShortestRemoved = 3;
constexpr std::size_t kShortestRemovedUnspaced = 2;
constexpr std::size_t kShortestWholePlace = 4;
// How much of a long text a report shows.
constexpr std::size_t kLongestShown = 80;
constexpr std::size_t kShownAround = 30;

bool IsCompared(UChar32 c) {
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// Letters of the scripts written without blanks between words.
bool IsUnspacedScript(UChar32 c) {
  UErrorCode error = U_ZERO_ERROR;
  switch (uscript_getScript(c, &error)) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_BOPOMOFO:
    case USCRIPT_THAI:
    case USCRIPT_LAO:
    case USCRIPT_KHMER:
    case USCRIPT_MYANMAR:
    case USCRIPT_TIBETAN:
    case USCRIPT_YI:
      return true;
    default:
      return false;
  }
}

// The class of a compared character: a digit, a letter of a script with blanks between
// words, or neither (a letter of a script without them). A mark, or a character of no script
// of its own, takes the class of the one before it.
std::uint8_t ClassOf(UChar32 c, std::uint8_t before) {
  if ((U_GET_GC_MASK(c) & U_GC_N_MASK) != 0 && !IsUnspacedScript(c)) return CComparedText::kDigit;
  UErrorCode error = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &error);
  if ((U_GET_GC_MASK(c) & U_GC_M_MASK) != 0 || script == USCRIPT_COMMON ||
      script == USCRIPT_INHERITED) {
    if (before != 0xFF) return before;
  }
  return IsUnspacedScript(c) ? 0 : CComparedText::kLetter;
}

constexpr std::uint8_t kClassMask = CComparedText::kLetter | CComparedText::kDigit;

}  // namespace

CComparedText CComparedText::Of(const CStringW& text) {
  CComparedText out;
  out.Composed = qs::platform::NormalizedText(qs::platform::UnicodeForm::NFC, text);
  const CStringW& composed = out.Composed;
  bool separated = false;
  std::uint8_t last = 0xFF;  // the class of the last compared character, 0xFF for none
  for (size_t at = 0; at < composed.size();) {
    const size_t start = at;
    const char32_t c = DecodeUtf16(composed, at);
    if (at <= start) break;
    // Compatibility forms fold one character at a time (a ligature, a full-width letter).
    CStringW one;
    AppendUtf16(one, c);
    const CStringW folded =
        c < 0x80 ? one : qs::platform::NormalizedText(qs::platform::UnicodeForm::NFKC, one);
    for (size_t k = 0; k < folded.size();) {
      const UChar32 f = static_cast<UChar32>(DecodeUtf16(folded, k));
      if (!IsCompared(f)) {
        separated = true;
        continue;
      }
      // A decimal digit of any script is its value: "٢١٩" is "219".
      const std::int32_t digit = (U_GET_GC_MASK(f) & U_GC_ND_MASK) != 0 ? u_charDigitValue(f) : -1;
      const UChar32 lower =
          digit >= 0 && digit <= 9 ? u'0' + digit : u_foldCase(f, U_FOLD_CASE_DEFAULT);
      const std::uint8_t cls = ClassOf(lower, last);
      CStringW units;
      AppendUtf16(units, static_cast<char32_t>(lower));
      for (size_t u = 0; u < units.size(); ++u) {
        out.Units += units[u];
        out.Origin.push_back(static_cast<std::uint32_t>(start));
        out.Flags.push_back(static_cast<std::uint8_t>(
            cls | (separated && u == 0 ? CComparedText::kSeparatedBefore : 0)));
      }
      separated = false;
      last = cls;
    }
  }
  return out;
}

std::size_t CComparedText::CountCharacters() const {
  std::size_t n = 0;
  for (const char16_t unit : Units)
    if (!qs::platform::IsLowSurrogate(unit)) ++n;
  return n;
}

bool CComparedText::IsWholeWordAt(std::size_t first, std::size_t count) const {
  if (count == 0 || first + count > Units.size()) return false;
  const auto joined = [this](std::size_t before, std::size_t after) {
    if ((Flags[after] & kSeparatedBefore) != 0) return false;
    const std::uint8_t a = Flags[before] & kClassMask, b = Flags[after] & kClassMask;
    return a != 0 && a == b;
  };
  if (first > 0 && joined(first - 1, first)) return false;
  const std::size_t end = first + count;
  if (end < Units.size() && joined(end - 1, end)) return false;
  return true;
}

bool CTextCopyFinder::AddRemovedText(const CStringW& text, int page) {
  CComparedText folded = CComparedText::Of(text);
  const std::size_t characters = folded.CountCharacters();
  bool unspaced = characters > 0;
  for (const std::uint8_t flags : folded.Flags)
    if ((flags & kClassMask) != 0) unspaced = false;
  if (characters < (unspaced ? kShortestRemovedUnspaced : kShortestRemoved)) return false;
  if (!m_folded.insert(folded.Units).second) return false;
  m_removed.push_back(Removed{text, std::move(folded), page});
  return true;
}

std::vector<CTextCopyFinder::Copy> CTextCopyFinder::FindIn(
    const std::vector<CStringW>& texts, const std::vector<bool>& wholeMayBeInside) const {
  std::vector<Copy> copies(texts.size());
  if (m_removed.empty()) return copies;
  std::vector<CComparedText> folded;
  folded.reserve(texts.size());
  for (const CStringW& text : texts) folded.push_back(CComparedText::Of(text));

  // A removed text inside a place's text: the earliest, and the longest of those.
  CKeywordTree removed;
  for (size_t r = 0; r < m_removed.size(); ++r) removed.AddKeyword(m_removed[r].Folded.Units, r);
  removed.BuildFailureLinks();
  std::vector<CSearchMatch> matches;
  for (size_t i = 0; i < texts.size(); ++i) {
    const CComparedText& place = folded[i];
    if (place.Units.empty()) continue;
    matches.clear();
    removed.Search(place.Units, matches);
    const CSearchMatch* best = nullptr;
    for (const CSearchMatch& m : matches) {
      const auto first = static_cast<size_t>(m.StartPosition());
      if (!place.IsWholeWordAt(first, static_cast<size_t>(m.Length))) continue;
      if (best == nullptr || m.StartPosition() < best->StartPosition() ||
          (m.StartPosition() == best->StartPosition() && m.Length > best->Length))
        best = &m;
    }
    if (best == nullptr) continue;
    const size_t first = place.Origin[static_cast<size_t>(best->StartPosition())];
    const size_t lastUnit = static_cast<size_t>(best->EndPosition);
    // The copy ends with the whole of its last character.
    size_t end = place.Origin[lastUnit] + 1;
    while (end < place.Composed.size() && qs::platform::IsLowSurrogate(place.Composed[end])) ++end;
    Copy& copy = copies[i];
    copy.Found = true;
    copy.Removed = static_cast<size_t>(best->Data);
    copy.Shown = Excerpt(place.Composed, first, end - first);
  }

  // A place's whole text inside a removed text: the places left, each looked for at once.
  CKeywordTree places;
  std::map<CStringW, std::vector<size_t>> placesOf;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (copies[i].Found || i >= wholeMayBeInside.size() || !wholeMayBeInside[i]) continue;
    if (folded[i].CountCharacters() < kShortestWholePlace) continue;
    placesOf[folded[i].Units].push_back(i);
  }
  if (placesOf.empty()) return copies;
  for (const auto& [units, list] : placesOf) places.AddKeyword(units, list.front());
  places.BuildFailureLinks();
  for (size_t r = 0; r < m_removed.size(); ++r) {
    const CComparedText& text = m_removed[r].Folded;
    matches.clear();
    places.Search(text.Units, matches);
    for (const CSearchMatch& m : matches) {
      if (!text.IsWholeWordAt(static_cast<size_t>(m.StartPosition()),
                              static_cast<size_t>(m.Length)))
        continue;
      for (const size_t i : placesOf[m.Keyword]) {
        Copy& copy = copies[i];
        if (copy.Found) continue;
        copy.Found = true;
        copy.Removed = r;
        copy.Whole = true;
        copy.Shown = Excerpt(folded[i].Composed, 0, folded[i].Composed.size());
      }
    }
  }
  return copies;
}

CStringW CTextCopyFinder::Excerpt(const CStringW& text, std::size_t first, std::size_t count) {
  // Blanks for runs of white space and control characters, and where each unit went.
  CStringW flat;
  std::vector<size_t> at(text.size() + 1, 0);
  bool blank = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    at[i] = flat.size();
    if (c < 0x20 || c == 0x7F || u_isUWhiteSpace(c)) {
      blank = true;
      continue;
    }
    if (blank && !flat.empty()) flat += u' ';
    if (blank) at[i] = flat.size();
    blank = false;
    flat += c;
  }
  at[text.size()] = flat.size();
  first = std::min(first, text.size());
  const size_t last = std::min(first + count, text.size());
  size_t from = at[first], to = std::max(at[last], from);
  // Counted in code points, never splitting a surrogate pair.
  const auto points = [&flat](size_t a, size_t b) {
    size_t n = 0;
    for (size_t i = a; i < b; ++i)
      if (!qs::platform::IsLowSurrogate(flat[i])) ++n;
    return n;
  };
  if (points(0, flat.size()) <= kLongestShown) return flat;
  const auto back = [&flat](size_t i, size_t n) {
    while (i > 0 && n > 0) {
      --i;
      if (!qs::platform::IsLowSurrogate(flat[i])) --n;
    }
    return i;
  };
  const auto ahead = [&flat](size_t i, size_t n) {
    while (i < flat.size() && n > 0) {
      ++i;
      while (i < flat.size() && qs::platform::IsLowSurrogate(flat[i])) ++i;
      --n;
    }
    return i;
  };
  // A copy longer than the whole of what is shown is cut at its end, with nothing after it.
  if (points(from, to) > kLongestShown) {
    to = ahead(from, kLongestShown);
  } else {
    to = ahead(to, kShownAround);
  }
  from = back(from, kShownAround);
  CStringW shown;
  if (from > 0) shown += u"...";
  shown += flat.substr(from, to - from);
  if (to < flat.size()) shown += u"...";
  return shown;
}
