#pragma once
// Copying a source document's bookmarks into one part file of a split: the whole tree, or
// only what belongs to the part, with every "GoTo" made a "GoTo" inside the part, a "GoToR"
// to the part file that holds the page (never in a new window), or a "GoToR" back to the
// source file. Page numbers are zero-based; a part page is addressed as the part stands
// when the copy runs (its pages in group order, no placeholder).

#include <vector>

#include <bookmarks/AcrobatAction.h>
#include <docmodel/AcrobatDoc.h>
#include <host/PDTypes.h>
#include <jobs/PageRanges.h>

using SplitPlan = std::vector<CGroupOfPageRanges>;

// Every top-level source bookmark with its subtree under the target's root, which takes
// the source root's open state. False on a host error (bookmarks copied stay).
bool CopyBookmarksFrom(CAcrobatDoc& target, CAcrobatDoc& source, int groupIndex,
                       const SplitPlan& plan, bool makeRemote, bool rebaseFiles);

// Only the bookmarks of the part: those leading into the group or with a descendant that
// does, below a bookmark whose title names the part file ("<Name\>" or "<Name>", compared
// with the target's file title ignoring case); the descendants of a copied bookmark are
// visited under its copy. False on a host error.
bool CopyBookmarksOfPageGroup(CAcrobatDoc& target, CAcrobatDoc& source, int groupIndex,
                              const SplitPlan& plan);

// The step of CopyBookmarksOfPageGroup for one source bookmark and its children.
bool CopyBookmarksOfGroupItem(CAcrobatDoc& target, bool inside, PDBookmark parent,
                              PDBookmark source, CAcrobatDoc& sourceDoc, int groupIndex,
                              const SplitPlan& plan);

// A bookmark with all its descendants under the parent; the copy keeps the source's open
// state. False for an invalid source bookmark or a host error.
bool CopyBookmarkSubtreeForSplit(CAcrobatDoc& target, PDBookmark parent, PDBookmark source,
                                 CAcrobatDoc& sourceDoc, int groupIndex, const SplitPlan& plan,
                                 bool makeRemote, bool rebaseFiles);

// One bookmark (no children): title, style flags, open state, colour and the action of
// CopyActionForSplit. False when no bookmark could be made.
bool CopyBookmarkItemForSplit(CAcrobatDoc& target, PDBookmark& out, PDBookmark parent,
                              PDBookmark source, CAcrobatDoc& sourceDoc, int groupIndex,
                              const SplitPlan& plan, bool makeRemote, bool rebaseFiles);

// The copy of an action and its "Next" chain for the part: "GoTo" actions through
// CopyGoToActionForSplit (never in a new window), others copied with what they name (their
// file made relative to the target with `rebaseFiles`). The null action for an invalid
// source. Host errors rise.
PDAction CopyActionForSplit(CAcrobatDoc& target, PDAction source, CAcrobatDoc& sourceDoc,
                            int groupIndex, const SplitPlan& plan, bool rebaseFiles,
                            bool makeRemote, ASUns32 newWindow);

// The part's action for a source "GoTo": to position p of the part when the page is in
// the group (through its named destination, made in the part when missing, when the
// source uses one), a "GoToR" to the part file of another group, with `makeRemote` one back
// to the source file, else an empty "GoTo". True when `out` holds a valid action. Host
// errors rise.
bool CopyGoToActionForSplit(CAcrobatDoc& target, CAcrobatAction& out, PDAction source,
                            CAcrobatDoc& sourceDoc, int groupIndex, const SplitPlan& plan,
                            bool makeRemote, ASUns32 newWindow);
