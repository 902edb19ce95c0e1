/*
 * Walks the links and bookmarks of a document and gives their actions new targets. ProcessLinks is
 * the shared page walk that hands links to a callback, used here for named destinations and page
 * offsets. After a split, a plan of page groups decides whether a target lies in the same part, in
 * another part's file or only in the source. For a merge, CollectExternalReferences lists
 * references without a target page, and RetargetLinksToMergedFiles later follows those that were
 * given one in between. The last functions gather the file extensions of the host's converters.
 */
#include <common/HostValues.h>
#include <doctoolkit/LinkProcessing.h>

#include <algorithm>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/BookmarkCopy.h>
#include <bookmarks/BookmarkTree.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/KeyValueFile.h>
#include <common/Progress.h>
#include <common/StringUtils.h>
#include <doctoolkit/DocumentFiles.h>
#include <doctoolkit/DocumentSave.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>

namespace {

ASFixedRect UndefinedRect() {
  return ASFixedRect{kUndefinedCoordinate, kUndefinedCoordinate, kUndefinedCoordinate,
                     kUndefinedCoordinate};
}

// An empty plan or a negative index fails here, which lets the split functions use groupIndex on
// the plan without a further check.
bool GroupInPlan(int groupIndex, const std::vector<CGroupOfPageRanges>& plan) {
  return groupIndex >= 0 && static_cast<size_t>(groupIndex) < plan.size();
}

// The page the document's view shows, when a view of the document is open.
struct CViewSearch {
  PDDoc Doc = nullptr;
  // Stays -1 when no view of Doc is found, or when the view has no page view.
  int Page = -1;
};

// Returning true goes on to the next open document. False ends the enumeration at the first view
// of the wanted one, even if that view had no page to report.
ASBool FindViewPage(AVDoc view, void* data) {
  auto* search = static_cast<CViewSearch*>(data);
  if (AVDocGetPDDoc(view) != search->Doc) return true;
  if (AVPageView pageView = AVDocGetPageView(view)) search->Page = AVPageViewGetPageNum(pageView);
  return false;
}

// The result -1 covers both a document without a view and a host error that is not fatal;
// ProcessLinks then falls back to the whole document.
int ShownPage(PDDoc doc) {
  CViewSearch search{doc, -1};
  try {
    AVAppEnumDocs(FindViewPage, &search);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return -1;
  }
  return search.Page;
}

// The source page's annotation at the index when it is of the same subtype and place as
// the part's copy; the null annotation otherwise.
PDAnnot SourceTwin(PDDoc source, int sourcePage, PDAnnot copy, ASInt32 index) {
  // A page or index out of range gives the null annotation instead of an error, so the caller can
  // pass a source page of -1 straight in.
  if (sourcePage < 0 || sourcePage >= PDDocGetNumPages(source) || index < 0) return PDAnnot{0, 0};
  const PDPage page = PDDocAcquirePage(source, sourcePage);
  PDAnnot twin{0, 0};
  try {
    if (index < PDPageGetNumAnnots(page)) {
      const PDAnnot candidate = PDPageGetAnnot(page, index);
      ASFixedRect a{}, b{};
      if (PDAnnotIsValid(candidate) && PDAnnotGetSubtype(candidate) == PDAnnotGetSubtype(copy)) {
        PDAnnotGetRect(candidate, &a);
        PDAnnotGetRect(copy, &b);
        // The index alone does not prove a match: if the part lost an annotation, the ones after
        // it moved up by one. That is why the subtype was compared and all four edges must be
        // exactly equal here. Without a match the caller goes on with the part's own action.
        if (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom)
          twin = candidate;
      }
    }
  } catch (...) {
    // The page is given back on this path too, and the error travels on to the guarded call in
    // RetargetLinkAnnot.
    PDPageRelease(page);
    throw;
  }
  PDPageRelease(page);
  return twin;
}

}  // namespace

