#pragma once
// Extracting pages into a new document: chosen pages with the bookmarks that lead to them,
// the pages that bookmarks (all, or those of given titles) lead to, and the pages that hold
// given texts, saved as a file beside the document or in a chosen folder.
//
// Page numbers are zero-based. A page map has the source pages as keys; the extraction
// rewrites each value to the page's index in the new document, and leaves the value of a
// page it did not copy (cancelled before it, or refused by the host) as it was.

#include <cstdint>
#include <map>
#include <set>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/ToolkitSettings.h>
#include <host/PDTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// The source pages that are keys of the map, in page order, into the target, which is made
// a new empty document first; then the bookmarks that lead to them and the document's
// properties, and the target opens with its bookmarks panel. The host's cancel procedure is
// asked before each source page: a cancel registers "Processing has been canceled by user."
// with the host and keeps what was copied. True when the target got pages (also for an empty
// map, which leaves the target alone); false without a source document.
bool ExtractPages(CAcrobatDoc& source, CAcrobatDoc& target, std::map<int, int>& pageMap,
                  bool showProgress);
// The listed pages (in page order, each once) as ExtractPages.
bool ExtractPageList(CAcrobatDoc& source, CAcrobatDoc& target, const CDWordArray& pages,
                     bool showProgress);

// Copies the children of `sourceParent` under `targetParent`: a bookmark that leads to a page
// of the map comes with its subtree (each child judged the same way), its destination moved
// to the page's new index; one that leads to a page not in the map goes with its whole
// subtree; a bookmark that leads to no page is kept only for its children. Always true.
bool CopyBookmarksForExtractedPages(CAcrobatDoc& source, CAcrobatDoc& target,
                                    const std::map<int, int>& pageMap, PDBookmark targetParent,
                                    PDBookmark sourceParent);
// One bookmark (no children) as the last child of `targetParent`, a "GoTo" destination moved
// by `offset` pages; the new bookmark (the null bookmark when none could be made).
PDBookmark CopyExtractedBookmarkItem(PDBookmark bookmark, PDBookmark targetParent, int offset,
                                     CAcrobatDoc& source, CAcrobatDoc& target);

// What CollectBookmarkPagesProc gathers: the titles asked for (lower-cased and trimmed; empty:
// every bookmark) and the pages the chosen bookmarks lead to (page -> 1).
class CBookmarkPageCollector {
 public:
  explicit CBookmarkPageCollector(const CAcrobatDoc& source) : Source(&source) {}

  const CAcrobatDoc* Source;
  std::int32_t BookmarkCount = 0;  // bookmarks taken
  std::set<CStringW> Titles;
  std::map<int, int> Pages;
};
// Takes the page of a bookmark whose title (control characters made blanks, lower-cased,
// trimmed) is in the collector's title set, or of every bookmark when the set is empty. Always
// true (the walk goes on).
bool CollectBookmarkPagesProc(PDBookmark bookmark, void* collector);
// The pages the bookmarks lead to (only each bookmark's own page, not its section) as
// ExtractPages. With `useTitles` only bookmarks of the titles given count (compared without
// case and surrounding blanks; blank titles are passed over). False without a document or
// without bookmarks.
bool ExtractBookmarkedPages(CAcrobatDoc& source, CAcrobatDoc& target, bool useTitles,
                            const CStringArrayW& titles);

// The pages that hold any line of the settings' SearchList, extracted and saved as
// "<Prefix><file name><Suffix>.pdf" in OutputFolder (the document's folder when empty), made
// unique as "NAME (n).pdf" unless OverwriteExistingFiles. With DeleteExtractedPages the pages
// written out are deleted from the document (or made placeholder pages with ReplaceWithStub),
// only once the file is saved. `count` is the number of pages saved. True, with nothing saved,
// when no page holds the texts. A cancel answers false and leaves the document every page:
// one before any page was copied saves nothing; a later one saves the pages copied until
// then, counts them and names the file in a message of the document. False also when the
// search fails, no page could be copied, the file cannot be named or saved, or the host
// raised.
bool ExtractPagesWithText(CAcrobatDoc& doc, const CExtractByTextSettings& settings, int& count);
