/*
 * Reduces a document's text to a fingerprint by joining the text of its pages into one string and
 * adding that in a single call, then, on request, adding bookmark titles one by one. A path-based
 * entry opens the file and checks its copy permission before running the same computation, and is
 * what gets registered as the PDF fingerprint source. Host errors end in false unless they are
 * fatal.
 */
#include <doctoolkit/DocumentFingerprint.h>

#include <bookmarks/BookmarkTree.h>
#include <common/HostErrors.h>
#include <docmodel/AcrobatPage.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>

#include "DocumentTextSupport.h"

using qs::doctext::WordFinderOwner;

bool ComputeTextFingerprint(CAcrobatDoc& doc, CTextFingerprint& fingerprint,
                            const ASFixedRect& area, bool useArea, bool includeExtras,
                            const CString& pageSeparator, FingerprintProgressProc progress,
                            void* user) {
  // Cleared before the document check, so a failed call does not leave an earlier result behind.
  fingerprint.Bits.ClearAll();
  fingerprint.Counter64 = 0;
  fingerprint.Counter32 = 0;
  if (doc.HostDoc == nullptr) return false;
  try {
    WordFinderOwner finder(doc.HostDoc, WordFinderOwner::Kind::kUnicode);
    CString path;
    doc.GetFilePath(path);
    const CStringW separator = qs::platform::Utf8ToUtf16(pageSeparator);
    const int count = doc.GetPageCount();
    CStringW text;
    for (int i = 0; i < count; ++i) {
      // A false from the callback ends only the page loop: the text gathered so far and the
      // bookmark titles still go in, and the result is true.
      if (progress != nullptr && !progress(path, i, count, user)) break;
      CAcrobatPage page;
      if (!doc.AcquirePage(page, i)) continue;
      CStringW pageText;
      page.GetPageTextW(finder.get(), area, useArea, pageText, includeExtras);
      // Pages A, B, C with separator "|" give "A|B|C"; if B cannot be acquired, "A|C".
      if (i > 0 && !separator.empty()) pageText.insert(0, separator);
      text += pageText;
    }
    fingerprint.AddText(text);
    if (includeExtras)
      EnumBookmarkTree(doc.GetRootBookmark(), AddBookmarkTitleToFingerprint, &fingerprint, true);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool AddBookmarkTitleToFingerprint(PDBookmark bookmark, void* fingerprint) {
  if (fingerprint == nullptr || !PDBookmarkIsValid(bookmark)) return true;
  CStringW title;
  GetBookmarkTitleW(bookmark, title);
  static_cast<CTextFingerprint*>(fingerprint)->AddText(title);
  return true;
}

bool AddPdfFileToFingerprint(CTextFingerprint& fingerprint, const CString& path, bool includeExtras,
                             FingerprintProgressProc progress, void* user) {
  CAcrobatDoc doc{false};
  try {
    if (!doc.Open(path)) return false;
    // Refused before the fingerprint is touched, so its contents stay as they were.
    if (doc.RequestDocPermission(PDPermReqOprCopy) != 0) return false;
    return ComputeTextFingerprint(doc, fingerprint, ASFixedRect{0, 0, 0, 0}, false, includeExtras,
                                  CString(), progress, user);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

PdfFingerprintSource InstallPdfFingerprintSource() {
  return SetPdfFingerprintSource(&AddPdfFileToFingerprint);
}
