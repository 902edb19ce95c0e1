// Page expressions: keywords, page numbers counted from the front or the end, named
// destinations, bookmark titles and page labels, as zero-based page indexes.
#include <doctoolkit/InsertPosition.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/BookmarkTree.h>
#include <bookmarks/NamedDestinations.h>
#include <common/HostErrors.h>
#include <common/HostText.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

CString AsciiLower(CString text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

bool ParseInsertPosition(const CAcrobatDoc& doc, const CString& text, int& pageIndex) {
  pageIndex = -1;
  if (doc.HostDoc == nullptr) return false;
  // Used only for keywords and prefixes. Names, titles and labels are cut from the original text,
  // so their case is kept.
  const CString lower = AsciiLower(text);
  if (lower == "last") {
    pageIndex = doc.GetPageCount() - 1;
    return true;
  }
  if (lower == "beforefirst" || lower == "before first" || lower == "asfirst" ||
      lower == "before") {
    // Success with pageIndex still at -1 means the place before the first page, so callers must
    // tell failure by the result and not by the index.
    return true;
  }
  // Drops the two-character prefix: "d:Intro" looks up the destination "Intro".
  const CString rest = text.size() > 2 ? text.substr(2) : CString();
  if (lower.rfind("d:", 0) == 0) return FindPageByNamedDestination(doc, rest, pageIndex);
  if (lower.rfind("b:", 0) == 0) return FindPageByBookmarkTitle(doc, rest, pageIndex);
  if (lower.rfind("l:", 0) == 0) return FindPageByLabel(doc, rest, pageIndex);
  // Checked by hand because strtol would also accept leading blanks and a plus sign.
  if (text.empty() || (std::isdigit(static_cast<unsigned char>(text[0])) == 0 && text[0] != '-')) {
    return false;
  }
  const long n = std::strtol(text.c_str(), nullptr, 10);
  const int count = doc.GetPageCount();
  // Page numbers count from 1: in a ten-page document "3" gives index 2 and "11" fails.
  if (n >= 1) {
    if (n > count) return false;
    pageIndex = static_cast<int>(n - 1);
    return true;
  }
  if (n < 0) {
    // Negative numbers count from the end: with ten pages "-1" gives index 9, the last page, and
    // "-20" is held at 0.
    const long index = count + n;
    pageIndex = index < 0 ? 0 : static_cast<int>(index);
    return true;
  }
  // Reached for "0" and for a lone "-", which strtol reads as 0.
  return false;
}

bool ParseHostDocInsertPosition(PDDoc doc, const CString& text, int& pageIndex) {
  const CAcrobatDoc borrowed(doc, true);
  return ParseInsertPosition(borrowed, text, pageIndex);
}

bool FindPageByLabel(const CAcrobatDoc& doc, const CString& label, int& pageIndex) {
  pageIndex = -1;
  if (doc.HostDoc == nullptr) return false;
  try {
    CHostText text(qs::platform::Utf8ToUtf16(label));
    // A label that is not found and a host error both end as a negative index, which the return
    // turns into false.
    pageIndex = PDDocFindPageNumForLabel(doc.HostDoc, text.Handle());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    pageIndex = -1;
  }
  return pageIndex >= 0;
}

bool FindPageByBookmarkTitle(const CAcrobatDoc& doc, const CStringW& title, int& pageIndex) {
  pageIndex = -1;
  if (doc.HostDoc == nullptr) return false;
  try {
    PDBookmark found{0, 0};
    FindBookmarkByTitle(doc.GetRootBookmark(), found, title, false);
    // Bookmarks that carry some other kind of action lead to no page, so they count as not found.
    if (!PDBookmarkIsValid(found) || !IsGoToBookmark(found)) return false;
    CAcrobatAction action(PDBookmarkGetAction(found), doc.HostDoc);
    ASInt32 page = -1;
    // A destination outside the document's pages names no page.
    if (!action.GetDestinationPage(page) || page < 0 || page >= doc.GetPageCount()) return false;
    pageIndex = page;
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    pageIndex = -1;
    return false;
  }
}

bool FindPageByBookmarkTitle(const CAcrobatDoc& doc, const CString& title, int& pageIndex) {
  return FindPageByBookmarkTitle(doc, qs::platform::Utf8ToUtf16(title), pageIndex);
}

bool FindPageByNamedDestination(const CAcrobatDoc& doc, const CString& name, int& pageIndex) {
  pageIndex = -1;
  if (doc.HostDoc == nullptr) return false;
  try {
    PDViewDest dest{0, 0};
    if (!LookupNamedDestination(doc.HostDoc, name, dest)) return false;
    ASInt32 page = -1;
    // Only the page number is wanted, so the other attributes are passed as null.
    PDViewDestGetAttr(dest, &page, nullptr, nullptr, nullptr);
    // A destination outside the document's pages names no page.
    if (page < 0 || page >= doc.GetPageCount()) return false;
    pageIndex = page;
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    pageIndex = -1;
    return false;
  }
}
