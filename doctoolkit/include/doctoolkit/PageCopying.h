#pragma once
// Moving pages between documents: inserting a page range of one document into another,
// deleting a range, blank pages, a whole file inserted, and copies of chosen pages or of a
// page range (with parity, reverse and from-the-end options) appended to a target.
//
// Page numbers are zero-based. An insert position of -1 inserts before the first page, -2
// after the last. A target without pages gets a placeholder page first (the media box of a
// source page), and the copies follow it; the placeholder goes again once pages were
// copied behind it, so the target holds the copies alone.

#include <map>

#include <docmodel/AcrobatDoc.h>
#include <host/HostTypes.h>
#include <host/PDTypes.h>
#include <platform/Containers.h>

// Option bits of CopyPageRange.
enum : int {
  kCopyOddPages = 0x01,   // one-based odd page numbers (indexes 0, 2, 4, ...)
  kCopyEvenPages = 0x02,  // one-based even page numbers
  kCopyReversed = 0x04,   // the last page of the range first
  kCopyFromEnd = 0x10,    // `start` counted from the last page
};

// Pages start .. start + count - 1 of the source (cut at its last page) after page `after`
// of the target. True without change when start is past the source's last page; false
// without a document, for a count below one, or when the host refused.
bool InsertPagesWithFlags(CAcrobatDoc& target, const CAcrobatDoc& source, int after, int start,
                          int count, PDInsertFlags flags);
bool InsertPages(CAcrobatDoc& target, const CAcrobatDoc& source, int after, int start, int count);
bool DeletePageRange(CAcrobatDoc& doc, int first, int last);
// A blank page after page `after` (the last page when outside the document) with that
// page's crop box as its media box; a page of 612 x 828 points in an empty document.
bool InsertBlankPage(CAcrobatDoc& doc, int after);
// Every page of the PDF file after page `after`; false when it cannot be opened.
bool InsertDocumentFile(CAcrobatDoc& doc, const CString& path, int after);
// The source pages that are keys of the map, in page order, appended to the target; the
// first failed insert ends the copy with false.
bool CopyPagesByMap(const CAcrobatDoc& source, CAcrobatDoc& target,
                    const std::map<int, int>& pages);
// The listed pages in list order (repeats included) appended to the target.
bool CopyPageList(const CAcrobatDoc& source, CAcrobatDoc& target, const CDWordArray& pages);
// Pages start .. start + count - 1 appended to the target as the option bits say.
bool CopyPageRange(const CAcrobatDoc& source, CAcrobatDoc& target, int start, int count,
                   int options);
// The name of the document's file without folder and extension.
CStringW GetFileBaseNameW(const CAcrobatDoc& doc);
// The host path of the document's file, for the caller to release (ASFileSysReleasePath);
// null when the document has no file or the host raised.
ASPathName AcquireFilePath(const CAcrobatDoc& doc);
