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

// A blank that may stand between the characters of a leader: not a line end.
bool IsBlankInLeader(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\u00A0' || (c >= u'\u2000' && c <= u'\u200A') ||
         c == u'\u202F' || c == u'\u205F' || c == u'\u3000';
}

// A unit that already parts what lies on either side of it: a blank, a line end, a boundary.
bool PartsWordsAlready(char16_t c) {
  return IsBlankInLeader(c) || c == u'\n' || c == u'\r' || c == u'\f' || c == kSearchBoundary;
}

// The leader run that holds the leader character at `index`: its first and last leader
// character, and its weight.
int LeaderRunAround(std::u16string_view text, size_t index, size_t& first, size_t& last) {
  int weight = LeaderWeight(text[index]);
  first = last = index;
  for (size_t i = index; i > 0;) {
    --i;
    if (const int w = LeaderWeight(text[i]); w > 0) {
      weight += w;
      first = i;
    } else if (!IsBlankInLeader(text[i])) {
      break;
    }
  }
  for (size_t i = index + 1; i < text.size(); ++i) {
    if (const int w = LeaderWeight(text[i]); w > 0) {
      weight += w;
      last = i;
    } else if (!IsBlankInLeader(text[i])) {
      break;
    }
  }
  return weight;
}

// Calls visit(first, last) with the first and last leader character of each leader of the
// text, in order, until it answers false.
template <typename Visit>
void ForEachLeader(std::u16string_view text, Visit visit) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (LeaderWeight(text[i]) == 0) continue;
    size_t first = 0, last = 0;
    if (LeaderRunAround(text, i, first, last) >= 3 && !visit(first, last)) return;
    i = last;
  }
}

}  // namespace

int LeaderWeight(char16_t c) {
  switch (c) {
    case u'.':
    case u'-':
    case u'_':
    case u'\u00B7':  // middle dot
    case u'\u2017':  // double low line
    case u'\u2022':  // bullet
    case u'\u2024':  // one dot leader
    case u'\u2027':  // hyphenation point
    case u'\u2212':  // minus sign
    case u'\u2219':  // bullet operator
    case u'\u22C5':  // dot operator
    case u'\u30FB':  // katakana middle dot
    case u'\uFE4D':  // dashed low line
    case u'\uFE4E':  // centreline low line
    case u'\uFE4F':  // wavy low line
    case u'\uFF0D':  // full-width hyphen-minus
    case u'\uFF0E':  // full-width full stop
    case u'\uFF3F':  // full-width low line
      return 1;
    case u'\u2025':  // two dot leader
      return 2;
    case u'\u2026':  // horizontal ellipsis
    case u'\u22EF':  // midline horizontal ellipsis
      return 3;
    default:
      return c >= u'\u2010' && c <= u'\u2015' ? 1 : 0;  // hyphens and dashes
  }
}

bool IsInLeader(std::u16string_view text, size_t index) {
  if (index >= text.size() || LeaderWeight(text[index]) == 0) return false;
  size_t first = 0, last = 0;
  return LeaderRunAround(text, index, first, last) >= 3;
}

bool HoldsLeader(std::u16string_view text) {
  bool found = false;
  ForEachLeader(text, [&found](size_t, size_t) {
    found = true;
    return false;
  });
  return found;
}

void FindLeaderBoundaries(std::u16string_view text, std::vector<size_t>& places) {
  const size_t n = text.size();
  ForEachLeader(text, [&](size_t first, size_t last) {
    if (first > 0 && !PartsWordsAlready(text[first - 1])) places.push_back(first);
    if (last + 1 < n && !PartsWordsAlready(text[last + 1])) places.push_back(last + 1);
    return true;
  });
}

bool WithLeaderBoundaries(std::u16string_view text, CStringW& out, std::vector<int>& sourceOf) {
  std::vector<size_t> places;
  FindLeaderBoundaries(text, places);
  if (places.empty()) return false;
  out.clear();
  sourceOf.clear();
  out.reserve(text.size() + places.size());
  sourceOf.reserve(text.size() + places.size());
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (next < places.size() && places[next] == i) {
      out += kSearchBoundary;
      sourceOf.push_back(static_cast<int>(i));
      ++next;
    }
    out += text[i];
    sourceOf.push_back(static_cast<int>(i));
  }
  return true;
}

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
    if (!WordBoundaryBetween(text, at(start - 1), at(start)) && !IsInLeader(text, at(start - 1)))
      return false;
  }
  if (end < n - 1) {
    const char16_t after = text[at(end + 1)];
    if (IsDigitAt(text, at(end)) && end < n - 2 && IsNumberJoiner(after) &&
        IsDigitAt(text, at(end + 2))) {
      return false;
    }
    if (!WordBoundaryBetween(text, at(end), at(end + 1)) && !IsInLeader(text, at(end + 1)))
      return false;
  }
  return true;
}
