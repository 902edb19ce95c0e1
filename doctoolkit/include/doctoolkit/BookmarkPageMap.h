#pragma once
// The bookmark page map: for each bookmark, the section of pages that it opens. Entries keep
// the order in which they were first stored (the order of the walk that filled the map).

#include <map>
#include <utility>
#include <vector>

#include <bookmarks/BookmarkTree.h>
#include <host/PDTypes.h>

class CBookmarkPageMap {
 public:
  using Entry = std::pair<PDBookmark, CBookmarkInfo>;

  // Stores the record under the bookmark (replacing an earlier one in its place).
  void SetAt(PDBookmark bookmark, const CBookmarkInfo& info);
  // True and a copy of the record when the bookmark is in the map.
  bool Lookup(PDBookmark bookmark, CBookmarkInfo& info) const;
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  void RemoveAll();
  const std::vector<Entry>& Entries() const { return m_entries; }

  // Every entry's last page: one before the next larger first page of any entry, the page
  // count closing the last section; the first page itself when no larger one follows.
  // False when the map is empty.
  bool ComputeLastPages(int pageCount);

 private:
  std::vector<Entry> m_entries;
  std::map<std::pair<ASUns32, ASUns32>, size_t> m_index;  // bookmark -> entry
};
