/*
 * Changes case, cleans, trims, splits, compares and sorts text, mostly in pairs for UTF-8 and
 * UTF-16. Most character-based functions walk the text through ForEachUtf8 or ForEachUtf16, which
 * hand whole characters to a lambda, and classify them with ICU. Splitting into fields and sets
 * goes through CStringParser, and the logical sort rests on CompareLogicalW, which reads both
 * texts token by token. Many functions change their argument in place; the tokenisers clear their
 * output first and return whether it holds anything.
 */
#include <common/StringUtils.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <set>

#include <unicode/uchar.h>

#include <common/StringParser.h>
#include <platform/Unicode.h>

namespace {

// Lies above 0x10FFFF, the last Unicode code point, so it cannot be mistaken for a real character.
constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

// One character of UTF-8 text: its bytes [start, end) and its code point, or kNoCodePoint
// for a malformed byte, which is kept as it is and belongs to no class.
struct Utf8Char {
  size_t start;
  size_t end;
  char32_t cp;
};

Utf8Char NextUtf8(std::string_view text, size_t pos) {
  size_t next = pos;
  char32_t cp = qs::platform::DecodeUtf8(text, next);
  // The decoder gives U+FFFD for malformed input, but the text may also contain that character
  // itself. Only the bytes EF BF BD are the real one; everything else becomes kNoCodePoint.
  if (cp == 0xFFFD && text.compare(pos, next - pos, "\xEF\xBF\xBD") != 0) cp = kNoCodePoint;
  return {pos, next, cp};
}

template <typename Fn>
void ForEachUtf8(std::string_view text, Fn&& fn) {
  for (size_t pos = 0; pos < text.size();) {
    Utf8Char ch = NextUtf8(text, pos);
    fn(ch);
    // The walk goes on from the end of the character, so NextUtf8 has to move at least one byte
    // forward.
    pos = ch.end;
  }
}

// One character of UTF-16 text: a surrogate pair is one code point; a lone surrogate is a
// character of its own.
struct Utf16Char {
  size_t start;
  size_t end;
  char32_t cp;
};

Utf16Char NextUtf16(std::u16string_view text, size_t pos) {
  // Reads a unit at once, so pos must be below the size of the text.
  char16_t unit = text[pos];
  if (qs::platform::IsSurrogatePairAt(text, pos)) {
    char32_t cp = qs::platform::CombineSurrogates(unit, text[pos + 1]);
    return {pos, pos + 2, cp};
  }
  return {pos, pos + 1, unit};
}

template <typename Fn>
void ForEachUtf16(std::u16string_view text, Fn&& fn) {
  for (size_t pos = 0; pos < text.size();) {
    Utf16Char ch = NextUtf16(text, pos);
    fn(ch);
    pos = ch.end;
  }
}

// The marker is ruled out first in these three tests, since it is no code point that ICU could
// classify.
bool IsAlnumCp(char32_t cp) { return cp != kNoCodePoint && u_isalnum(static_cast<UChar32>(cp)); }
bool IsSpaceCp(char32_t cp) { return cp != kNoCodePoint && u_isspace(static_cast<UChar32>(cp)); }
bool IsPrintCp(char32_t cp) { return cp != kNoCodePoint && u_isprint(static_cast<UChar32>(cp)); }

// ICU's simple mapping gives one code point for one, so a character whose capital form is two
// letters, such as U+00DF, stays as it is.
char32_t LowerCp(char32_t cp) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp))); }
char32_t UpperCp(char32_t cp) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp))); }

// Maps every character of UTF-16 text; a lone surrogate stays as it is.
CStringW MapCaseW(std::u16string_view text, char32_t (*map)(char32_t)) {
  CStringW out;
  // Just a first estimate: a mapped character may take more or fewer units than before.
  out.reserve(text.size());
  ForEachUtf16(text, [&](const Utf16Char& ch) {
    if (qs::platform::IsSurrogate(ch.cp)) {
      out.push_back(static_cast<char16_t>(ch.cp));
    } else {
      qs::platform::AppendUtf16(out, map(ch.cp));
    }
  });
  return out;
}

// Maps every character of UTF-8 text; a malformed byte stays as it is.
CString MapCaseA(std::string_view text, char32_t (*map)(char32_t)) {
  CString out;
  out.reserve(text.size());
  ForEachUtf8(text, [&](const Utf8Char& ch) {
    if (ch.cp == kNoCodePoint) {
      // The byte is copied from the source, because the marker has no encoding of its own.
      out.append(text.substr(ch.start, ch.end - ch.start));
    } else {
      qs::platform::AppendUtf8(out, map(ch.cp));
    }
  });
  return out;
}

