#pragma once
// The link machinery of a document: a walk over the link and widget annotations of a page
// selection that hands each to a link procedure (bookmarks/LinkRetarget.h), its drivers,
// the rebuilding of links and bookmarks when a document is split into part files or files
// are merged into one, and the references that links and bookmarks make to other files.
//
// Page numbers are zero-based. A split part is built with a placeholder page at index 0
// while its links are rebuilt, so part page q holds the page at group position q - 1.
// Every operation catches host errors and answers false; what it changed before stays.

#include <vector>

#include <bookmarks/LinkRetarget.h>
#include <common/PageRangeSelection.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/ToolkitRecords.h>
#include <host/ConversionTypes.h>
#include <host/CosTypes.h>
#include <host/PDTypes.h>
#include <jobs/PageRanges.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

using PageFilterProc = bool (*)(int pageIndex, void* data);

// Walks the pages of the selection (all pages; the page shown in the document's view, all
// pages without a view; or the stored range, cut at the last page) that match its subset
// and the filter, each from its last annotation down to index 0, and hands every valid
// "Link" and "Widget" annotation to the procedure until it answers false. Drives the
// document's progress monitor. False without a document, when the first page lies beyond
// the document, or on a host error.
bool ProcessLinks(CAcrobatDoc& doc, const CPageRangeSelection& selection, LinkProc linkProc,
                  PageFilterProc pageFilter, void* data);

// Counters of ConvertLinksToNamedDests.
struct CNamedDestCounts {
  int GoToLinks = 0;
  int Converted = 0;
  int AlreadyNamed = 0;
};
// Gives every "GoTo" link of the selection a named destination (ConvertLinkToNamedDestProc).
bool ConvertLinksToNamedDests(CAcrobatDoc& doc, const CPageRangeSelection& selection,
                              CNamedDestCounts& counts);
// Moves the destination of every "GoTo" link of the selection by the offset, where the
// moved page is a page of the document.
bool OffsetLinkDestinations(CAcrobatDoc& doc, const CPageRangeSelection& selection, int offset);

// Rebuilds the action of one link (or widget) of a split part, on page pageInPart of the
// part: a "GoTo" or a "NextPage"/"PrevPage"/"FirstPage"/"LastPage" action becomes a
// "GoTo" inside the part when its page is in the part's group, a "GoToR" to the part file
// that holds the page, or a "GoToR" to the source file (at its named destination or source
// page). The destination is read from the source page's own annotation at the same index
// when there is one of the same kind and place, since the part's copy of a link to a page
// outside the part no longer names that page. A link whose target cannot be expressed
// keeps its action: false. A group index outside the plan answers false.
bool RetargetLinkAnnot(CAcrobatDoc& source, CAcrobatDoc& part, int pageInPart, PDAnnot annot,
                       int groupIndex, const std::vector<CGroupOfPageRanges>& plan);
// RetargetLinkAnnot for every valid annotation of every page of the part. False when a page
// cannot be acquired (earlier pages stay retargeted) or the group index is outside the plan.
bool RetargetLinksForPageGroup(CAcrobatDoc& source, CAcrobatDoc& part, int groupIndex,
                               const std::vector<CGroupOfPageRanges>& plan);

// A bookmark of the part whose "GoTo" resolves in the source: to position p + 1 of the
// part (its placeholder still at 0) when its page is in the part's group, to the part file
// that holds it, or back to the source file. True for other actions and unresolved ones,
// unchanged.
bool RetargetBookmarkForSplit(CAcrobatDoc& source, CAcrobatDoc& part, PDBookmark bookmark,
                              int groupIndex, const std::vector<CGroupOfPageRanges>& plan);
// RetargetBookmarkForSplit on the bookmark and its descendants; false on a host error.
bool RetargetBookmarkTreeForSplit(CAcrobatDoc& source, CAcrobatDoc& part, PDBookmark bookmark,
                                  int groupIndex, const std::vector<CGroupOfPageRanges>& plan);
// RetargetBookmarkTreeForSplit from the part's root, with a progress step. False for a
// group index outside the plan (nothing touched) or a host error.
bool AdjustBookmarkDestinations(CAcrobatDoc& source, CAcrobatDoc& part, int groupIndex,
                                const std::vector<CGroupOfPageRanges>& plan);

// The reference a "GoToR", "Launch" or file "URI" action makes to another file (its full
// path, found against the document's folder); false for other actions and web addresses.
bool ReadExternalReference(PDDoc doc, PDAction action, int page, CExternalReference& out);
// Every reference of the document's links (Page: the page that holds the link) and
// bookmarks (Page -1). False without a document.
bool CollectExternalReferences(CAcrobatDoc& doc, std::vector<CExternalReference>& out);
// After a merge: links and bookmarks to files that were merged (references with a
// TargetPage of 0 or more) and to the document itself become "GoTo" actions inside it.
// False without a document.
bool RetargetLinksToMergedFiles(CAcrobatDoc& doc, const std::vector<CExternalReference>& refs,
                                int& linkCount, int& bookmarkCount);

// The action's entry under the key; the null object for a null key or no dictionary.
CosObj GetActionDictEntry(PDAction action, const char* key);
// The number a script assigns to "this.pageNum", as written; false for none or no script.
bool ParsePageNumFromScript(const char* script, ASInt32& page);

// ---- Converter extensions ----
// The extensions (without the dot) of every file kind the host's from-PDF conversion
// handlers write, handler by handler in the host's order; handlers without a conversion
// routine and empty entries are left out. The list is emptied first; false when the host
// raised (the list then holds what was gathered before).
bool ListConverterExtensions(CStringArray& extensions);
// The procedure of the host's enumeration of to-PDF conversion handlers that gathers the
// extensions of the files they read: appends those of a handler with a file filter to the
// CStringArray given as data (nothing without one). Always true: the enumeration goes on.
ASBool CollectConverterExtensionsProc(AVConversionToPDFHandler handler, void* list);
