#pragma once
// Merging documents: a page range of every input file inserted into the held document, one
// input after the other behind a given page, each optionally behind a cover page with a text
// and a barcode, with its links rebuilt, a bookmark of its own (flat, or nested along its
// folder path), its bookmark tree copied, only odd, even or every Nth page kept, its pages
// reversed and padded to an even count. In collated mode the inputs' pages are interleaved
// afterwards, shorter inputs optionally repeated to the length of the longest.
//
// Page numbers are zero-based; an insert position of -1 puts the first input before the
// first page. Every input is one CMergeInputOptions record; the merge writes its normalised
// page fields and running values back into it. Problems with one input go to the
// document's messages and the merge goes on with the next one.

#include <vector>

#include <common/PageRangeSelection.h>
#include <docmodel/AcrobatDoc.h>
#include <host/PDTypes.h>
#include <host/Progress.h>
#include <jobs/MergeInputOptions.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// The mode of MergeDocuments that interleaves the inputs' pages; any other appends them.
inline constexpr int kMergeCollated = 1;

// Builds the held document out of the inputs (see above). `fitType` chooses the view of the
// inputs' bookmarks: 1 "Fit", 2 "FitH", 3 "FitBH", 4 "XYZ" at zoom 1.0, any other "XYZ"
// keeping the reader's zoom. Form fields of an input are flattened, or else, with
// `renameFormFields`, prefixed "doc<i>_" (zero-based input index). False only when a
// cancellation or a host error outside the work on one input ended the whole merge.
bool MergeDocuments(CAcrobatDoc& doc, int mode, int insertPosition,
                    std::vector<CMergeInputOptions>& inputs, bool padToEven, bool repeatPages,
                    int fitType, bool flattenForms, bool renameFormFields);

// Opens input `index` into `input` and resolves its page range: StartPage and LastPage from
// their expressions (when set), a negative LastPage the last page, a negative
// NumPagesPerInsert the page count; TotalPages and CurrentPage set. `inserts` is the number
// of inserts the input makes (0 on failure). False with a message when the file does not
// open, its pages may not be extracted or an expression names no page; false without one
// when the range is empty.
bool OpenMergeInput(CAcrobatDoc& doc, CAcrobatDoc& input, int index,
                    std::vector<CMergeInputOptions>& inputs, int& inserts);

// Opens every input once and stores its insert count; the largest count (0 when none opens).
int PrepareMergeInputs(CAcrobatDoc& doc, std::vector<CMergeInputOptions>& inputs,
                       ASProgressMonitor monitor, void* monitorData);

// Copies the source's whole bookmark tree below `parent`, every "GoTo" into the input's pages
// (StartPage .. LastPage) moved by the offset; the parent takes the source root's open state.
// False when either document is missing; true when the source has no bookmarks.
bool TransferBookmarks(CAcrobatDoc& doc, CAcrobatDoc& source, PDBookmark parent, int pageOffset,
                       const CMergeInputOptions& input);

// Every "GoTo" link of the source's pages of the selection is rebuilt on the target's page
// moved by the offset, leading to its page moved by the offset. False when either document
// is missing or the host raised.
bool CopyLinksWithOffset(CAcrobatDoc& doc, CAcrobatDoc& source,
                         const CPageRangeSelection& selection, int pageOffset);

// Moves pages first .. last into the pages behind `insertPosition`: `perInsert` of them behind
// every `period` pages, while earlier pages remain; what is left stays at the end in order.
// A period or a count below one counts as one. Always true.
bool InterleavePages(CAcrobatDoc& doc, int insertPosition, int period, int first, int last,
                     int perInsert);

// Bookmark procedures of the nested input bookmarks; the data is the PDAction to set. Both
// always answer true. The first sets the action on every bookmark it is handed, the second
// only on the bookmark of the path's last level.
bool SetActionOnPathBookmarkProc(PDBookmark bookmark, void* action);
bool SetActionOnLastPathBookmarkProc(PDBookmark bookmark, int level, const CStringArrayW& parts,
                                     void* action);
