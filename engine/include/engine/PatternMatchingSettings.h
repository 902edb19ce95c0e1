#pragma once
// The switches of the text-pattern markup: which built-in patterns take part, or a custom
// expression, with the exemption code of the matches and a font filter; and the composition
// of those switches into one compiled expression.
//
// The built-in patterns are named entries of the pattern file shipped beside the plug-in
// (name=expression lines), loaded at start into the built-in pattern map.

#include <host/HostCalls.h>
#include <platform/Containers.h>

#include <common/RegularExpression.h>
#include <engine/FontStyleFilter.h>

class CPatternMatchingSettings {
 public:
  CPatternMatchingSettings();
  ~CPatternMatchingSettings();

  // Every switch off, no custom expression, the font filter's defaults; the exemption code
  // keeps its value.
  void SetDefaults();

  // A sub-cabinet under `key` in the parent. Loading resets first; without the sub-cabinet
  // it answers false. A stored cabinet without "ExemptionCode" reads "?".
  bool SaveToCab(const char* key, ASCab parent) const;
  bool LoadFromCab(const char* key, ASConstCab parent);

  bool MarkupSSN;
  bool MarkupPhones;
  bool MarkupEmails;
  bool MarkupTextInBrackets;
  bool UseCustomPattern;
  bool MarkupAddress;
  bool MarkupCompanyNames;
  bool MarkupDates;
  bool m_bMarkupAccountNumbers12digits;
  CStringW CustomRegExp;
  CStringW ExemptionCode;
  bool MatchCase;
  bool MatchWholeWords;
  CFontStyleFilter FontFilter;
};

// The map of built-in pattern names to expressions that the start-up fills from the pattern
// file; empty until then.
const CMapStringToString& BuiltInPatterns();
void SetBuiltInPatterns(const CMapStringToString& patterns);
// The file the built-in patterns came from, for the messages that name it.
void SetBuiltInPatternsFile(const CString& path);
CString BuiltInPatternsFile();

// The pattern names each switch needs, in the order they are composed.
const CStringArray& BuiltInPatternNames();

// Composes and compiles the expression of the settings: the custom expression when it is
// chosen and not empty; else one group per built-in pattern of each switch that is on,
// joined by "|", compiled case-sensitively. A name the map lacks is an error: nothing is
// compiled, the answer is false and `error` names the missing entry, the pattern file and
// the switch (never an empty group, which would match the empty string). A compile failure
// answers false with a sentence in `error` that names the custom pattern's setting, or the
// pattern file's expression that does not compile, and the engine's message.
bool BuildPatternExpression(const CPatternMatchingSettings& settings,
                            const CMapStringToString& patterns, CRegularExpression& regex,
                            CString& error);
bool BuildPatternExpression(const CPatternMatchingSettings& settings, CRegularExpression& regex,
                            CString& error);

// One match of a pattern in a text: its start and length in UTF-16 units and its text.
struct CPatternMatch {
  int Start = 0;
  int Length = 0;
  CStringW Text;
};

// Every non-empty match, left to right, each search going on where the last match ended. A
// pattern that can match the empty string does not end the search where it matches empty:
// the search moves on by whole characters and finds its non-empty matches further on. A
// search the engine gives up on raises. The one search loop of the page searches.
std::vector<CPatternMatch> FindPatternMatches(const CRegularExpression& regex,
                                              const CStringW& text);