// Title case after lower-casing: the first character and every character that follows a
// white-space character upper-cased.
CString TitleCaseA(std::string_view text) {
  CString out;
  // Starts as true so that the first character is capitalised: "hello wORLD" becomes "Hello
  // World".
  bool afterSpace = true;
  ForEachUtf8(text, [&](const Utf8Char& ch) {
    if (ch.cp == kNoCodePoint) {
      out.append(text.substr(ch.start, ch.end - ch.start));
    } else {
      qs::platform::AppendUtf8(out, afterSpace ? UpperCp(LowerCp(ch.cp)) : LowerCp(ch.cp));
    }
    // A malformed byte is no space, so the character after it is not capitalised.
    afterSpace = IsSpaceCp(ch.cp);
  });
  return out;
}

template <typename Str>
void CollapseSpacesT(Str& text) {
  using Ch = typename Str::value_type;
  // std::unique keeps the first space of each run, so three spaces in a row become one. Tabs and
  // other white space are left alone.
  auto last = std::unique(text.begin(), text.end(),
                          [](Ch a, Ch b) { return a == Ch(' ') && b == Ch(' '); });
  text.erase(last, text.end());
}

template <typename Str>
void TruncateAtLineEndT(Str& text) {
  using Ch = typename Str::value_type;
  const Ch ends[] = {Ch('\r'), Ch('\n')};
  size_t at = text.find_first_of(ends, 0, 2);
  // A line end at the very start leaves the text whole: "ab\ncd" becomes "ab", while "\nab" does
  // not change.
  if (at != Str::npos && at >= 1) text.resize(at);
}

template <typename Str>
void ControlCharsToSpaceT(Str& text) {
  using Ch = typename Str::value_type;
  for (Ch& c : text) {
    // Where char is signed, the bytes of non-ASCII UTF-8 characters are negative and would pass as
    // below 0x20 without the conversion.
    if (static_cast<std::make_unsigned_t<Ch>>(c) < 0x20) c = Ch(' ');
  }
}

// Finds both ends in one forward walk: `begin` is set at the first character that is not a space,
// `end` after each one. For "  a b " that gives 2 and 5, and so "a b". Text with nothing but
// spaces becomes empty.
void TrimSpacesA(CString& text) {
  size_t begin = 0;
  size_t end = 0;
  bool seen = false;
  ForEachUtf8(text, [&](const Utf8Char& ch) {
    if (IsSpaceCp(ch.cp)) return;
    if (!seen) begin = ch.start;
    seen = true;
    end = ch.end;
  });
  text = seen ? text.substr(begin, end - begin) : CString();
}

void TrimSpacesW(CStringW& text) {
  size_t begin = 0;
  size_t end = 0;
  bool seen = false;
  ForEachUtf16(text, [&](const Utf16Char& ch) {
    if (IsSpaceCp(ch.cp)) return;
    if (!seen) begin = ch.start;
    seen = true;
    end = ch.end;
  });
  text = seen ? text.substr(begin, end - begin) : CStringW();
}

// Changes just the separator, so list items follow the standard options for quotes and escapes.
StringParserOptions ListOptions(char separator) {
  StringParserOptions options = StandardStringParserOptions();
  options.separator = separator;
  return options;
}

// Accepts the straight double quote and the two curly ones.
bool IsQuoteCp(char32_t cp) { return cp == U'"' || cp == 0x201C || cp == 0x201D; }

// The positions of the whole characters of a text, with their code points.
std::vector<Utf8Char> CharsOf(std::string_view text) {
  std::vector<Utf8Char> chars;
  ForEachUtf8(text, [&](const Utf8Char& ch) { chars.push_back(ch); });
  return chars;
}

template <typename Str>
void SortStrings(std::vector<Str>& strings, int order) {
  if (order == kSortDescending) {
    // Descending order swaps the operands. Negating the ascending test instead would call equal
    // strings less than each other, which std::sort does not allow.
    std::sort(strings.begin(), strings.end(), [](const Str& a, const Str& b) { return b < a; });
  } else {
    std::sort(strings.begin(), strings.end());
  }
}

