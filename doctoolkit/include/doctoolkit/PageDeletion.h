#pragma once
// Deleting pages: removing them, or turning each into a placeholder page that keeps the
// document's page numbering and says the page was deleted; by a list, a set or page-reference
// texts. A document never loses its last page: before it goes, a page saying "All pages from
// this document have been deleted" is added.

#include <set>
#include <utility>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <jobs/WatermarkCommandSettings.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// Deletes the listed pages (ascending zero-based numbers, deleted from the end of the list
// so the earlier numbers stay valid; numbers past the last page are passed over). With
// `placeholder` each page is emptied of content and annotations instead, and carries the
// text when one is given. False without a document or when the host raised (what was done
// stays done).
// Runs the host's watermark command with the settings on the document and its file; true
// unless the command failed; false without a document.
bool RunWatermarkCommand(CAcrobatDoc& doc, CWatermarkCommandSettings& settings);

bool DeletePages(CAcrobatDoc& doc, const CDWordArray& pages, bool showProgress, bool placeholder,
                 const CStringW* text);
// Deletes the pages whose numbers are in the set.
bool DeletePagesInMap(CAcrobatDoc& doc, const std::set<int>& pages, bool showProgress);
// Deletes the pages named by pairs of page expressions (from, to; an empty "to" names one
// page). Each bad reference adds "Invalid page reference: %s" to `messages` and the others
// are still deleted; `deleted` counts the pages the document lost.
bool DeletePageReferences(CAcrobatDoc& doc, const std::vector<std::pair<CString, CString>>& pairs,
                          int& deleted, CStringArray& messages);