// linkProc ends the walk by returning false, and the result is still true then, so a caller that
// must tell a full walk from one cut short has to note it in data. pageFilter may be null, and it
// sees only pages that already passed the subset test.
bool ProcessLinks(CAcrobatDoc& doc, const CPageRangeSelection& selection, LinkProc linkProc,
                  PageFilterProc pageFilter, void* data) {
  if (doc.HostDoc == nullptr) return false;
  int first = std::max(selection.FirstPage, 0);
  int last = selection.LastPage;
  if (selection.PageSelection == CPageRangeSelection::kSelectAll) {
    first = 0;
    // A last page of -1 stands for the end of the document; the real index is put in once the page
    // count is known.
    last = -1;
  } else if (selection.PageSelection == CPageRangeSelection::kSelectCurrent) {
    const int shown = ShownPage(doc.HostDoc);
    // With no view open the current page is unknown, and the range 0 to -1 selects the whole
    // document instead.
    first = shown >= 0 ? shown : 0;
    last = shown >= 0 ? shown : -1;
  }
  const int count = doc.GetPageCount();
  // This also catches an empty document, where first and count are both 0.
  if (first >= count) return false;
  CProgressOperation progress;
  return GuardedHostCall([&] {
    // With 10 pages, a last page of -1 or 25 becomes 9. A last page before first is left alone:
    // the loop then runs zero times and the result is true.
    if (last < 0 || last >= count) last = count - 1;
    const int span = last - first + 1;
    // Fetched in a statement of its own because C++ does not fix the order in which arguments are
    // evaluated: inside the Begin call, ProgressClientData could be read before it is set.
    const ASProgressMonitor monitor = doc.GetProgressMonitor();  // sets its client data
    progress.Begin(monitor, doc.ProgressClientData, span, "Processing links...");
    progress.SetValue(0);
    bool go = true;
    for (int i = first; i <= last && go; ++i) {
      // The test uses the page index, not the distance from first: a walk that starts at page 5
      // first reports at page 8, as number 4 of the span. Pages skipped by the filters below still
      // move the progress.
      if (i % 4 == 0) {
        progress.SetText("Processing page: " + std::to_string(i - first + 1) + " out of " +
                         std::to_string(span));
        progress.SetValue(i - first + 1);
      }
      if (!PageMatchesSubset(i, selection.PageSubset)) continue;
      if (pageFilter != nullptr && !pageFilter(i, data)) continue;
      const PDPage page = PDDocAcquirePage(doc.HostDoc, i);
      try {
        const ASInt32 annots = PDPageGetNumAnnots(page);
        // Counting down means that a linkProc which removes annotation k does not shift the
        // indices still to be visited. Its third argument is true for the page's highest
        // annotation index only, whatever the callback did before.
        for (ASInt32 k = annots - 1; k >= 0 && go; --k) {
          const PDAnnot annot = PDPageGetAnnot(page, k);
          if (!PDAnnotIsValid(annot)) continue;
          const ASAtom subtype = PDAnnotGetSubtype(annot);
          if (subtype != Atom("Link") && subtype != Atom("Widget")) continue;
          if (linkProc != nullptr) go = linkProc(i, k, k == annots - 1, annot, data);
        }
      } catch (...) {
        // Without this release an error from the host or from linkProc would leave the page
        // acquired.
        PDPageRelease(page);
        throw;
      }
      PDPageRelease(page);
    }
    progress.End();
    return true;
  });
}