// Limited to ASCII, so digits of other scripts are compared as characters.
bool IsAsciiDigit(char32_t cp) { return cp >= U'0' && cp <= U'9'; }

// A token of the logical order: a run of digits or one case-folded character.
struct LogicalToken {
  int rank;                    // 0: a character below "0"; 1: a number; 2: a character above "9"
  char32_t folded = 0;         // the folded character
  std::u16string_view digits;  // the number without its leading zeros
};

// Reads one token and moves pos behind it. pos must be below the size of the text.
LogicalToken NextLogicalToken(std::u16string_view text, size_t& pos) {
  Utf16Char ch = NextUtf16(text, pos);
  if (IsAsciiDigit(ch.cp)) {
    size_t end = pos;
    while (end < text.size() && IsAsciiDigit(text[end])) ++end;
    // Skips leading zeros but leaves at least one digit: "007" becomes "7" and "000" becomes "0".
    size_t first = pos;
    while (first + 1 < end && text[first] == u'0') ++first;
    LogicalToken token{1, 0, text.substr(first, end - first)};
    pos = end;
    return token;
  }
  pos = ch.end;
  char32_t folded =
      static_cast<char32_t>(u_foldCase(static_cast<UChar32>(ch.cp), U_FOLD_CASE_DEFAULT));
  // Digits were dealt with above, so comparing with "0" is enough to place a character before or
  // after the numbers. A space or a hyphen sorts before them, a letter after.
  return LogicalToken{folded < U'0' ? 0 : 2, folded, {}};
}

int CompareTokens(const LogicalToken& a, const LogicalToken& b) {
  if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
  if (a.rank != 1) return a.folded == b.folded ? 0 : (a.folded < b.folded ? -1 : 1);
  // Without leading zeros the longer number is the larger, so "10" beats "9" on length alone.
  // Numbers of equal length compare digit by digit, and as nothing is converted to an integer, no
  // length can overflow.
  if (a.digits.size() != b.digits.size()) return a.digits.size() < b.digits.size() ? -1 : 1;
  int c = a.digits.compare(b.digits);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool LogicalLess(const CStringW& a, const CStringW& b) {
  int c = CompareLogicalW(a, b);
  // "a01" and "a1" are equal in logical order. The plain comparison then decides, which gives them
  // a fixed order in a sorted list.
  return c != 0 ? c < 0 : a < b;
}

}  // namespace

// ---- Case and character classes ----

void MakeLowerInvariant(CStringW& text) {
  if (!text.empty()) text = MapCaseW(text, LowerCp);
}

void MakeUpperInvariant(CStringW& text) {
  if (!text.empty()) text = MapCaseW(text, UpperCp);
}

