/*
 * Works out which pages a range covers and lets groups of ranges be searched, edited, merged and
 * sorted. Resolve turns the request in StartPage, NumPages and Options into FirstPage, LastPage,
 * NumActualPages and Step, and the position lookups, the sorting and the span name read those
 * results. AddRange resolves a range before storing it, while Append and InsertRangesAt take
 * ranges as they are, so whoever changes a request must call Resolve before relying on positions.
 * Pages and positions count from 0, a group's positions run through its ranges in list order, and
 * -1 means not found.
 */
#include <jobs/PageRanges.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include <common/StringUtils.h>

namespace {

// Page arithmetic runs in 64 bits; what is stored stops at the ends of the 32-bit range.
ASInt32 Clamp32(std::int64_t value) {
  return static_cast<ASInt32>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// The first and last page of a range as the position arithmetic reads them.
void RangeBounds(const CRangeOfPages& range, int pageCount, std::int64_t& lo, std::int64_t& hi) {
  if ((range.Options & CRangeOfPages::kFromLastPage) != 0) {
    // FirstPage counts back from the end of the document here: with 10 pages and FirstPage 2, lo
    // is 7. The bounds therefore depend on pageCount, which the other branch ignores.
    lo = static_cast<std::int64_t>(pageCount) - range.FirstPage - 1;
    if (lo < 0 || lo >= pageCount) lo = -1;
    hi = range.NumActualPages + lo - 1;
  } else {
    lo = range.FirstPage;
    hi = range.LastPage;
  }
}

}  // namespace

// ---- CPageRangeCriteria ----

CPageRangeCriteria::CPageRangeCriteria() : Enable(false), Target(1), ExcludeLastPage(false) {}

// Tells whether the data its target needs is there: attributes for 2, both patterns for 3, the
// first pattern otherwise. Enable is not consulted.
bool CPageRangeCriteria::IsDefined() const {
  if (Target == 2) return !PageAttributeArray.empty();
  if (Target == 3) return !FirstPageQuery.Pattern.empty() && !LastPageQuery.Pattern.empty();
  return !FirstPageQuery.Pattern.empty();
}

// ---- CRangeOfPages ----

CRangeOfPages::CRangeOfPages()
    : StartPage(0),
      NumPages(0),
      Options(0),
      TransparencyLevel(0),
      WatermarkBehindText(false),
      WatermarkFontSize(0),
      PadToEvenNumberOfPages(false),
      FirstPage(0),
      LastPage(0),
      NumActualPages(0),
      Step(0) {
  Clear();
  SetDefaults();
}

// Resets only the numbers and the options. The texts, the query and the watermark settings stay,
// and MergeAdjacentRanges relies on that when it rebuilds a range in place.
void CRangeOfPages::Clear() {
  StartPage = 0;
  NumPages = 0;
  Options = 0;
  FirstPage = 0;
  LastPage = 0;
  NumActualPages = 0;
  Step = 0;
}

void CRangeOfPages::SetDefaults() {
  TransparencyLevel = 50;
  WatermarkBehindText = true;
  WatermarkFontSize = 45;
  PadToEvenNumberOfPages = false;
}

void CRangeOfPages::Resolve() {
  const std::int64_t start = StartPage;
  // This branch reads LastPage and leaves FirstPage and LastPage as they are, so both must hold
  // their values before the call.
  if ((Options & kFromLastPage) != 0) {
    NumActualPages = Clamp32(std::llabs(start - LastPage));
    Step = 1;
    return;
  }
  // Odd and even together are all pages. The bits are removed from the stored options, so later
  // tests and the comparison in MergeAdjacentRanges see a plain range.
  if ((Options & (kOddPages | kEvenPages)) == (kOddPages | kEvenPages)) {
    Options &= ~(kOddPages | kEvenPages);
  }
  // One-based numbers from here on.
  std::int64_t first = start + 1;
  std::int64_t step = 1;
  if ((Options & kEvenPages) != 0) {
    // Moves up to the next page of the wanted kind, which may already lie past the end of the
    // range.
    if (first % 2 != 0) ++first;
    step = 2;
  } else if ((Options & kOddPages) != 0) {
    if (first % 2 == 0) ++first;
    step = 2;
  }
  // No page lies past the largest integer: the last one-based number stops there.
  const std::int64_t last = std::min<std::int64_t>(start + NumPages, INT32_MAX);
  Step = static_cast<ASInt32>(step);
  // Nothing is left, for example when only page 5 is asked for with even pages: first is 6 and
  // last is 5. The stored bounds are then 5 and 4, the wrong way round, so GetPositionOfPage
  // matches no page.
  if (last < first) {
    FirstPage = Clamp32(first);
    LastPage = Clamp32(last);
    NumActualPages = 0;
    return;
  }
  // Drops the tail that the step does not reach, so that LastPage is itself a wanted page. Odd
  // pages with StartPage 0 and NumPages 10: first 1, last 10, rest 1, so FirstPage is 0, LastPage
  // 8 and the count (2 + 8 - 0) / 2 = 5.
  const std::int64_t rest = (last - first) % step;
  const std::int64_t firstPage = first - 1;
  const std::int64_t lastPage = last - rest - 1;
  FirstPage = Clamp32(firstPage);
  LastPage = Clamp32(lastPage);
  NumActualPages = Clamp32((step + lastPage - firstPage) / step);
}

int CRangeOfPages::GetPositionOfPage(int page, int pageCount) const {
  // Step is 0 until Resolve has run or a saved range has been loaded. Besides reporting no
  // position, this keeps the remainder and division below from dividing by zero.
  if (Step <= 0) return -1;
  std::int64_t lo = 0, hi = 0;
  RangeBounds(*this, pageCount, lo, hi);
  if (page < lo || page > hi) return -1;
  // A reversed range counts from its last page. With bounds 0 and 8 and Step 2, page 6 is at
  // position 3, or at position 1 when reversed; page 5 is not on the step and gives -1.
  const std::int64_t offset = (Options & kReverse) != 0 ? hi - page : page - lo;
  if (offset % Step != 0) return -1;
  return Clamp32(offset / Step);
}

int CRangeOfPages::GetPageAtPosition(int position, int pageCount) const {
  if (Step <= 0) return -1;
  if (position < 0 || position >= NumActualPages) return -1;
  std::int64_t lo = 0, hi = 0;
  RangeBounds(*this, pageCount, lo, hi);
  const std::int64_t offset = static_cast<std::int64_t>(position) * Step;
  // The inverse of GetPositionOfPage. Counting down from hi meets the same pages as counting up
  // from lo because Resolve ends the range on a wanted page.
  return Clamp32((Options & kReverse) != 0 ? hi - offset : lo + offset);
}

bool CRangeOfPages::Overlaps(const CRangeOfPages& other) const {
  return (FirstPage >= other.FirstPage && FirstPage <= other.LastPage) ||
         (LastPage >= other.FirstPage && LastPage <= other.LastPage);
}

// ---- CGroupOfPageRanges ----

CGroupOfPageRanges::CGroupOfPageRanges() = default;

void CGroupOfPageRanges::Clear() {
  Ranges.clear();
  Filename.clear();
  Title.clear();
}

void CGroupOfPageRanges::AddRange(int start, int count, ASInt32 options) {
  CRangeOfPages range;
  range.SetDefaults();
  range.Clear();
  // A negative start is treated as page 0, and a count of 0 or less leaves the range empty. The
  // empty range is still appended.
  if (start >= 0) range.StartPage = start;
  if (count > 0) range.NumPages = count;
  range.Options = options;
  range.Resolve();
  Append(range);
}

int CGroupOfPageRanges::Append(const CRangeOfPages& range) {
  Ranges.push_back(range);
  return static_cast<int>(Ranges.size()) - 1;
}

bool CGroupOfPageRanges::AppendRanges(const std::vector<CRangeOfPages>& ranges) {
  // A copy first: the list may be this group's own.
  const std::vector<CRangeOfPages> copies(ranges);
  Ranges.insert(Ranges.end(), copies.begin(), copies.end());
  return true;
}

bool CGroupOfPageRanges::InsertRangesAt(int index, const std::vector<CRangeOfPages>& ranges) {
  if (index < 0) return false;
  // Copied for the same reason as in AppendRanges: growing the list would invalidate a source that
  // is the list itself.
  const std::vector<CRangeOfPages> copies(ranges);
  // An index beyond the end appends instead of failing.
  const size_t at = std::min(static_cast<size_t>(index), Ranges.size());
  Ranges.insert(Ranges.begin() + static_cast<std::ptrdiff_t>(at), copies.begin(), copies.end());
  return true;
}

bool CGroupOfPageRanges::RemoveRangeAt(int index) {
  if (index < 0 || static_cast<size_t>(index) >= Ranges.size()) return false;
  Ranges.erase(Ranges.begin() + index);
  return true;
}

// Adds up the pages asked for, not those left after the odd or even choice: an odd range with
// NumPages 10 counts 10 although it resolves to 5 pages.
int CGroupOfPageRanges::GetTotalPageCount() const {
  std::int64_t total = 0;
  for (const CRangeOfPages& range : Ranges) total += range.NumPages;
  return Clamp32(total);
}

int CGroupOfPageRanges::GetPositionOfPage(int page, int pageCount) const {
  std::int64_t before = 0;
  // The first range holding the page wins, so a page listed twice reports its earlier position.
  // With ranges of 5 and 3 pages, the second page of the second range is at position 6.
  for (const CRangeOfPages& range : Ranges) {
    const int position = range.GetPositionOfPage(page, pageCount);
    if (position >= 0) return Clamp32(before + position);
    before += range.NumActualPages;
  }
  return -1;
}

int CGroupOfPageRanges::GetPageAtPosition(int position, int pageCount) const {
  std::int64_t remaining = position;
  for (const CRangeOfPages& range : Ranges) {
    if (remaining < 0) return -1;
    // A range that does not reach the position returns -1, and its page count is taken off before
    // the next one is asked. With ranges of 5 and 3 pages, position 6 becomes position 1 of the
    // second.
    const int page = range.GetPageAtPosition(static_cast<int>(remaining), pageCount);
    if (page >= 0) return page;
    remaining -= range.NumActualPages;
  }
  return -1;
}

// Joins neighbours in list order when the second starts where the first ends: 0 with 5 pages and 5
// with 3 pages become 0 with 8 pages. The index does not move after a join, so the longer range is
// tried against its new neighbour too.
void CGroupOfPageRanges::MergeAdjacentRanges() {
  size_t i = 1;
  while (i < Ranges.size()) {
    CRangeOfPages& previous = Ranges[i - 1];
    const CRangeOfPages& next = Ranges[i];
    const bool sameOptions =
        previous.Options == next.Options && (next.Options & CRangeOfPages::kFromLastPage) == 0;
    // Watermark texts matter only when the option is set; the options already have to be equal.
    const bool sameWatermark =
        (previous.Options & CRangeOfPages::kWatermark) == 0 || previous.Watermark == next.Watermark;
    const std::int64_t count = static_cast<std::int64_t>(previous.NumPages) + next.NumPages;
    if (!sameOptions || !sameWatermark ||
        static_cast<std::int64_t>(previous.StartPage) + previous.NumPages != next.StartPage ||
        count > INT32_MAX) {
      ++i;
      continue;
    }
    // Clear wipes the start and options, so they are saved first, as count was. What Clear keeps,
    // such as the subtitle and the query, comes from the earlier range.
    const ASInt32 start = previous.StartPage;
    const ASInt32 options = previous.Options;
    previous.Clear();
    if (start >= 0) previous.StartPage = start;
    if (count > 0) previous.NumPages = static_cast<ASInt32>(count);
    previous.Options = options;
    previous.Resolve();
    // The erase comes last because it shifts the elements that next refers to.
    Ranges.erase(Ranges.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void CGroupOfPageRanges::SortRanges() {
  std::stable_sort(Ranges.begin(), Ranges.end(),
                   [](const CRangeOfPages& a, const CRangeOfPages& b) {
                     if (a.FirstPage != b.FirstPage) return a.FirstPage < b.FirstPage;
                     return a.LastPage < b.LastPage;
                   });
  size_t i = 0;
  while (i + 1 < Ranges.size()) {
    // Of ranges with the same first page the earlier is erased, which keeps the one with the
    // greatest LastPage: (0,2), (0,5), (3,4) become (0,5), (3,4). Between equal bounds the stable
    // sort makes the one added last survive.
    if (Ranges[i].FirstPage == Ranges[i + 1].FirstPage) {
      Ranges.erase(Ranges.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

bool CGroupOfPageRanges::RemoveOverlappingRanges(const std::vector<CRangeOfPages>& ranges) {
  // A copy: the list may be this group's own.
  const std::vector<CRangeOfPages> others(ranges);
  // Walking backwards means an erase moves only elements that have already been checked. The same
  // holds in RemoveRangesOverlapping.
  for (size_t i = Ranges.size(); i-- > 0;) {
    const bool overlaps = std::any_of(others.begin(), others.end(), [&](const CRangeOfPages& o) {
      return Ranges[i].Overlaps(o);
    });
    if (overlaps) Ranges.erase(Ranges.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return true;
}

bool CGroupOfPageRanges::RemoveRangesOverlapping(const CRangeOfPages& range) {
  // The argument may be an element of this group; an erase would then put another range in its
  // place in the middle of the loop.
  const CRangeOfPages other(range);
  for (size_t i = Ranges.size(); i-- > 0;) {
    if (Ranges[i].Overlaps(other)) Ranges.erase(Ranges.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return true;
}

// Uses the first range's start and the last range's end in list order, not the lowest and highest
// page. Bounds 0 and 9 give "From_1_To_10".
CString CGroupOfPageRanges::GetPageSpanName() const {
  if (Ranges.empty()) return "NoPages";
  return FormatText("From_%lld_To_%lld", static_cast<long long>(Ranges.front().FirstPage) + 1,
                    static_cast<long long>(Ranges.back().LastPage) + 1);
}

// A null or unknown key returns false and leaves value as it was.
bool CGroupOfPageRanges::GetProperty(const char* key, CString& value) const {
  if (key == nullptr) return false;
  const auto it = Properties.find(key);
  if (it == Properties.end()) return false;
  value = it->second;
  return true;
}

bool CGroupOfPageRanges::HasProperty(const char* key) const {
  return key != nullptr && Properties.count(key) != 0;
}

void CGroupOfPageRanges::SetProperty(const char* key, const char* value) {
  if (key == nullptr) return;
  // A null value is stored as an empty text, so HasProperty reports the key afterwards.
  Properties[key] = value != nullptr ? value : "";
}

bool CGroupOfPageRanges::IsYes(const char* key) const {
  CString value;
  return GetProperty(key, value) && value == "yes";
}

// On entry groupIndex names the preferred group, on return the one found. If groups 0, 2 and 4
// hold the page, an entry value of 2 gives 2, while 1 gives 4, the last match. Without a match
// groupIndex becomes -1 and position is left alone.
bool FindPageGroup(const std::vector<CGroupOfPageRanges>& groups, int page, int pageCount,
                   int& position, int& groupIndex) {
  int found = -1;
  for (size_t i = 0; i < groups.size(); ++i) {
    const int at = groups[i].GetPositionOfPage(page, pageCount);
    if (at < 0) continue;
    position = at;
    found = static_cast<int>(i);
    if (found == groupIndex) return true;
  }
  groupIndex = found;
  return found >= 0;
}
