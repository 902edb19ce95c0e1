#pragma once
// The system's one pattern engine: a compiled PCRE2 pattern (8-bit, UTF mode) with every
// operation in a narrow form, over UTF-8 `CString` text with byte offsets, and a UTF-16 form
// (its name ends in W), over `CStringW` text whose positions and lengths all count UTF-16
// units.
//
// Every compile adds PCRE_MULTILINE, so "^" and "$" match at each line start and end, and
// runs in UTF mode with Unicode character properties: "." is one character, caseless
// matching folds non-ASCII letters, and \w, \b, \d and \s know non-ASCII letters, digits and
// spaces. Malformed UTF-8 in a narrow subject never matches and never fails the call.
//
// A search the engine gives up on (its match, depth or heap limit) raises a host error from
// every operation that runs the pattern; it never counts as no match, so a search for
// content to remove cannot take an unfinished search for an absent one.
//
// A pattern given as a pattern that begins with "!" is negated: the rest is compiled, and
// IsMatch answers the opposite. Only IsMatch honours negation; the other operations use the
// compiled rest as it is.
//
// Copies share the compiled pattern; it is released when the last expression that holds it
// is destroyed or compiles again.
//
// Running: a pattern's first run is interpreted; from its second run on, narrow subjects run
// it as machine code (PCRE2's JIT, where available), and UTF-16 subjects run a 16-bit form of
// it over their own units, also as machine code, without a UTF-8 copy of the text. Results and
// limits stay those of the interpreter: a run the machine code gives up on is run again by the
// interpreter, whose limits decide whether it raises.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <platform/Containers.h>

class CPageTextQuery;

// Options, with PCRE's numbers. Compile options: PCRE_CASELESS, PCRE_MULTILINE (always
// added), PCRE_DOTALL, PCRE_EXTENDED, PCRE_ANCHORED, PCRE_DOLLAR_ENDONLY, PCRE_UNGREEDY and
// PCRE_UTF8 (always in force). Execution options: PCRE_ANCHORED, PCRE_NOTBOL, PCRE_NOTEOL
// and PCRE_NOTEMPTY. Other bits are ignored.
inline constexpr int PCRE_CASELESS = 0x0001;
inline constexpr int PCRE_MULTILINE = 0x0002;
inline constexpr int PCRE_DOTALL = 0x0004;
inline constexpr int PCRE_EXTENDED = 0x0008;
inline constexpr int PCRE_ANCHORED = 0x0010;
inline constexpr int PCRE_DOLLAR_ENDONLY = 0x0020;
inline constexpr int PCRE_NOTBOL = 0x0080;
inline constexpr int PCRE_NOTEOL = 0x0100;
inline constexpr int PCRE_UNGREEDY = 0x0200;
inline constexpr int PCRE_NOTEMPTY = 0x0400;
inline constexpr int PCRE_UTF8 = 0x0800;

// One match: its start and length in bytes, and its text.
struct CRegexpMatch {
  int Start = -1;
  int Length = 0;
  CString Text;
};

// One match in UTF-16 text: its start and length in UTF-16 units, and its text.
struct CRegexpMatchW {
  int Start = -1;
  int Length = 0;
  CStringW Text;
};

using CRegexpMatchArray = std::vector<CRegexpMatch>;
using CRegexpMatchArrayW = std::vector<CRegexpMatchW>;

class CRegularExpression {
 public:
  CRegularExpression();
  virtual ~CRegularExpression();
  CRegularExpression(const CRegularExpression&) = default;
  CRegularExpression& operator=(const CRegularExpression&) = default;

  // ---- Compiling: each returns true when a compiled pattern now exists ----
  // Every compile first releases what the previous one produced, so a failed compile
  // leaves the expression empty, with the engine's message in the error text.
  bool Compile(const CString& pattern, int options = 0);
  bool CompileNoCase(const CString& pattern);
  bool CompileW(const CStringW& pattern, int options = 0);
  bool CompileNoCaseW(const CStringW& pattern);

  // A search text: escaped unless it is a pattern, wrapped in "\b" with whole words, and
  // compiled ignoring case unless matchCase. Only a pattern is negated by a leading "!":
  // a plain text "!foo" looks for "!foo". A null text returns false and changes nothing.
  bool CompileSearchText(const char* text, bool isPattern, bool matchCase, bool wholeWords);
  bool CompileSearchText(const CString& text, bool isPattern, bool matchCase, bool wholeWords);
  // The same with the text of a string-table entry.
  bool CompileSearchText(std::uint32_t stringId, bool isPattern, bool matchCase, bool wholeWords);
  bool CompileSearchTextW(const CStringW& text, bool isPattern, bool matchCase, bool wholeWords);

  // A page text query's Pattern: escaped unless UseRegExp; with WholeWords it must stand
  // between white space or the text's ends; compiled ignoring case unless MatchCase.
  bool CompileTextQuery(const CPageTextQuery& query);
  bool CompileTextQueryW(const CPageTextQuery& query);

  // Releases the compiled pattern and empties the pattern text.
  void Free();

  // ---- State ----
  bool IsCompiled() const { return m_code != nullptr; }
  // The pattern of the last successful compile as it was given, with its "!".
  const CStringW& GetPattern() const { return m_pattern; }
  // The last compile attempt was given a pattern that began with "!".
  bool IsNegated() const { return m_negated; }
  // A UTF-16 pattern has compiled; nothing clears it.
  bool IsUtf8() const { return m_utf8; }
  // The engine's message for the last failed compile.
  const CString& GetErrorText() const { return m_errorText; }

