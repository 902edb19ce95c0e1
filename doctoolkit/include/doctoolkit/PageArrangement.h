#pragma once
// Rearranging the pages of a document: moving one, reversing a range, duplicating pages,
// inserting or replacing pages from another file, applying a list of page operations, and
// copying the content of one page onto or under another; with the progress and status
// helpers the assembling operations use.

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/PageOperation.h>
#include <host/PDTypes.h>
#include <platform/Containers.h>

// Moves the page behind page `after` (-1: to the front); false without a document or when
// the host refused.
bool MovePage(CAcrobatDoc& doc, int after, int page);
// Reverses pages first .. last; false when first is negative or last is not a page.
bool ReversePages(CAcrobatDoc& doc, int first, int last);
// The same, showing "Moving pages..." on the document's progress monitor.
bool ReversePagesWithProgress(CAcrobatDoc& doc, int first, int last);
// A copy of the source page (media box, rotation, transition, display duration, content
// and annotations) behind page `after`.
bool DuplicatePage(CAcrobatDoc& doc, int after, int source);
// `copies` copies of pages first .. last (last past the end: the last page): in place each
// page is followed by its copies, otherwise the range is appended `copies` times. True for
// no copies; false when first is not a page or a copy failed (the others are still made).
bool DuplicatePages(CAcrobatDoc& doc, int copies, bool inPlace, int first, int last);
// The contents, boxes and rotation of `count` pages from `firstTarget` become those of the
// source's pages from `sourceFirst` (the target pages keep their annotations). True without
// change when sourceFirst is past the source's last page.
bool ReplacePages(CAcrobatDoc& doc, const CAcrobatDoc& source, int firstTarget, int sourceFirst,
                  int count);
// ReplacePages and InsertPages with the source opened from a file; false when the file
// cannot be opened.
bool ReplacePagesFromFile(CAcrobatDoc& doc, const CString& path, int firstTarget, int sourceFirst,
                          int count);
bool InsertPagesFromFile(CAcrobatDoc& doc, const CString& path, int after, int sourceFirst,
                         int count);
// Applies the operations in order, naming pages by their numbers before the list; deletions
// come last. A bad step adds its message to `messages` and to the list's and stops with
// false (what was done stays done).
bool ApplyPageOperations(CAcrobatDoc& doc, CPageOperationList& list, CStringArray& messages);

// The position of the first entry equal to the value, or -1.
int FindValueInIntArray(const std::vector<int>& values, int value);
// Inserts `count` entries -1 at the position (the array's size appends); false when the
// position is outside the array or the count is below one.
bool InsertMarkersInIntArray(std::vector<int>& values, int position, int count);

// The source page's content elements, moved by (dx, dy), over the target page's content
// (both pages of the document).
bool OverlayPageContent(CAcrobatDoc& doc, int targetPage, int sourcePage, ASFixed dx, ASFixed dy);
// The source page's content elements, in their order, under the target page's content.
bool CopyPageContentUnder(CAcrobatDoc& doc, const CAcrobatDoc& source, int targetPage,
                          int sourcePage);
// A new page behind page `after` with the source page's media box and content elements
// (no annotations).
bool InsertPageCopy(CAcrobatDoc& doc, const CAcrobatDoc& source, int after, int sourcePage);

// The value on the document's own progress monitor (nothing without one).
void StepProgress(CAcrobatDoc& doc, int value);
// A status text for the document's message callback (the message list is not touched).
void NotifyMessage(const CAcrobatDoc& doc, const CStringW& text);
void NotifyMessage(const CAcrobatDoc& doc, const CString& text);
