#pragma once
// Giving a bookmark an action of each kind, changing the view of its destination, removing
// or rebuilding actions, a bookmark subtree in text form, and checking a bookmark tree.
//
// An action a bookmark gives up is never destroyed here: a link or another bookmark may
// still refer to it (one nothing refers to is not written when the document is saved).

#include <vector>

#include <host/HostCalls.h>
#include <host/PDTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// ---- Setting actions: false for an invalid bookmark or an action that cannot be made ----
// A "GoToR" action to a named destination of the file (a file specification string).
bool SetBookmarkGoToRemoteNamed(PDBookmark bookmark, const CStringW& file, const CStringW& name);
bool SetBookmarkGoToRemoteNamedA(PDBookmark bookmark, const char* file, const char* name);
// A "GoToR" action to a page (zero-based) of the file with a view.
bool SetBookmarkGoToRemoteView(PDBookmark bookmark, const CStringW& file, ASInt32 page,
                               const char16_t* fit, const ASFixedRect& rect, ASFixed zoom);
bool SetBookmarkGoToRemoteViewA(PDBookmark bookmark, const char* file, ASInt32 page,
                                const char* fit, const ASFixedRect& rect, ASFixed zoom);
// The whole page ("Fit").
bool SetBookmarkGoToRemotePage(PDBookmark bookmark, const char* file, ASInt32 page);
bool SetBookmarkJavaScript(PDBookmark bookmark, const CStringW& script);
bool SetBookmarkJavaScriptA(PDBookmark bookmark, const char* script);
bool SetBookmarkLaunch(PDBookmark bookmark, const CStringW& file);
bool SetBookmarkNamedAction(PDBookmark bookmark, const CStringW& name);
bool SetBookmarkNamedActionA(PDBookmark bookmark, const char* name);
bool SetBookmarkURI(PDBookmark bookmark, const CStringW& address);
bool SetBookmarkURIA(PDBookmark bookmark, const char* address);

// The action's "D" becomes a string naming the destination; a bookmark without an action
// first gets an empty "GoTo" action, which stays even when naming fails.
bool SetBookmarkNamedDestA(PDBookmark bookmark, const char* name);
bool SetBookmarkNamedDest(PDBookmark bookmark, const char* name, bool unicode);
bool SetBookmarkNamedDestW(PDBookmark bookmark, const CStringW& name, bool unicode);

// 1: "NewWindow" true, 2: false, 0: removed.
bool SetBookmarkNewWindow(PDBookmark bookmark, int mode);
bool RemoveBookmarkAction(PDBookmark bookmark, bool recursive);
// The action made again from its own entries (a fresh copy) and the bookmark relinked in
// place; only relinked when it has no action.
bool RebuildBookmarkAction(PDBookmark bookmark);
bool BookmarkTreeHasAction(PDBookmark bookmark, bool recursive);
bool BookmarkTreeHasActionType(PDBookmark bookmark, ASAtom subtype, bool recursive);

// ---- Views ----
// The destination of the bookmark's "GoTo" (or "GoToR") action gets the fit type, with the
// rectangle and zoom (fixed point; a coordinate of 0x80000000 is undefined). With
// `fromPageBox` the numbers the new fit needs come from the old view and the target
// page's crop box and rotation. A named destination is rewritten in the "Dests" name tree
// only with `rewriteNamed`; otherwise the answer is false and nothing changes.
bool SetBookmarkView(PDBookmark bookmark, const char* fit, const ASFixedRect& rect, ASFixed zoom,
                     bool fromPageBox, bool rewriteNamed);
bool SetBookmarkViewToXYZKeep(PDBookmark bookmark, const ASFixedRect& rect);
bool SetBookmarkViewToFit(PDBookmark bookmark, const ASFixedRect& rect);
bool SetBookmarkViewToFitBH(PDBookmark bookmark, const ASFixedRect& rect);
bool SetBookmarkViewToFitH(PDBookmark bookmark, const ASFixedRect& rect);
bool SetBookmarkViewToXYZRect(PDBookmark bookmark, const ASFixedRect& rect);
// "XYZ" at a box of the page ("CropBox", "MediaBox", ...).
bool SetBookmarkViewToPageBox(PDBookmark bookmark, PDPage page, ASAtom box);
// "XYZ" at the top left of the target page, zoom kept.
bool SetBookmarkViewToXYZ(PDBookmark bookmark);

// ---- Text form and checks ----
// Action kind codes: 1 "GoTo", 2 "GoToR", 3 "Launch", 4 "Thread", 5 "Sound", 6 "Movie",
// 7 "URI", 8 "Hide", 9 "ImportData", 10 "JavaScript", 11 "Named", 12 "GoToE",
// 13 "ResetForm", 0 any other.
int ActionKindCode(ASAtom subtype);

class CBookmarkTextDefinition {
 public:
  CStringW Title;
  // The action's one-line text form with the separator; left empty by FromBookmark until
  // actions write their text form.
  CStringW ActionText;
  CStringW Extra;
  ASInt32 IndentLevel = 0;
  ASInt32 ActionKind = 0;
  std::vector<CBookmarkTextDefinition> Children;

  // Fills the record (children only with `recursive`); false for an invalid bookmark.
  static bool FromBookmark(CBookmarkTextDefinition& record, PDBookmark bookmark, char16_t separator,
                           bool recursive);
};

struct CBookmarkCheckResult {
  PDBookmark Bookmark{0, 0};
  CStringArrayW Messages;
};

// Check flag: report bookmarks that lead to a page another bookmark already leads to.
constexpr ASUns32 kCheckDuplicatePages = 0x20;

// The problems of one bookmark, in words, into `messages` (emptied first): no document, not
// valid, an empty title, no action. False when it has no valid action.
bool ValidateBookmark(PDBookmark bookmark, CStringArrayW& messages, ASUns32 flags);
// Every bookmark below the root checked; one result per bookmark with problems. The
// procedure is called on each bookmark and stops the walk with false.
bool ValidateBookmarkTree(PDDoc doc, std::vector<CBookmarkCheckResult>& results, ASUns32 flags,
                          bool (*proc)(PDBookmark bookmark, void* userData), void* userData);
