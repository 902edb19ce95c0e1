#pragma once
// Split plans from a document's structure: groups of a fixed number of pages, one group per
// bookmark section (from a bookmark to the next one), or one group per bookmark of a chosen
// level; and whether a bookmark leads into a group. A plan is a list of groups in output
// order, each the page list of one output document. Page numbers are zero-based; bookmark
// levels count the root as 0 and the top-level bookmarks as 1.
//
// Bookmarks lead to pages through "GoTo" actions and scripts that set "this.pageNum". Every
// walk visits a bookmark once, so a damaged outline whose items lead back to themselves ends.

#include <vector>

#include <bookmarks/BookmarkTree.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/BookmarkPageMap.h>
#include <host/PDTypes.h>
#include <jobs/PageRanges.h>

// Empties the plan and appends a group of one range per pagesPerGroup pages (the last group
// holds what is left). False without a document or for fewer than one page per group (the
// plan is then untouched).
bool GroupPagesByCount(const CAcrobatDoc& doc, std::vector<CGroupOfPageRanges>& plan,
                       int pagesPerGroup, ASInt32 options);

// Appends one group per bookmark of a level between the two levels (either order), its pages
// from the bookmark's page to the page before the next bookmark's page (any level up to the
// larger one); a bookmark sharing its page with the next one gets just that page. Groups are
// in page order, ties in outline order; Filename is the bookmark's path of titles
// ("Part\Chapter"), Title its title. False for a negative level or a host error.
bool GroupPagesByBookmarks(const CAcrobatDoc& doc, int levelA, int levelB,
                           std::vector<CGroupOfPageRanges>& plan);

// Appends one group per bookmark of the level, in outline order, each holding the sections
// of that bookmark and of its mapped descendants; sections end where the next bookmark of
// any level from minLevel to maxLevel begins. Filename is the bookmark's own title made a
// clean file name. False when the level lies outside minLevel..maxLevel or the document has
// no bookmark of those levels that leads to a page.
bool GroupPagesByBookmarkLevel(const CAcrobatDoc& doc, int level, int minLevel, int maxLevel,
                               std::vector<CGroupOfPageRanges>& plan);

// The map of the bookmarks of levels levelA..levelB (raised to at least 1) that lead to a
// page, with their last pages. False without pages, without such bookmarks or on a host
// error.
bool BuildBookmarkPageMap(const CAcrobatDoc& doc, CBookmarkPageMap& map, int levelA, int levelB);

// The walk behind GroupPagesByBookmarks: records the bookmark (when it leads to a page) with
// its level (depth), visit number, path name and title, then walks its children unless
// depth >= maxDepth. Visit numbers continue from the previous walk; GroupPagesByBookmarks
// starts them at 0. False on a host error.
bool CollectBookmarkSections(const CAcrobatDoc& doc, const CString& prefix, PDBookmark bookmark,
                             std::vector<CBookmarkInfo>& list, int depth, int maxDepth);

// The walk behind BuildBookmarkPageMap: maps the bookmark when level lies in
// minLevel..maxLevel (never level 0) and it leads to a page, then its children while
// level < maxLevel. False on a host error.
bool AddBookmarksToPageMap(const CAcrobatDoc& doc, PDBookmark bookmark, int level,
                           CBookmarkPageMap& map, int minLevel, int maxLevel);

// Adds the mapped section of the bookmark and those of its mapped descendants to the group,
// sorted, and names the group after the bookmark. False when the bookmark is not mapped.
bool AddBookmarkSectionToGroup(const CAcrobatDoc& doc, PDBookmark bookmark,
                               const CBookmarkPageMap& map, CGroupOfPageRanges& group);

// Order by first page, then visit number: -1, 0 or 1.
int CompareBookmarkInfoByPage(const CBookmarkInfo& a, const CBookmarkInfo& b);

// The bookmark leads to a page within a range of the group; with `recursive`, or one of its
// descendants does.
bool IsBookmarkInPageRanges(const CAcrobatDoc& doc, PDBookmark bookmark,
                            const CGroupOfPageRanges& group, bool recursive);
