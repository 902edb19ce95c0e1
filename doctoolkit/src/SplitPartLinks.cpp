// Where the pages of a split plan end up in the finished part files.
#include "SplitPartLinks.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/BookmarkCopy.h>
#include <bookmarks/BookmarkTree.h>
#include <common/HostErrors.h>
#include <docmodel/AcrobatPage.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

namespace fs = std::filesystem;

ASAtom Atom(const char* name) { return ASAtomFromString(name); }

// Answers false for an action without a usable "S". The type is tested first, so that CosNameValue
// is asked only about a name.
bool IsSubtype(CosObj action, const char* kind) {
  const CosObj subtype = CosDictGet(action, Atom("S"));
  return CosObjGetType(subtype) == CosName && CosNameValue(subtype) == Atom(kind);
}

// Every action dictionary of the part once: those of the annotations of every page and of
// every bookmark, and what follows each through "Next".
void ForEachAction(CAcrobatDoc& part, const std::function<void(CosObj)>& visit) {
  // Actions can be shared or lead back to one another through "Next". Without this list a loop
  // would recurse without end, and a shared action would be changed twice. CosObjEqual is the only
  // test used, so the cost grows with the square of the number of actions.
  std::vector<CosObj> seen;
  std::function<void(CosObj)> walk = [&](CosObj action) {
    // "Next" holds either one action or an array of them, so an array is walked element by element
    // and is not an action itself.
    if (CosObjGetType(action) == CosArray) {
      const ASTArraySize count = CosArrayLength(action);
      for (ASTArraySize i = 0; i < count; ++i) walk(CosArrayGet(action, i));
      return;
    }
    if (CosObjGetType(action) != CosDict) return;
    for (const CosObj& known : seen)
      if (CosObjEqual(known, action)) return;
    seen.push_back(action);
    visit(action);
    walk(CosDictGet(action, Atom("Next")));
  };
  const int pages = part.GetPageCount();
  for (int p = 0; p < pages; ++p) {
    CAcrobatPage page;
    if (!part.AcquirePage(page, p)) continue;
    const int count = page.GetAnnotCount();
    for (int k = 0; k < count; ++k) {
      const PDAnnot annot = page.GetAnnot(k);
      if (!PDAnnotIsValid(annot)) continue;
      // A link that names its target with /Dest gets the same target as a "GoTo" action,
      // which can then be changed where it stands.
      const CosObj dict = PDAnnotGetCosObj(annot);
      // "A" takes precedence: "Dest" is looked at only when there is no action dictionary.
      if (CosObjGetType(CosDictGet(dict, Atom("A"))) != CosDict &&
          CosObjGetType(CosDictGet(dict, Atom("Dest"))) != CosNull) {
        const PDAction goTo = PDLinkAnnotGetAction(annot);
        if (PDActionIsValid(goTo)) PDLinkAnnotSetAction(annot, goTo);
      }
      // Read afresh, since the step above may just have written "A". A link that has none gives a
      // null object, which walk drops.
      walk(CosDictGet(dict, Atom("A")));
    }
  }
  std::vector<PDBookmark> bookmarks;
  CollectBookmarkDescendants(PDDocGetBookmarkRoot(part.HostDoc), bookmarks);
  for (const PDBookmark bookmark : bookmarks) {
    const PDAction action = PDBookmarkGetAction(bookmark);
    if (PDActionIsValid(action)) walk(PDActionGetCosObj(action));
  }
}

// Gives 0 when the path is empty, is not a regular file or cannot be opened, so such a cover
// document shifts no index. The error_code overload keeps the file test from throwing.
int PageCountOf(const CString& path) {
  std::error_code error;
  if (path.empty() || !fs::is_regular_file(fs::path(path), error)) return 0;
  CAcrobatDoc document(false);
  try {
    return document.Open(path) ? document.GetPageCount() : 0;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return 0;
  }
}

}  // namespace

