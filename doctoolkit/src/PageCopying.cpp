// Inserting, deleting and copying pages between documents.
#include <doctoolkit/PageCopying.h>

#include <vector>

#include <common/Filename.h>
#include <common/HostErrors.h>
#include <docmodel/AcrobatPage.h>
#include <doctoolkit/PageUtilities.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

// Copies pages between documents, adds blank pages and deletes page ranges through host calls that
// report failure by raising an error, which the functions turn into false. Page lists and filtered
// ranges become a vector of zero-based indexes that AppendPages inserts one at a time, while an
// unfiltered range goes over in a single insertion. An empty target first gets a temporary page,
// which has to be removed after the insertions because it would otherwise stay as page 0.
constexpr ASFixed Points(int points) { return static_cast<ASFixed>(points * 65536); }

// Gives an empty target its placeholder page (the media box of the source page); true
// when one was made. False without one: the target has pages, or the source page cannot
// be read, or the page cannot be made (`failed` then set).
bool MakePlaceholder(const CAcrobatDoc& source, CAcrobatDoc& target, int sourcePage, bool& failed) {
  failed = false;
  if (target.GetPageCount() > 0) return false;
  CAcrobatPage from;
  // This upright 612 by 792 point box stays in use when the source page cannot be acquired, so the
  // placeholder is still made.
  ASFixedRect media{0, Points(792), Points(612), 0};
  if (source.AcquirePage(from, sourcePage)) from.GetMediaBox(media);
  CAcrobatPage placeholder;
  failed = !CreatePage(target, placeholder, -1, media);
  return !failed;
}

// Drops the placeholder once pages follow it.
bool DropPlaceholder(CAcrobatDoc& target) {
  // With fewer than two pages nothing was inserted behind the placeholder, so it stays as the
  // document's only page and this counts as success.
  if (target.GetPageCount() < 2) return true;
  return DeletePageRange(target, 0, 0);
}

// Appends the source pages one by one in the given order, behind a placeholder when the
// target is empty.
bool AppendPages(const CAcrobatDoc& source, CAcrobatDoc& target, const std::vector<int>& pages) {
  if (source.HostDoc == nullptr || target.HostDoc == nullptr) return false;
  if (pages.empty()) return true;
  bool failed = false;
  const bool placeholder =
      MakePlaceholder(source, target, pages.empty() ? 0 : pages.front(), failed);
  if (failed) return false;
  bool ok = true;
  // The page count is read anew for each insertion, so every page lands at the end. For an empty
  // target and the list 4, 2 the placeholder is page 0, source page 4 becomes 1 and source page 2
  // becomes 2; dropping the placeholder moves them to 0 and 1.
  for (int page : pages) {
    if (!InsertPages(target, source, target.GetPageCount() - 1, page, 1)) {
      // Pages inserted before the failure remain in the target, and the placeholder is still
      // dropped below.
      ok = false;
      break;
    }
  }
  if (placeholder && !DropPlaceholder(target)) return false;
  return ok;
}

}  // namespace

