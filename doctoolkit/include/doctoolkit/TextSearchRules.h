#pragma once
// The rule-driven search: a list of search rules run over every page of a document, each
// rule gathering its own results, and the helpers that build rules from lines of text and
// collect the pages found.

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/FindTextEntry.h>
#include <doctoolkit/TextSearchRule.h>
#include <doctoolkit/ToolkitSettings.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// Runs the rules over the pages in order (each rule on the pages of its range, within its
// area, through its font filter), appending what each finds to its own Results (nothing is
// cleared first): the found text (rewritten through Format when it is set), the document's
// file path as the source, the bounding box of the match in user space. A rule whose pattern
// holds a format directive gets the directive's name as its Format; a pattern that does not
// compile finds nothing. A rule with StopSearchOnMatch stops at its first match on a page and
// no later rule runs on that page. The word finder is rebuilt every 15 pages. False without a
// document, for an empty list, or when the host raised (the results found so far stay);
// out-of-memory and cancel reach the caller.
bool SearchTextWithProgress(CAcrobatDoc& doc, std::vector<CTextSearchRule>& rules,
                            bool countLineEnds);

// The results of every rule in rule order, each with its rule's index. The output is
// emptied first.
bool RunSearchRules(CAcrobatDoc& doc, std::vector<CTextSearchRule>& rules,
                    std::vector<CFindTextEntryW>& found);
// The pages on which any rule found something, ascending, each once.
bool FindPagesMatchingRules(CAcrobatDoc& doc, std::vector<CTextSearchRule>& rules,
                            CDWordArray& pages);

// One rule per non-empty line of the text (lines end at CR or LF), each over all pages with
// the switches given; then RunSearchRules or FindPagesMatchingRules. False without a line.
bool FindTextList(CAcrobatDoc& doc, const CStringW& text, bool usePattern, bool matchCase,
                  bool wholeWords, std::vector<CFindTextEntryW>& found);
bool FindPagesWithTextList(CAcrobatDoc& doc, const CStringW& text, bool usePattern, bool matchCase,
                           bool wholeWords, CDWordArray& pages);

// The two list searches over the settings' SearchList, UseRegex, MatchCase and WholeWords.
bool FindTextListFromSettings(CAcrobatDoc& doc, const CExtractByTextSettings& settings,
                              std::vector<CFindTextEntryW>& found);
bool FindPagesWithTextListFromSettings(CAcrobatDoc& doc, const CExtractByTextSettings& settings,
                                       CDWordArray& pages);
