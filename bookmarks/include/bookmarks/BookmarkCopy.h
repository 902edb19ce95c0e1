#pragma once
// Copying bookmarks from one document into another for a merge: one bookmark at a time
// (title, style, colour, open state and action), "GoTo" destinations moved by a page offset
// when they lead into the pages taken, or turned into a "GoToR" back to the source file.
// Page numbers are zero-based.

#include <bookmarks/AcrobatAction.h>
#include <docmodel/AcrobatDoc.h>
#include <host/PDTypes.h>

// A new last child of `parent` (no children of its own) with the source bookmark's title,
// style flags, open state and colour (when it has one). A "GoTo" action becomes
// CopyGoToActionForRange's; any other action is copied with what it names; with
// `rebaseFiles` the copy's file, resolved in the source document, is made relative to the
// target document. False when no bookmark could be made or the host raised (a bookmark made
// before that stays, possibly without its action).
bool CopyBookmarkItem(CAcrobatDoc& target, PDBookmark& out, PDBookmark parent, PDBookmark source,
                      CAcrobatDoc& sourceDoc, int pageOffset, int firstPage, int lastPage,
                      bool makeRemote, bool rebaseFiles);

// The target's action for a source "GoTo" action: to page offset + page with the same view
// when the source page lies in firstPage..lastPage (a named destination becomes an explicit
// one); else with `makeRemote` a "GoToR" to the source file (to its named destination, or
// relative to the target's name at the source page); else, or when the destination does not
// resolve, an empty "GoTo". True when `out` holds a valid action; host errors rise.
bool CopyGoToActionForRange(CAcrobatDoc& target, CAcrobatAction& out, PDAction sourceAction,
                            CAcrobatDoc& sourceDoc, int pageOffset, int firstPage, int lastPage,
                            bool makeRemote);

// A view destination of the target document that names page `page` of another file by
// number, with the fit, rectangle and zoom given; the caller destroys it.
PDViewDest NewRemoteViewDest(PDDoc target, ASInt32 page, ASAtom fitType, const ASFixedRect& rect,
                             ASFixed zoom);

// The destination of a "GoTo" action resolved in the document with its parts; false when
// it is not valid there. Host errors rise.
bool ResolveGoToDestination(PDAction action, PDDoc doc, PDViewDest& dest, ASInt32& page,
                            ASAtom& fitType, ASFixedRect& rect, ASFixed& zoom);
