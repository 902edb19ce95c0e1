#pragma once
// The page-range records: how a range is found by text, one range of pages, and a group of
// ranges (the page list of one output document of a split, a merge or an append). The
// records are values: copies are independent of their source.

#include <host/HostTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

#include <common/PageTextQuery.h>

// How a range is found by text or page features instead of by numbers.
class CPageRangeCriteria {
 public:
  // Off, target 1, empty lists and default queries.
  CPageRangeCriteria();

  bool Enable;
  // 1 the pages matching FirstPageQuery, 2 the pages holding a feature of the attribute
  // list, 3 the run from the page matching FirstPageQuery to the one matching LastPageQuery,
  // any other value a single page matching FirstPageQuery.
  ASInt32 Target;
  std::vector<ASInt32> PageList;  // filled by the resolution; never stored
  CPageTextQuery FirstPageQuery;
  CPageTextQuery LastPageQuery;
  bool ExcludeLastPage;
  CDWordArray PageAttributeArray;
};

// One run of pages.
class CRangeOfPages {
 public:
  enum : ASInt32 {
    kOddPages = 0x1,
    kEvenPages = 0x2,
    kReverse = 0x4,
    kWatermark = 0x8,
    kFromLastPage = 0x10,
  };

  // Empty strings, default criteria, the numbers cleared and the defaults set.
  CRangeOfPages();

  // StartPage, NumPages, Options and the four resolved values become 0.
  void Clear();
  // TransparencyLevel 50, WatermarkBehindText on, WatermarkFontSize 45,
  // PadToEvenNumberOfPages off.
  void SetDefaults();

  ASInt32 StartPage;
  ASInt32 NumPages;
  ASInt32 Options;
  CString Watermark;
  ASInt32 TransparencyLevel;
  bool WatermarkBehindText;
  ASInt32 WatermarkFontSize;
  CString SubTitle;
  CPageRangeCriteria Query;
  bool PadToEvenNumberOfPages;
  // Resolved values: zero-based first and last page (inclusive), the number of pages and
  // the step (1 or 2).
  ASInt32 FirstPage;
  ASInt32 LastPage;
  ASInt32 NumActualPages;
  ASInt32 Step;
};

// The page list of one output document.
class CGroupOfPageRanges {
 public:
  CGroupOfPageRanges();

  // Removes every range and empties Filename and Title; Properties stay.
  void Clear();

  std::vector<CRangeOfPages> Ranges;
  CString Filename;
  CString Title;
  // Output options ("docprops:title", "email:to", ...).
  CMapStringToString Properties;
};
