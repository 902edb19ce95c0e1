// Deleting pages, or replacing them by placeholder pages.
#include <doctoolkit/PageDeletion.h>

#include <algorithm>

#include <common/HostErrors.h>
#include <common/Progress.h>
#include <common/StringUtils.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/WatermarkSettings.h>
#include <doctoolkit/InsertPosition.h>
#include <doctoolkit/PageCopying.h>
#include <doctoolkit/TextStamps.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

// Deletes pages given as a list, a set or pairs of textual references, and can blank pages in
// place of removing them. References are resolved to a set of indexes, which is turned into an
// ascending list for DeletePages, where the work is done from the back to the front. A document is
// not left without pages: before its only page goes, a blank one carrying this notice is put
// behind it.
constexpr const char* kAllDeletedText = "All pages from this document have been deleted";

// Empties the page and writes the text on it: centred in the standard font for ASCII text,
// in the system's Unicode font from the top left of the crop box for any other. False when
// the page cannot be read or the text cannot be drawn.
bool MakePlaceholder(CAcrobatDoc& doc, int pageIndex, const CStringW* text) {
  CAcrobatPage page;
  if (!doc.AcquirePage(page, pageIndex)) return false;
  page.RemoveAllContentAndAnnots();
  page.CommitContent();
  // Without a text the emptied page is already the finished placeholder.
  if (text == nullptr || text->empty()) return true;
  if (IsAsciiW(*text)) {
    CWatermarkSettings settings;
    settings.SetDefaults(96);
    settings.SetText(*text);
    settings.RenderMode = 0;
    settings.Angle = 0;
    settings.FontSize = 12;
    // The watermark code addresses the page by document and index, so this function gives up its
    // own hold on the page first.
    page.Close();
    return settings.PrepareForPage(doc.HostDoc, pageIndex, false);
  }
  ASFixedRect crop{};
  page.GetCropBox(crop);
  // One inch in 16.16 fixed point; with a crop box whose left is 0 and top is 792 the text starts
  // at 72, 720.
  const ASFixed inset = static_cast<ASFixed>(72 * 65536);
  return page.AddTextLinesW(crop.left + inset, crop.top - inset, CStringArrayW{*text});
}

}  // namespace

bool RunWatermarkCommand(CAcrobatDoc& doc, CWatermarkCommandSettings& settings) {
  if (doc.HostDoc == nullptr) return false;
  CString path;
  doc.GetFilePath(path);
  // Every status other than an error counts as success, so true does not prove that the command
  // ran to its end.
  return settings.Run(doc.HostDoc, path) != kAVCommandInError;
}

bool DeletePages(CAcrobatDoc& doc, const CDWordArray& pages, bool showProgress, bool placeholder,
                 const CStringW* text) {
  if (doc.HostDoc == nullptr) return false;
  CProgressOperation progress;
  if (showProgress) {
    progress.Begin(doc.GetProgressMonitor(), doc.ProgressClientData,
                   static_cast<ASInt32>(pages.size()), "Deleting pages...");
  }
  try {
    int step = 0;
    // Going backwards keeps the remaining indexes valid: for 2, 5 page 5 goes first and page 2 is
    // still page 2. This needs an ascending list without duplicates when pages are really removed.
    for (size_t k = pages.size(); k-- > 0;) {
      ++step;
      const auto page = static_cast<int>(pages[k]);
      // The count is read again because earlier rounds may have shrunk the document; an index
      // outside it is skipped, not an error.
      if (page < 0 || page >= doc.GetPageCount()) continue;
      progress.SetValue(step);
      if (placeholder) {
        if (!MakePlaceholder(doc, page, text)) return false;
        continue;
      }
      // The last page goes only once a page saying so stands behind it.
      if (doc.GetPageCount() == 1) {
        if (!InsertBlankPage(doc, doc.GetPageCount() - 1) ||
            !StampTextOnPages(doc, false, 1, kAllDeletedText, 16, 0, 0, 1.0F, false)) {
          return false;
        }
      }
      PDDocDeletePages(doc.HostDoc, page, page, nullptr, nullptr);
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  progress.End();
  return true;
}

bool DeletePagesInMap(CAcrobatDoc& doc, const std::set<int>& pages, bool showProgress) {
  CDWordArray list;
  const int count = doc.GetPageCount();
  // The set delivers its pages ascending and once each, which is the order DeletePages relies on.
  for (int page : pages)
    if (page >= 0 && page < count) list.push_back(static_cast<std::uint32_t>(page));
  return DeletePages(doc, list, showProgress, false, nullptr);
}

bool DeletePageReferences(CAcrobatDoc& doc, const std::vector<std::pair<CString, CString>>& pairs,
                          int& deleted, CStringArray& messages) {
  deleted = 0;
  if (doc.HostDoc == nullptr) return false;
  const int startCount = doc.GetPageCount();
  messages.clear();
  const auto invalid = [&](const CString& reference) {
    messages.push_back("Invalid page reference: " + reference);
  };
  std::set<int> pages;
  for (const auto& [from, to] : pairs) {
    int first = -1;
    if (!ParseInsertPosition(doc, from, first)) {
      invalid(from);
      continue;
    }
    if (to.empty()) {
      if (first >= 0 && first < startCount) {
        pages.insert(first);
      } else {
        invalid(from);
      }
      continue;
    }
    int last = -1;
    if (!ParseInsertPosition(doc, to, last)) {
      invalid(to);
      continue;
    }
    // A range reaching outside the document is reported, yet its valid part is still deleted: in a
    // 10-page document, indexes 7 and 12 give a message and remove 7, 8 and 9. The ends may come
    // in either order.
    if (first < 0 || first >= startCount || last < 0 || last >= startCount) invalid(to);
    for (int p = std::min(first, last); p <= std::max(first, last) && p < startCount; ++p)
      if (p >= 0) pages.insert(p);
  }
  const bool ok = DeletePagesInMap(doc, pages, false);
  // Taken from the page counts instead of the size of the set, so a run that stopped half-way
  // reports the real change.
  deleted = startCount - doc.GetPageCount();
  return ok;
}
