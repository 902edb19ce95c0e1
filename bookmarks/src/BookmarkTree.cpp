#include <bookmarks/BookmarkTree.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <bookmarks/AcrobatAction.h>
#include <common/HostText.h>
#include <common/StringUtils.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

bool IsCosNullBookmark(PDBookmark bookmark) {
  return PDBookmarkGetCosObj(bookmark) == CosObj{0, 0};
}

bool TitlesEqual(const CStringW& a, const CStringW& b, bool matchCase) {
  if (matchCase) return a == b;
  if (a.size() != b.size()) return false;
  CStringW lowerA = a, lowerB = b;
  MakeLowerInvariant(lowerA);
  MakeLowerInvariant(lowerB);
  return lowerA == lowerB;
}

}  // namespace

void GetBookmarkTitleW(PDBookmark bookmark, CStringW& title) {
  title.clear();
  if (!PDBookmarkIsValid(bookmark)) return;
  const ASInt32 length = PDBookmarkGetTitle(bookmark, nullptr, 0);
  if (length <= 0) return;
  std::vector<char> bytes(static_cast<size_t>(length) + 4, '\0');
  const ASInt32 copied = PDBookmarkGetTitle(bookmark, bytes.data(), length + 1);
  PDTextToWide(title, bytes.data(), copied);
}

bool IsGoToBookmark(PDBookmark bookmark) {
  if (!PDBookmarkIsValid(bookmark)) return false;
  PDAction action = PDBookmarkGetAction(bookmark);
  return PDActionIsValid(action) && PDActionGetSubtype(action) == ASAtomFromString("GoTo");
}

bool GetBookmarkDestinationPage(PDBookmark bookmark, ASInt32& page) {
  page = -1;
  if (!IsGoToBookmark(bookmark)) return false;
  CAcrobatAction action(PDBookmarkGetAction(bookmark), nullptr);
  if (!action.IsValid()) return false;
  return action.GetDestinationPage(page);
}

void FindBookmarkByTitle(PDBookmark start, PDBookmark& found, const CStringW& title,
                         bool matchCase) {
  found = PDBookmark{0, 0};
  // Pre-order over the subtree of `start`: a stack of bookmarks still to visit.
  std::vector<PDBookmark> pending{start};
  std::set<std::pair<ASUns32, ASUns32>> seen;
  while (!pending.empty()) {
    PDBookmark bookmark = pending.back();
    pending.pop_back();
    if (IsCosNullBookmark(bookmark) || !PDBookmarkIsValid(bookmark)) continue;
    if (!seen.insert({bookmark.docWord, bookmark.objWord}).second) continue;
    CStringW text;
    GetBookmarkTitleW(bookmark, text);
    if (TitlesEqual(text, title, matchCase)) {
      found = bookmark;
      return;
    }
    // The children in order go on top of the stack, the first one last.
    std::vector<PDBookmark> children;
    std::set<std::pair<ASUns32, ASUns32>> siblings;
    for (PDBookmark child = PDBookmarkGetFirstChild(bookmark); !IsCosNullBookmark(child);
         child = PDBookmarkGetNext(child)) {
      if (!siblings.insert({child.docWord, child.objWord}).second) break;  // a cyclic list
      children.push_back(child);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
}

void FindBookmarkByTitleA(PDBookmark start, PDBookmark& found, const CString& title,
                          bool matchCase) {
  FindBookmarkByTitle(start, found, qs::platform::Utf8ToUtf16(title), matchCase);
}
