// Page-range descriptions: the short texts that name the pages of an output document, parsed
// into ranges, and the sentences that describe a range to people.
#include <jobs/PageRanges.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <common/KeyValueFile.h>
#include <common/StringParser.h>
#include <common/StringUtils.h>
#include <docmodel/PageFeatures.h>
#include <platform/Unicode.h>

namespace {

// The characters are spelled out so that the result does not depend on the locale and bytes of a
// multi-byte UTF-8 character are not taken for blanks.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// For a text of blanks only, the first loop runs to the end and the second stops at once, which
// gives an empty string.
CString Trim(const CString& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

CStringW Looked(const char* key, const char* english) {
  return qs::platform::Utf8ToUtf16(LookupText(key, english));
}

// A looked-up message with its "%d" and "%s" places filled in order from the values ("%%"
// is one percent sign). Any other sequence stays as it is, so that a message text from
// outside can never read values that are not there.
CString FillPlaces(const CString& format, const std::vector<CString>& values) {
  CString out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // A percent sign at the very end has no kind after it and is copied as it is.
    if (c == '%' && i + 1 < format.size()) {
      const char kind = format[i + 1];
      if (kind == '%') {
        out += '%';
        ++i;
        continue;
      }
      // Both kinds take the next value as text, whatever the letter. When the values run out the
      // place itself is copied: "%d-%d" with the single value "4" becomes "4-%d".
      if ((kind == 'd' || kind == 's') && next < values.size()) {
        out += values[next++];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

CStringW Quoted(const CStringW& pattern) { return u"\"" + pattern + u"\""; }

// A text-query range for the first query's pattern.
void AppendQueryRange(CGroupOfPageRanges& group, const CString& pattern, bool regularExpression) {
  // The range is appended without Resolve and without page numbers. Its Step stays 0, so the
  // position lookups return -1 for it.
  CRangeOfPages range;
  range.Query.Enable = true;
  range.Query.Target = 1;
  range.Query.FirstPageQuery.Pattern = qs::platform::Utf8ToUtf16(pattern);
  range.Query.FirstPageQuery.UseRegExp = regularExpression;
  range.Query.FirstPageQuery.MatchCase = false;
  range.Query.FirstPageQuery.WholeWords = false;
  range.Query.FirstPageQuery.UseAreaFilter = false;
  group.Append(range);
}

// A run of decimal digits at `pos` as a page number; false when there is none or it is
// beyond the largest 32-bit integer (a number that large is refused, never wrapped).
bool ScanNumber(const CString& text, size_t& pos, std::int64_t& value, bool& tooLarge) {
  // The digits are consumed even when the number is too large, so pos ends behind the whole run.
  // For "2147483648" the last digit sets tooLarge and value stays at 2147483647. Callers must test
  // tooLarge as well as the result, which only says that there was a digit.
  const size_t begin = pos;
  value = 0;
  tooLarge = false;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    if (value > INT32_MAX) {
      tooLarge = true;
      value = INT32_MAX;  // keeps the digits that follow from overflowing
    }
    ++pos;
  }
  return pos > begin;
}

}  // namespace

// ---- Descriptions ----

CStringW CPageRangeCriteria::GetDescription() const {
  const CStringW prefix = Looked("IDS_QUERY", "Query") + u" ";
  const CStringW matching = Looked("IDS_MATCHING", "Matching") + u" ";
  CStringW kind;
  CStringW match;
  // Target picks the wording and the patterns it shows. With the English texts, target 3 and the
  // patterns A and B read: Query Page Range Matching "A" And "B". Target 2 lists feature names
  // instead of a pattern, and a value outside 1 to 3 reads as a single page.
  switch (Target) {
    case 1:
      kind = Looked("IDS_SET_OF_PAGES", "Set of Pages");
      match = matching + Quoted(FirstPageQuery.Pattern);
      break;
    case 2: {
      kind = Looked("IDS_SET_OF_PAGES_CONTAINING_SC", "Set of Pages Containing:") + u" ";
      for (size_t i = 0; i < PageAttributeArray.size(); ++i) {
        if (i > 0) kind += u", ";
        kind += qs::platform::Utf8ToUtf16(
            GetPageFeatureName(static_cast<int>(static_cast<ASInt32>(PageAttributeArray[i]))));
      }
      break;
    }
    case 3:
      kind = Looked("IDS_PAGE_RANGE", "Page Range");
      match = matching + Quoted(FirstPageQuery.Pattern) + u" " + Looked("IDS_AND", "And") + u" " +
              Quoted(LastPageQuery.Pattern);
      break;
    default:
      kind = Looked("IDS_SINGLE_PAGE", "Single Page");
      match = matching + Quoted(FirstPageQuery.Pattern);
      break;
  }
  return prefix + kind + u" " + match;
}

CString CPageRangeCriteria::GetDescriptionA() const {
  return qs::platform::Utf16ToUtf8(GetDescription());
}

CString CRangeOfPages::GetDescriptionA() const {
  // An enabled query replaces the page numbers altogether, so nothing below applies to it.
  if (Query.Enable) return Query.GetDescriptionA();
  // Numbers shown are one-based. StartPage + NumPages is the zero-based end past the range and so
  // also the one-based last page: StartPage 4 with NumPages 3 reads 5 to 7.
  const std::int64_t first = static_cast<std::int64_t>(StartPage) + 1;
  std::int64_t last = static_cast<std::int64_t>(StartPage) + NumPages;
  std::int64_t count = NumActualPages;
  // Here the range runs downwards and stops at page 1. With first 10 and NumPages 3, last is 8 and
  // count 3; with first 2 and NumPages 5, last is held at 1 and count is 2.
  if ((Options & kFromLastPage) != 0) {
    last = std::max<std::int64_t>(1, first - NumPages + 1);
    count = std::llabs(last - first) + 1;
  }
  const CString unit =
      count == 1 ? LookupText("IDS_PAGE", "page") : LookupText("IDS_PAGES", "pages");
  CString format;
  // Both bits together mean the same as neither, all pages, as in Resolve.
  switch (Options & (kOddPages | kEvenPages)) {
    case kEvenPages:
      format = LookupText("IDS_FORMAT_EVEN_PAGES_FROM", "Even Pages from %d to %d (%d %s)");
      break;
    case kOddPages:
      format = LookupText("IDS_FORMAT_ODD_PAGES_FROM", "Odd Pages from %d to %d (%d %s)");
      break;
    default:
      format = LookupText("IDS_FORMAT_ALL_PAGES_FROM", "All Pages from %d to %d (%d %s)");
      break;
  }
  // The values must stand in the order of the places in the three formats. The bounds are those
  // asked for and the count is the resolved one: odd pages with StartPage 0 and NumPages 10 read
  // "from 1 to 10 (5 pages)".
  CString text = FillPlaces(
      format, {std::to_string(first), std::to_string(last), std::to_string(count), unit});
  if ((Options & kReverse) != 0) text += ", " + LookupText("IDS_REVERSE_ORDER", "Reverse Order");
  if ((Options & kFromLastPage) != 0) text += ", From Last Page";
  if ((Options & kWatermark) != 0 && !Watermark.empty()) {
    text += ", " + LookupText("IDS_WATERMARK", "Watermark") + ": " + Watermark;
  }
  // The subtitle goes in front with no separator of its own.
  return SubTitle + text;
}

CStringW CRangeOfPages::GetDescription() const {
  if (Query.Enable) return Query.GetDescription();
  return qs::platform::Utf8ToUtf16(GetDescriptionA());
}

// ---- Parsing ----

bool ParsePageRangeList(CGroupOfPageRanges& group, const CString& description, char separator,
                        CStringArray& messages) {
  if (description.empty()) return false;
  StringParserOptions options;
  options.separator = separator;
  options.quote = '"';
  options.escape = 0;
  options.mergeSeparators = 0;
  options.noEmptyLastField = 1;
  // The quotes have to survive the split, since ParsePageRangeDescription recognises a search text
  // by them.
  options.keepQuotes = 1;
  CStringParser parser;
  const int count = parser.Parse(qs::platform::Utf8ToUtf16(Trim(description)), options);
  if (count <= 0) return false;
  // Parsing stops at the first bad item, but the ranges of the items before it stay in the group.
  // A message from the item itself comes first, then the one with its number, counted from 1.
  for (int i = 0; i < count; ++i) {
    const CString item = qs::platform::Utf16ToUtf8(parser.GetFieldW(i));
    if (!ParsePageRangeDescription(group, item, messages)) {
      messages.push_back(FormatText(
          "One of the pages (or page ranges) is not correctly specified. Please check item "
          "number %d (%s).",
          i + 1, item.c_str()));
      return false;
    }
  }
  return true;
}

// The forms are tried in a fixed order: quoted text, "Regex=", then page numbers. Success appends
// one range; failure appends none and adds a message only for an empty text or an invalid
// character.
bool ParsePageRangeDescription(CGroupOfPageRanges& group, const CString& item,
                               CStringArray& messages) {
  const CString text = Trim(item);
  if (text.empty()) {
    messages.push_back("Empty page range description string.");
    return false;
  }
  // A search text between single or double quotes.
  if (text[0] == '"' || text[0] == '\'') {
    // The length test keeps a lone quote from matching itself as its own closing quote, which
    // would also make size() - 2 wrap around.
    if (text.size() < 2 || text.back() != text[0]) return false;
    const CString inner = text.substr(1, text.size() - 2);
    if (inner.empty()) return false;
    AppendQueryRange(group, inner, false);
    return true;
  }
  // A regular expression.
  static const CString kRegexPrefix = "Regex=";
  // The prefix is matched with its exact case and the rest is taken unchanged as the expression.
  if (text.compare(0, kRegexPrefix.size(), kRegexPrefix) == 0) {
    const CString expression = text.substr(kRegexPrefix.size());
    if (expression.empty()) return false;
    AppendQueryRange(group, expression, true);
    return true;
  }
  // Page numbers: blanks dropped, upper case, only digits, the suffixes, "-" and the quote.
  CString compact;
  // This turns "5 - 9 e" into "5-9E". Only blanks and tabs are dropped; a line break inside the
  // text is kept and then refused as an invalid character.
  for (const char c : text) {
    if (c == ' ' || c == '\t') continue;
    compact += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  static const CString kAllowed = "0123456789EDL-\"";
  if (compact.find_first_not_of(kAllowed) != CString::npos) {
    messages.push_back("Invalid character encountered in the page range description.");
    return false;
  }
  size_t pos = 0;
  std::int64_t a = 1, b = 1;
  bool tooLarge = false;
  // Pages are counted from 1, so 0 is refused, and so is a text that does not begin with a digit,
  // such as "-5".
  if (!ScanNumber(compact, pos, a, tooLarge) || tooLarge || a == 0) return false;
  bool two = false;
  // A dash with no number behind it does not make a range: "5-" is taken as page 5 alone.
  if (pos + 1 < compact.size() && compact[pos] == '-') {
    size_t second = pos + 1;
    if (ScanNumber(compact, second, b, tooLarge)) {
      if (tooLarge || b == 0) return false;
      two = true;
    }
  }
  const char last = compact.back();
  // For a single page only the suffix L changes the options; D and E have no effect.
  if (!two) {
    group.AddRange(static_cast<int>(a - 1), 1, last == 'L' ? 0x13 : 3);
    return true;
  }
  // A suffix replaces the starting options, and a falling range adds the reverse bit to them.
  // "9-1D" gives AddRange(0, 9) with odd and reverse, which resolves to pages 1, 3, 5, 7 and 9
  // with page 9 at position 0.
  ASInt32 options = 3;
  if (last == 'D') options = CRangeOfPages::kOddPages;
  if (last == 'E') options = CRangeOfPages::kEvenPages;
  if (last == 'L') options = 0x13;
  if (b < a) options |= CRangeOfPages::kReverse;
  const std::int64_t low = std::min(a, b), high = std::max(a, b);
  // Both numbers lie between 1 and INT32_MAX here, so neither the start nor the count can overflow
  // an int.
  group.AddRange(static_cast<int>(low - 1), static_cast<int>(high - low + 1), options);
  return true;
}