bool ConvertLinksToNamedDests(CAcrobatDoc& doc, const CPageRangeSelection& selection,
                              CNamedDestCounts& counts) {
  counts = CNamedDestCounts();
  if (doc.HostDoc == nullptr) return false;
  // Declared outside the guarded call so that the finder can be destroyed below even when the walk
  // failed.
  PDWordFinder finder = nullptr;
  bool result = GuardedHostCall([&] {
    finder = PDDocCreateWordFinderUCS(doc.HostDoc, pdWordFinderLatestAlgVersion, 4, nullptr);
    CConvertLinkToNamedDestContext context;
    context.WordFinder = finder;
    context.Doc = doc.HostDoc;
    const bool walked = ProcessLinks(doc, selection, ConvertLinkToNamedDestProc, nullptr, &context);
    // The counts are copied whatever walked says, so they also cover links handled before a walk
    // failed.
    counts.GoToLinks = context.GoToLinks;
    counts.Converted = context.Converted;
    counts.AlreadyNamed = context.AlreadyNamed;
    return walked;
  });
  // Destroyed in a guarded call of its own whose result is dropped, so trouble here does not turn
  // a finished conversion into a failure.
  if (finder != nullptr)
    GuardedHostCall([&] {
      PDWordFinderDestroy(finder);
      return true;
    });
  return result;
}

bool OffsetLinkDestinations(CAcrobatDoc& doc, const CPageRangeSelection& selection, int offset) {
  if (doc.HostDoc == nullptr) return false;
  COffsetLinkContext context;
  context.Offset = offset;
  // An index, not a count: 9 for a document of 10 pages. The context can live on the stack because
  // ProcessLinks makes its calls before it returns.
  context.LastPage = doc.GetPageCount() - 1;
  context.Doc = doc.HostDoc;
  return ProcessLinks(doc, selection, OffsetLinkDestinationProc, nullptr, &context);
}

