#pragma once
// The stored description of one search over a document: a pattern with its switches, the
// pages it applies to, a search area, a font filter, an output format, and the texts and
// switches of the action a job takes on a match.

#include <map>
#include <vector>

#include <host/HostTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

#include <common/PageRangeSelection.h>
#include <common/RegularExpression.h>
#include <doctoolkit/FindTextEntry.h>
#include <engine/FontStyleFilter.h>

class CTextSearchRule {
 public:
  // Every member built, then Reset.
  CTextSearchRule();
  // The stored fields and the results copied; the destination compiles its own expression
  // from the source's pattern. The map and the text list are not copied.
  CTextSearchRule(const CTextSearchRule& other);
  CTextSearchRule& operator=(const CTextSearchRule& other);

  // The defaults: pattern search over all pages, no area, no font filter, no action. The
  // results and the compiled expression stay as they are.
  void Reset();

  bool MatchCase;
  bool WholeWords;
  bool CountLineEnds;
  bool UseRegExp;  // off: RegExp is searched as literal text
  CPageRangeSelection PageRange;
  CStringW RegExp;
  CStringW Format;  // replacement template for each found text; empty: none
  ASInt32 UserData;
  CStringW Description;
  CFontStyleFilter FontFilter;
  ASFixedRect Area;  // view coordinates
  bool UseArea;
  CStringW ActionCode;
  bool ExecuteCode;
  bool StopSearchOnMatch;
  bool CopyFile;
  CStringW CopyFolder;
  CStringW Suffix;
  CStringW Prefix;
  CRegularExpression Expression;  // compiled by the search
  std::vector<CFindTextEntryW> Results;
  std::map<CStringW, ASInt32> TextMap;
  CStringArrayW TextList;
};
