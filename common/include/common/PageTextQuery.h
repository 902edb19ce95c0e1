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