  // ---- Testing and finding: all false when nothing is compiled ----
  // A match anywhere in the text (an empty text too), exclusive-or the negation.
  bool IsMatch(const CString& text, int options = 0) const;
  bool IsMatchW(const CStringW& text, int options = 0) const;

  // The first match at or after `start`. The out start becomes -1, the length 0 and the
  // text empty first; false for an empty text, no match, or an empty match.
  bool FindMatch(const CString& text, int start, int options, int& matchStart, int& matchLength,
                 CString& matchText) const;
  bool FindMatchPos(const CString& text, int start, int options, int& matchStart,
                    int& matchLength) const;
  bool FindMatchW(const CStringW& text, int start, int options, int& matchStart, int& matchLength,
                  CStringW& matchText) const;
  bool FindMatchPosW(const CStringW& text, int start, int options, int& matchStart,
                     int& matchLength) const;
  // FindMatchW, and the texts of groups 1 and up that are not empty, in order (the first 99
  // groups when the pattern has more).
  bool FindMatchGroupsW(const CStringW& text, int start, int options, int& matchStart,
                        int& matchLength, CStringW& matchText, CStringArrayW& groups) const;
  // FindMatchW, and name → text for each of the names that is a group of the pattern whose
  // text is not empty.
  bool FindMatchNamedW(const CStringW& text, int start, int options, int& matchStart,
                       int& matchLength, CStringW& matchText, const CStringArrayW& names,
                       CMapStringToStringW& values) const;

  // The text of one group of the first match (from 0 or from `start`). The out text is
  // emptied first; true whenever the pattern matched, also when the group did not take part.
  bool GetSubMatch(const CString& text, int options, int group, CString& out) const;
  bool GetSubMatchAt(const CString& text, int start, int options, int group, CString& out) const;
  bool GetSubMatchW(const CStringW& text, int options, int group, CStringW& out) const;
  bool GetSubMatchAtW(const CStringW& text, int start, int options, int group, CStringW& out) const;
  // The texts of groups 1 and up of the first match that are not empty; true when the
  // pattern matched, even if nothing was appended.
  bool GetSubMatches(const CString& text, int options, CStringArray& out) const;
  bool GetSubMatchesW(const CStringW& text, int options, CStringArrayW& out) const;

  // Every match, left to right, each starting where the previous one ended. Empty matches
  // are passed over (they neither count nor end the search). True when one was found.
  bool FindAllText(const CString& text, CStringArray& out) const;
  bool FindAllTextW(const CStringW& text, CStringArrayW& out) const;
  bool FindAllMatches(const CString& text, CRegexpMatchArray& out) const;
  bool FindAllMatchesW(const CStringW& text, CRegexpMatchArrayW& out) const;

  // ---- Replacing ----
  // Replacement template: "\0" to "\9" the text of a group (one digit), upper-cased when
  // ">" follows and lower-cased when "<" follows (either is consumed); "\n", "\r" and "\t" a
  // line feed, carriage return and tab; "\\" a backslash; a backslash before any other
  // character that character; a backslash at the end nothing.
  //
  // Every non-empty match of the one text, left to right, replaced by the template. `out`
  // first receives the text; false when nothing is compiled or nothing matches, else true
  // when the result is not empty. `text` and `out` may be the same string.
  bool ReplaceAll(const CString& replacement, const CString& text, CString& out) const;
  bool ReplaceAllW(const CStringW& replacement, const CStringW& text, CStringW& out) const;
  // The template expanded for the first match at or after `start`: `out` first receives the
  // text; false when nothing is compiled or nothing (or only an empty text) matches, else
  // true when the expansion is not empty.
  bool ExpandReplacement(const CString& replacement, const CString& text, int start,
                         CString& out) const;
  bool ExpandReplacementW(const CStringW& replacement, const CStringW& text, int start,
                          CStringW& out) const;

 private:
  struct Compiled;
  struct Match;
  struct WideMatch;

  bool CompileUtf8(const CString& pattern, const CStringW& given, int options, bool wide,
                   bool allowNegation);
  bool Exec(std::string_view subject, std::size_t start, std::uint32_t options, Match& match) const;
  template <typename Sink>
  bool ForEachMatch(std::string_view subject, Sink sink) const;
  template <typename Sink>
  bool ForEachMatchW(WideMatch& match, Sink sink) const;

  std::shared_ptr<const Compiled> m_code;
  CStringW m_pattern;
  bool m_negated = false;
  bool m_utf8 = false;
  CString m_errorText;
};

// A backslash before each of the characters "[]\^$.|?*+(){}:"; all others stay.
CString EscapeRegexText(const CString& text);
CStringW EscapeRegexTextW(const CStringW& text);

// Appends the texts of groups 0 to count − 1 (100 when count is 0 or less) of a match in a
// UTF-8 subject that are not empty, in UTF-16. `offsets` holds a start and an end byte
// offset for each group, SIZE_MAX for a group that did not take part, and has room for
// `count` groups. Always true.
bool CollectCapturedTextsW(std::string_view subject, const std::size_t* offsets, int count,
                           CStringArrayW& out);
