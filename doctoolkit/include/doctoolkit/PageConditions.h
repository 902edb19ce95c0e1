#pragma once
// Split plans from what the pages contain: the pages that meet a condition (blank, a text
// pattern, a change of some text or of the page size, a stamp, a dictionary word) separate or
// start the groups of a plan, each group named by the text found on its condition page; and
// the resolution of page ranges that are defined by text queries or page features instead
// of by numbers. Page numbers are zero-based.
//
// Host errors: running out of memory and cancelling reach the caller; any other host error
// makes an operation release what it acquired, end its progress and answer false.

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <engine/PageTextMatch.h>
#include <jobs/PageRanges.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

class CPageTextQuery;

// The conditions of a split at condition pages, with the text each find records.
enum SplitCondition : int {
  kSplitBlankPage = 0,         // empty
  kSplitBlankWithinTolerance,  // empty
  kSplitPatternMatch,          // the matched text
  kSplitAreaTextChange,        // the text inside the query's area
  kSplitPatternMatchChange,    // the matched text
  kSplitPageSizeChange,        // "Size %d by %d"
  kSplitStampAnnotation,       // the stamps' subjects and contents
  kSplitDictionaryWord,        // the word found (one entry per find)
};

// The pages meeting the condition, ascending, and the text found on each (entry i of both
// lists belongs together). The query gives the pattern and its switches, the area, and for
// condition 7 the word list (one word per line). The tolerance is a share of non-white pixels
// for condition 1 and, times 10,000 in millimetres, the size step of condition 5. False for
// an unknown condition or a pattern that does not compile (before any page is read).
bool FindConditionPages(CAcrobatDoc& doc, CDWordArray& pages, CStringArray& texts, int condition,
                        double tolerance, const CPageTextQuery& query);

// The per-find procedure of condition 7: appends the found text to the list of UTF-16
// texts given as client data. Always true.
bool CollectFoundTextProc(CAcrobatPage& page, const CPageTextMatch& match,
                          const CStringW& foundText, const CStringW& code, const CStringW& pageText,
                          void* list);

// Pages first..last as a group named by `text` ("SearchText"). With `merge` and a text, the
// first group whose "SearchText" equals it ignoring case receives the range instead. False
// when first or last lies outside 0 .. pageCount - 1 or first > last.
bool AddPageGroupForText(std::vector<CGroupOfPageRanges>& plan, int first, int last, int pageCount,
                         const CString& text, bool merge);

// The plan built from found pages and their texts (FindConditionPages' lists) for a document
// of pageCount pages: blank pages separate groups and belong to none; other found pages start
// a group (or, with PrevBreakPage, end the one before; with ExcludeSeparatorPages, belong to
// none). Unless allowDuplicates, only a page's first find counts. Groups are appended to the
// plan. False for an unknown condition.
bool GroupFoundPages(std::vector<CGroupOfPageRanges>& plan, CDWordArray pages, CStringArray texts,
                     int condition, int pageCount, const CPageTextQuery& query,
                     bool allowDuplicates);

// FindConditionPages, then GroupFoundPages.
bool GroupPagesByPageCondition(CAcrobatDoc& doc, std::vector<CGroupOfPageRanges>& plan,
                               int condition, double tolerance, const CPageTextQuery& query,
                               bool allowDuplicates);

// Resolves every enabled, defined criteria of the plan over pages firstPage..lastPage
// (lastPage < 0: to the end) into ranges of single pages (target 0: the first match only;
// 1: every page matching the first query; 2: every page holding all listed features) or of
// runs from a page matching the first query to one matching the last (target 3). Ranges
// without criteria stay; groups left without ranges are dropped. False without a document,
// for an empty plan, or on a host error (the plan is then unchanged).
bool GroupPagesByText(CAcrobatDoc& doc, std::vector<CGroupOfPageRanges>& plan, int firstPage,
                      int lastPage);

// Resolves one criteria over pages firstPage..lastPage into ranges appended to the group;
// false without a document, for a criteria that is not enabled or not defined, or for a
// query that does not compile.
bool AddRangesForCriteria(CAcrobatDoc& doc, const CPageRangeCriteria& criteria,
                          CGroupOfPageRanges& group, int firstPage, int lastPage);

// Appends one single-page range for each page of firstPage..lastPage whose feature counts
// are non-zero for every listed feature; true without change for an empty list.
bool AddRangesForPageAttributes(CAcrobatDoc& doc, const CDWordArray& attributes,
                                CGroupOfPageRanges& group, int firstPage, int lastPage);
