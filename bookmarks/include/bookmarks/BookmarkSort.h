#pragma once
// Sorting the children of bookmarks in place, level by level, by title, by target page or
// by a date in the title. The children are relinked in the new order, not made again, so
// their actions, colours and private data stay.
//
// Every order is a strict weak ordering sorted stably: children whose keys are equal keep
// the order they had, also in inverse order, and with the page order the children that
// lead to no page come last in either direction.

#include <host/HostCalls.h>
#include <host/PDTypes.h>
#include <platform/Strings.h>

class CBookmarkSortOptions {
 public:
  enum : ASInt32 { kByTitle = 0, kByPage = 1, kByDateMonthFirst = 2, kByDateDayFirst = 3 };

  ASInt32 Type = kByTitle;
  bool InverseOrder = false;
  bool SortChildren = true;
  bool IgnoreCase = false;
  // Only the children of bookmarks titled Title are sorted (deeper levels are still visited).
  bool UseNameFilter = false;
  bool UsePageNumbers = false;
  // Titles compare in logical order (digit runs by value, case ignored); not stored.
  bool NaturalOrder = true;
  CStringW Title;
  // The level whose bookmarks get their children sorted: 0 the root, 1 top-level bookmarks.
  ASInt32 Level = 0;
};

// The options from the sub-cabinet under the key ("Type", "InverseOrder", "SortChildren",
// "IgnoreCase", "UseNameFilter", "UsePageNumbers", "Level", "Title"), missing keys read as
// their defaults; UsePageNumbers with the title order makes it the page order. False (and
// the defaults with SortChildren off) when the sub-cabinet is missing.
bool LoadBookmarkSortOptions(CBookmarkSortOptions& options, const char* key, ASConstCab parent);
// The options as a new sub-cabinet under the key, replacing an older one.
bool SaveBookmarkSortOptions(const CBookmarkSortOptions& options, const char* key, ASCab parent);

// One child being sorted.
struct CBookmarkSortingRecord {
  PDBookmark Bookmark{0, 0};
  CStringW Title;
  ASInt32 Page = -1;
  ASFixedRect Rect{static_cast<ASFixed>(0x80000000), static_cast<ASFixed>(0x80000000),
                   static_cast<ASFixed>(0x80000000), static_cast<ASFixed>(0x80000000)};
  ASInt32 Year = 0;
  ASInt32 Day = 0;
  ASInt32 Month = 0;
};

// Negative, 0 or positive.
using BookmarkSortCompare = int (*)(const CBookmarkSortingRecord& a,
                                    const CBookmarkSortingRecord& b);
// Case-insensitive, then ordinal for texts that differ only in case.
int CompareSortRecordsByTitle(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b);
// Logical order: digit runs by value, case ignored.
int CompareSortRecordsNatural(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b);
// Year, month, day, then the logical order of the titles.
int CompareSortRecordsByDate(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b);
// Page, then higher on the page first, then further left first. A record without a page
// comes after every record with one; two without are equal.
int CompareSortRecordsByPage(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b);

// A two-digit year: 30 to 99 in the 1900s, 0 to 29 in the 2000s; others unchanged.
ASInt32 ExpandTwoDigitYear(ASInt32 year);

// Sorts by the options' Type; false for an unknown Type or an invalid bookmark.
bool SortBookmarks(PDBookmark bookmark, const CBookmarkSortOptions& options);
bool SortBookmarksByDate(PDBookmark bookmark, const CBookmarkSortOptions& options);
bool SortBookmarksByPage(PDBookmark bookmark, const CBookmarkSortOptions& options);
// The children of the bookmark (where its level and the name filter allow) and of every
// bookmark below it; open states are kept.
bool SortBookmarkTree(PDBookmark bookmark, const CBookmarkSortOptions& options,
                      BookmarkSortCompare compare);