// Works in two stages. The action is first reduced to a page of the source, target, with its view;
// then the plan tells where that page now lives, and this picks the setter. Annotations other than
// Link and Widget, and actions other than GoTo and the four page commands, give false and stay
// unchanged.
bool RetargetLinkAnnot(CAcrobatDoc& source, CAcrobatDoc& part, int pageInPart, PDAnnot annot,
                       int groupIndex, const std::vector<CGroupOfPageRanges>& plan) {
  if (!GroupInPlan(groupIndex, plan) || source.HostDoc == nullptr) return false;
  return GuardedHostCall([&] {
    if (!PDAnnotIsValid(annot)) return false;
    const ASAtom subtype = PDAnnotGetSubtype(annot);
    if (subtype != Atom("Link") && subtype != Atom("Widget")) return false;
    const int sourceCount = source.GetPageCount();
    const CGroupOfPageRanges& group = plan[static_cast<size_t>(groupIndex)];
    // The placeholder page shifts the part by one.
    const int groupPosition = pageInPart - 1;
    // Page 3 of the part is position 2 of its group. The result is the source page the link sits
    // on, from which NextPage and PrevPage are counted below.
    const int sourcePage = group.GetPageAtPosition(groupPosition, sourceCount);

    PDAction action = PDLinkAnnotGetAction(annot);
    if (!PDActionIsValid(action)) return false;
    ASInt32 target = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect = UndefinedRect();
    ASFixed zoom = 0;
    PDViewDest dest{0, 0};
    const ASAtom kind = PDActionGetSubtype(action);
    const bool goTo = kind == Atom("GoTo");
    if (goTo) {
      // The source's own link names the page even when the part's copy lost it.
      PDAction read = action;
      // The annotation's index on the part's page is what leads to its twin on the source page, so
      // it is looked up before anything is changed.
      PDPage partPage = PDDocAcquirePage(part.HostDoc, pageInPart);
      ASInt32 index = -1;
      try {
        index = PDPageGetAnnotIndex(partPage, annot);
      } catch (...) {
        PDPageRelease(partPage);
        throw;
      }
      PDPageRelease(partPage);
      const PDAnnot twin = SourceTwin(source.HostDoc, sourcePage, annot, index);
      if (PDAnnotIsValid(twin)) {
        const PDAction twinAction = PDLinkAnnotGetAction(twin);
        if (PDActionIsValid(twinAction) && PDActionGetSubtype(twinAction) == Atom("GoTo"))
          read = twinAction;
      }
      // A destination that cannot be resolved is not a failure: the link keeps its action and the
      // result is true.
      if (!ResolveGoToDestination(read, source.HostDoc, dest, target, fit, rect, zoom)) return true;
      // The named destination below must be read from the same action that gave the page, which
      // may be the twin's.
      action = read;
    } else if (kind == Atom("Named")) {
      // Page commands work on the file that is open, so in the part LastPage would mean the part's
      // own last page. They are therefore worked out against the source and turned into fixed
      // targets.
      const CosObj name = GetActionDictEntry(action, "N");
      if (CosObjGetType(name) != CosName) return false;
      // XYZ with undefined edges and a zoom of 0 leaves the reader's zoom as it is.
      fit = Atom("XYZ");
      const ASAtom menuItem = CosNameValue(name);
      if (menuItem == Atom("NextPage")) {
        if (sourcePage < 0) return false;
        // In a source of 10 pages, page 4 leads to 5 while page 9 stays at 9. PrevPage stops at 0
        // in the same way.
        target = sourcePage + 1 <= sourceCount - 1 ? sourcePage + 1 : sourcePage;
      } else if (menuItem == Atom("PrevPage")) {
        if (sourcePage < 0) return false;
        target = std::max(sourcePage - 1, 0);
      } else if (menuItem == Atom("FirstPage")) {
        target = 0;
      } else if (menuItem == Atom("LastPage")) {
        target = sourceCount - 1;
      } else {
        return false;
      }
    } else {
      return false;
    }
    CString named;
    if (goTo) GetActionNamedDestination(action, named);

    // The old action is given up only for a new one that was made (each setter sets only
    // what it made).
    int position = -1;
    int found = groupIndex;
    // There are three outcomes: the page is in this part, in another group's file, or, when found
    // is negative, in no group, and then the link leads back to the source file.
    if (FindPageGroup(plan, target, sourceCount, position, found) && found == groupIndex) {
      // The placeholder shifts targets here as well: position 4 is passed as 5. The shift belongs
      // to this part, so the calls for another group's file below pass position as it is.
      if (!named.empty())
        return SetLinkGoToNamedAction(part, annot, named, position + 1, fit, rect, zoom);
      return SetLinkGoToAction(part, annot, position + 1, fit, rect, zoom);
    }
    if (found >= 0) {
      const CString& file = plan[static_cast<size_t>(found)].Filename;
      // Only a GoTo link has filled dest; a page command has just the page, fit and rectangle to
      // pass on.
      if (goTo) return SetLinkGoToRemoteRelativeAction(part, file, annot, dest, position);
      return SetLinkGoToRemoteByPathsAction(part, file, annot, position, fit, rect, zoom);
    }
    CString sourcePath;
    source.GetFilePath(sourcePath);
    // The name can be kept here because it belongs to the source file, which is the target itself.
    // For another group's file the destination goes by position instead.
    if (!named.empty()) return SetLinkGoToRemoteNamedAction(part, sourcePath, annot, named);
    return SetLinkGoToRemoteByPathsAction(part, sourcePath, annot, target, fit, rect, zoom);
  });
}

bool RetargetLinksForPageGroup(CAcrobatDoc& source, CAcrobatDoc& part, int groupIndex,
                               const std::vector<CGroupOfPageRanges>& plan) {
  if (!GroupInPlan(groupIndex, plan) || part.HostDoc == nullptr) return false;
  const int pages = part.GetPageCount();
  for (int i = 0; i < pages; ++i) {
    // The handles are gathered and the page released before any link is changed, since
    // RetargetLinkAnnot acquires the page again by itself.
    std::vector<PDAnnot> annots;
    const bool listed = GuardedHostCall([&] {
      const PDPage page = PDDocAcquirePage(part.HostDoc, i);
      try {
        for (ASInt32 k = 0; k < PDPageGetNumAnnots(page); ++k) {
          const PDAnnot annot = PDPageGetAnnot(page, k);
          if (PDAnnotIsValid(annot)) annots.push_back(annot);
        }
      } catch (...) {
        PDPageRelease(page);
        throw;
      }
      PDPageRelease(page);
      return true;
    });
    if (!listed) return false;
    // The result is not looked at: annotations that are not links, and links that cannot be
    // retargeted, give false and must not keep the rest from being handled. The function thus
    // fails only on a bad group, a missing part document or a page that cannot be listed.
    for (const PDAnnot annot : annots) RetargetLinkAnnot(source, part, i, annot, groupIndex, plan);
  }
  return true;
}

