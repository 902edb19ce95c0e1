/*
 * Copies bookmarks and their actions from a source document into one part of a split, rewriting
 * page jumps so that they fit the part. The plan holds a page group for each part, and groupIndex
 * tells which of them the target is. One entry point copies the whole tree, the other just the
 * bookmarks that belong to the part; both create each bookmark through the same item copy, which
 * translates its action and the actions chained to it. The target needs its pages before this
 * runs, because new destinations refer to them by position.
 */
#include <common/HostValues.h>
#include <doctoolkit/BookmarkSplitCopy.h>

#include <regex>

#include <bookmarks/BookmarkCopy.h>
#include <bookmarks/BookmarkTree.h>
#include <bookmarks/NamedDestinations.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/StringUtils.h>
#include <doctoolkit/PageGroups.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>

namespace {

bool GroupInPlan(int groupIndex, const SplitPlan& plan) {
  return groupIndex >= 0 && static_cast<size_t>(groupIndex) < plan.size();
}

// Blanks inside the text stay; text made of blanks alone comes back empty.
CString TrimText(const CString& text) {
  const size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == CString::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

// The name without folder and extension, lower-cased.
CStringW FileTitleKey(const CString& path) {
  CStringW title = qs::platform::Utf8ToUtf16(GetFileBaseNameA(GetFileNameA(path)));
  MakeLowerInvariant(title);
  return title;
}

// Title, style, open state and colour of the source on a new last child of the parent.
PDBookmark NewCopyOf(PDBookmark parent, PDBookmark source) {
  // The child starts with an empty title, which the next call replaces with the source's.
  const PDBookmark copy = PDBookmarkAddNewChild(parent, "");
  CopyBookmarkTitle(copy, source);
  PDBookmarkSetFlags(copy, PDBookmarkGetFlags(source));
  PDBookmarkSetOpen(copy, PDBookmarkIsOpen(source));
  PDColorValueRec color{};
  // The call reports false for a bookmark without a colour of its own, and the copy then keeps the
  // default.
  if (PDBookmarkGetColor(source, &color)) PDBookmarkSetColor(copy, &color);
  return copy;
}

}  // namespace

// Chooses by where the destination page ended up: in this part it makes a local jump, in another
// part a jump to that part's file, and in no part either a jump back to the source file or a bare
// GoTo action.
bool CopyGoToActionForSplit(CAcrobatDoc& target, CAcrobatAction& out, PDAction source,
                            CAcrobatDoc& sourceDoc, int groupIndex, const SplitPlan& plan,
                            bool makeRemote, ASUns32 newWindow) {
  out = CAcrobatAction();
  PDViewDest dest{0, 0};
  ASInt32 page = -1;
  ASAtom fit = ASAtomNull;
  ASFixedRect rect{};
  ASFixed zoom = 0;
  // A destination that cannot be resolved still yields an action of kind GoTo, created without a
  // page.
  if (!ResolveGoToDestination(source, sourceDoc.HostDoc, dest, page, fit, rect, zoom))
    return out.CreateOfKind(target.HostDoc, kActionGoTo);
  CString name;
  GetActionNamedDestination(source, name);
  int position = -1;
  // Goes into the lookup holding this part's index and is read back afterwards, so comparing it
  // with groupIndex tells a page of this part from a page of another.
  int found = groupIndex;
  // The plan is a plan of the source's pages: ranges counted from the end count from its
  // last page.
  const bool held = FindPageGroup(plan, page, sourceDoc.GetPageCount(), position, found);
  CString targetName;
  target.GetDocumentName(targetName);
  if (held && found == groupIndex) {
    if (!name.empty()) {
      // The first action that uses a name creates the destination in the target; later ones with
      // the same name reuse it.
      if (!NamedDestinationExists(target.HostDoc, name)) {
        // Position counts pages within the part, so it must lie inside the target: position 5 in a
        // target of 5 pages is refused.
        if (position < 0 || position >= target.GetPageCount()) return false;
        const PDViewDest named = CreateViewDestination(target.HostDoc, position, fit, rect, zoom);
        if (!AddNamedDestination(target.HostDoc, name, named, 0)) return false;
      }
      return out.CreateGoToNamed(target.HostDoc, name);
    }
    return out.CreateGoTo(target.HostDoc, position, fit, rect, zoom);
  }
  if (held && found >= 0) {
    // The page number here is the position inside the other part's file, not the page number in
    // the source.
    const PDViewDest remote = NewRemoteViewDest(target.HostDoc, position, fit, rect, zoom);
    const bool made = out.CreateGoToRemoteRelative(plan[static_cast<size_t>(found)].Filename,
                                                   targetName, target.HostDoc, remote, position);
    // The destination is a temporary of this function, so it is destroyed whether or not the
    // action was made; the result is returned afterwards.
    PDViewDestDestroy(remote);
    if (made) out.SetNewWindow(newWindow);
    return made;
  }
  // No part holds the page, so the jump leads to the source file. The page number stays as it was
  // there, and a named destination is passed on by name.
  if (makeRemote) {
    CString sourcePath;
    sourceDoc.GetFilePath(sourcePath);
    bool made = false;
    if (!name.empty()) {
      made = out.CreateGoToRemoteNamedDIPath(target.HostDoc, sourcePath, name);
    } else {
      const PDViewDest remote = NewRemoteViewDest(target.HostDoc, page, fit, rect, zoom);
      made = out.CreateGoToRemoteRelative(sourcePath, targetName, target.HostDoc, remote, page);
      PDViewDestDestroy(remote);
    }
    if (made) out.SetNewWindow(newWindow);
    return made;
  }
  return out.CreateOfKind(target.HostDoc, kActionGoTo);
}

// Translates one action and then, by recursion, the actions that follow it. An invalid source
// gives an action around a null object, so callers must test the result with PDActionIsValid
// before using it.
PDAction CopyActionForSplit(CAcrobatDoc& target, PDAction source, CAcrobatDoc& sourceDoc,
                            int groupIndex, const SplitPlan& plan, bool rebaseFiles,
                            bool makeRemote, ASUns32 newWindow) {
  if (!PDActionIsValid(source)) return PDActionFromCosObj(CosNewNull());
  const CosDoc targetCos = PDDocGetCosDoc(target.HostDoc);
  PDAction made{0, 0};
  if (PDActionGetSubtype(source) == Atom("GoTo")) {
    CAcrobatAction copy;
    // A "GoTo" that leads to another file never opens a new window.
    CopyGoToActionForSplit(target, copy, source, sourceDoc, groupIndex, plan, makeRemote, 2);
    // The outcome is judged by testing this action below and in the caller, not by the return
    // value of the call above.
    made = copy.HostAction;
  } else {
    made = PDActionFromCosObj(CosObjCopy(PDActionGetCosObj(source), targetCos, true));
    const CosObj object = PDActionGetCosObj(made);
    // The deep copy brings along the source's chain with its untranslated page jumps. It is
    // dropped here and rebuilt below from translated copies.
    if (CosObjGetType(object) == CosDict) CosDictRemove(object, Atom("Next"));
    if (rebaseFiles) {
      // The path is read through the source document, where the original action belongs, and
      // written back through the target.
      CAcrobatAction original(source, sourceDoc.HostDoc);
      CStringW path, message;
      if (original.GetTargetFilePath(path, message))
        CAcrobatAction(made, target.HostDoc).SetFileRelative(path);
    }
  }
  std::vector<PDAction> next;
  CAcrobatAction(source, sourceDoc.HostDoc).GetNextActions(next);
  const CosObj madeObject = PDActionGetCosObj(made);
  if (!next.empty() && PDActionIsValid(made) && CosObjGetType(madeObject) == CosDict) {
    // The chain is stored as an array even when one action follows. Each copy goes to the index it
    // had in the source, which keeps the order of execution.
    const CosObj array = CosNewArray(targetCos, false, static_cast<ASTArraySize>(next.size()));
    for (size_t i = 0; i < next.size(); ++i) {
      const PDAction copy = CopyActionForSplit(target, next[i], sourceDoc, groupIndex, plan,
                                               rebaseFiles, makeRemote, newWindow);
      if (PDActionIsValid(copy))
        CosArrayPut(array, static_cast<ASTArraySize>(i), PDActionGetCosObj(copy));
    }
    CosDictPut(madeObject, Atom("Next"), array);
  }
  return made;
}

// Copies a single bookmark without its children. The result starts as the null bookmark, so a
// caller sees no stale handle when the parent or source is invalid.
bool CopyBookmarkItemForSplit(CAcrobatDoc& target, PDBookmark& out, PDBookmark parent,
                              PDBookmark source, CAcrobatDoc& sourceDoc, int groupIndex,
                              const SplitPlan& plan, bool makeRemote, bool rebaseFiles) {
  out = NullBookmark();
  return GuardedHostCall([&] {
    if (!IsBookmarkValid(parent) || !IsBookmarkValid(source)) return false;
    out = NewCopyOf(parent, source);
    const PDAction action = CopyActionForSplit(target, PDBookmarkGetAction(source), sourceDoc,
                                               groupIndex, plan, rebaseFiles, makeRemote, 0);
    // A bookmark without a valid action, such as a plain heading, is still copied and counts as
    // success.
    if (PDActionIsValid(action)) PDBookmarkSetAction(out, action);
    return true;
  });
}

// Copies a bookmark and everything below it, each level using the new copy as its parent. If the
// bookmark itself cannot be copied, its children are not tried.
bool CopyBookmarkSubtreeForSplit(CAcrobatDoc& target, PDBookmark parent, PDBookmark source,
                                 CAcrobatDoc& sourceDoc, int groupIndex, const SplitPlan& plan,
                                 bool makeRemote, bool rebaseFiles) {
  if (!IsBookmarkValid(source)) return false;
  return GuardedHostCall([&] {
    const ASBool open = PDBookmarkIsOpen(source);
    PDBookmark copy = NullBookmark();
    if (!CopyBookmarkItemForSplit(target, copy, parent, source, sourceDoc, groupIndex, plan,
                                  makeRemote, rebaseFiles))
      return false;
    std::vector<PDBookmark> children;
    CollectBookmarkChildren(source, children);
    bool all = true;
    // The call stands left of the &&, so the remaining children are copied even after one has
    // failed; the failure still reaches the result.
    for (const PDBookmark child : children)
      all = CopyBookmarkSubtreeForSplit(target, copy, child, sourceDoc, groupIndex, plan,
                                        makeRemote, rebaseFiles) &&
            all;
    // The item copy set this state while the bookmark had no children; it is set again now that
    // they exist.
    PDBookmarkSetOpen(copy, open);
    return all;
  });
}

// Copies the whole tree whatever pages the bookmarks lead to. The root itself is not duplicated:
// its children go under the target's root, which just takes over the open state.
bool CopyBookmarksFrom(CAcrobatDoc& target, CAcrobatDoc& source, int groupIndex,
                       const SplitPlan& plan, bool makeRemote, bool rebaseFiles) {
  if (target.HostDoc == nullptr || source.HostDoc == nullptr) return false;
  return GuardedHostCall([&] {
    const PDBookmark sourceRoot = source.GetRootBookmark();
    const PDBookmark targetRoot = target.GetRootBookmark();
    std::vector<PDBookmark> top;
    CollectBookmarkChildren(sourceRoot, top);
    bool all = true;
    for (const PDBookmark bookmark : top)
      all = CopyBookmarkSubtreeForSplit(target, targetRoot, bookmark, source, groupIndex, plan,
                                        makeRemote, rebaseFiles) &&
            all;
    PDBookmarkSetOpen(targetRoot, PDBookmarkIsOpen(sourceRoot));
    return all;
  });
}

// Walks the tree in two states. Outside, it looks for a bookmark whose title names the target file
// and copies nothing else; inside, it copies the bookmarks whose pages lie in the group. The state
// and the parent are passed by value, so a match affects that branch and not its siblings.
bool CopyBookmarksOfGroupItem(CAcrobatDoc& target, bool inside, PDBookmark parent,
                              PDBookmark source, CAcrobatDoc& sourceDoc, int groupIndex,
                              const SplitPlan& plan) {
  if (!IsBookmarkValid(source) || !GroupInPlan(groupIndex, plan)) return false;
  const CGroupOfPageRanges& group = plan[static_cast<size_t>(groupIndex)];
  return GuardedHostCall([&] {
    if (inside) {
      // When a bookmark is left out, the parent stays as it is, and its copied descendants attach
      // to the nearest ancestor that was copied.
      if (IsBookmarkInPageRanges(sourceDoc, source, group, true)) {
        PDBookmark copy = NullBookmark();
        if (CopyBookmarkItemForSplit(target, copy, parent, source, sourceDoc, groupIndex, plan,
                                     true, true))
          parent = copy;
      }
    } else {
      CString title;
      GetBookmarkTitle(source, title, true);
      title = TrimText(title);
      // A title holding the part's file name in angle brackets: "<Name\>" (or "<Name>").
      static const std::regex named("<(.+)>");
      std::smatch match;
      if (!title.empty() && std::regex_search(title, match, named)) {
        CString captured = match[1].str();
        // A title "Part <A\>" captures "A\"; without the backslash it is "A", which matches a
        // target named "a.pdf", because folder, extension and case are ignored.
        if (!captured.empty() && captured.back() == '\\') captured.pop_back();
        // The captured text is turned into a valid file name first, so that it can be compared
        // with the name of a real file.
        MakeValidFileNameA(captured);
        captured = TrimText(captured);
        CString targetName;
        target.GetDocumentName(targetName);
        if (!captured.empty() && FileTitleKey(targetName) == FileTitleKey(captured) &&
            IsBookmarkInPageRanges(sourceDoc, source, group, true)) {
          PDBookmark copy = NullBookmark();
          if (CopyBookmarkItemForSplit(target, copy, parent, source, sourceDoc, groupIndex, plan,
                                       true, true))
            parent = copy;
          // Set even when the copy failed: the children are then still considered and go under the
          // old parent.
          inside = true;
        }
      }
    }
    std::vector<PDBookmark> children;
    CollectBookmarkChildren(source, children);
    for (const PDBookmark child : children)
      CopyBookmarksOfGroupItem(target, inside, parent, child, sourceDoc, groupIndex, plan);
    return true;
  });
}

// Starts each top-level bookmark in the outside state, so a branch in which no title names the
// target file adds nothing. The return value tells that the walk ran, not that anything was
// copied.
bool CopyBookmarksOfPageGroup(CAcrobatDoc& target, CAcrobatDoc& source, int groupIndex,
                              const SplitPlan& plan) {
  if (target.HostDoc == nullptr || source.HostDoc == nullptr || !GroupInPlan(groupIndex, plan))
    return false;
  return GuardedHostCall([&] {
    const PDBookmark sourceRoot = source.GetRootBookmark();
    const PDBookmark targetRoot = target.GetRootBookmark();
    PDBookmarkSetOpen(targetRoot, PDBookmarkIsOpen(sourceRoot));
    std::vector<PDBookmark> top;
    CollectBookmarkChildren(sourceRoot, top);
    for (const PDBookmark bookmark : top)
      CopyBookmarksOfGroupItem(target, false, targetRoot, bookmark, source, groupIndex, plan);
    return true;
  });
}
