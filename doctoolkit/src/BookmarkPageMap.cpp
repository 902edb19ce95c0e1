/*
 * Keeps page information for bookmarks in a list in insertion order, with an index from the two
 * words of a bookmark handle to its place in that list. The first pages must be stored before the
 * last pages are computed, since each last page follows from the first pages of the others.
 */
#include <doctoolkit/BookmarkPageMap.h>

#include <algorithm>
#include <cstdint>

namespace {

std::pair<ASUns32, ASUns32> Key(PDBookmark bookmark) {
  return {bookmark.docWord, bookmark.objWord};
}

}  // namespace

void CBookmarkPageMap::SetAt(PDBookmark bookmark, const CBookmarkInfo& info) {
  // The size taken before the append is the new entry's place; for a known bookmark emplace
  // changes nothing and yields the old place.
  const auto [it, added] = m_index.emplace(Key(bookmark), m_entries.size());
  if (added) {
    m_entries.emplace_back(bookmark, info);
  } else {
    m_entries[it->second].second = info;
  }
}

bool CBookmarkPageMap::Lookup(PDBookmark bookmark, CBookmarkInfo& info) const {
  const auto it = m_index.find(Key(bookmark));
  if (it == m_index.end()) return false;
  info = m_entries[it->second].second;
  return true;
}

void CBookmarkPageMap::RemoveAll() {
  m_entries.clear();
  m_index.clear();
}

// An entry ends just before the next greater first page. First pages 0, 3 and 3 in 10 pages give
// last pages 2, 9 and 9. A first page of -1 becomes the largest unsigned number, has nothing above
// it and keeps -1 as its last page.
bool CBookmarkPageMap::ComputeLastPages(int pageCount) {
  if (m_entries.empty()) return false;
  // The first pages and the closing boundary, compared as unsigned 32-bit numbers.
  std::vector<std::uint32_t> bounds;
  bounds.reserve(m_entries.size() + 1);
  for (const Entry& entry : m_entries)
    bounds.push_back(static_cast<std::uint32_t>(entry.second.FirstPage));
  bounds.push_back(static_cast<std::uint32_t>(pageCount));
  std::sort(bounds.begin(), bounds.end());
  for (Entry& entry : m_entries) {
    const std::uint32_t first = static_cast<std::uint32_t>(entry.second.FirstPage);
    const auto next = std::upper_bound(bounds.begin(), bounds.end(), first);
    entry.second.LastPage =
        next == bounds.end() ? entry.second.FirstPage : static_cast<ASInt32>(*next) - 1;
  }
  return true;
}
