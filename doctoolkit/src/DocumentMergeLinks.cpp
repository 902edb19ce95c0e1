// The bookmarks and links of a merged input (see doctoolkit/DocumentMerge.h).
#include <doctoolkit/DocumentMerge.h>

#include <set>
#include <utility>
#include <vector>

#include <bookmarks/BookmarkCopy.h>
#include <bookmarks/BookmarkTree.h>
#include <bookmarks/LinkRetarget.h>
#include <common/HostErrors.h>
#include <doctoolkit/LinkProcessing.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

using BookmarkKey = std::pair<ASUns32, ASUns32>;

BookmarkKey KeyOf(PDBookmark bookmark) { return {bookmark.docWord, bookmark.objWord}; }

}  // namespace

bool TransferBookmarks(CAcrobatDoc& doc, CAcrobatDoc& source, PDBookmark parent, int pageOffset,
                       const CMergeInputOptions& input) {
  if (doc.HostDoc == nullptr || source.HostDoc == nullptr) return false;
  if (!source.HasBookmarks()) return true;
  const CMergeInputOptions record = input;
  return GuardedHostCall([&] {
    // Pre-order with a stack of (source node, parent of its copy); the root's children go
    // straight under the parent. A bookmark met again (a damaged outline that loops) is not
    // copied twice, and a deep outline does not deepen the call stack.
    struct Pending {
      PDBookmark node;
      PDBookmark parent;
      bool root;
    };
    std::vector<Pending> pending{{source.GetRootBookmark(), parent, true}};
    // Each copy with its source's open state, given once its children are in.
    std::vector<std::pair<PDBookmark, bool>> openStates;
    std::set<BookmarkKey> seen;
    while (!pending.empty()) {
      const Pending item = pending.back();
      pending.pop_back();
      if (IsBookmarkCosNull(item.node) || !IsBookmarkValid(item.node)) continue;
      if (!seen.insert(KeyOf(item.node)).second) continue;
      PDBookmark copy = item.parent;
      if (!item.root) {
        PDBookmark made = NullBookmark();
        CopyBookmarkItem(doc, made, item.parent, item.node, source, pageOffset, record.StartPage,
                         record.LastPage, false, false);
        if (!IsBookmarkValid(made)) continue;
        copy = made;
      }
      openStates.emplace_back(copy, PDBookmarkIsOpen(item.node) != 0);
      std::vector<PDBookmark> children;
      std::set<BookmarkKey> siblings;
      for (PDBookmark child = PDBookmarkGetFirstChild(item.node); !IsBookmarkCosNull(child);
           child = PDBookmarkGetNext(child)) {
        if (!siblings.insert(KeyOf(child)).second) break;  // a sibling list that loops
        children.push_back(child);
      }
      // The first child on top: the children are copied first to last.
      for (auto child = children.rbegin(); child != children.rend(); ++child)
        pending.push_back({*child, copy, false});
    }
    for (auto state = openStates.rbegin(); state != openStates.rend(); ++state)
      PDBookmarkSetOpen(state->first, state->second);
    return true;
  });
}

bool CopyLinksWithOffset(CAcrobatDoc& doc, CAcrobatDoc& source,
                         const CPageRangeSelection& selection, int pageOffset) {
  if (doc.HostDoc == nullptr || source.HostDoc == nullptr) return false;
  return GuardedHostCall([&] {
    CCopyLinkContext context;
    context.Offset = pageOffset;
    context.LastPage = doc.GetPageCount() - 1;
    context.Target = doc.HostDoc;
    context.Source = source.HostDoc;
    if (selection.PageSelection == CPageRangeSelection::kSelectRange && selection.FirstPage >= 0 &&
        selection.LastPage >= selection.FirstPage) {
      context.FirstSourcePage = selection.FirstPage;
      context.LastSourcePage = selection.LastPage;
    }
    return ProcessLinks(source, selection, CopyLinkWithOffsetProc, nullptr, &context);
  });
}

bool SetActionOnPathBookmarkProc(PDBookmark bookmark, void* action) {
  if (action != nullptr && IsBookmarkValid(bookmark))
    SetBookmarkAction(bookmark, *static_cast<const PDAction*>(action));
  return true;
}

bool SetActionOnLastPathBookmarkProc(PDBookmark bookmark, int level, const CStringArrayW& parts,
                                     void* action) {
  if (level == static_cast<int>(parts.size()) - 1) SetActionOnPathBookmarkProc(bookmark, action);
  return true;
}
