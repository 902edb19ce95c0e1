// Page expressions: keywords, page numbers counted from the front or the end, named
// destinations, bookmark titles and page labels, as zero-based page indexes.
#include <docmodel/AcrobatDoc.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/BookmarkTree.h>
#include <bookmarks/NamedDestinations.h>
#include <common/HostText.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

CString AsciiLower(CString text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// Every failure leaves the index at -1. No blanks are trimmed.
bool CAcrobatDoc::ParseInsertPosition(const CString& text, int& pageIndex) const {
  pageIndex = -1;
  if (HostDoc == nullptr) return false;
  const CString lower = AsciiLower(text);
  if (lower == "last") {
    pageIndex = GetPageCount() - 1;
    return true;
  }
  if (lower == "beforefirst" || lower == "before first" || lower == "asfirst" || lower == "before") {
    return true;
  }
  const CString rest = text.size() > 2 ? text.substr(2) : CString();
  if (lower.rfind("d:", 0) == 0) return FindPageByNamedDestination(rest, pageIndex);
  if (lower.rfind("b:", 0) == 0) return FindPageByBookmarkTitle(rest, pageIndex);
  if (lower.rfind("l:", 0) == 0) return FindPageByLabel(rest, pageIndex);
  if (text.empty() || (std::isdigit(static_cast<unsigned char>(text[0])) == 0 && text[0] != '-')) {
    return false;
  }
  const long n = std::strtol(text.c_str(), nullptr, 10);
  const int count = GetPageCount();
  if (n >= 1) {
    if (n > count) return false;
    pageIndex = static_cast<int>(n - 1);
    return true;
  }
  if (n < 0) {
    const long index = count + n;
    pageIndex = index < 0 ? 0 : static_cast<int>(index);
    return true;
  }
  return false;
}

bool CAcrobatDoc::FindPageByLabel(const CString& label, int& pageIndex) const {
  pageIndex = -1;
  if (HostDoc == nullptr) return false;
  try {
    CHostText text(qs::platform::Utf8ToUtf16(label));
    pageIndex = PDDocFindPageNumForLabel(HostDoc, text.Handle());
  } catch (const HostError&) {
    pageIndex = -1;
  }
  return pageIndex >= 0;
}

bool CAcrobatDoc::FindPageByBookmarkTitle(const CStringW& title, int& pageIndex) const {
  pageIndex = -1;
  if (HostDoc == nullptr) return false;
  try {
    PDBookmark found{0, 0};
    FindBookmarkByTitle(GetRootBookmark(), found, title, false);
    if (!PDBookmarkIsValid(found) || !IsGoToBookmark(found)) return false;
    CAcrobatAction action(PDBookmarkGetAction(found), HostDoc);
    ASInt32 page = -1;
    // A destination outside the document's pages names no page.
    if (!action.GetDestinationPage(page) || page < 0 || page >= GetPageCount()) return false;
    pageIndex = page;
    return true;
  } catch (const HostError&) {
    pageIndex = -1;
    return false;
  }
}

bool CAcrobatDoc::FindPageByBookmarkTitle(const CString& title, int& pageIndex) const {
  return FindPageByBookmarkTitle(qs::platform::Utf8ToUtf16(title), pageIndex);
}

bool CAcrobatDoc::FindPageByNamedDestination(const CString& name, int& pageIndex) const {
  pageIndex = -1;
  if (HostDoc == nullptr) return false;
  try {
    PDViewDest dest{0, 0};
    if (!LookupNamedDestination(HostDoc, name, dest)) return false;
    ASInt32 page = -1;
    PDViewDestGetAttr(dest, &page, nullptr, nullptr, nullptr);
    // A destination outside the document's pages names no page.
    if (page < 0 || page >= GetPageCount()) return false;
    pageIndex = page;
    return true;
  } catch (const HostError&) {
    pageIndex = -1;
    return false;
  }
}