bool InsertPagesWithFlags(CAcrobatDoc& target, const CAcrobatDoc& source, int after, int start,
                          int count, PDInsertFlags flags) {
  if (target.HostDoc == nullptr || source.HostDoc == nullptr) return false;
  const int sourceCount = source.GetPageCount();
  // A start behind the last source page means there is nothing to insert and is a success, even if
  // the count is below one, because this test comes first.
  if (start >= sourceCount) return true;
  if (count < 1 || start < 0) return false;
  // The count is cut to what the source has: with 10 pages, start 8 and count 5, two pages are
  // inserted.
  if (start + count - 1 >= sourceCount) count = sourceCount - start;
  try {
    PDDocInsertPages(target.HostDoc, after, source.HostDoc, start, count, flags, nullptr, nullptr,
                     nullptr, nullptr);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool InsertPages(CAcrobatDoc& target, const CAcrobatDoc& source, int after, int start, int count) {
  return InsertPagesWithFlags(target, source, after, start, count, 0);
}

bool DeletePageRange(CAcrobatDoc& doc, int first, int last) {
  if (doc.HostDoc == nullptr) return false;
  try {
    PDDocDeletePages(doc.HostDoc, first, last, nullptr, nullptr);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool InsertBlankPage(CAcrobatDoc& doc, int after) {
  if (doc.HostDoc == nullptr) return false;
  const int count = doc.GetPageCount();
  // An index outside the document means "at the end". In an empty document this gives -1, and the
  // default box below is used.
  if (after < 0 || after >= count) after = count - 1;
  ASFixedRect media{0, Points(828), Points(612), 0};
  if (count > 0) {
    CAcrobatPage page;
    if (!doc.AcquirePage(page, after)) return false;
    try {
      // The new page takes the visible size of its neighbour, since the crop box of that page
      // becomes its media box.
      page.GetCropBox(media);
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      return false;
    }
  }
  CAcrobatPage created;
  return CreatePage(doc, created, after, media);
}

bool InsertDocumentFile(CAcrobatDoc& doc, const CString& path, int after) {
  CAcrobatDoc file(false);
  bool ok = false;
  try {
    ok = file.Open(path) && InsertPages(doc, file, after, 0, file.GetPageCount());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    ok = false;
  }
  return ok;
}

bool CopyPagesByMap(const CAcrobatDoc& source, CAcrobatDoc& target,
                    const std::map<int, int>& pages) {
  if (source.HostDoc == nullptr || target.HostDoc == nullptr) return false;
  std::vector<int> order;
  const int count = source.GetPageCount();
  // Only the keys count, and the map yields them in ascending order; the mapped values are
  // ignored.
  for (const auto& entry : pages)
    if (entry.first >= 0 && entry.first < count) order.push_back(entry.first);
  return AppendPages(source, target, order);
}

bool CopyPageList(const CAcrobatDoc& source, CAcrobatDoc& target, const CDWordArray& pages) {
  std::vector<int> order;
  order.reserve(pages.size());
  // The caller's order and duplicates are kept. An index past the source's end is skipped without
  // failing, but one that turns negative in this cast stops the copying with false.
  for (std::uint32_t page : pages) order.push_back(static_cast<int>(page));
  return AppendPages(source, target, order);
}

bool CopyPageRange(const CAcrobatDoc& source, CAcrobatDoc& target, int start, int count,
                   int options) {
  if (source.HostDoc == nullptr || target.HostDoc == nullptr) return false;
  if (count < 1) return false;
  const int pageCount = source.GetPageCount();
  // Counts the start from the back: with 10 pages, start 0 becomes 9 and start 2 becomes 7. A
  // start beyond the document becomes 0.
  if ((options & kCopyFromEnd) != 0) start = start < pageCount ? pageCount - start - 1 : 0;
  std::vector<int> order;
  // Asking for both parities is the same as asking for neither, so the range can go over in one
  // host call.
  if (options == 0 || options == (kCopyOddPages | kCopyEvenPages)) {
    bool failed = false;
    const bool placeholder = MakePlaceholder(source, target, start, failed);
    if (failed) return false;
    const bool ok = InsertPages(target, source, target.GetPageCount() - 1, start, count);
    if (placeholder && !DropPlaceholder(target)) return false;
    return ok;
  }
  // One-based page numbers: the first one of the parity asked for, then every step-th.
  int first = start + 1;
  int step = 1;
  const bool odd = (options & kCopyOddPages) != 0;
  const bool even = (options & kCopyEvenPages) != 0;
  if (even && !odd) {
    if (first % 2 != 0) ++first;
    step = 2;
  } else if (odd && !even) {
    if (first % 2 == 0) ++first;
    step = 2;
  }
  const int begin = first - 1;
  if (begin > start + count - 1) return true;  // no page of that parity in the range
  // The last zero-based page of the wanted parity. For start 0, count 10 and odd pages, first is 1
  // and the end is 10 - 1 - 1 = 8, which is page number 9; a reversed copy must begin exactly
  // there to hit the right parity.
  const int end = start + count - ((start + count - first) % step) - 1;
  if ((options & kCopyReversed) != 0) {
    for (int p = end; p >= begin; p -= step) order.push_back(p);
  } else {
    for (int p = begin; p <= end; p += step) order.push_back(p);
  }
  return AppendPages(source, target, order);
}

CStringW GetFileBaseNameW(const CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return {};
  CStringW path;
  doc.GetFilePathW(path);
  return GetFileBaseName(path);
}

ASPathName AcquireFilePath(const CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return nullptr;
  try {
    ASFile file = PDDocGetFile(doc.HostDoc);
    // The path name is acquired for the caller, who has to release it; null means there is no file
    // or the host refused.
    return file != nullptr ? ASFileAcquirePathName(file) : nullptr;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return nullptr;
  }
}
