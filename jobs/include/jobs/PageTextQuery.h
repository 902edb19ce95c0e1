#pragma once
// A text query that locates a page: the text to look for on the page, how to match it, and
// how a split or extraction treats the pages it finds.

#include <host/HostTypes.h>
#include <platform/Strings.h>

class CPageTextQuery {
 public:
  // An empty pattern, every switch off and the area zero, except
  // IncludePagesBeforeFirstMatch, which is on.
  CPageTextQuery();

  CStringW Pattern;
  bool UseRegExp;
  bool WholeWords;
  bool MatchCase;
  bool PrevBreakPage;
  bool UseAreaFilter;
  ASFixedRect Area;  // where the text must be on the page, with UseAreaFilter
  bool ExcludeSeparatorPages;
  bool CombineIntoOneDocumentBasedOnText;
  bool IncludePagesBeforeFirstMatch;
  bool AllowDuplicateSplitPages;
};
