#pragma once
// Splitting a document into files: one part file per group of a split plan, finished as the
// split job's output options say (links and bookmarks rebuilt, cover page, document
// properties, deleted pages, cover and appended documents, an even page count, a script,
// bookmarks that lead nowhere removed, security, the PDF version); a plain split into files
// of N pages; and the removal of bookmarks that lead to no page.
//
// Page numbers are zero-based; file names carry one-based numbers. Problems that do not stop
// a part are added to the source document's messages and the part is still saved; a part
// that cannot be assembled, secured or saved stops the split, and the files written before
// stay on disk.

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/BookmarkSplitCopy.h>
#include <doctoolkit/SplitJobSettings.h>
#include <host/PDTypes.h>
#include <platform/Strings.h>

// Every group of the plan in order (adjacent ranges of each group joined first), one part
// file each. The host's cancel procedure is asked before each group; a cancel or a part
// that fails ends the split with false and a message. True when every group was handled.
bool SplitDocument(CAcrobatDoc& doc, SplitPlan& plan, const CSplitJobSettings& settings);

// The part file of group `groupIndex`: its ranges copied in order (range watermarks and
// padding applied), its links and bookmarks rebuilt for the plan, then finished and saved
// under the group's Filename. A group whose ranges give no page writes nothing (true).
// False for an index outside the plan, a group without Filename or ranges, pages that
// cannot be copied, or a part that cannot be secured or saved (the reason then among the
// document's messages).
bool BuildSplitPart(CAcrobatDoc& doc, int groupIndex, const SplitPlan& plan,
                    const CSplitJobSettings& settings);

// Files "Page<k>.pdf" in the folder, each holding n pages from page k (one-based) on, the
// last one what is left; `options` are CopyPageRange's. False for n below 1 (nothing
// written), without a document, or at the first file that cannot be made or saved (files
// written before stay).
bool SplitDocumentEveryNPages(CAcrobatDoc& doc, const CString& folder, int n, int options);

// Removes, children first, every bookmark that neither leads to a page of the document
// through a "GoTo" nor keeps a child; a chain of page-less bookmarks whose leaves all went is
// removed whole. False without a valid root or on a host error.
bool RemoveUnresolvedBookmarks(CAcrobatDoc& doc);
// The step of RemoveUnresolvedBookmarks for one bookmark, called after its children; always
// true (the walk goes on).
bool RemoveUnresolvedBookmarkProc(PDBookmark bookmark, void* data);
