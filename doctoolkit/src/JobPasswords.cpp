// Open passwords taken from the input document of a job.
#include <doctoolkit/JobPasswords.h>

#include <cstdint>
#include <limits>
#include <vector>

#include <common/HostErrors.h>
#include <common/StringUtils.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/DocumentText.h>
#include <doctoolkit/FindTextEntry.h>
#include <host/HostError.h>

namespace {

// An edge at either end of the ASFixed range counts as undefined, so it cannot bound a real area.
bool IsUndefinedEdge(ASFixed value) {
  return value == std::numeric_limits<ASFixed>::min() ||
         value == std::numeric_limits<ASFixed>::max();
}

// No width or no height is enough to reject an area, so an all-zero rectangle fails before its
// edges are looked at. Edges in reversed order pass.
bool IsUsableArea(const ASFixedRect& area) {
  if (area.left == area.right || area.top == area.bottom) return false;
  return !IsUndefinedEdge(area.left) && !IsUndefinedEdge(area.top) &&
         !IsUndefinedEdge(area.right) && !IsUndefinedEdge(area.bottom);
}

void Trim(CString& text) {
  constexpr const char* kBlanks = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == CString::npos) {
    text.clear();
    return;
  }
  // A character that is not blank exists at this point, so the second search cannot fail. For "
  // ab " first is 2, the last such character is at 3, and the length is 2.
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The last page's index for a page value that is negative or beyond the document.
int LimitPage(int page, int pageCount) {
  return page < 0 || page > pageCount - 1 ? pageCount - 1 : page;
}

}  // namespace

bool ExtractPasswordFromPage(const CSecuritySettings& settings, const CString& inputPath, int page,
                             CString& password) {
  // Cleared first, so that each early return hands back an empty password.
  password.clear();
  if (!IsUsableArea(settings.ExtractionArea)) return false;
  CAcrobatDoc doc{false};
  try {
    if (!doc.Open(inputPath)) return false;
    CString text;
    if (!GetPageText(doc, page, settings.ExtractionArea, text, false)) return false;
    Trim(text);
    KeepAlnumAndSpace(text);
    password = text;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    password.clear();
    return false;
  }
  // Text left empty by the trimming and filtering counts as a failure, not as an empty password.
  return !password.empty();
}

bool SearchPasswordInDocument(const CSecuritySettings& settings, const CString& inputPath,
                              CString& password) {
  password.clear();
  if (settings.SearchRegex.empty()) return false;
  CAcrobatDoc doc{false};
  try {
    if (!doc.Open(inputPath)) return false;
    const int count = doc.GetPageCount();
    // In a document of 10 pages a range of 0 to -1 becomes 0 to 9, and a first page of 12 becomes
    // 9.
    const int first = LimitPage(settings.FirstPageToSearch, count);
    const int last = LimitPage(settings.LastPageToSearch, count);
    std::vector<CFindTextEntry> found;
    if (!FindTextOnPages(doc, first, last, nullptr, false, false, false,
                         settings.SearchRegex.c_str(), found) ||
        found.empty())
      return false;
    // The first match wins and is taken as found, without the trimming and filtering that
    // ExtractPasswordFromPage applies.
    password = found.front().FoundText;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    password.clear();
    return false;
  }
  return true;
}
