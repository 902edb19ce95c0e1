#pragma once
// Rewriting where links and bookmarks lead after a document changed shape: link procedures
// for the link walk of the document toolkit (placeholder links of a generated table of
// contents, explicit destinations made named, destinations moved by a page offset, links
// copied into another document), the actions of links to merged files, destinations moved
// from one page to another, and the setters that give a link or a bookmark a new "GoTo" or
// "GoToR" action.
//
// Page numbers are zero-based. Every link procedure answers true, so one failing link never
// ends a walk; each catches host errors around its own work. An action that a link or
// bookmark gives up is left alone, never destroyed: another link or bookmark may still use
// it (one that nothing uses is not written when the document is saved).

#include <limits>
#include <map>

#include <bookmarks/AcrobatAction.h>
#include <docmodel/AcrobatDoc.h>
#include <host/PDTypes.h>
#include <host/WordTypes.h>
#include <platform/Strings.h>

// The procedure the link walk calls for each link or widget annotation: the page, the
// annotation's index on it, whether it is the first one visited on the page (the walk goes
// from the last index down), the annotation and the caller's data. False ends the walk.
using LinkProc = bool (*)(int pageIndex, int annotIndex, bool isFirstVisited, PDAnnot annot,
                          void* data);

// ---- Link procedures ----

// Data of ConvertLinkToNamedDestProc: the page-text word finder, the document and the
// counters it raises.
struct CConvertLinkToNamedDestContext {
  PDWordFinder WordFinder = nullptr;
  PDDoc Doc = nullptr;
  int GoToLinks = 0;     // "GoTo" links seen
  int Converted = 0;     // links given a named destination
  int AlreadyNamed = 0;  // links that had one
};

// Data of OffsetLinkDestinationProc.
struct COffsetLinkContext {
  int Offset = 0;
  int LastPage = 0;  // the last allowed page index
  PDDoc Doc = nullptr;
};

// Data of CopyLinkWithOffsetProc.
struct CCopyLinkContext {
  int Offset = 0;
  int LastPage = 0;  // the last allowed page index, for the target page and the link's page
  PDDoc Target = nullptr;
  PDDoc Source = nullptr;
  // The source pages that were copied: a link leading to any other page is not copied, as
  // its page plus the offset is some other page of the target.
  int FirstSourcePage = 0;
  int LastSourcePage = std::numeric_limits<int>::max();
};

// A "URI" link whose address holds "aaaa" and an object number (any case: the placeholder
// the table of contents writes; the last one when there are several, as a converter may
// have put the HTML file's folder in front of it) gets the action of the bookmark of that
// number, and an invisible look (no border, highlight "I"). Data: the link's PDDoc.
bool LinkUriToBookmarkActionProc(int pageIndex, int annotIndex, bool isFirstVisited, PDAnnot annot,
                                 void* data);
// A "GoTo" link with an explicit destination is given a named one: named after the page
// text under the link (its first line), else "Page n" (the one-based target page); "+" is
// appended while the name is taken by another destination, and a name with this very
// destination is reused. Data: CConvertLinkToNamedDestContext.
bool ConvertLinkToNamedDestProc(int pageIndex, int annotIndex, bool isFirstVisited, PDAnnot annot,
                                void* data);
// A "GoTo" link leads to its page + offset with the same view, when that page lies in
// 0..LastPage. Data: COffsetLinkContext.
bool OffsetLinkDestinationProc(int pageIndex, int annotIndex, bool isFirstVisited, PDAnnot annot,
                               void* data);
// A "GoTo" link of the source is copied to page pageIndex + offset of the target, leading
// to its page + offset there (both in 0..LastPage); links of that page lying wholly inside
// the copy's rectangle (duplicates of it) are removed first. Data: CCopyLinkContext.
bool CopyLinkWithOffsetProc(int pageIndex, int annotIndex, bool isFirstVisited, PDAnnot annot,
                            void* data);

// ---- Merged files ----

// Lower-cased full path of a merged file -> the page index where it starts.
using MergeFileMap = std::map<CStringW, int>;

// For a "GoToR" (with its page), "Launch" or a "URI" naming a file (resolved against the
// document's folder) whose file is in the map: a new "GoTo" in the document to the file's
// start page + the page ("XYZ", no coordinates, zoom 0). False otherwise, on a host error
// too.
bool RetargetActionToMergedFile(PDDoc doc, PDAction action, const MergeFileMap& map, PDAction& out);

// Data of RetargetBookmarkToMergedFileProc.
struct CMergeRetargetContext {
  const MergeFileMap* Map = nullptr;
  int Count = 0;  // bookmarks retargeted
};
// A bookmark procedure: the bookmark's action is replaced with RetargetActionToMergedFile's
// when it gives one; always true.
bool RetargetBookmarkToMergedFileProc(PDBookmark bookmark, void* data);

// ---- Moving and copying ----

// Bookmarks ("GoTo") and named destinations that lead to oldPage lead to newPage with the
// same view. False without a document.
bool MovePageDestinations(CAcrobatDoc& doc, int newPage, int oldPage);

// A copy of the annotation (without the indirect objects it names) in the target's Cos
// document, appended to the target page when that page can be acquired. False on a host
// error or when the copy is no annotation.
bool CopyAnnotToDocPage(CAcrobatDoc& target, PDAnnot& out, PDAnnot source, int pageIndex);

// ---- Link and bookmark action setters ----
// Each makes the action in the document first and gives it to the link (bookmark) only
// when it was made: true when made and set; false otherwise, the old action kept. A view
// destination may belong to any document: its view is made again in this one. Host
// errors answer false.

bool SetLinkGoToAction(CAcrobatDoc& doc, PDAnnot annot, ASInt32 page, ASAtom fitType,
                       const ASFixedRect& rect, ASFixed zoom);
// A named destination of the page view is made first when the document has none of that
// name.
bool SetLinkGoToNamedAction(CAcrobatDoc& doc, PDAnnot annot, const CString& name, ASInt32 page,
                            ASAtom fitType, const ASFixedRect& rect, ASFixed zoom);
// A "GoToR" to page `page` of the file relative to the document's name, with the view of
// `viewDest`.
bool SetLinkGoToRemoteRelativeAction(CAcrobatDoc& doc, const CString& file, PDAnnot annot,
                                     PDViewDest viewDest, ASInt32 page);
bool SetLinkGoToRemoteByPathsAction(CAcrobatDoc& doc, const CString& file, PDAnnot annot,
                                    ASInt32 page, ASAtom fitType, const ASFixedRect& rect,
                                    ASFixed zoom);
// A "GoToR" to the plain path.
bool SetLinkGoToRemotePageAction(CAcrobatDoc& doc, const CString& file, PDAnnot annot,
                                 PDViewDest viewDest, ASInt32 page);
bool SetLinkGoToRemoteNamedAction(CAcrobatDoc& doc, const CString& file, PDAnnot annot,
                                  const CString& name);

bool SetGoToAction(CAcrobatDoc& doc, PDBookmark bookmark, ASInt32 page, ASAtom fitType,
                   const ASFixedRect& rect, ASFixed zoom);
bool SetGoToRemoteRelativeAction(CAcrobatDoc& doc, const CString& file, PDBookmark bookmark,
                                 PDViewDest viewDest, ASInt32 page);
bool SetGoToRemotePageAction(CAcrobatDoc& doc, const CString& file, PDBookmark bookmark,
                             PDViewDest viewDest, ASInt32 page);
bool SetGoToRemoteNamedAction(CAcrobatDoc& doc, const CString& file, PDBookmark bookmark,
                              const CString& name);
