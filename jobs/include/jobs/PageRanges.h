#pragma once
// The page-range records: how a range is found by text, one range of pages, and a group of
// ranges (the page list of one output document of a split, a merge or an append). The
// records are values: copies are independent of their source. Page numbers are zero-based
// page indexes; one-based numbers appear only in texts shown to people.

#include <vector>

#include <host/HostTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

#include <common/PageTextQuery.h>

// How a range is found by text or page features instead of by numbers.
class CPageRangeCriteria {
 public:
  // Off, target 1, empty lists and default queries.
  CPageRangeCriteria();

  // Target 2: at least one attribute; target 3: both query patterns set; any other target:
  // the first query's pattern set.
  bool IsDefined() const;

  // "Query " and the kind of search with its patterns or page features, as a sentence for
  // people ("Query Page Range Matching "a" And "b"").
  CStringW GetDescription() const;
  CString GetDescriptionA() const;

  // The cabinet form (the page list is never stored). The writer empties the cabinet first.
  bool SaveToCab(ASCab cab) const;
  // Missing keys give "Enable" off, "ExcludeLastPage" off and "Target" 0 (a single page by
  // the first query). False for more than 100 attributes, a positive attribute count without
  // its "PageAttributeArray", a missing "FirstPageQuery" or "LastPageQuery", or a host error;
  // what was read before stays.
  bool LoadFromCab(ASConstCab cab);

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

  // Computes FirstPage, LastPage, NumActualPages and Step from StartPage, NumPages and
  // Options; odd and even together are cleared from Options (all pages). An empty range
  // keeps its first and last page one-based (last below first) with no pages. Counted from
  // the last page, only NumActualPages (|StartPage - LastPage|) and Step (1) are set. Page
  // numbers beyond the 32-bit range stop at its end instead of wrapping.
  void Resolve();

  // The zero-based position of the page in the range's page order (reversed with kReverse),
  // -1 when the range does not hold it. A range counted from the last page starts at
  // pageCount - FirstPage - 1.
  int GetPositionOfPage(int page, int pageCount) const;
  // The page at a zero-based position, -1 past the range. A range counted from the last page
  // may give a page outside the document: callers treat it as none.
  int GetPageAtPosition(int position, int pageCount) const;

  // This range's first or last page lies within the other's first to last page (a range
  // that encloses the other without an end inside it does not count).
  bool Overlaps(const CRangeOfPages& other) const;

  // "All Pages from 1 to 3 (3 pages)" with its options, after SubTitle; the criteria's
  // description when the criteria is enabled.
  CStringW GetDescription() const;
  CString GetDescriptionA() const;

  // The cabinet form; the writer empties the cabinet first.
  bool SaveToCab(ASCab cab) const;
  // Missing numbers read as 0 (TransparencyLevel 50, WatermarkFontSize 45), texts as empty,
  // WatermarkBehindText on; the resolved values are taken as stored. False without "Query",
  // when the criteria fails to read, or on a host error.
  bool LoadFromCab(ASConstCab cab);
  // The form in a new sub-cabinet under the key; true (false on a host error).
  bool SaveToCabKey(ASCab cab, const char* key) const;
  // Clears the numbers and reads the sub-cabinet under the key; false when it is missing.
  bool LoadFromCabKey(ASConstCab cab, const char* key);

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

  // A range with its defaults, StartPage = start when start >= 0, NumPages = count when
  // count > 0 and the options, resolved and appended.
  void AddRange(int start, int count, ASInt32 options);
  // Appends a copy; its index.
  int Append(const CRangeOfPages& range);
  bool AppendRanges(const std::vector<CRangeOfPages>& ranges);
  // Copies inserted before the index (appended at or past the end); false for a negative
  // index.
  bool InsertRangesAt(int index, const std::vector<CRangeOfPages>& ranges);
  // False when the index is out of bounds.
  bool RemoveRangeAt(int index);

  // The sum of NumPages over the ranges (not of the resolved counts).
  int GetTotalPageCount() const;
  // The zero-based position of the page in the group's page order (ranges in order), -1
  // when no range holds it.
  int GetPositionOfPage(int page, int pageCount) const;
  // The page at a zero-based position of the group's page order, -1 past its end.
  int GetPageAtPosition(int position, int pageCount) const;

  // Joins neighbours with the same options (without kFromLastPage, with the same watermark
  // under kWatermark) where one ends where the next begins.
  void MergeAdjacentRanges();
  // Sorts by first, then last page; of ranges starting on the same page only the one that
  // reaches furthest stays.
  void SortRanges();
  // Removes every range that overlaps a range of the list; true.
  bool RemoveOverlappingRanges(const std::vector<CRangeOfPages>& ranges);
  // Removes every range that overlaps the given one; true.
  bool RemoveRangesOverlapping(const CRangeOfPages& range);

  // "From_3_To_9" (one-based, the first range's first page and the last range's last page);
  // "NoPages" for an empty group.
  CString GetPageSpanName() const;

