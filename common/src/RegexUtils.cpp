#include <common/RegexUtils.h>

#include <common/RegularExpression.h>
#include <platform/Unicode.h>

namespace {

// An optional quote (double quote, apostrophe, acute accent or grave accent), a local part,
// "@", a domain, a full stop, 2 to 9 letters and an optional quote. Not anchored.
constexpr char kEmailPattern[] =
    "[\"'\xC2\xB4`]?[a-zA-Z0-9_\\-.'`{}^|!?~%$#&+*]+@[a-zA-Z0-9_\\-.]+\\.[a-zA-Z]{2,9}"
    "[\"'\xC2\xB4`]?";
// The last class holds the characters of "&amp;" (ampersand, a, m, p and semicolon).
constexpr char16_t kUrlPattern[] =
    uR"re(^(http|https|file|ftp)\://[a-zA-Z0-9\-\.]+\.[a-zA-Z]{2,3}(:[a-zA-Z0-9]*)?/?([a-zA-Z0-9\-\._\?\,\'/\\\+&amp;%\$#\=~])*$)re";
constexpr char16_t kMailtoPattern[] =
    uR"re(^mailto:((([A-Za-z0-9$_.+%=-])|%[A-Fa-f0-9]{2})+@(([A-Za-z0-9$_.+!*,;/?:%&=-])|%[A-Fa-f0-9]{2})+\.[a-zA-Z0-9]{1,4}))re";
constexpr char16_t kWebLinkPrefixPattern[] = u"^(http|https|ftp|file|mailto)";
constexpr char16_t kHttpPrefixPattern[] = u"^(http|https|ftp)";
constexpr char16_t kLinkPrefixPattern[] = uR"re(\A(?:(?:http|https|ftp|mailto):|www\.))re";
// Optionally a drive with a separator, or one or two separators at the start; path parts of
// characters other than \ / * ? : < > " | line feed and tab, with single separators between
// them and optionally after the last; a full stop and 1 to 5 word characters at the end.
// Both "\" and "/" separate, so Linux paths pass as well as Windows ones. (The parts are
// written so that no text can be split into them in more than one way.)
constexpr char16_t kFilePathPattern[] =
    uR"re(^(?:[a-z]:[\\/]|[\\/]{1,2})?[^\\/*?:<>"|\n\t]+(?:[\\/][^\\/*?:<>"|\n\t]+)*[\\/]?\.\w{1,5}$)re";
constexpr char16_t kDriveLetterPattern[] = u"^([a-z]:)";

// The run's closing line ends are tried before "$": with "$" first the match would stop
// short of the last line end, so that a single CR LF became CR LF LF and a blank line stayed.
constexpr char kBlankLinePattern[] = R"re(((^|\R|\r|\n|\v)+\s*(\R|\r|\n|\v|$)+)+)re";
constexpr char kLineRunPattern[] = R"re(((\r\n)+[ \t]*(\r\n)+)+|(\r+[ \t]*\r+)|(\n+[ \t]*\n+))re";
constexpr char kEdgePattern[] = R"re((\A[ \t]*[\r\n]+)|([\r\n]+[ \t]*\z))re";
constexpr char kPunctuationPattern[] = "[.,!?-]";
constexpr char kTrailingZerosPattern[] = R"re(^(-?\+?[0-9]+\.[1-9]*)0+$)re";

// A link or path test: the pattern ignoring case, over the text.
bool MatchesLinkPattern(const CStringW& pattern, const CStringW& text) {
  CRegularExpression expression;
  return expression.CompileSearchTextW(pattern, true, false, false) && expression.IsMatchW(text);
}

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

CStringW TrimBlanks(const CStringW& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

template <typename Str, typename Compile, typename Find, typename Expand>
bool ReplaceFirst(const Str& text, Str& out, Compile compile, Find find, Expand expand) {
  const Str input = text;  // `out` may be `text`
  out = input;
  if (!compile()) return false;
  int start = -1;
  int length = 0;
  if (!find(input, start, length)) return false;
  Str expansion;
  expand(input, expansion);  // the expansion of the match found from 0, also when empty
  out = input.substr(0, static_cast<size_t>(start)) + expansion +
        input.substr(static_cast<size_t>(start + length));
  return !out.empty();
}

}  // namespace

bool RegexGetSubMatch(const CString& pattern, const CString& text, int group, CString& out) {
  CRegularExpression expression;
  if (!expression.Compile(pattern)) return false;
  return expression.GetSubMatch(text, 0, group, out);
}

bool RegexGetSubMatchW(const CStringW& pattern, const CStringW& text, int group, CStringW& out) {
  CRegularExpression expression;
  if (!expression.CompileW(pattern)) return false;
  return expression.GetSubMatchW(text, 0, group, out);
}

bool GetFormatDirective(const CStringW& pattern, CStringW& name) {
  name.clear();
  return RegexGetSubMatchW(u"[(][?][#]format=([^)]+)[)]", pattern, 1, name);
}

bool RegexFindMatchPos(const CString& pattern, const CString& text, int start, int options,
                       int& matchStart, int& matchLength) {
  matchStart = -1;
  matchLength = 0;
  CRegularExpression expression;
  if (!expression.Compile(pattern)) return false;
  return expression.FindMatchPos(text, start, options, matchStart, matchLength);
}

bool RegexIsMatch(const CString& pattern, const CString& text) {
  CRegularExpression expression;
  return expression.Compile(pattern) && expression.IsMatch(text);
}

bool RegexReplaceFirst(const CString& pattern, const CString& replacement, int options,
                       const CString& text, CString& out) {
  CRegularExpression expression;
  return ReplaceFirst(
      text, out, [&] { return expression.Compile(pattern, options); },
      [&](const CString& input, int& start, int& length) {
        return expression.FindMatchPos(input, 0, 0, start, length);
      },
      [&](const CString& input, CString& expansion) {
        expression.ExpandReplacement(replacement, input, 0, expansion);
      });
}

bool RegexReplaceFirstW(const CStringW& pattern, const CStringW& replacement, int options,
                        const CStringW& text, CStringW& out) {
  CRegularExpression expression;
  return ReplaceFirst(
      text, out, [&] { return expression.CompileW(pattern, options); },
      [&](const CStringW& input, int& start, int& length) {
        return expression.FindMatchPosW(input, 0, 0, start, length);
      },
      [&](const CStringW& input, CStringW& expansion) {
        expression.ExpandReplacementW(replacement, input, 0, expansion);
      });
}

bool IsValidPattern(const CString& pattern) {
  CRegularExpression expression;
  return expression.Compile(pattern);
}

bool IsValidPatternW(const CStringW& pattern) {
  CRegularExpression expression;
  return expression.CompileW(pattern);
}

bool IsEmailAddress(const CStringW& text) {
  if (text.empty()) return false;
  // The pattern is kept as narrow text, as the ANSI code page gives it.
  return MatchesLinkPattern(qs::platform::Utf8ToUtf16(kEmailPattern), text);
}

bool IsValidUrl(const CStringW& text) {
  if (text.empty()) return false;
  return MatchesLinkPattern(kUrlPattern, text) || MatchesLinkPattern(kMailtoPattern, text);
}

bool HasWebLinkPrefix(const CStringW& text) {
  return !text.empty() && MatchesLinkPattern(kWebLinkPrefixPattern, text);
}

bool HasHttpPrefix(const CStringW& text) {
  return !text.empty() && MatchesLinkPattern(kHttpPrefixPattern, text);
}

bool IsFileLinkTarget(const CStringW& text) {
  if (text.empty()) return false;
  return !MatchesLinkPattern(kLinkPrefixPattern, text) &&
         MatchesLinkPattern(kFilePathPattern, text);
}

bool StartsWithDriveLetter(const CStringW& text) {
  const CStringW trimmed = TrimBlanks(text);
  if (trimmed.empty()) return false;
  CRegularExpression expression;
  return expression.CompileNoCaseW(kDriveLetterPattern) && expression.IsMatchW(trimmed);
}

void RemoveBlankLines(CString& text) {
  CRegularExpression expression;
  expression.Compile(kBlankLinePattern);
  expression.ReplaceAll("\r\n", text, text);
}

void CollapseBlankLinesW(CStringW& text) {
  CRegularExpression expression;
  expression.Compile(kLineRunPattern);
  expression.ReplaceAllW(u"\r", text, text);
  expression.Compile(kEdgePattern);
  expression.ReplaceAllW(u"", text, text);
}

void PunctuationToSpace(CString& text) {
  CRegularExpression expression;
  expression.Compile(kPunctuationPattern);
  expression.ReplaceAll(" ", text, text);
}

void PunctuationToSpaceW(CStringW& text) {
  CRegularExpression expression;
  expression.Compile(kPunctuationPattern);
  expression.ReplaceAllW(u" ", text, text);
}

bool TrimTrailingZeros(CString& text) {
  CRegularExpression expression;
  expression.Compile(kTrailingZerosPattern);
  const bool replaced = expression.ReplaceAll("\\1", text, text);
  if (replaced && text.size() >= 2 && text.back() == '.') text.pop_back();
  return replaced;
}

bool TrimTrailingZerosW(CStringW& text) {
  CRegularExpression expression;
  expression.Compile(kTrailingZerosPattern);
  const bool replaced = expression.ReplaceAllW(u"\\1", text, text);
  if (replaced && text.size() >= 2 && text.back() == u'.') text.pop_back();
  return replaced;
}

void DecodeBackslashEscapes(const CString& in, CString& out) {
  CString decoded;
  decoded.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c != '\\' || i + 1 >= in.size()) {
      decoded.push_back(c);
      continue;
    }
    const char next = in[++i];
    switch (next) {
      case 'n':
        decoded.push_back('\n');
        break;
      case 'r':
        decoded.push_back('\r');
        break;
      case 't':
        decoded.push_back('\t');
        break;
      case 'b':
        decoded.push_back('\b');
        break;
      case 'f':
        decoded.push_back('\f');
        break;
      case '\\':
        decoded.push_back('\\');
        break;
      case 'e':
      case '\n':
        decoded.push_back('\\');
        decoded.push_back(next);
        break;
      default:
        decoded.push_back(next);
        break;
    }
  }
  out = std::move(decoded);
}
