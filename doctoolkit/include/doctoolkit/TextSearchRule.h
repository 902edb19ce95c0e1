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

class CAcrobatDoc;

// Stored form (one cabinet, in this order): "ExecuteCode", "UseRegExp", "MatchCase",
// "WholeWords", "CountLineEnds", "PageRange" (sub-cabinet), "RegExp", "Format", "ActionCode"
// (XML-escaped, its vertical tabs as blanks), "UserData", "Description", "FontFilter"
// (sub-cabinet), "Area" (rectangle), "UseArea", "CopyFile", "CopyFolder", "Suffix", "Prefix",
// "StopSearchOnMatch". Missing keys read as the defaults of Reset.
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

  // The stored form; the writer empties the cabinet first. False on a host error
  // (out-of-memory and cancel reach the caller); a failed read leaves the rule partly read.
  bool ReadFromCab(ASConstCab cab);
  bool WriteToCab(ASCab cab) const;

  // Before a search of the document: a rule over all pages gets the default page range back;
  // then the page expressions are resolved against the document.
  void PrepareForDocument(CAcrobatDoc& doc);
  // "Search Whole Page For Text" without an area (off, or empty in either direction); else
  // "Left: %4.1f, Right: %4.1f, Top: %4.1f, Bottom: %4.1f %s" in the host's unit.
  void DescribeArea(CString& out) const;
  // The font filter's description (CFontStyleFilter::Describe).
  void DescribeFontFilter(CString& out) const;
  // A pattern is set and compiled.
  bool IsCompiled() const;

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

// The rule stored in a sub-cabinet under the key. Without one the rule is reset and the
// answer is false; otherwise ReadFromCab's answer.
bool LoadTextSearchRule(CTextSearchRule& rule, const char* key, ASConstCab cab);
// The rule in a new sub-cabinet under the key (replacing what was there); false when no
// cabinet could be made or the host raised.
bool SaveTextSearchRule(const CTextSearchRule& rule, const char* key, ASCab cab);