// Chooses among the same three places as RetargetLinkAnnot, but changes GoTo actions only. Other
// kinds, and destinations that cannot be resolved, are left alone and give true.
bool RetargetBookmarkForSplit(CAcrobatDoc& source, CAcrobatDoc& part, PDBookmark bookmark,
                              int groupIndex, const std::vector<CGroupOfPageRanges>& plan) {
  if (!GroupInPlan(groupIndex, plan)) return false;
  return GuardedHostCall([&] {
    if (!IsBookmarkValid(bookmark)) return false;
    const PDAction action = PDBookmarkGetAction(bookmark);
    if (!PDActionIsValid(action)) return false;
    if (PDActionGetSubtype(action) != Atom("GoTo")) return true;
    PDViewDest dest{0, 0};
    ASInt32 page = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect{};
    ASFixed zoom = 0;
    if (!ResolveGoToDestination(action, source.HostDoc, dest, page, fit, rect, zoom)) return true;
    CString named;
    GetActionNamedDestination(action, named);
    int position = -1;
    int found = groupIndex;
    if (FindPageGroup(plan, page, source.GetPageCount(), position, found) && found == groupIndex)
      return SetGoToAction(part, bookmark, position + 1, fit, rect, zoom);
    if (found >= 0)
      return SetGoToRemoteRelativeAction(part, plan[static_cast<size_t>(found)].Filename, bookmark,
                                         dest, position);
    CString sourcePath;
    source.GetFilePath(sourcePath);
    if (!named.empty()) return SetGoToRemoteNamedAction(part, sourcePath, bookmark, named);
    return SetGoToRemotePageAction(part, sourcePath, bookmark, dest, page);
  });
}

bool RetargetBookmarkTreeForSplit(CAcrobatDoc& source, CAcrobatDoc& part, PDBookmark bookmark,
                                  int groupIndex, const std::vector<CGroupOfPageRanges>& plan) {
  // The result is ignored because a bookmark without a valid action gives false, and its children
  // must still be visited.
  RetargetBookmarkForSplit(source, part, bookmark, groupIndex, plan);
  return GuardedHostCall([&] {
    // The children are collected in full before the first one is changed. A false from deeper in
    // the tree comes only from a level that could not be listed, and it stops the siblings that
    // follow.
    std::vector<PDBookmark> children;
    CollectBookmarkChildren(bookmark, children);
    for (const PDBookmark child : children)
      if (!RetargetBookmarkTreeForSplit(source, part, child, groupIndex, plan)) return false;
    return true;
  });
}

bool AdjustBookmarkDestinations(CAcrobatDoc& source, CAcrobatDoc& part, int groupIndex,
                                const std::vector<CGroupOfPageRanges>& plan) {
  if (!GroupInPlan(groupIndex, plan) || part.HostDoc == nullptr) return false;
  CProgressOperation progress;
  return GuardedHostCall([&] {
    const ASProgressMonitor monitor = source.GetProgressMonitor();  // sets its client data
    progress.Begin(monitor, source.ProgressClientData, 2,
                   LookupText("IDS_ADJUSTING_BOOKMARKS", ""));
    progress.SetValue(1);
    const bool done =
        RetargetBookmarkTreeForSplit(source, part, part.GetRootBookmark(), groupIndex, plan);
    progress.End();
    return done;
  });
}

