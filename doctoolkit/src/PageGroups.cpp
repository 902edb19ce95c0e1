// Split plans by page count and by bookmarks.
#include <doctoolkit/PageGroups.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include <bookmarks/AcrobatAction.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// Numbers the bookmarks in the order the section walk meets them.
ASInt32 g_visitCounter = 0;

using SeenBookmarks = std::set<std::pair<ASUns32, ASUns32>>;

// The fields of the page map's record that the section walk fills besides pages and level.
ASInt32& VisitNumber(CBookmarkInfo& info) { return info.Reserved1; }
// The path built from the titles of the parents and the bookmark itself; it ends up as the group's
// Filename.
CString& PathName(CBookmarkInfo& info) { return info.Text1; }
// The title as shown, without the changes made for file names; it ends up as the group's Title.
CString& PlainTitle(CBookmarkInfo& info) { return info.Text2; }

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

CString Trim(const CString& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The null object is how the host marks the end of a sibling list, so the walk over children stops
// on it.
bool IsCosNull(PDBookmark bookmark) { return PDBookmarkGetCosObj(bookmark) == CosObj{0, 0}; }

// The title with control characters made blanks, trimmed.
CString BlankedTitle(PDBookmark bookmark) {
  CStringW wide;
  GetBookmarkTitleW(bookmark, wide);
  CString title = qs::platform::Utf16ToUtf8(wide);
  for (char& c : title) {
    if (IsControlCharA(c)) c = ' ';
  }
  // Trimming comes after the replacement, so a line break at either end of the title disappears as
  // well.
  return Trim(title);
}

// The page a bookmark leads to: the destination of a "GoTo" action or the page a script
// sets; only pages of the document count.
bool TargetPage(const CAcrobatDoc& doc, PDBookmark bookmark, int& page) {
  // On every failure the caller sees -1 here together with false.
  page = -1;
  if (doc.HostDoc == nullptr || !PDBookmarkIsValid(bookmark)) return false;
  PDAction action = PDBookmarkGetAction(bookmark);
  if (!PDActionIsValid(action)) return false;
  const ASAtom subtype = PDActionGetSubtype(action);
  if (subtype != ASAtomFromString("GoTo") && subtype != ASAtomFromString("JavaScript")) {
    return false;
  }
  CAcrobatAction hostAction(action, doc.HostDoc);
  ASInt32 target = -1;
  // A destination outside the document is treated like a missing one, so the callers can use the
  // page without checking its range.
  if (!hostAction.GetDestinationPage(target) || target < 0 || target >= doc.GetPageCount()) {
    return false;
  }
  page = target;
  return true;
}

// The children of a bookmark in order, each once (a sibling list that loops ends there).
std::vector<PDBookmark> Children(PDBookmark bookmark, SeenBookmarks& seen) {
  std::vector<PDBookmark> children;
  if (!PDBookmarkIsValid(bookmark)) return children;
  for (PDBookmark child = PDBookmarkGetFirstChild(bookmark); !IsCosNull(child);
       child = PDBookmarkGetNext(child)) {
    // The set is shared by the whole walk, so a link back to a parent or to another branch ends
    // the list too. Going on from a bookmark already met could repeat the same siblings for ever.
    if (!seen.insert({child.docWord, child.objWord}).second) break;
    children.push_back(child);
  }
  return children;
}

// Walks the tree parent first and lists the bookmarks that lead to a page. One that leads nowhere
// is not listed, but its name still becomes a folder in the paths of its descendants.
bool CollectSections(const CAcrobatDoc& doc, const CString& prefix, PDBookmark bookmark,
                     std::vector<CBookmarkInfo>& list, int depth, int maxDepth,
                     SeenBookmarks& seen) {
  CBookmarkInfo info;
  info.FirstPage = 0;
  info.LastPage = -1;
  info.Level = depth;
  // A number is used up even by a bookmark that is not listed; only the relative order matters, as
  // the tie-break between sections starting on one page.
  VisitNumber(info) = g_visitCounter++;
  CString path;
  if (!prefix.empty()) {
    // A full stop never occurs inside a multi-byte character of UTF-8.
    CString parent = prefix;
    // The full stops of the parent's name are replaced before it becomes a folder: below "Part
    // 1.2" a section "Intro" gets the path "Part 1_2\Intro".
    std::replace(parent.begin(), parent.end(), '.', '_');
    path = Trim(parent) + "\\";
  }
  const CString title = BlankedTitle(bookmark);
  CString name = MakeDocumentFileNameA(title);
  if (name.empty() && !title.empty()) name = "_";  // "..", a title of points
  path = Trim(path + name);
  PlainTitle(info) = title;
  int page = -1;
  if (TargetPage(doc, bookmark, page)) {
    info.FirstPage = page;
    // A part without a title is "Untitled", inside its parent's folder too: a path never
    // names the folder itself.
    if (path.empty() || path.back() == '\\') path += "Untitled";
    PathName(info) = path;
    list.push_back(info);
  }
  // The starting depth counts too, so with depth and maxDepth both 0 only the given bookmark
  // itself is looked at.
  if (depth >= maxDepth) return true;
  try {
    for (PDBookmark child : Children(bookmark, seen)) {
      if (!CollectSections(doc, path, child, list, depth + 1, maxDepth, seen)) return false;
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool AddToPageMap(const CAcrobatDoc& doc, PDBookmark bookmark, int level, CBookmarkPageMap& map,
                  int minLevel, int maxLevel, SeenBookmarks& seen) {
  if (level > maxLevel) return true;
  int page = -1;
  // Level 0 is the root and is never mapped. Bookmarks above minLevel in the tree are left out as
  // well, but the walk still passes through them to reach the deeper ones.
  if (level >= minLevel && level != 0 && TargetPage(doc, bookmark, page)) {
    CBookmarkInfo info;
    info.FirstPage = page;
    // The end is not known yet, because it depends on where other sections start;
    // BuildBookmarkPageMap has it worked out once the map is filled.
    info.LastPage = -1;
    info.Level = level;
    map.SetAt(bookmark, info);
  }
  if (level == maxLevel) return true;
  try {
    for (PDBookmark child : Children(bookmark, seen)) {
      if (!AddToPageMap(doc, child, level + 1, map, minLevel, maxLevel, seen)) return false;
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// Adds the mapped sections of the bookmark and its mapped descendants (a descendant that is
// not mapped hides its own).
bool AddSections(PDBookmark bookmark, const CBookmarkPageMap& map, CGroupOfPageRanges& group,
                 SeenBookmarks& seen) {
  CBookmarkInfo info;
  if (!map.Lookup(bookmark, info)) return false;
  // Both ends belong to the section, so pages 4 to 6 make a count of 3. The map must already have
  // its last pages.
  group.AddRange(info.FirstPage, info.LastPage - info.FirstPage + 1, 0);
  // The result is ignored on purpose: false only says that this child is not mapped, which must
  // not fail its parent.
  for (PDBookmark child : Children(bookmark, seen)) AddSections(child, map, group, seen);
  return true;
}

// The bookmark's own page is tested first, then its descendants if wanted, and the first hit ends
// the search. A bookmark without a page can therefore still match through a child.
bool InPageRanges(const CAcrobatDoc& doc, PDBookmark bookmark, const CGroupOfPageRanges& group,
                  bool recursive, SeenBookmarks& seen) {
  int page = -1;
  if (TargetPage(doc, bookmark, page)) {
    for (const CRangeOfPages& range : group.Ranges) {
      if (page >= range.FirstPage && page <= range.LastPage) return true;
    }
  }
  if (!recursive) return false;
  for (PDBookmark child : Children(bookmark, seen)) {
    if (PDBookmarkIsValid(child) && InPageRanges(doc, child, group, true, seen)) return true;
  }
  return false;
}

}  // namespace

bool GroupPagesByCount(const CAcrobatDoc& doc, std::vector<CGroupOfPageRanges>& plan,
                       int pagesPerGroup, ASInt32 options) {
  if (doc.HostDoc == nullptr || pagesPerGroup < 1) return false;
  // Cleared only after the arguments have passed, so a refused call leaves the caller's plan as it
  // was.
  plan.clear();
  const std::int64_t count = doc.GetPageCount();
  // 64-bit arithmetic keeps the start from overflowing when pagesPerGroup is near the largest int.
  // The last group takes the rest: 10 pages by 4 give 4, 4 and 2.
  for (std::int64_t start = 0; start < count; start += pagesPerGroup) {
    CGroupOfPageRanges group;
    group.AddRange(static_cast<int>(start),
                   static_cast<int>(std::min<std::int64_t>(count - start, pagesPerGroup)), options);
    plan.push_back(group);
  }
  return true;
}

int CompareBookmarkInfoByPage(const CBookmarkInfo& a, const CBookmarkInfo& b) {
  if (a.FirstPage != b.FirstPage) return a.FirstPage < b.FirstPage ? -1 : 1;
  // Sections on the same page keep the order of the bookmark tree. std::sort is not stable, so
  // without this their order, and with it their page ranges, could change.
  if (a.Reserved1 != b.Reserved1) return a.Reserved1 < b.Reserved1 ? -1 : 1;
  return 0;
}

bool CollectBookmarkSections(const CAcrobatDoc& doc, const CString& prefix, PDBookmark bookmark,
                             std::vector<CBookmarkInfo>& list, int depth, int maxDepth) {
  // The starting bookmark counts as met from the outset, so a damaged outline that leads back to
  // it ends there.
  SeenBookmarks seen{{bookmark.docWord, bookmark.objWord}};
  try {
    return CollectSections(doc, prefix, bookmark, list, depth, maxDepth, seen);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Makes one group per bookmark section within the two levels, which may come in either order.
// Groups are appended to the plan, which is not cleared here.
bool GroupPagesByBookmarks(const CAcrobatDoc& doc, int levelA, int levelB,
                           std::vector<CGroupOfPageRanges>& plan) {
  if (levelA < 0 || levelB < 0) return false;
  const int minLevel = std::min(levelA, levelB);
  const int maxLevel = std::max(levelA, levelB);
  g_visitCounter = 0;
  std::vector<CBookmarkInfo> sections;
  try {
    if (doc.HostDoc == nullptr) return false;
    PDBookmark root = doc.GetRootBookmark();
    // Collection starts at level 0 whatever minLevel is, because a shallower bookmark also ends
    // the section before it. The levels that are not wanted are filtered out only after the ranges
    // are known.
    if (!CollectBookmarkSections(doc, CString(), root, sections, 0, maxLevel)) return false;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  if (sections.empty()) return true;
  bool inOrder = true;
  for (size_t i = 1; i < sections.size(); ++i) {
    if (sections[i].FirstPage < sections[i - 1].FirstPage) inOrder = false;
  }
  if (!inOrder) {
    std::sort(sections.begin(), sections.end(), [](const CBookmarkInfo& a, const CBookmarkInfo& b) {
      return CompareBookmarkInfoByPage(a, b) < 0;
    });
  }
  const int pageCount = doc.GetPageCount();
  // Each section runs up to the page before the next start, and one that shares its start with the
  // next gets just that page. In 12 pages the starts 0, 4, 4, 9 give 0-3, 4-4, 4-8 and 9-11. Pages
  // before the first start belong to no section.
  for (size_t i = sections.size(); i-- > 0;) {
    const int next = i + 1 == sections.size() ? pageCount : sections[i + 1].FirstPage;
    sections[i].LastPage = next != sections[i].FirstPage ? next - 1 : next;
  }
  for (CBookmarkInfo& section : sections) {
    if (section.Level < minLevel || section.Level > maxLevel) continue;
    const std::int64_t count = static_cast<std::int64_t>(section.LastPage) - section.FirstPage + 1;
    if (section.FirstPage < 0 || section.LastPage < 0 || count < 1) continue;
    CGroupOfPageRanges group;
    group.AddRange(section.FirstPage, static_cast<int>(count), 3);
    group.Filename = PathName(section);
    group.Title = PlainTitle(section);
    plan.push_back(group);
  }
  return true;
}

bool BuildBookmarkPageMap(const CAcrobatDoc& doc, CBookmarkPageMap& map, int levelA, int levelB) {
  if (doc.HostDoc == nullptr) return false;
  const int pageCount = doc.GetPageCount();
  if (pageCount <= 0) return false;
  // Levels below 1 are raised to 1, since the root at level 0 has no entry in the map.
  const int a = std::max(levelA, 1), b = std::max(levelB, 1);
  try {
    if (!AddBookmarksToPageMap(doc, doc.GetRootBookmark(), 0, map, std::min(a, b),
                               std::max(a, b))) {
      return false;
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  // Has to follow the complete walk, as a section's end depends on the other entries.
  return map.ComputeLastPages(pageCount);
}

bool AddBookmarksToPageMap(const CAcrobatDoc& doc, PDBookmark bookmark, int level,
                           CBookmarkPageMap& map, int minLevel, int maxLevel) {
  // Each call starts its own set, so separate calls do not hide bookmarks from one another.
  SeenBookmarks seen{{bookmark.docWord, bookmark.objWord}};
  try {
    return AddToPageMap(doc, bookmark, level, map, minLevel, maxLevel, seen);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool AddBookmarkSectionToGroup(const CAcrobatDoc& doc, PDBookmark bookmark,
                               const CBookmarkPageMap& map, CGroupOfPageRanges& group) {
  (void)doc;
  SeenBookmarks seen{{bookmark.docWord, bookmark.objWord}};
  try {
    // A bookmark without an entry in the map gives no group, and the file name is left untouched.
    if (!AddSections(bookmark, map, group, seen)) return false;
    // The group is named after the bookmark it was built for, not after a descendant.
    const CString title = BlankedTitle(bookmark);
    group.Filename = MakeDocumentFileNameA(title);
    // A title that yields no usable file name still gets one, while a bookmark without a title
    // leaves the name empty.
    if (group.Filename.empty() && !title.empty()) group.Filename = "_";
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  // Ranges were added in the order of the tree, which need not be the order of the pages.
  group.SortRanges();
  return true;
}

bool GroupPagesByBookmarkLevel(const CAcrobatDoc& doc, int level, int minLevel, int maxLevel,
                               std::vector<CGroupOfPageRanges>& plan) {
  // A level outside the mapped span could not have entries, so it is refused before the map is
  // built.
  if (level < minLevel || level > maxLevel) return false;
  CBookmarkPageMap map;
  if (!BuildBookmarkPageMap(doc, map, minLevel, maxLevel)) return false;
  for (const CBookmarkPageMap::Entry& entry : map.Entries()) {
    if (entry.second.Level != level) continue;
    CGroupOfPageRanges group;
    // The group also holds the ranges of mapped descendants, down to maxLevel. The plan is added
    // to in the order of the map's entries.
    if (AddBookmarkSectionToGroup(doc, entry.first, map, group)) plan.push_back(group);
  }
  return true;
}

bool IsBookmarkInPageRanges(const CAcrobatDoc& doc, PDBookmark bookmark,
                            const CGroupOfPageRanges& group, bool recursive) {
  SeenBookmarks seen{{bookmark.docWord, bookmark.objWord}};
  try {
    // A group without ranges matches nothing, so the answer is then false.
    return InPageRanges(doc, bookmark, group, recursive, seen);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}