// Builds for each group the table that FinalIndex and RedirectDeletedPage read. The source and the
// plan are kept by reference, so both must outlive this object, and the plan must not change after
// the tables are built.
CSplitPartLinks::CSplitPartLinks(CAcrobatDoc& source, const SplitPlan& plan,
                                 const CSplitJobSettings& settings)
    : m_source(source),
      m_plan(plan),
      m_coverPage(settings.CreateCoverPage ? 1 : 0),
      m_deleteFirst(settings.DeletFirstPage),
      m_deleteLast(settings.DeleteLastPage),
      m_coverDocumentPages(settings.InsertCoverDocument ? PageCountOf(settings.CoverDocumentPath)
                                                        : 0) {
  const int sourceCount = source.GetPageCount();
  for (const CGroupOfPageRanges& group : plan) {
    CGroupLayout layout;
    for (const CRangeOfPages& range : group.Ranges) {
      const int positions = std::max(range.NumActualPages, 0);
      // An empty range adds no page; its positions (none, as it is resolved) count.
      int added = 0;
      for (int q = 0; q < positions; ++q) {
        const int page = range.NumPages > 0 ? range.GetPageAtPosition(q, sourceCount) : -1;
        if (page >= 0 && page < sourceCount) {
          layout.contentOf.push_back(layout.contentCount + added);
          ++added;
        } else {
          layout.contentOf.push_back(-1);
        }
      }
      // Padding is counted after the range's own pages: it gets no position but moves what
      // follows. A padded range of three pages fills content 0 to 2 and leaves the count at 4, so
      // the next range begins at content 4.
      layout.contentCount += added;
      if (range.NumPages > 0 && range.PadToEvenNumberOfPages && added % 2 != 0)
        ++layout.contentCount;
    }
    m_groups.push_back(std::move(layout));
  }
}

// Replays the finishing steps on one page. With a cover page, both deletions and a two-page cover
// document, a group of three pages starts with count 4. Position 0 goes from index 1 to 0 and ends
// at 2; position 2 goes from 3 to 2, is then the last of three, and gives -1.
int CSplitPartLinks::FinalIndex(int group, int position) const {
  if (group < 0 || static_cast<size_t>(group) >= m_groups.size()) return -1;
  const CGroupLayout& layout = m_groups[static_cast<size_t>(group)];
  if (position < 0 || static_cast<size_t>(position) >= layout.contentOf.size()) return -1;
  const int content = layout.contentOf[static_cast<size_t>(position)];
  if (content < 0) return -1;
  // The part as finishing changes it: the cover page in front, then the first and the last
  // page deleted (each only from a part of two pages or more), then the cover document.
  int count = m_coverPage + layout.contentCount;
  int index = m_coverPage + content;
  if (m_deleteFirst && count > 1) {
    if (index == 0) return -1;
    --index;
    --count;
  }
  // The count is the one left by the first deletion. When that leaves a single page, the page
  // stays although the last page is to be deleted as well.
  if (m_deleteLast && count > 1 && index == count - 1) return -1;
  return index + m_coverDocumentPages;
}

// The page is checked against the source's current page count, so callers need only test for a
// negative result.
int CSplitPartLinks::SourcePage(int group, int position) const {
  if (group < 0 || static_cast<size_t>(group) >= m_plan.size()) return -1;
  const int sourceCount = m_source.GetPageCount();
  const int page = m_plan[static_cast<size_t>(group)].GetPageAtPosition(position, sourceCount);
  return page >= 0 && page < sourceCount ? page : -1;
}

// Goes the way of FinalIndex backwards, from index to content, position and source page. With a
// cover page and the first page already gone, index 1 was index 2 before, which is content 1.
void CSplitPartLinks::RedirectDeletedPage(CAcrobatDoc& part, int group, int index,
                                          bool firstGone) const {
  if (group < 0 || static_cast<size_t>(group) >= m_groups.size()) return;
  const CGroupLayout& layout = m_groups[static_cast<size_t>(group)];
  // The group position of the page: a cover or padding page has none, and nothing in the
  // source leads to it.
  const int content = index + (firstGone ? 1 : 0) - m_coverPage;
  // Each content index stands at most once in the table, so the search finds the one position or
  // leaves -1.
  int position = -1;
  for (size_t p = 0; p < layout.contentOf.size() && content >= 0; ++p)
    if (layout.contentOf[p] == content) position = static_cast<int>(p);
  const int sourcePage = position >= 0 ? SourcePage(group, position) : -1;
  if (sourcePage < 0) return;
  ForEachAction(part, [&](CosObj action) {
    if (!IsSubtype(action, "GoTo")) return;
    PDViewDest dest{0, 0};
    ASInt32 page = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect{};
    ASFixed zoom = 0;
    // An action that does not resolve, or that leads to another page, stays as it is. The
    // comparison needs the page still in the part, hence the call before the deletion.
    if (!ResolveGoToDestination(PDActionFromCosObj(action), part.HostDoc, dest, page, fit, rect,
                                zoom) ||
        page != index)
      return;
    const PDViewDest remote = NewRemoteViewDest(part.HostDoc, sourcePage, fit, rect, zoom);
    // Copied before the destination is destroyed, because the view goes on into the action.
    const CosObj view = CosObjCopy(PDViewDestGetCosObj(remote), PDDocGetCosDoc(part.HostDoc), true);
    PDViewDestDestroy(remote);
    // The action is a "GoToR" from here on. RenumberPartFileLinks passes over it as long as no
    // group's Filename is the source file.
    LeadToSource(part, action, sourcePage, view);
  });
}

