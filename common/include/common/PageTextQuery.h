#pragma once
// A text query that locates a page: the text to look for on the page, how to match it, and
// how a split or extraction treats the pages it finds. The regular expressions compile its
// pattern; the page ranges of the jobs (jobs/) carry it.

#include <host/HostTypes.h>
#include <platform/Strings.h>

class CPageTextQuery {
 public:
  // An empty pattern, every switch off and the area zero, except
  // IncludePagesBeforeFirstMatch, which is on.
  CPageTextQuery() = default;

  // The cabinet form: the cabinet is emptied, then every member is written ("Pattern" as a
  // text, the area as the doubles "AreaLeft", "AreaRight", "AreaTop", "AreaBottom"). False
  // on a host error.
  bool SaveToCab(ASCab cab) const;
  // Every member from its key; a missing key gives the member's default. The pattern is
  // emptied before it is read. False only on a host error (an entry of another kind).
  bool LoadFromCab(ASConstCab cab);

  CStringW Pattern;
  bool UseRegExp = false;
  bool WholeWords = false;
  bool MatchCase = false;
  bool PrevBreakPage = false;
  bool UseAreaFilter = false;
  ASFixedRect Area{0, 0, 0, 0};  // where the text must be on the page, with UseAreaFilter
  bool ExcludeSeparatorPages = false;
  bool CombineIntoOneDocumentBasedOnText = false;
  bool IncludePagesBeforeFirstMatch = true;
  bool AllowDuplicateSplitPages = false;
};
