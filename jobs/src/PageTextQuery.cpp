/*
 * Starts a text query with an empty area and every switch off except the one including pages
 * before the first match.
 */
#include <jobs/PageTextQuery.h>

CPageTextQuery::CPageTextQuery()
    : UseRegExp(false),
      WholeWords(false),
      MatchCase(false),
      PrevBreakPage(false),
      UseAreaFilter(false),
      Area{0, 0, 0, 0},
      ExcludeSeparatorPages(false),
      CombineIntoOneDocumentBasedOnText(false),
      IncludePagesBeforeFirstMatch(true),
      AllowDuplicateSplitPages(false) {}
