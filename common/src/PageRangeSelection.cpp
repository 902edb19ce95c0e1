/*
 * Holds a choice of pages (all, the current one or a range, narrowed to odd or even pages), tests
 * indexes against it, keeps it in cabinets and describes it in words. Each end of a range has a
 * text expression and a zero-based index; a non-blank expression wins and goes through one
 * resolver shared by the whole process. ResolveExpressions, also called by GetPageBounds, writes
 * the results into FirstPage, LastPage and m_valid. IsPageIncluded reads only those fields, so
 * expressions must be resolved before pages are tested. A negative LastPage means up to the end of
 * the document.
 */
#include <common/PageRangeSelection.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <common/ComboBoxes.h>
#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <common/HostViews.h>

namespace {

// Null until SetPageExpressionResolver is called; until then every non-blank expression fails to
// resolve.
PageExpressionResolver gPageExpressionResolver = nullptr;

const char* const kWhiteSpace = " \t\r\n\v\f";

CString Trimmed(const CString& text) {
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == CString::npos) return CString();
  const size_t last = text.find_last_not_of(kWhiteSpace);
  return text.substr(first, last - first + 1);
}

// The cast matters because isdigit is undefined for negative char values, such as bytes of UTF-8
// text where char is signed.
bool StartsWithDigit(const CString& text) {
  return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) != 0;
}

// The page number a person reads for a page index. Indexes come from cabinets and may hold
// any 32-bit value, so the number is counted in 64 bits.
CString PageNumber(int index) { return std::to_string(static_cast<long long>(index) + 1); }

// The suffix brings its own leading space, so it can be appended directly; any other subset adds
// nothing.
const char* SubsetSuffix(int subset) {
  switch (subset) {
    case CPageRangeSelection::kOddPages:
      return " (Odd Pages Only)";
    case CPageRangeSelection::kEvenPages:
      return " (Even Pages Only)";
    default:
      return "";
  }
}

// A blank expression succeeds with the stored index, whatever that is, so -1 passes through as a
// resolved value.
bool Resolve(const CString& expression, int fieldValue, int& pageIndex, PDDoc doc) {
  pageIndex = -1;
  const CString copy = Trimmed(expression);
  if (copy.empty()) {
    pageIndex = fieldValue;
    return true;
  }
  return ResolvePageExpression(doc, copy, pageIndex);
}

}  // namespace

// Returns the resolver it replaces, so a caller can put that one back later.
PageExpressionResolver SetPageExpressionResolver(PageExpressionResolver resolver) {
  const PageExpressionResolver previous = gPageExpressionResolver;
  gPageExpressionResolver = resolver;
  return previous;
}

bool ResolvePageExpression(PDDoc doc, const CString& expression, int& pageIndex) {
  pageIndex = -1;
  if (gPageExpressionResolver == nullptr) return false;
  return gPageExpressionResolver(doc, expression, pageIndex);
}

// The defaults cover the whole document: index 0 up to the open end -1.
CPageRangeSelection::CPageRangeSelection()
    : FirstPage(0), LastPage(-1), PageSubset(kAllPages), PageSelection(kSelectAll), m_valid(true) {}

// m_valid is not stored, because it is the outcome of resolving against one document.
bool CPageRangeSelection::WriteToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  ASCabPutInt(cab, "FirstPage", FirstPage);
  ASCabPutInt(cab, "LastPage", LastPage);
  ASCabPutInt(cab, "PageSelection", PageSelection);
  ASCabPutInt(cab, "PageSubset", PageSubset);
  CabPutString("FirstPageExpression", cab, FirstPageExpression.c_str());
  CabPutString("LastPageExpression", cab, LastPageExpression.c_str());
  return true;
}

// The number defaults match the constructor's, so a cabinet without these keys gives all pages.
// m_valid keeps its earlier value until ResolveExpressions runs.
bool CPageRangeSelection::ReadFromCab(ASConstCab cab) {
  if (cab == nullptr) return false;
  FirstPage = ASCabGetInt(cab, "FirstPage", 0);
  LastPage = ASCabGetInt(cab, "LastPage", -1);
  PageSelection = ASCabGetInt(cab, "PageSelection", kSelectAll);
  PageSubset = ASCabGetInt(cab, "PageSubset", kAllPages);
  CabGetString(FirstPageExpression, "FirstPageExpression", cab, nullptr);
  CabGetString(LastPageExpression, "LastPageExpression", cab, nullptr);
  return true;
}

