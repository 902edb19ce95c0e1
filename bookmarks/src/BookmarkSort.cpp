/*
 * Sorts the children of bookmarks by title, page or date, and loads and saves the options for it
 * in a host cabinet. SortBookmarks picks a comparison from the option type, SortBookmarkTree
 * compiles the date pattern, and SortLevel walks down the tree. At each bookmark with children
 * SortLevel reads them into records, sorts the records if the level and name filter allow it, and
 * relinks the children in the new order. The comparisons see just the records, so the keys must be
 * filled in before the sort starts.
 */
#include <bookmarks/BookmarkSort.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <bookmarks/BookmarkStructure.h>
#include <bookmarks/BookmarkTree.h>
#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/RegularExpression.h>
#include <common/StringUtils.h>
#include <common/TextCompare.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// Narrows a comparison result to -1, 0 or 1.
int Sign(long long value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// The page and view rectangle of a "GoTo" bookmark's destination, resolved in the
// bookmark's own document; false when it has none.
bool DestinationPageAndRect(PDBookmark bookmark, ASInt32& page, ASFixedRect& rect) {
  if (!IsGoToBookmark(bookmark)) return false;
  try {
    PDDoc doc = GetBookmarkDocument(bookmark);
    PDAction action = PDBookmarkGetAction(bookmark);
    if (doc == nullptr || !PDActionIsValid(action)) return false;
    PDViewDest dest = PDViewDestResolve(PDActionGetDest(action), doc);
    if (!PDViewDestIsValid(dest)) return false;
    PDViewDestGetAttr(dest, &page, nullptr, &rect, nullptr);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Leaves the date fields of the record as they were when the title holds no date. "03/04/21" gives
// day 3, month 4 with `dayFirst` and month 3, day 4 without it; the year is 2021 in both cases.
// The numbers are not checked against a calendar.
void ReadDate(const CRegularExpression& pattern, const CStringW& title, bool dayFirst,
              CBookmarkSortingRecord& record) {
  CStringArray groups;
  if (!pattern.GetSubMatches(qs::platform::Utf16ToUtf8(title), 0, groups) || groups.size() < 3)
    return;
  const ASInt32 first = std::atoi(groups[0].c_str());
  const ASInt32 second = std::atoi(groups[1].c_str());
  record.Year = ExpandTwoDigitYear(std::atoi(groups[2].c_str()));
  record.Month = dayFirst ? second : first;
  record.Day = dayFirst ? first : second;
}

}  // namespace

bool LoadBookmarkSortOptions(CBookmarkSortOptions& options, const char* key, ASConstCab parent) {
  try {
    ASConstCab cab = parent != nullptr && key != nullptr ? ASCabGetCab(parent, key) : nullptr;
    // With no stored cabinet the caller still gets usable defaults, and false tells it that
    // nothing was loaded.
    if (cab == nullptr) {
      const bool natural = true;
      options = CBookmarkSortOptions();
      options.SortChildren = false;
      options.NaturalOrder = natural;
      return false;
    }
    options.Type = ASCabGetInt(cab, "Type", 0);
    options.InverseOrder = ASCabGetBool(cab, "InverseOrder", false);
    options.SortChildren = ASCabGetBool(cab, "SortChildren", true);
    options.IgnoreCase = ASCabGetBool(cab, "IgnoreCase", false);
    options.UseNameFilter = ASCabGetBool(cab, "UseNameFilter", false);
    options.UsePageNumbers = ASCabGetBool(cab, "UsePageNumbers", false);
    options.Level = ASCabGetInt(cab, "Level", 0);
    CabGetText(options.Title, "Title", cab, u"");
    // The page flag changes the type just when the type is by title; a stored date type wins over
    // it.
    if (options.UsePageNumbers && options.Type == CBookmarkSortOptions::kByTitle)
      options.Type = CBookmarkSortOptions::kByPage;
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Builds a complete cabinet before attaching it, so a host error while the values are written
// leaves `parent` without a half-filled entry.
bool SaveBookmarkSortOptions(const CBookmarkSortOptions& options, const char* key, ASCab parent) {
  if (parent == nullptr || key == nullptr) return false;
  ASCab cab = nullptr;
  try {
    cab = ASCabNew();
    if (cab == nullptr) return false;
    ASCabPutInt(cab, "Type", options.Type);
    ASCabPutBool(cab, "InverseOrder", options.InverseOrder);
    ASCabPutBool(cab, "SortChildren", options.SortChildren);
    ASCabPutBool(cab, "IgnoreCase", options.IgnoreCase);
    ASCabPutBool(cab, "UseNameFilter", options.UseNameFilter);
    ASCabPutBool(cab, "UsePageNumbers", options.UsePageNumbers);
    ASCabPutInt(cab, "Level", options.Level);
    CabPutText("Title", cab, options.Title);
    ASCab stored = cab;
    // Cleared before the handover, so that the handler below cannot destroy a cabinet that the
    // parent may already own.
    cab = nullptr;
    ASCabPutCab(parent, key, stored);  // the parent takes the cabinet over
    return true;
  } catch (const HostError& e) {
    if (cab != nullptr) ASCabDestroy(cab);
    RethrowIfFatal(e);
    return false;
  }
}

// Case decides only between titles that are otherwise equal, so "a" and "A" still get a fixed
// order.
int CompareSortRecordsByTitle(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b) {
  const int caseless = CompareNoCaseInvariantW(a.Title.c_str(), b.Title.c_str());
  if (caseless != 0) return caseless;
  return Sign(a.Title.compare(b.Title));
}

int CompareSortRecordsNatural(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b) {
  return CompareLogicalW(a.Title, b.Title);
}

// Compares year, then month, then day; records with the same date fall back to the natural order
// of their titles.
int CompareSortRecordsByDate(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b) {
  if (a.Year != b.Year) return a.Year < b.Year ? -1 : 1;
  if (a.Month != b.Month) return a.Month < b.Month ? -1 : 1;
  if (a.Day != b.Day) return a.Day < b.Day ? -1 : 1;
  return CompareSortRecordsNatural(a, b);
}

// Records without a page come after those with one and are equal among themselves. On one page the
// larger top comes first, since PDF coordinates grow upwards: top 700 goes before top 300. Equal
// tops are ordered from left to right.
int CompareSortRecordsByPage(const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b) {
  const bool aMissing = a.Page < 0, bMissing = b.Page < 0;
  if (aMissing || bMissing) return aMissing == bMissing ? 0 : aMissing ? 1 : -1;
  if (a.Page != b.Page) return a.Page < b.Page ? -1 : 1;
  if (a.Rect.top != b.Rect.top) return a.Rect.top > b.Rect.top ? -1 : 1;
  if (a.Rect.left != b.Rect.left) return a.Rect.left < b.Rect.left ? -1 : 1;
  return 0;
}

// The pivot is 30: 29 becomes 2029, 30 becomes 1930 and 99 becomes 1999. Negative years and years
// from 100 up are returned as they are.
ASInt32 ExpandTwoDigitYear(ASInt32 year) {
  if (year < 0 || year >= 100) return year;
  return year >= 30 ? 1900 + year : 2000 + year;
}

bool SortBookmarks(PDBookmark bookmark, const CBookmarkSortOptions& options) {
  switch (options.Type) {
    case CBookmarkSortOptions::kByTitle:
      return SortBookmarkTree(
          bookmark, options,
          options.NaturalOrder ? CompareSortRecordsNatural : CompareSortRecordsByTitle);
    case CBookmarkSortOptions::kByPage:
      return SortBookmarksByPage(bookmark, options);
    case CBookmarkSortOptions::kByDateMonthFirst:
    case CBookmarkSortOptions::kByDateDayFirst:
      return SortBookmarksByDate(bookmark, options);
    default:
      return false;
  }
}

// `options.Type` must be one of the two date types: SortLevel fills the date fields by that type,
// not by the comparison it is given.
bool SortBookmarksByDate(PDBookmark bookmark, const CBookmarkSortOptions& options) {
  SortBookmarkTree(bookmark, options, CompareSortRecordsByDate);
  return true;
}

// `options.Type` must be by page here, or SortLevel does not read the destinations that the
// comparison needs.
bool SortBookmarksByPage(PDBookmark bookmark, const CBookmarkSortOptions& options) {
  SortBookmarkTree(bookmark, options, CompareSortRecordsByPage);
  return true;
}

namespace {

// Handles the children of one bookmark and then calls itself for each child. A bookmark that is
// not to be sorted is still passed through, because deeper levels may qualify.
bool SortLevel(PDBookmark bookmark, const CBookmarkSortOptions& options,
               BookmarkSortCompare compare, const CRegularExpression& datePattern, int depth) {
  if (!IsBookmarkValid(bookmark)) return false;
  std::vector<PDBookmark> children;
  CollectBookmarkChildren(bookmark, children);
  if (children.empty()) return true;
  try {
    bool filterPassed = true;
    if (options.UseNameFilter) {
      CStringW title;
      GetBookmarkTitleW(bookmark, title);
      // The filter needs an exact match with the parent's title, case included, as IgnoreCase
      // alters just the children's records. It decides about this parent's children alone.
      filterPassed = title == options.Title;
    }
    // Read before the children are taken out, because unlinking and adding children can change the
    // open state.
    const bool open = PDBookmarkIsOpen(bookmark);

    std::vector<CBookmarkSortingRecord> records;
    records.reserve(children.size());
    for (const PDBookmark& child : children) {
      CBookmarkSortingRecord record;
      record.Bookmark = child;
      GetBookmarkTitleW(child, record.Title);
      // Lowers the key in the record; the bookmark keeps its own title.
      if (options.IgnoreCase) MakeLowerInvariant(record.Title);
      switch (options.Type) {
        case CBookmarkSortOptions::kByPage:
          // A failed lookup may leave the page unset or partly read, so -1 marks the record as
          // leading nowhere.
          if (!DestinationPageAndRect(child, record.Page, record.Rect)) record.Page = -1;
          break;
        case CBookmarkSortOptions::kByDateMonthFirst:
        case CBookmarkSortOptions::kByDateDayFirst:
          ReadDate(datePattern, record.Title, options.Type == CBookmarkSortOptions::kByDateDayFirst,
                   record);
          break;
        default:
          break;
      }
      records.push_back(record);
    }

    const int level = GetBookmarkLevel(bookmark);
    // The level is that of the parent. With Level 1, the children of level 1 bookmarks are sorted;
    // SortChildren adds those of levels 2, 3 and deeper, while level 0 is left alone.
    const bool sortHere =
        filterPassed && (level == options.Level || (level > options.Level && options.SortChildren));
    if (sortHere) {
      // Stable, so that equal keys keep their order; in inverse order the comparison is
      // turned round rather than the result reversed, for the same reason. Records that
      // lead to no page stay last either way.
      const bool byPage = compare == CompareSortRecordsByPage;
      std::stable_sort(records.begin(), records.end(),
                       [&](const CBookmarkSortingRecord& a, const CBookmarkSortingRecord& b) {
                         // Settled before InverseOrder is looked at: when just one of the two has
                         // no page, the one with a page goes first.
                         if (byPage && (a.Page < 0) != (b.Page < 0)) return b.Page < 0;
                         const int order = compare(a, b);
                         // Equal records give false in both directions, as std::stable_sort
                         // requires of its comparison.
                         return options.InverseOrder ? order > 0 : order < 0;
                       });
      // All children are unlinked before the first goes back, so the new chain is built under an
      // empty parent. `children` was not empty, so there is a front record.
      for (const CBookmarkSortingRecord& record : records) PDBookmarkUnlink(record.Bookmark);
      PDBookmarkAddChild(bookmark, records.front().Bookmark);
      for (size_t i = 1; i < records.size(); ++i)
        PDBookmarkAddNext(records[i - 1].Bookmark, records[i].Bookmark);
      PDBookmarkSetOpen(bookmark, open);
    }
    // The limit bounds the recursion on very deep or circular trees; bookmarks below it keep their
    // order.
    if (depth < 4096)
      for (const CBookmarkSortingRecord& record : records)
        SortLevel(record.Bookmark, options, compare, datePattern, depth + 1);
    PDBookmarkSetOpen(bookmark, open);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

}  // namespace

// The pattern is compiled once here and shared by every level. It takes one or two digits, again
// one or two, then two to four, parted by a slash, hyphen or dot, as in "Report 3-4-2021".
bool SortBookmarkTree(PDBookmark bookmark, const CBookmarkSortOptions& options,
                      BookmarkSortCompare compare) {
  if (!IsBookmarkValid(bookmark) || compare == nullptr) return false;
  CRegularExpression datePattern;
  if (!datePattern.CompileNoCase("\\b(\\d{1,2})[/\\-.](\\d{1,2})[/\\-.](\\d{2,4})\\b"))
    return false;
  return SortLevel(bookmark, options, compare, datePattern, 0);
}