// Accepts GoToR, Launch and URI actions. The tests come before out is written, so an action they
// turn down leaves it as it was.
bool ReadExternalReference(PDDoc doc, PDAction action, int page, CExternalReference& out) {
  return GuardedHostCall([&] {
    if (doc == nullptr || !PDActionIsValid(action)) return false;
    CAcrobatAction held(action, doc);
    const ASUns32 kind = held.GetActionType();
    CStringW path, message;
    if (kind == kActionGoToR || kind == kActionLaunch) {
      if (!held.GetTargetFilePath(path, message) || path.empty()) return false;
      CStringW text;
      held.ToStringW(text, true, false, u'\t');
      out = CExternalReference();
      out.File = path;
      out.Page = page;
      out.ActionKind = static_cast<ASInt32>(kind);
      out.ActionText = text;
      // The value -1 means that no page is known yet; RetargetLinksToMergedFiles skips the
      // reference until it is 0 or more.
      out.TargetPage = -1;
      return true;
    }
    if (kind == kActionURI) {
      // A URI can be relative, so it is resolved against the document's folder; the wrapper serves
      // only to ask for that path.
      CAcrobatDoc wrapper(doc, true);
      CStringW docPath;
      wrapper.GetFilePathW(docPath);
      if (!held.ResolveTargetFilePath(path, GetFolderPart(docPath)) || path.empty()) return false;
      CString text;
      held.ToString(text, true, false, '\t');
      out = CExternalReference();
      out.File = path;
      out.Page = page;
      out.ActionKind = kActionURI;
      out.ActionText = qs::platform::Utf8ToUtf16(text);
      out.TargetPage = -1;
      return true;
    }
    return false;
  });
}

namespace {

struct CCollectContext {
  PDDoc Doc = nullptr;
  std::vector<CExternalReference>* Out = nullptr;
};

bool CollectBookmarkReferenceProc(PDBookmark bookmark, void* data) {
  auto* context = static_cast<CCollectContext*>(data);
  // The guard's result is dropped and the proc returns true, so a bookmark with no external target
  // does not end the enumeration. The page is -1 because a bookmark lies on no page.
  GuardedHostCall([&] {
    CExternalReference reference;
    if (!ReadExternalReference(context->Doc, PDBookmarkGetAction(bookmark), -1, reference))
      return false;
    context->Out->push_back(reference);
    return true;
  });
  return true;
}

}  // namespace

bool CollectExternalReferences(CAcrobatDoc& doc, std::vector<CExternalReference>& out) {
  out.clear();
  if (doc.HostDoc == nullptr) return false;
  const int pages = doc.GetPageCount();
  for (int i = 0; i < pages; ++i) {
    // Guarded page by page: a page that fails is passed over, references already found on it stay
    // in out, and the function still returns true.
    GuardedHostCall([&] {
      const PDPage page = PDDocAcquirePage(doc.HostDoc, i);
      try {
        for (ASInt32 k = 0; k < PDPageGetNumAnnots(page); ++k) {
          const PDAnnot annot = PDPageGetAnnot(page, k);
          if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != Atom("Link")) continue;
          CExternalReference reference;
          if (ReadExternalReference(doc.HostDoc, PDLinkAnnotGetAction(annot), i, reference))
            out.push_back(reference);
        }
      } catch (...) {
        PDPageRelease(page);
        throw;
      }
      PDPageRelease(page);
      return true;
    });
  }
  CCollectContext context{doc.HostDoc, &out};
  EnumBookmarkTree(doc.GetRootBookmark(), CollectBookmarkReferenceProc, &context, true);
  return true;
}