  // ---- Output options ----
  // True and the value when the key is present.
  bool GetProperty(const char* key, CString& value) const;
  bool HasProperty(const char* key) const;
  // A null value stores the empty text.
  void SetProperty(const char* key, const char* value);
  // Yes/no options: stored as "yes" or "no"; true only for exactly "yes".
  void SetEmailGui(bool on) { SetYesNo("email:gui", on); }
  void SetEmailEnable(bool on) { SetYesNo("email:enable", on); }
  void SetCopyDocProps(bool on) { SetYesNo("docprops:copy", on); }
  void SetOverwriteDocProps(bool on) { SetYesNo("docprops:overwrite", on); }
  bool GetEmailGui() const { return IsYes("email:gui"); }
  bool GetEmailEnable() const { return IsYes("email:enable"); }
  bool GetCopyDocProps() const { return IsYes("docprops:copy"); }
  bool GetOverwriteDocProps() const { return IsYes("docprops:overwrite"); }
  // Texts: the getters tell whether the key is present.
  void SetDocPropAuthor(const char* text) { SetProperty("docprops:author", text); }
  void SetDocPropKeywords(const char* text) { SetProperty("docprops:keywords", text); }
  void SetDocPropSubject(const char* text) { SetProperty("docprops:subject", text); }
  void SetDocPropTitle(const char* text) { SetProperty("docprops:title", text); }
  void SetEmailTo(const char* text) { SetProperty("email:to", text); }
  void SetEmailCc(const char* text) { SetProperty("email:cc", text); }
  void SetEmailBcc(const char* text) { SetProperty("email:bcc", text); }
  void SetEmailOnlyTo(const char* text) { SetProperty("email:onlyto", text); }
  void SetEmailSubject(const char* text) { SetProperty("email:subject", text); }
  void SetEmailBody(const char* text) { SetProperty("email:body", text); }
  bool GetDocPropAuthor(CString& text) const { return GetProperty("docprops:author", text); }
  bool GetDocPropKeywords(CString& text) const { return GetProperty("docprops:keywords", text); }
  bool GetDocPropSubject(CString& text) const { return GetProperty("docprops:subject", text); }
  bool GetDocPropTitle(CString& text) const { return GetProperty("docprops:title", text); }
  bool GetEmailTo(CString& text) const { return GetProperty("email:to", text); }
  bool GetEmailCc(CString& text) const { return GetProperty("email:cc", text); }
  bool GetEmailBcc(CString& text) const { return GetProperty("email:bcc", text); }
  bool GetEmailOnlyTo(CString& text) const { return GetProperty("email:onlyto", text); }
  bool GetEmailSubject(CString& text) const { return GetProperty("email:subject", text); }
  bool GetEmailBody(CString& text) const { return GetProperty("email:body", text); }

  // ---- Cabinet form ----
  // "Filename", "Title", "NumRanges", "Range0" ... and "Properties"; the writer empties the
  // cabinet first.
  bool SaveToCab(ASCab cab) const;
  // Clears the group, then reads it. False for more than 10,000 ranges, a missing or bad
  // "Range%d" (the ranges read before it stay, the properties are not read) or a host
  // error.
  bool LoadFromCab(ASConstCab cab);
  // The form in a new sub-cabinet under the key; true (false on a host error).
  bool SaveToCabKey(ASCab cab, const char* key) const;
  // Clears the group and reads the sub-cabinet under the key when there is one (true
  // without it).
  bool LoadFromCabKey(ASConstCab cab, const char* key);

  std::vector<CRangeOfPages> Ranges;
  CString Filename;
  CString Title;
  // Output options ("docprops:title", "email:to", ...).
  CMapStringToString Properties;

 private:
  void SetYesNo(const char* key, bool on) { SetProperty(key, on ? "yes" : "no"); }
  bool IsYes(const char* key) const;
};

// Over a split plan: the group holding the page and the page's position in it. When the
// group at the incoming groupIndex holds the page it is kept; otherwise groupIndex becomes
// the last group that holds it (-1 for none). True when a group holds the page.
bool FindPageGroup(const std::vector<CGroupOfPageRanges>& groups, int page, int pageCount,
                   int& position, int& groupIndex);

// ---- Page-range descriptions ----
// A list of items split at the separator (double quotes group): page numbers "7", spans
// "1-3" with an optional suffix E (even pages), D (odd pages) or L (from the last page),
// reversed when the second number is smaller ("10-1"), a quoted search text ("'word'" or
// "\"word\"") or a regular expression after "Regex=". Every item appends a range to the
// group. False at the first item that fails, after adding the reasons to the messages;
// ranges of earlier items stay.
bool ParsePageRangeList(CGroupOfPageRanges& group, const CString& description, char separator,
                        CStringArray& messages);
// One item; true when a range was appended.
bool ParsePageRangeDescription(CGroupOfPageRanges& group, const CString& item,
                               CStringArray& messages);