char16_t CharToLowerInvariant(char16_t unit) {
  char32_t mapped = LowerCp(unit);
  // A result that does not fit one unit is dropped in favour of the original, because the function
  // can return no surrogate pair.
  return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

char16_t CharToUpperInvariant(char16_t unit) {
  char32_t mapped = UpperCp(unit);
  return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

// A character without case, such as "5", is its own mapping and so counts as both lower and upper
// case.
bool IsLowerInvariantW(char16_t unit) { return CharToLowerInvariant(unit) == unit; }
bool IsUpperInvariantW(char16_t unit) { return CharToUpperInvariant(unit) == unit; }

// Kind 1 is lower case, 2 upper case and 3 title case; with another number the text stays as it
// is.
void ChangeCase(CString& text, int kind) {
  switch (kind) {
    case 1:
      text = MapCaseA(text, LowerCp);
      break;
    case 2:
      text = MapCaseA(text, UpperCp);
      break;
    case 3:
      text = TitleCaseA(text);
      break;
    default:
      break;
  }
}

void ChangeCaseW(CStringW& text, int kind) {
  switch (kind) {
    case 1:
      MakeLowerInvariant(text);
      break;
    case 2:
      MakeUpperInvariant(text);
      break;
    case 3: {
      MakeLowerInvariant(text);
      bool afterSpace = true;
      // Goes unit by unit, which keeps the length fixed while the text is changed in place. The
      // halves of a surrogate pair have no case of their own and pass through unchanged.
      for (char16_t& unit : text) {
        if (afterSpace) unit = CharToUpperInvariant(unit);
        afterSpace = IsSpaceCp(unit);
      }
      break;
    }
    default:
      break;
  }
}

bool IsAsciiW(const CStringW& text) {
  // An empty text counts as ASCII, whereas IsAllDigits refuses one.
  return std::all_of(text.begin(), text.end(), [](char16_t u) { return u < 0x80; });
}

bool IsAllDigits(const CString& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---- Line ends and cleanups ----

void TruncateAtLineEnd(CString& text) { TruncateAtLineEndT(text); }
void TruncateAtLineEndW(CStringW& text) { TruncateAtLineEndT(text); }
void CollapseSpaces(CString& text) { CollapseSpacesT(text); }
void CollapseSpacesW(CStringW& text) { CollapseSpacesT(text); }

void RemoveSpaces(CString& text) {
  // Takes out U+0020 only; tabs and line ends remain.
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
}

void StripQuotes(CString& text) {
  std::vector<Utf8Char> chars = CharsOf(text);
  // Counts characters, not bytes, because a curly quote takes three bytes in UTF-8. At least one
  // character must stand between the quotes, so a bare pair is left alone. The two quotes need not
  // be of the same kind.
  if (chars.size() < 3 || !IsQuoteCp(chars.front().cp) || !IsQuoteCp(chars.back().cp)) return;
  text = text.substr(chars.front().end, chars.back().start - chars.front().end);
}

void StripQuotesW(CStringW& text) {
  // Each accepted quote is a single UTF-16 unit, so here plain indexes do.
  if (text.size() < 3 || !IsQuoteCp(text.front()) || !IsQuoteCp(text.back())) return;
  text = text.substr(1, text.size() - 2);
}

void KeepAlnumAndSpace(CString& text) {
  CString out;
  ForEachUtf8(text, [&](const Utf8Char& ch) {
    // A malformed byte belongs to neither class and is dropped.
    if (IsAlnumCp(ch.cp) || IsSpaceCp(ch.cp)) out.append(text, ch.start, ch.end - ch.start);
  });
  text = std::move(out);
}

void KeepAlnumAndSpaceW(CStringW& text) {
  CStringW out;
  ForEachUtf16(text, [&](const Utf16Char& ch) {
    if (IsAlnumCp(ch.cp) || IsSpaceCp(ch.cp)) out.append(text, ch.start, ch.end - ch.start);
  });
  text = std::move(out);
}

// Puts in one replacement for each character and not for each byte: "a€b" with "_" becomes "a_b",
// although the euro sign takes three bytes.
void ReplaceNonAlnum(CString& text, char replacement) {
  CString out;
  ForEachUtf8(text, [&](const Utf8Char& ch) {
    if (IsAlnumCp(ch.cp)) {
      out.append(text, ch.start, ch.end - ch.start);
    } else {
      out.push_back(replacement);
    }
  });
  text = std::move(out);
}

void ReplaceNonAlnumW(CStringW& text, char16_t replacement) {
  CStringW out;
  ForEachUtf16(text, [&](const Utf16Char& ch) {
    if (IsAlnumCp(ch.cp)) {
      out.append(text, ch.start, ch.end - ch.start);
    } else {
      // A surrogate pair is one character and gets one replacement, so the text may become
      // shorter.
      out.push_back(replacement);
    }
  });
  text = std::move(out);
}

void ReplaceNonPrintableW(CStringW& text, char16_t replacement) {
  CStringW out;
  ForEachUtf16(text, [&](const Utf16Char& ch) {
    // The space counts as printable and is kept, while tabs and line ends are control characters
    // and are replaced.
    if (IsPrintCp(ch.cp)) {
      out.append(text, ch.start, ch.end - ch.start);
    } else {
      out.push_back(replacement);
    }
  });
  text = std::move(out);
}

void ControlCharsToSpace(CString& text) { ControlCharsToSpaceT(text); }
void ControlCharsToSpaceW(CStringW& text) { ControlCharsToSpaceT(text); }

CString TrimRightNonAlnum(const CString& text) {
  size_t end = 0;
  ForEachUtf8(text, [&](const Utf8Char& ch) {
    // `end` moves on with each letter or digit and finally stands behind the last one: "Hello!?"
    // gives "Hello". A text without any gives an empty result.
    if (IsAlnumCp(ch.cp)) end = ch.end;
  });
  return text.substr(0, end);
}

CStringW TrimRightNonAlnumW(const CStringW& text) {
  size_t end = 0;
  ForEachUtf16(text, [&](const Utf16Char& ch) {
    if (IsAlnumCp(ch.cp)) end = ch.end;
  });
  return text.substr(0, end);
}

CStringW TrimRightCharsW(const CStringW& text, const CStringW& set) {
  if (set.empty()) return text;
  size_t end = text.find_last_not_of(set);
  // When every unit belongs to the set, nothing remains.
  return end == CStringW::npos ? CStringW() : text.substr(0, end + 1);
}

// ---- Tokenisers ----

bool TokenizeToArray(const CString& text, const CString& delimiters, CStringArray& tokens) {
  tokens.clear();
  // Without delimiters the whole text is one token.
  if (delimiters.empty()) {
    if (!text.empty()) tokens.push_back(text);
    return !tokens.empty();
  }
  // Holding code points lets a delimiter of several bytes match as a whole, not by a byte it
  // shares with another character.
  std::set<char32_t> delims;
  ForEachUtf8(delimiters, [&](const Utf8Char& ch) {
    // Were the marker in the set, one malformed delimiter byte would split at each malformed byte
    // of the text.
    if (ch.cp != kNoCodePoint) delims.insert(ch.cp);
  });
  CString token;
  ForEachUtf8(text, [&](const Utf8Char& ch) {
    if (delims.count(ch.cp)) {
      // Empty tokens are dropped, so "a,,b" gives two.
      if (!token.empty()) tokens.push_back(std::move(token));
      // A moved-from string has no definite content, so it is cleared before it is used again.
      token.clear();
    } else {
      token.append(text, ch.start, ch.end - ch.start);
    }
  });
  if (!token.empty()) tokens.push_back(std::move(token));
  return !tokens.empty();
}

bool TokenizeToArrayW(const CStringW& text, const CStringW& delimiters, CStringArrayW& tokens) {
  tokens.clear();
  if (delimiters.empty()) {
    if (!text.empty()) tokens.push_back(text);
    return !tokens.empty();
  }
  size_t pos = 0;
  // Skipping to the next unit that is no delimiter passes over whole runs, so no empty token
  // arises. Delimiters match unit by unit here.
  while ((pos = text.find_first_not_of(delimiters, pos)) != CStringW::npos) {
    size_t end = text.find_first_of(delimiters, pos);
    if (end == CStringW::npos) end = text.size();
    tokens.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return !tokens.empty();
}

bool SplitFieldsW(const CStringW& text, char separator, CStringArrayW& fields, bool keepEmpty) {
  fields.clear();
  CStringParser parser;
  int count = parser.Parse(text, ListOptions(separator));
  for (int i = 0; i < count; ++i) {
    // With keepEmpty, empty fields keep their place, so that an index still tells the column.
    if (keepEmpty || parser.GetFieldLength(i) != 0) fields.push_back(parser.GetFieldW(i));
  }
  return !fields.empty();
}

// Cuts the text before each word start and loses nothing: the segments joined together are the
// text again. "one two" gives "one " and "two", since the space ends the word and stays with it
// until the next one begins.
bool SplitAtWordStartsW(const CStringW& text, const CStringW& breakChars, CStringArrayW& segments) {
  segments.clear();
  if (text.empty()) return false;
  if (text.size() == 1) {
    segments.push_back(text);
    return true;
  }
  auto isAlnum = [](char16_t unit) { return IsAlnumCp(unit); };
  CStringW segment;
  bool previousInWord = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const bool last = i + 1 == text.size();
    bool inWord;
    if (breakChars.find(unit) == CStringW::npos) {
      inWord = isAlnum(unit);
    } else if (!previousInWord) {
      inWord = true;
    } else if (!last) {
      // A break character inside a word ends it only when a letter or digit follows. "a-b" gives
      // "a-" and "b"; in "a--b" the first hyphen still belongs to the word and the second ends it.
      inWord = !isAlnum(text[i + 1]);
    } else {
      inWord = isAlnum(unit);
    }
    // The test on i keeps an empty segment from being stored ahead of the first word.
    if (inWord && !previousInWord && i > 0) {
      segments.push_back(std::move(segment));
      segment.clear();
    }
    segment.push_back(unit);
    previousInWord = inWord;
  }
  if (!segment.empty()) segments.push_back(std::move(segment));
  return !segments.empty();
}

// ---- String sets and maps ----

void SplitToSet(const CStringW& list, CStringSetW& set, char separator, bool clear) {
  // Without clear, the items are added to those already in the set.
  if (clear) set.clear();
  CStringParser parser;
  int count = parser.Parse(list, ListOptions(separator));
  for (int i = 0; i < count; ++i) {
    CStringW item = parser.GetFieldW(i);
    // Must come before the trim, so that control characters at the ends of an item are trimmed off
    // as spaces.
    ControlCharsToSpaceW(item);
    TrimSpacesW(item);
    // The set is a map whose keys are the items. Duplicates fall together, and a key that was
    // there before has its value emptied.
    set[item] = CStringW();
  }
}

void SplitToSetA(const CString& list, CStringSet& set, char separator, bool clear) {
  if (clear) set.clear();
  CStringParser parser;
  // The parser works on UTF-16, so the list is converted for it and each field converted back.
  int count = parser.Parse(qs::platform::Utf8ToUtf16(list), ListOptions(separator));
  for (int i = 0; i < count; ++i) {
    CString item = qs::platform::Utf16ToUtf8(parser.GetFieldW(i));
    ControlCharsToSpace(item);
    TrimSpacesA(item);
    set[item] = CString();
  }
}

bool LookupStringMapW(const CMapStringToStringW& map, const CStringW& key, CStringW& value) {
  auto it = map.find(key);
  // A missing key leaves `value` untouched, so a caller can preset a default.
  if (it == map.end()) return false;
  value = it->second;
  return true;
}

void CopyStringMapPairsW(const CMapStringToStringW& source, CMapStringToStringW& destination) {
  if (&source == &destination) return;
  // Pairs from the source win over those with the same key, and keys that only the destination has
  // remain.
  for (const auto& [key, value] : source) destination[key] = value;
}

void CopyStringMapPairs(const CMapStringToString& source, CMapStringToString& destination) {
  if (&source == &destination) return;
  for (const auto& [key, value] : source) destination[key] = value;
}

void CopyStringMapW(CMapStringToStringW& destination, const CMapStringToStringW& source) {
  if (&source == &destination) return;
  // Replaces the whole content, so unlike the pair-wise copy it also drops keys the source lacks.
  // The destination comes first in the argument list here.
  destination = source;
}

void MergeStringMapW(CMapStringToStringW& destination, const CMapStringToStringW& source) {
  CopyStringMapPairsW(source, destination);
}

// ---- Sorting ----

void GetSortedKeys(const CMapStringToString& map, CStringArray& keys, int order) {
  keys.clear();
  keys.reserve(map.size());
  for (const auto& entry : map) keys.push_back(entry.first);
  // Sorting again makes the result follow `order`, whatever order the map gives its keys in.
  SortStringArray(keys, order);
}

void GetSortedKeysW(const CMapStringToStringW& map, CStringArrayW& keys, int order) {
  keys.clear();
  keys.reserve(map.size());
  for (const auto& entry : map) keys.push_back(entry.first);
  SortStringArrayW(keys, order);
}

void SortStringArray(CStringArray& strings, int order) { SortStrings(strings, order); }
void SortStringArrayW(CStringArrayW& strings, int order) { SortStrings(strings, order); }

void SortStringArrayLogicalW(CStringArrayW& strings, int order) {
  if (order == kSortDescending) {
    // The swapped arguments reverse the tie-break along with the logical order.
    std::sort(strings.begin(), strings.end(),
              [](const CStringW& a, const CStringW& b) { return LogicalLess(b, a); });
  } else {
    std::sort(strings.begin(), strings.end(), LogicalLess);
  }
}

// Compares token by token and returns -1, 0 or 1. For "file2" and "file10" the four letters match,
// then the number 2 is shorter than 10, and the result is -1.
int CompareLogicalW(std::u16string_view a, std::u16string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    // Each call advances a position of its own, so it does not matter which argument is evaluated
    // first.
    int c = CompareTokens(NextLogicalToken(a, i), NextLogicalToken(b, j));
    if (c != 0) return c;
  }
  // One text is used up and all tokens so far were equal, so the one with something left is the
  // greater: "a" comes before "ab".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

CString FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring call uses up the list it is given, so it works on a copy and `args` stays fresh
  // for the real output.
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  CString out;
  // An encoding error gives a negative size, and the result is then empty, as it is for an empty
  // output.
  if (size > 0) {
    // vsnprintf needs room for the terminating NUL, which the second resize takes off again.
    out.resize(static_cast<size_t>(size) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(size));
  }
  va_end(args);
  return out;
}