// Run this once per part: it overwrites a position with an index, and a second run would take that
// index for a position. Behind a cover page, position 0 becomes 1 and would then become 2.
void CSplitPartLinks::RenumberPartFileLinks(CAcrobatDoc& part, int group) const {
  ForEachAction(part, [&](CosObj action) {
    if (!IsSubtype(action, "GoToR")) return;
    const int target = TargetGroup(part, group, action);
    const CosObj dest = CosDictGet(action, Atom("D"));
    // Named destinations and links to files outside the plan are left alone.
    if (target < 0 || CosObjGetType(dest) != CosArray || CosArrayLength(dest) == 0) return;
    const CosObj first = CosArrayGet(dest, 0);
    if (CosObjGetType(first) != CosInteger) return;
    const int position = CosIntegerValue(first);
    const int index = FinalIndex(target, position);
    if (index >= 0) {
      CosArrayPut(dest, 0, CosNewInteger(CosObjGetDoc(dest), false, index));
      return;
    }
    const int sourcePage = SourcePage(target, position);
    // The null object makes LeadToSource keep the action's own view and change just its page.
    if (sourcePage >= 0) LeadToSource(part, action, sourcePage, CosNewNull());
  });
}

// From a part at /out/a.pdf, the name sub/../b.pdf becomes /out/b.pdf. The comparison is by path
// text alone, so the files need not exist yet, and the first group with that name wins.
int CSplitPartLinks::TargetGroup(CAcrobatDoc& part, int group, CosObj action) const {
  CString file;
  if (!CAcrobatAction(PDActionFromCosObj(action), part.HostDoc).GetFileSpecTextA(file) ||
      file.empty())
    return -1;
  fs::path path(file);
  if (path.is_relative() && group >= 0 && static_cast<size_t>(group) < m_plan.size())
    path = fs::path(m_plan[static_cast<size_t>(group)].Filename).parent_path() / path;
  path = path.lexically_normal();
  for (size_t g = 0; g < m_plan.size(); ++g)
    if (!m_plan[g].Filename.empty() && fs::path(m_plan[g].Filename).lexically_normal() == path)
      return static_cast<int>(g);
  return -1;
}

// The steps that can give up come first and the action is written last, so an early return leaves
// it as it was.
void CSplitPartLinks::LeadToSource(CAcrobatDoc& part, CosObj action, int page, CosObj dest) const {
  CString sourcePath, partName;
  m_source.GetFilePath(sourcePath);
  part.GetDocumentName(partName);
  if (sourcePath.empty()) return;
  const CosDoc cosDoc = PDDocGetCosDoc(part.HostDoc);
  CosObj view = dest;
  if (CosObjGetType(view) != CosArray) {
    // A copy, so that the action's "D" is not altered if a later step gives up.
    view = CosObjCopy(CosDictGet(action, Atom("D")), cosDoc, true);
    if (CosObjGetType(view) != CosArray || CosArrayLength(view) == 0) return;
  }
  CosArrayPut(view, 0, CosNewInteger(cosDoc, false, page));
  // This destination and the action made from it serve only to obtain the file specification in
  // "F"; the view written below is the one prepared above.
  const PDViewDest remote = NewRemoteViewDest(part.HostDoc, page, Atom("Fit"), ASFixedRect{}, 0);
  CAcrobatAction made;
  const bool created =
      made.CreateGoToRemoteRelative(sourcePath, partName, part.HostDoc, remote, page);
  PDViewDestDestroy(remote);
  if (!created) return;
  const CosObj file = CosDictGet(PDActionGetCosObj(made.HostAction), Atom("F"));
  if (CosObjGetType(file) == CosNull) return;
  // The dictionary is changed in place, which keeps its "Next" and whatever refers to it.
  CosDictPut(action, Atom("S"), CosNewName(cosDoc, false, Atom("GoToR")));
  CosDictPut(action, Atom("F"), file);
  CosDictPut(action, Atom("D"), view);
}
