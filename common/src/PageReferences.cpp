/*
 * Checks page references given as text or numbers and explains what is wrong with them.
 * ParsePageReference leaves keywords to the shared page expression resolver, works out signed
 * numbers itself and returns its message to the caller. ValidatePageExpressions applies it to both
 * ends of a range. The two Check functions take numbers counted from 1 and show the message
 * themselves, stopping at the first problem.
 */
#include <common/PageReferences.h>

#include <cctype>
#include <cstdlib>

#include <common/HostAlerts.h>
#include <common/PageRangeSelection.h>
#include <common/RegularExpression.h>
#include <common/StringUtils.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>

namespace {

const char* const kWhiteSpace = " \t\r\n\v\f";

CString Trimmed(const CString& text) {
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == CString::npos) return CString();
  const size_t last = text.find_last_not_of(kWhiteSpace);
  return text.substr(first, last - first + 1);
}

void ShowMessage(const CString& message) { ShowHostNoteW(qs::platform::Utf8ToUtf16(message)); }

// The page count of the host's active view document; false when there is none.
bool ActiveDocumentPageCount(int& count) {
  // With no active view or no document behind it, count is left untouched and the callers skip
  // their upper limit.
  AVDoc view = AVAppGetActiveDoc();
  PDDoc doc = view != nullptr ? AVDocGetPDDoc(view) : nullptr;
  if (doc == nullptr) return false;
  count = PDDocGetNumPages(doc);
  return true;
}

// A missing document counts as 0 pages, so every positive page number is then too large.
int PageCount(PDDoc doc) { return doc != nullptr ? PDDocGetNumPages(doc) : 0; }

}  // namespace

// Positive numbers count from the first page and negative ones from the last: in a document of 10
// pages, 3 gives index 2, -1 gives 9 and -10 gives 0. Blank text fails with an empty message.
bool ParsePageReference(PDDoc doc, const CString& reference, int& pageIndex, CString& message) {
  message.clear();
  pageIndex = 0;
  const CString copy = Trimmed(reference);
  if (copy.empty()) return false;
  if (!std::isdigit(static_cast<unsigned char>(copy[0])) && copy[0] != '-') {
    CRegularExpression keyword;
    // The pattern is tied only to the start of the text, so it just sorts out unknown keywords;
    // whether the rest makes sense is for the resolver to decide.
    if (!keyword.CompileNoCase("^(b:\\w+|d:\\w+|l:\\w+|last)") || !keyword.IsMatch(copy)) {
      message = FormatText("Unrecognized page reference keyword: %s", reference.c_str());
      return false;
    }
    // A separate variable keeps pageIndex at 0 when the resolver fails.
    int index = -1;
    if (ResolvePageExpression(doc, reference, index)) {
      pageIndex = index;
      return true;
    }
    message = FormatText("Keyword does not resolve to a valid page: %s", reference.c_str());
    return false;
  }
  CRegularExpression number;
  if (!number.CompileNoCase("^-?\\d+$")) return false;
  if (!number.IsMatch(reference)) {
    message = "Invalid page number specified.";
    return false;
  }
  // strtol holds a number too long for its type at the type's limit, so the range checks below
  // still reject it.
  const long n = std::strtol(copy.c_str(), nullptr, 10);
  if (n == 0) {
    message = "Invalid page number. Page numbering start with 1.";
    return false;
  }
  const int count = PageCount(doc);
  long index = n > 0 ? n - 1 : n + count;
  if (index >= count) {
    message = FormatText("Page number %d is greater than a total number of pages (%d).",
                         static_cast<int>(n), count);
    // The call fails, yet pageIndex moves to the nearest end: in 10 pages, 12 gives index 9 and
    // -12 gives index 0.
    pageIndex = count - 1;
    return false;
  }
  if (index < 0) {
    message =
        FormatText("Page number resolves to a negative page index: %d.", static_cast<int>(index));
    pageIndex = 0;
    return false;
  }
  pageIndex = static_cast<int>(index);
  return true;
}

// Both ends are checked even when the first fails, so the messages can cover both, the first
// page's before the last page's.
bool ValidatePageExpressions(const CPageRangeSelection& range, PDDoc doc, CStringArray& messages) {
  messages.clear();
  for (const CString* expression : {&range.FirstPageExpression, &range.LastPageExpression}) {
    int index = 0;
    CString message;
    if (!ParsePageReference(doc, *expression, index, message)) messages.push_back(message);
  }
  return messages.empty();
}

// The upper limit applies only when asked for and when a document is active; otherwise any number
// from 1 up is accepted.
bool CheckPageNumberInput(int pageNumber, bool checkActiveDocument) {
  if (pageNumber < 1) {
    ShowMessage("Starting page number is less than 1. Please enter a valid page number.");
    return false;
  }
  int count = 0;
  if (!checkActiveDocument || !ActiveDocumentPageCount(count)) return true;
  if (count >= pageNumber) return true;
  ShowMessage(
      FormatText("Page number (%d) is greater than number of pages in the current document "
                 "(%d).\nPlease enter a valid page number.",
                 pageNumber, count));
  return false;
}

bool CheckPageRangeInput(int firstPageNumber, int lastPageNumber, bool checkActiveDocument) {
  if (firstPageNumber < 1) {
    ShowMessage("Starting page number is less than 1. Please enter a valid page number.");
    return false;
  }
  if (lastPageNumber < 1) {
    ShowMessage("Ending page number is less than 1. Please enter a valid page number.");
    return false;
  }
  if (lastPageNumber < firstPageNumber) {
    ShowMessage(
        "Starting page number is greater than ending page number.\nPlease enter a valid "
        "page number.");
    return false;
  }
  int count = 0;
  if (!checkActiveDocument || !ActiveDocumentPageCount(count)) return true;
  // Only the last number is compared with the page count, since the checks above have shown that
  // the first is not greater.
  if (count >= lastPageNumber) return true;
  ShowMessage(
      FormatText("Ending page number (%d) is greater than number of pages in the document "
                 "(%d).\nPlease enter a valid page number.",
                 lastPageNumber, count));
  return false;
}