bool CPageRangeSelection::WriteToCabKey(ASCab cab, const char* key) const {
  CabinetOwner sub(ASCabNew());
  if (!WriteToCab(sub.get())) return false;
  ASCabPutCab(cab, key, sub.get());  // the cabinet takes the sub-cabinet over
  sub.release();
  return true;
}

// The type is checked first, so a key that does not hold a cabinet returns false and leaves the
// fields unchanged.
bool CPageRangeSelection::ReadFromCabKey(ASConstCab cab, const char* key) {
  if (cab == nullptr || ASCabGetType(cab, key) != kASValueCabinet) return false;
  return ReadFromCab(ASCabGetCab(cab, key));
}

bool CPageRangeSelection::ResolveFirstPage(int& pageIndex, PDDoc doc) const {
  return Resolve(FirstPageExpression, FirstPage, pageIndex, doc);
}

bool CPageRangeSelection::ResolveLastPage(int& pageIndex, PDDoc doc) const {
  return Resolve(LastPageExpression, LastPage, pageIndex, doc);
}

// Replaces both indexes with resolved values, using -1 for an end that fails, and puts them in
// order. m_valid becomes true only when both ends resolve.
bool CPageRangeSelection::ResolveExpressions(PDDoc doc) {
  int index = -1;
  const bool firstResolved = ResolveFirstPage(index, doc);
  FirstPage = firstResolved ? index : -1;
  const bool lastResolved = ResolveLastPage(index, doc);
  if (lastResolved) {
    LastPage = index;
    m_valid = firstResolved;
    // Reversed ends are swapped: 4 and 1 become 1 and 4. A LastPage of -1 is smaller too, but it
    // means the open end and must stay last.
    if (LastPage >= 0 && LastPage < FirstPage) std::swap(FirstPage, LastPage);
  } else {
    LastPage = -1;
    m_valid = false;
  }
  // An open first end trades places with the last: -1 and 3 become 3 and -1, the pages from index
  // 3 to the end.
  if (FirstPage < 0) std::swap(FirstPage, LastPage);
  return firstResolved && lastResolved;
}

// Changes the object as well as the two results. With kSelectAll every field goes back to its
// default, expressions and subset included. The bounds are inclusive, and false is returned only
// for an unknown PageSelection, not for an expression that fails.
bool CPageRangeSelection::GetPageBounds(PDDoc doc, int& firstIndex, int& lastIndex) {
  if (PageSelection == kSelectAll) *this = CPageRangeSelection();
  ResolveExpressions(doc);
  const int count = doc != nullptr ? PDDocGetNumPages(doc) : 0;
  switch (PageSelection) {
    case kSelectCurrent: {
      // The page shown in the document's window; every page when no window shows it.
      int shown = -1;
      if (GetShownPageIndex(doc, shown)) {
        firstIndex = lastIndex = shown;
        return true;
      }
      firstIndex = 0;
      lastIndex = count - 1;
      return true;
    }
    case kSelectAll:
      firstIndex = 0;
      lastIndex = count - 1;
      return true;
    case kSelectRange:
      firstIndex = FirstPage < 0 ? 0 : FirstPage;
      // May be -1, the open end; it is not replaced by the last page index here.
      lastIndex = LastPage;
      return true;
    default:
      return false;
  }
}

bool CPageRangeSelection::IsPageIncluded(int pageIndex) const {
  return IsPageIncludedWithMargins(pageIndex, 0, 0);
}

// The margins widen the range at both ends: indexes 2 to 4 with margins 1 and 1 accept 1 to 5. The
// subset test comes first, so pages within the margins must match it too.
bool CPageRangeSelection::IsPageIncludedWithMargins(int pageIndex, int pagesBefore,
                                                    int pagesAfter) const {
  if (!m_valid) return false;
  if (!PageMatchesSubset(pageIndex, PageSubset)) return false;
  // Without a range there are no bounds to check; the subset alone has decided.
  if (PageSelection != kSelectCurrent && PageSelection != kSelectRange) return true;
  // In 64 bits: the bounds come from cabinets, the margins from callers.
  long long lower = static_cast<long long>(FirstPage) - pagesBefore;
  if (lower < 0) lower = 0;
  if (pageIndex < lower) return false;
  // An open end has no upper limit, so pagesAfter plays no part.
  if (LastPage < 0) return true;
  long long upper = static_cast<long long>(LastPage) + pagesAfter;
  if (upper < 0) upper = 0;
  return pageIndex <= upper;
}

