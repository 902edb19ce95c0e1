/*
 * Copies one bookmark from a source document to a new child of a parent in the target, with its
 * title, flags, open state, colour and action. CopyBookmarkItem makes the child first, then hands
 * a "GoTo" action to CopyGoToActionForRange and copies other actions as Cos objects. A "GoTo"
 * action is resolved to a page number in the source, which decides between a shifted jump inside
 * the target, a jump to the source file and a "GoTo" action made by kind alone.
 */
#include <bookmarks/BookmarkCopy.h>
#include <common/HostValues.h>

#include <bookmarks/BookmarkTree.h>
#include <common/HostErrors.h>
#include <host/HostCalls.h>

namespace {

// The copy of a non-"GoTo" action in the target's Cos document, with what it names.
PDAction CopyActionWithReferences(CAcrobatDoc& target, PDAction action) {
  const CosObj copy = CosObjCopy(PDActionGetCosObj(action), PDDocGetCosDoc(target.HostDoc), true);
  return PDActionFromCosObj(copy);
}

}  // namespace

// The page is given by number with a null page object, because it lies in another file than
// `target`. The caller destroys the result.
PDViewDest NewRemoteViewDest(PDDoc target, ASInt32 page, ASAtom fitType, const ASFixedRect& rect,
                             ASFixed zoom) {
  return PDViewDestCreate(target, nullptr, fitType, &rect, zoom, page);
}

// When the action, the document or the destination is not valid, `page` stays -1 and `fitType`,
// `rect` and `zoom` are not written, so callers initialise them first.
bool ResolveGoToDestination(PDAction action, PDDoc doc, PDViewDest& dest, ASInt32& page,
                            ASAtom& fitType, ASFixedRect& rect, ASFixed& zoom) {
  page = -1;
  dest = PDViewDest{0, 0};
  if (!PDActionIsValid(action) || doc == nullptr) return false;
  PDViewDest raw = PDActionGetDest(action);
  if (!PDViewDestIsValid(raw)) return false;
  dest = PDViewDestResolve(raw, doc);
  if (!PDViewDestIsValid(dest)) return false;
  PDViewDestGetAttr(dest, &page, &fitType, &rect, &zoom);
  return page >= 0;
}

// Both ends of the range belong to it. `pageOffset` is added to the source page number itself, not
// to its place in the range: with pages 3 to 7 and an offset of 10, page 5 becomes page 15.
bool CopyGoToActionForRange(CAcrobatDoc& target, CAcrobatAction& out, PDAction sourceAction,
                            CAcrobatDoc& sourceDoc, int pageOffset, int firstPage, int lastPage,
                            bool makeRemote) {
  out = CAcrobatAction();
  PDViewDest dest{0, 0};
  ASInt32 page = -1;
  ASAtom fit = ASAtomNull;
  ASFixedRect rect{};
  ASFixed zoom = 0;
  if (!ResolveGoToDestination(sourceAction, sourceDoc.HostDoc, dest, page, fit, rect, zoom))
    return out.CreateOfKind(target.HostDoc, kActionGoTo);
  CString name;
  GetActionNamedDestination(sourceAction, name);
  if (page >= firstPage && page <= lastPage)
    return out.CreateGoTo(target.HostDoc, pageOffset + page, fit, rect, zoom);
  if (makeRemote) {
    CString sourcePath;
    sourceDoc.GetFilePath(sourcePath);
    // A destination that has a name is kept by name; the page number serves the unnamed ones.
    if (!name.empty()) return out.CreateGoToRemoteNamedDIPath(target.HostDoc, sourcePath, name);
    CString targetName;
    target.GetDocumentName(targetName);
    // The destination is made again in the target: a document holds no object of another.
    const PDViewDest remote = NewRemoteViewDest(target.HostDoc, page, fit, rect, zoom);
    const bool made =
        out.CreateGoToRemoteRelative(sourcePath, targetName, target.HostDoc, remote, page);
    PDViewDestDestroy(remote);
    return made;
  }
  return out.CreateOfKind(target.HostDoc, kActionGoTo);
}

// True means that the bookmark was made, even when its action was invalid or could not be copied.
// After a host error `out` may already hold the new child.
bool CopyBookmarkItem(CAcrobatDoc& target, PDBookmark& out, PDBookmark parent, PDBookmark source,
                      CAcrobatDoc& sourceDoc, int pageOffset, int firstPage, int lastPage,
                      bool makeRemote, bool rebaseFiles) {
  out = NullBookmark();
  try {
    if (!IsBookmarkValid(parent) || !IsBookmarkValid(source)) return false;
    out = PDBookmarkAddNewChild(parent, "");
    CopyBookmarkTitle(out, source);
    PDBookmarkSetFlags(out, PDBookmarkGetFlags(source));
    PDBookmarkSetOpen(out, PDBookmarkIsOpen(source));
    PDColorValueRec color{};
    if (PDBookmarkGetColor(source, &color)) PDBookmarkSetColor(out, &color);
    const PDAction action = PDBookmarkGetAction(source);
    if (!PDActionIsValid(action)) return true;
    if (PDActionGetSubtype(action) == Atom("GoTo")) {
      CAcrobatAction copy;
      if (CopyGoToActionForRange(target, copy, action, sourceDoc, pageOffset, firstPage, lastPage,
                                 makeRemote))
        PDBookmarkSetAction(out, copy.HostAction);
      return true;
    }
    CAcrobatAction copy(CopyActionWithReferences(target, action), target.HostDoc);
    if (!copy.IsValid()) return true;
    PDBookmarkSetAction(out, copy.HostAction);
    if (rebaseFiles) {
      // The path is read through the source document, and then set on the copy, which is bound to
      // the target.
      CAcrobatAction original(action, sourceDoc.HostDoc);
      CStringW path, message;
      if (original.GetTargetFilePath(path, message)) copy.SetFileRelative(path);
    }
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}