bool RetargetLinksToMergedFiles(CAcrobatDoc& doc, const std::vector<CExternalReference>& refs,
                                int& linkCount, int& bookmarkCount) {
  linkCount = 0;
  bookmarkCount = 0;
  if (doc.HostDoc == nullptr) return false;
  MergeFileMap map;
  // Paths are matched in lower case: C:/In/A.pdf with TargetPage 12 is stored as c:/in/a.pdf with
  // 12. If a file occurs twice, the later entry wins.
  for (const CExternalReference& reference : refs) {
    if (reference.TargetPage < 0) continue;
    CStringW key = reference.File;
    MakeLowerInvariant(key);
    map[key] = reference.TargetPage;
  }
  CStringW own;
  doc.GetFilePathW(own);
  MakeLowerInvariant(own);
  // Entered after the references so that it overrides an entry for the same path: a link to the
  // document's own file leads to page 0. An empty path is kept out of the map.
  if (!own.empty()) map[own] = 0;

  const int pages = doc.GetPageCount();
  for (int i = 0; i < pages; ++i) {
    GuardedHostCall([&] {
      const PDPage page = PDDocAcquirePage(doc.HostDoc, i);
      try {
        for (ASInt32 k = 0; k < PDPageGetNumAnnots(page); ++k) {
          const PDAnnot annot = PDPageGetAnnot(page, k);
          if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != Atom("Link")) continue;
          PDAction replacement{0, 0};
          if (!RetargetActionToMergedFile(doc.HostDoc, PDLinkAnnotGetAction(annot), map,
                                          replacement))
            continue;
          PDLinkAnnotSetAction(annot, replacement);
          // Counted after the action was set, so the count stands for links that were changed,
          // also when a later one on the page fails.
          ++linkCount;
        }
      } catch (...) {
        PDPageRelease(page);
        throw;
      }
      PDPageRelease(page);
      return true;
    });
  }
  CMergeRetargetContext context;
  context.Map = &map;
  EnumBookmarkTree(doc.GetRootBookmark(), RetargetBookmarkToMergedFileProc, &context, true);
  bookmarkCount = context.Count;
  return true;
}

// A null key, an object that is not a dictionary and a host error that is not fatal all give the
// null object. Callers must check the type of the result, as RetargetLinkAnnot does for N.
CosObj GetActionDictEntry(PDAction action, const char* key) {
  if (key == nullptr) return CosObj{0, 0};
  try {
    const CosObj object = PDActionGetCosObj(action);
    if (CosObjGetType(object) != CosDict) return CosObj{0, 0};
    return CosDictGet(object, Atom(key));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return CosObj{0, 0};
  }
}

bool ParsePageNumFromScript(const char* script, ASInt32& page) {
  if (script == nullptr) return false;
  return ParsePageNumScript(script, page);
}

namespace {

// A handler without a convert function is passed over. Extensions are appended as UTF-8 and
// repeats are kept; returning true goes on to the next handler.
ASBool CollectFromPdfExtensionsProc(AVConversionFromPDFHandler handler, void* list) {
  if (handler == nullptr || handler->convert == nullptr) return true;
  CStringArrayW extensions;
  GetConverterExtensions(handler, extensions);
  auto* out = static_cast<CStringArray*>(list);
  for (const CStringW& extension : extensions) out->push_back(qs::platform::Utf16ToUtf8(extension));
  return true;
}

}  // namespace

bool ListConverterExtensions(CStringArray& extensions) {
  extensions.clear();
  return GuardedHostCall([&] {
    AVConversionEnumFromPDFConverters(CollectFromPdfExtensionsProc, &extensions);
    return true;
  });
}

// Appends to the list without clearing it, so extensions of several handlers add up over one
// enumeration.
ASBool CollectConverterExtensionsProc(AVConversionToPDFHandler handler, void* list) {
  if (handler == nullptr || list == nullptr || handler->convFilter.fileDescs == nullptr)
    return true;
  CStringArray extensions;
  GetConverterExtensionsA(handler, extensions);
  auto* out = static_cast<CStringArray*>(list);
  out->insert(out->end(), extensions.begin(), extensions.end());
  return true;
}