// Stores the number as typed, counted from 1: "5" gives 5, where ExpressionsToIndexes gives 4.
// Only text that starts with a digit changes the field, and atoi stops at the first other
// character, so "3-7" gives 3.
void CPageRangeSelection::ExpressionsToNumbers() {
  FirstPageExpression = Trimmed(FirstPageExpression);
  LastPageExpression = Trimmed(LastPageExpression);
  if (StartsWithDigit(FirstPageExpression)) FirstPage = std::atoi(FirstPageExpression.c_str());
  if (StartsWithDigit(LastPageExpression)) LastPage = std::atoi(LastPageExpression.c_str());
}

// A typed "0" becomes index 0 for the first page but -1, the open end, for the last. Text that
// does not start with a digit leaves its index alone.
void CPageRangeSelection::ExpressionsToIndexes() {
  FirstPageExpression = Trimmed(FirstPageExpression);
  LastPageExpression = Trimmed(LastPageExpression);
  if (StartsWithDigit(FirstPageExpression)) {
    const int index = std::atoi(FirstPageExpression.c_str()) - 1;
    FirstPage = index < 0 ? 0 : index;
  }
  if (StartsWithDigit(LastPageExpression)) {
    const int index = std::atoi(LastPageExpression.c_str()) - 1;
    LastPage = index < 0 ? -1 : index;
  }
}

void CPageRangeSelection::GetFirstPageText(CString& text) const {
  if (!FirstPageExpression.empty()) {
    text = FirstPageExpression;
  } else {
    text = FirstPage < 0 ? CString("Last") : PageNumber(FirstPage);
  }
}

void CPageRangeSelection::GetLastPageText(CString& text) const {
  if (!LastPageExpression.empty()) {
    text = LastPageExpression;
  } else {
    text = LastPage < 0 ? CString("Last") : PageNumber(LastPage);
  }
}

void CPageRangeSelection::Describe(CString& text) const {
  if (PageSelection == kSelectCurrent) {
    text = "Process Only Current Page";
  } else if (PageSelection == kSelectRange) {
    const CString first =
        !FirstPageExpression.empty() ? FirstPageExpression : PageNumber(FirstPage);
    const CString last = !LastPageExpression.empty() ? LastPageExpression
                         : LastPage < 0              ? CString("Last Page")
                                                     : PageNumber(LastPage);
    text = "Process Pages: " + first + " to " + last;
  } else {
    text = "Process All Pages";
  }
  text += SubsetSuffix(PageSubset);
}

bool PageMatchesSubset(int pageIndex, int subset) {
  // Page numbers count from 1: an even index is an odd page number.
  if (subset == CPageRangeSelection::kOddPages) return pageIndex % 2 == 0;
  // Compared with 0 rather than 1, because the remainder of a negative odd index is -1.
  if (subset == CPageRangeSelection::kEvenPages) return pageIndex % 2 != 0;
  return true;
}

// Works from plain indexes, without expressions: 0 and 4 as a range of odd pages give "Process
// Pages: 1 to 5 (Odd Pages Only)".
CString DescribePageRange(int firstIndex, int lastIndex, int selection, int subset) {
  CString text;
  if (selection == CPageRangeSelection::kSelectCurrent) {
    text = "Process Only Current Page";
  } else if (selection == CPageRangeSelection::kSelectRange) {
    text = "Process Pages: " + PageNumber(firstIndex) + " to " +
           (lastIndex < 0 ? CString("Last Page") : PageNumber(lastIndex));
  } else {
    text = "Process All Pages";
  }
  return text + SubsetSuffix(subset);
}

void AddPageSubsetComboItems(HWND combo) {
  AddComboItem(combo, "All Pages", CPageRangeSelection::kAllPages);
  AddComboItem(combo, "Odd Pages Only", CPageRangeSelection::kOddPages);
  AddComboItem(combo, "Even Pages Only", CPageRangeSelection::kEvenPages);
}
