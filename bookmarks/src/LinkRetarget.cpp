/*
 * Redirects links and bookmarks: to a bookmark's action, a named destination, a shifted page or a
 * page of a merged file, and copies annotations between documents. The Proc functions are
 * callbacks for walks over links, bookmarks or named destinations; their state comes in through
 * the void pointer, and they return true whatever happened, so one item that does not fit does not
 * end the walk. As a rule the old destination is resolved, a replacement is built in a
 * CAcrobatAction, and only then is it set. The setters at the end build and set one action on one
 * link or bookmark through shared helpers.
 */
#include <bookmarks/LinkRetarget.h>
#include <common/HostValues.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <bookmarks/BookmarkCopy.h>
#include <bookmarks/BookmarkTree.h>
#include <bookmarks/LinkAnnotations.h>
#include <bookmarks/NamedDestinations.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/StringUtils.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <docmodel/LinkAnnot.h>
#include <docmodel/LinkProperties.h>
#include <host/HostCalls.h>

namespace {

bool IsLinkGoTo(PDAction action) {
  return PDActionIsValid(action) && PDActionGetSubtype(action) == Atom("GoTo");
}

ASFixedRect UndefinedRect() {
  return ASFixedRect{kUndefinedCoordinate, kUndefinedCoordinate, kUndefinedCoordinate,
                     kUndefinedCoordinate};
}

CString TrimText(const CString& text) {
  const size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == CString::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

// The document's name (its Name, else its file path) as a base for relative paths.
CString DocumentName(CAcrobatDoc& doc) {
  CString name;
  doc.GetDocumentName(name);
  return name;
}

// A view destination of the document with the view of `dest` (of any document), naming
// its page by number.
PDViewDest RemoteCopyOf(PDDoc doc, PDViewDest dest, ASInt32 page) {
  // The page stored in `dest` is read into `ignored`, because the `page` argument decides. An
  // invalid `dest` leaves the starting values: an XYZ view with no edges and zoom 0. The caller
  // has to destroy the result, as both MakeRemote helpers do.
  ASInt32 ignored = -1;
  ASAtom fit = Atom("XYZ");
  ASFixedRect rect = UndefinedRect();
  ASFixed zoom = 0;
  if (PDViewDestIsValid(dest)) PDViewDestGetAttr(dest, &ignored, &fit, &rect, &zoom);
  return NewRemoteViewDest(doc, page, fit, rect, zoom);
}

// Gives the link the action when it was made.
bool SetOnLink(PDAnnot annot, bool made, const CAcrobatAction& action) {
  // A failed creation ends here, before the link is touched, so it keeps the action it had.
  if (!made || !action.IsValid()) return false;
  PDLinkAnnotSetAction(annot, action.HostAction);
  return true;
}

bool SetOnBookmark(PDBookmark bookmark, bool made, const CAcrobatAction& action) {
  if (!made || !action.IsValid()) return false;
  PDBookmarkSetAction(bookmark, action.HostAction);
  return true;
}

// Builds the action with the file named relative to this document. The view destination is a
// temporary that carries the view, and is destroyed whether or not the action was made.
bool MakeRemoteRelative(CAcrobatDoc& doc, CAcrobatAction& action, const CString& file,
                        PDViewDest viewDest, ASInt32 page) {
  const PDViewDest remote = RemoteCopyOf(doc.HostDoc, viewDest, page);
  const bool made =
      action.CreateGoToRemoteRelative(file, DocumentName(doc), doc.HostDoc, remote, page);
  PDViewDestDestroy(remote);
  return made;
}

// Differs from MakeRemoteRelative in handing over the file without the document's name as a base.
bool MakeRemotePage(CAcrobatDoc& doc, CAcrobatAction& action, const CString& file,
                    PDViewDest viewDest, ASInt32 page) {
  const PDViewDest remote = RemoteCopyOf(doc.HostDoc, viewDest, page);
  const bool made = action.CreateGoToRemotePage(file, doc.HostDoc, remote, page);
  PDViewDestDestroy(remote);
  return made;
}

}  // namespace

// ---- Link procedures ----

bool LinkUriToBookmarkActionProc(int, int, bool, PDAnnot annot, void* data) {
  const PDDoc doc = static_cast<PDDoc>(data);
  GuardedHostCall([&] {
    CLinkAnnot link(annot);
    PDAction action{0, 0};
    if (doc == nullptr || !link.IsValid() || !GetAction(link, action)) return false;
    if (!PDActionIsValid(action) || PDActionGetSubtype(action) != Atom("URI")) return false;
    CLinkProperties look;
    look.SetDefaults();
    look.BorderWidth = 0;
    // This comes before the address is examined, so a URI link without a placeholder also gets the
    // default look with border width 0.
    ApplyAppearance(link, look);
    CString text;
    if (!CAcrobatAction(action, doc).GetURIRaw(text)) return false;
    // The last placeholder of the address counts: a converter may have put the HTML
    // file's folder in front of it, and a folder name may hold "aaaa" and digits too.
    static const std::regex placeholder("aaaa(\\d+)", std::regex::icase);
    std::string digits;
    // Each match overwrites the one before, so the last stays: "aaaa12/aaaa345" leaves "345".
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
      digits = (*it)[1].str();
    // Ten digits at most keep stoull within its range. That still admits values such as
    // 9999999999, so the next test cuts off at the largest signed 32-bit number. Object 0 is
    // refused as well.
    if (digits.empty() || digits.size() > 10) return false;
    const unsigned long long number = std::stoull(digits);
    if (number == 0 || number > 0x7FFFFFFFul) return false;
    const CosObj object = CosDocGetObjByID(PDDocGetCosDoc(doc), static_cast<ASUns32>(number));
    if (CosObjGetType(object) == CosNull) return false;
    const PDBookmark bookmark = PDBookmarkFromCosObj(object);
    if (!IsBookmarkValid(bookmark)) return false;
    // The link gets a copy, so that it does not share one action object with the bookmark.
    const PDAction copy = DuplicateAction(PDBookmarkGetAction(bookmark), false);
    if (!PDActionIsValid(copy)) return false;
    PDLinkAnnotSetAction(annot, copy);
    return true;
  });
  return true;
}

bool ConvertLinkToNamedDestProc(int pageIndex, int, bool, PDAnnot annot, void* data) {
  auto* context = static_cast<CConvertLinkToNamedDestContext*>(data);
  if (context == nullptr) return true;
  GuardedHostCall([&] {
    if (!PDAnnotIsValid(annot)) return false;
    const PDAction action = PDLinkAnnotGetAction(annot);
    if (!IsLinkGoTo(action)) return false;
    // Counts GoTo links before the tests that may skip them, so the total includes those already
    // named and those whose destination cannot be resolved.
    ++context->GoToLinks;
    CString existing;
    if (GetActionNamedDestination(action, existing)) {
      ++context->AlreadyNamed;
      return false;
    }
    PDViewDest dest{0, 0};
    ASInt32 page = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect{};
    ASFixed zoom = 0;
    if (!ResolveGoToDestination(action, context->Doc, dest, page, fit, rect, zoom)) return false;

    // The name: the first line of the page text under the link, else "Page n".
    CString name;
    {
      // `pageIndex` is the page that holds the link and supplies the text, while `page` is the one
      // it leads to. If the page or the converted rectangle cannot be had, the name stays empty
      // and the numbered one is used.
      CAcrobatDoc doc(context->Doc, true);
      CAcrobatPage linkPage;
      ASFixedRect area{};
      PDAnnotGetRect(annot, &area);
      ASFixedRect view{};
      if (doc.AcquirePage(linkPage, pageIndex) && linkPage.UserRectToViewRect(area, view)) {
        CString text;
        linkPage.GetPageText(context->WordFinder, view, true, text);
        name = TrimText(text);
        // Trimmed first, cut second: a leading line break would otherwise leave an empty first
        // line.
        if (!name.empty()) TruncateAtLineEnd(name);
      }
    }
    if (name.empty()) name = "Page " + std::to_string(page + 1);

    bool reuse = false;
    // A taken name with the same destination is shared, so several links to one place need one
    // entry. With another destination the name grows until it is free or fits: "Intro", "Intro+",
    // "Intro++".
    while (NamedDestinationExists(context->Doc, name)) {
      if (NamedDestinationEquals(context->Doc, name, dest)) {
        reuse = true;
        break;
      }
      name += "+";
    }
    if (!reuse) {
      // The destination is the one the link leads to (its target page, not the page that
      // holds the link).
      const PDViewDest named = CreateViewDestination(context->Doc, page, fit, rect, zoom);
      if (!AddNamedDestination(context->Doc, name, named, 0)) return false;
    }
    CAcrobatAction replacement;
    if (!replacement.CreateGoToNamed(context->Doc, name)) return false;
    ++context->Converted;
    PDLinkAnnotSetAction(annot, replacement.HostAction);
    return true;
  });
  return true;
}

bool OffsetLinkDestinationProc(int, int, bool, PDAnnot annot, void* data) {
  auto* context = static_cast<COffsetLinkContext*>(data);
  if (context == nullptr) return true;
  GuardedHostCall([&] {
    if (!PDAnnotIsValid(annot)) return false;
    const PDAction action = PDLinkAnnotGetAction(annot);
    if (!IsLinkGoTo(action)) return false;
    PDViewDest dest{0, 0};
    ASInt32 page = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect{};
    ASFixed zoom = 0;
    if (!ResolveGoToDestination(action, context->Doc, dest, page, fit, rect, zoom)) return false;
    const int moved = page + context->Offset;
    // LastPage is itself a permitted page. With Offset 3 and LastPage 9, a link to page 6 moves to
    // 9, while one to page 7 would reach 10 and is left as it is.
    if (moved < 0 || moved > context->LastPage) return false;
    CAcrobatAction replacement;
    if (!replacement.CreateGoTo(context->Doc, moved, fit, rect, zoom)) return false;
    PDLinkAnnotSetAction(annot, replacement.HostAction);
    return true;
  });
  return true;
}

bool CopyLinkWithOffsetProc(int pageIndex, int, bool, PDAnnot annot, void* data) {
  auto* context = static_cast<CCopyLinkContext*>(data);
  if (context == nullptr) return true;
  GuardedHostCall([&] {
    if (!PDAnnotIsValid(annot)) return false;
    const PDAction action = PDLinkAnnotGetAction(annot);
    if (!IsLinkGoTo(action)) return false;
    PDViewDest dest{0, 0};
    ASInt32 page = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect{};
    ASFixed zoom = 0;
    if (!ResolveGoToDestination(action, context->Source, dest, page, fit, rect, zoom)) return false;
    // Only links into the copied source range, both ends included, are carried over; the target
    // page of any other has no counterpart at this offset.
    if (page < context->FirstSourcePage || page > context->LastSourcePage) return false;
    const int targetPage = page + context->Offset;
    if (targetPage < 0 || targetPage > context->LastPage) return false;
    CAcrobatAction replacement;
    if (!replacement.CreateGoTo(context->Target, targetPage, fit, rect, zoom)) return false;
    // The link's own page shifts by the same offset as its target: with Offset 10, a link on page
    // 2 leading to page 5 becomes one on page 12 leading to 15.
    const int linkPage = pageIndex + context->Offset;
    if (linkPage < 0 || linkPage > context->LastPage) return false;
    const PDAnnot copy = PDAnnotFromCosObj(
        CosObjCopy(PDAnnotGetCosObj(annot), PDDocGetCosDoc(context->Target), false));
    // Replaces the action that came along with the copy, whose page belongs to the source
    // document.
    PDLinkAnnotSetAction(copy, replacement.HostAction);

    const PDPage hostPage = PDDocAcquirePage(context->Target, linkPage);
    try {
      ASFixedRect copyRect{};
      PDAnnotGetRect(copy, &copyRect);
      // Links the copy covers are the same link copied before: they go. Other annotations
      // (notes, fields, other links) stay.
      for (ASInt32 i = PDPageGetNumAnnots(hostPage) - 1; i >= 0; --i) {
        // The index runs from the last annotation down, so removing one does not shift those still
        // to be visited.
        const PDAnnot existing = PDPageGetAnnot(hostPage, i);
        if (!PDAnnotIsValid(existing) || PDAnnotGetSubtype(existing) != Atom("Link")) continue;
        ASFixedRect existingRect{};
        PDAnnotGetRect(existing, &existingRect);
        // The test goes one way: an existing link that reaches beyond the copy's rectangle stays.
        // The copy is added after the loop and so cannot remove itself.
        if (FixedRectIsInside(existingRect, copyRect)) PDPageRemoveAnnot(hostPage, i);
      }
      PDPageAddAnnot(hostPage, PDAnnotAddLast, copy);
    } catch (...) {
      PDPageRelease(hostPage);
      throw;
    }
    PDPageRelease(hostPage);
    return true;
  });
  return true;
}

// ---- Merged files ----

bool RetargetActionToMergedFile(PDDoc doc, PDAction action, const MergeFileMap& map,
                                PDAction& out) {
  return GuardedHostCall([&] {
    if (doc == nullptr || !PDActionIsValid(action)) return false;
    CAcrobatAction held(action, doc);
    CStringW path, message;
    ASInt32 offset = 0;
    switch (held.GetActionType()) {
      case kActionGoToR: {
        if (!held.GetTargetFilePath(path, message)) return false;
        ASInt32 page = -1;
        // An unknown page stays at -1 and, like page 0, leaves the offset at 0, the first page of
        // the merged file. Launch and URI actions also lead there.
        if (held.GetDestinationPage(page) && page > 0) offset = page;
        break;
      }
      case kActionLaunch:
        if (!held.GetTargetFilePath(path, message)) return false;
        break;
      case kActionURI: {
        CAcrobatDoc wrapper(doc, true);
        CStringW docPath;
        wrapper.GetFilePathW(docPath);
        if (!held.ResolveTargetFilePath(path, GetFolderPart(docPath))) return false;
        break;
      }
      default:
        return false;
    }
    if (path.empty()) return false;
    // The lookup is exact on the lower-cased path, so the map's keys must be lower-case and
    // written in the same form as the paths found here.
    MakeLowerInvariant(path);
    const auto found = map.find(path);
    if (found == map.end()) return false;
    CAcrobatAction made;
    // The map holds the page where each file starts in the merged document: a start of 20 and a
    // target page of 3 give page 23. The old view is not carried over. `out` is written only after
    // this succeeds.
    if (!made.CreateGoTo(doc, found->second + offset, Atom("XYZ"), UndefinedRect(), 0))
      return false;
    out = made.HostAction;
    return true;
  });
}

bool RetargetBookmarkToMergedFileProc(PDBookmark bookmark, void* data) {
  auto* context = static_cast<CMergeRetargetContext*>(data);
  if (context == nullptr || context->Map == nullptr) return true;
  GuardedHostCall([&] {
    if (!IsBookmarkValid(bookmark)) return false;
    PDAction replacement{0, 0};
    if (!RetargetActionToMergedFile(GetBookmarkDocument(bookmark), PDBookmarkGetAction(bookmark),
                                    *context->Map, replacement))
      return false;
    // The replacement already exists at this point, so a bookmark whose target is not in the map
    // keeps its action and is not counted.
    PDBookmarkRemoveAction(bookmark);
    PDBookmarkSetAction(bookmark, replacement);
    ++context->Count;
    return true;
  });
  return true;
}

// ---- Moving and copying ----

namespace {

// MovePageDestinations fills this by position, new page before old; swapping the two numbers would
// compile and move the wrong page's destinations.
struct CMovePageContext {
  int NewPage = 0;
  int OldPage = 0;
  PDDoc Doc = nullptr;
  std::vector<std::pair<CosObj, PDViewDest>> Moved;  // named destinations to store again
};

bool MoveBookmarkDestinationProc(PDBookmark bookmark, void* data) {
  auto* context = static_cast<CMovePageContext*>(data);
  GuardedHostCall([&] {
    CAcrobatAction action(PDBookmarkGetAction(bookmark), context->Doc);
    if (!action.IsValid() || action.GetActionType() != kActionGoTo) return false;
    ASInt32 page = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect{};
    ASFixed zoom = 0;
    if (!action.GetDestination(page, fit, rect, zoom) || page != context->OldPage) return false;
    CAcrobatAction moved;
    if (!moved.CreateGoTo(context->Doc, context->NewPage, fit, rect, zoom)) return false;
    PDBookmarkSetAction(bookmark, moved.HostAction);
    return true;
  });
  return true;
}

ASBool MoveNamedDestinationProc(CosObj key, CosObj value, void* data) {
  auto* context = static_cast<CMovePageContext*>(data);
  GuardedHostCall([&] {
    PDViewDest dest{0, 0};
    if (!DestinationFromDestsValue(value, dest)) return false;
    ASInt32 page = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect{};
    ASFixed zoom = 0;
    PDViewDestGetAttr(dest, &page, &fit, &rect, &zoom);
    if (page != context->OldPage) return false;
    // The fit, rectangle and zoom are kept and just the page changes. The key is remembered so
    // that the new value can go back under the same name.
    context->Moved.emplace_back(
        key, CreateViewDestination(context->Doc, context->NewPage, fit, rect, zoom));
    return true;
  });
  return true;
}

}  // namespace

// Points bookmarks and named destinations from oldPage to newPage; link annotations are not
// visited and no page is moved. False means there is no document. Otherwise the result is true,
// even if nothing matched or the name tree is not valid.
bool MovePageDestinations(CAcrobatDoc& doc, int newPage, int oldPage) {
  if (doc.HostDoc == nullptr) return false;
  CMovePageContext context{newPage, oldPage, doc.HostDoc, {}};
  EnumBookmarkTree(doc.GetRootBookmark(), MoveBookmarkDestinationProc, &context, true);
  // The tree is changed once its walk has ended.
  EnumNamedDestinations(doc.HostDoc, MoveNamedDestinationProc, &context);
  GuardedHostCall([&] {
    const PDNameTree tree = PDDocGetNameTree(doc.HostDoc, Atom("Dests"));
    if (!PDNameTreeIsValid(tree)) return false;
    // Storing under the old key replaces that entry, so actions that use the name follow to the
    // new page.
    for (const auto& [key, dest] : context.Moved)
      PDNameTreePut(tree, key, PDViewDestGetCosObj(dest));
    return true;
  });
  return true;
}

bool CopyAnnotToDocPage(CAcrobatDoc& target, PDAnnot& out, PDAnnot source, int pageIndex) {
  out = PDAnnot{0, 0};
  return GuardedHostCall([&] {
    if (target.HostDoc == nullptr || !PDAnnotIsValid(source)) return false;
    out = PDAnnotFromCosObj(
        CosObjCopy(PDAnnotGetCosObj(source), PDDocGetCosDoc(target.HostDoc), false));
    if (!PDAnnotIsValid(out)) return false;
    // An index outside the document is no failure: the copy is then returned without being placed,
    // and adding it to a page is up to the caller.
    if (pageIndex < 0 || pageIndex >= target.GetPageCount()) return true;
    const PDPage page = PDDocAcquirePage(target.HostDoc, pageIndex);
    try {
      PDPageAddAnnot(page, PDAnnotAddLast, out);
    } catch (...) {
      PDPageRelease(page);
      throw;
    }
    PDPageRelease(page);
    return true;
  });
}

// ---- Link and bookmark action setters ----

bool SetLinkGoToAction(CAcrobatDoc& doc, PDAnnot annot, ASInt32 page, ASAtom fitType,
                       const ASFixedRect& rect, ASFixed zoom) {
  return GuardedHostCall([&] {
    CAcrobatAction action;
    // `action` goes in by reference and the creation call finishes before SetOnLink's body runs,
    // so it sees the finished action although both stand in one argument list. The setters below
    // rely on the same.
    return SetOnLink(annot, action.CreateGoTo(doc.HostDoc, page, fitType, rect, zoom), action);
  });
}

bool SetLinkGoToNamedAction(CAcrobatDoc& doc, PDAnnot annot, const CString& name, ASInt32 page,
                            ASAtom fitType, const ASFixedRect& rect, ASFixed zoom) {
  return GuardedHostCall([&] {
    if (doc.HostDoc == nullptr) return false;
    // An existing name wins: the link then follows its stored destination, and the page, fit,
    // rectangle and zoom passed in are ignored. They are used, and the page range checked, only
    // when the name has to be added.
    if (!NamedDestinationExists(doc.HostDoc, name)) {
      if (page < 0 || page >= doc.GetPageCount()) return false;
      const PDViewDest dest = CreateViewDestination(doc.HostDoc, page, fitType, rect, zoom);
      if (!AddNamedDestination(doc.HostDoc, name, dest, 0)) return false;
    }
    CAcrobatAction action;
    return SetOnLink(annot, action.CreateGoToNamed(doc.HostDoc, name), action);
  });
}

bool SetLinkGoToRemoteRelativeAction(CAcrobatDoc& doc, const CString& file, PDAnnot annot,
                                     PDViewDest viewDest, ASInt32 page) {
  return GuardedHostCall([&] {
    CAcrobatAction action;
    return SetOnLink(annot, MakeRemoteRelative(doc, action, file, viewDest, page), action);
  });
}

bool SetLinkGoToRemoteByPathsAction(CAcrobatDoc& doc, const CString& file, PDAnnot annot,
                                    ASInt32 page, ASAtom fitType, const ASFixedRect& rect,
                                    ASFixed zoom) {
  return GuardedHostCall([&] {
    CAcrobatAction action;
    // Takes the view as separate values, so no temporary view destination is built here.
    const bool made = action.CreateGoToRemoteByPaths(doc.HostDoc, file, DocumentName(doc), page,
                                                     fitType, rect, zoom);
    return SetOnLink(annot, made, action);
  });
}

bool SetLinkGoToRemotePageAction(CAcrobatDoc& doc, const CString& file, PDAnnot annot,
                                 PDViewDest viewDest, ASInt32 page) {
  return GuardedHostCall([&] {
    CAcrobatAction action;
    return SetOnLink(annot, MakeRemotePage(doc, action, file, viewDest, page), action);
  });
}

// The name belongs to the other file and is not looked up here, unlike in SetLinkGoToNamedAction.
bool SetLinkGoToRemoteNamedAction(CAcrobatDoc& doc, const CString& file, PDAnnot annot,
                                  const CString& name) {
  return GuardedHostCall([&] {
    CAcrobatAction action;
    return SetOnLink(annot, action.CreateGoToRemoteNamed(file, doc.HostDoc, name), action);
  });
}

// From here on the setters mirror the link versions, ending in SetOnBookmark, so a failed creation
// leaves the bookmark's action in place.
bool SetGoToAction(CAcrobatDoc& doc, PDBookmark bookmark, ASInt32 page, ASAtom fitType,
                   const ASFixedRect& rect, ASFixed zoom) {
  return GuardedHostCall([&] {
    CAcrobatAction action;
    return SetOnBookmark(bookmark, action.CreateGoTo(doc.HostDoc, page, fitType, rect, zoom),
                         action);
  });
}

bool SetGoToRemoteRelativeAction(CAcrobatDoc& doc, const CString& file, PDBookmark bookmark,
                                 PDViewDest viewDest, ASInt32 page) {
  return GuardedHostCall([&] {
    CAcrobatAction action;
    return SetOnBookmark(bookmark, MakeRemoteRelative(doc, action, file, viewDest, page), action);
  });
}

bool SetGoToRemotePageAction(CAcrobatDoc& doc, const CString& file, PDBookmark bookmark,
                             PDViewDest viewDest, ASInt32 page) {
  return GuardedHostCall([&] {
    CAcrobatAction action;
    return SetOnBookmark(bookmark, MakeRemotePage(doc, action, file, viewDest, page), action);
  });
}

bool SetGoToRemoteNamedAction(CAcrobatDoc& doc, const CString& file, PDBookmark bookmark,
                              const CString& name) {
  return GuardedHostCall([&] {
    CAcrobatAction action;
    return SetOnBookmark(bookmark, action.CreateGoToRemoteNamed(file, doc.HostDoc, name), action);
  });
}
