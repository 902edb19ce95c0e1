// Extracting pages into new documents (see doctoolkit/PageExtraction.h).
#include <doctoolkit/PageExtraction.h>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <bookmarks/BookmarkCopy.h>
#include <bookmarks/BookmarkTree.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/Progress.h>
#include <common/StringUtils.h>
#include <common/UniqueNames.h>
#include <doctoolkit/CatalogEntries.h>
#include <doctoolkit/PageCopying.h>
#include <doctoolkit/PageDeletion.h>
#include <doctoolkit/TextSearchRules.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

using Seen = std::set<std::pair<ASUns32, ASUns32>>;

// How an extraction went: the pages copied (source page -> index in the target), whether the
// user cancelled it and whether the host refused a page.
struct ExtractionRun {
  std::map<int, int> Copied;
  bool Cancelled = false;
  bool InsertFailed = false;
};

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

CStringW Trimmed(const CStringW& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// A title as the title set holds it: lower-cased and trimmed.
CStringW TitleKey(CStringW title) {
  MakeLowerInvariant(title);
  return Trimmed(title);
}

// The body of ExtractPages: copies the pages of the map into the target (made a new empty
// document) and gives the target the bookmarks of the pages copied and the source's
// properties. False when the target cannot be made.
bool RunExtraction(CAcrobatDoc& source, CAcrobatDoc& target, std::map<int, int>& pageMap,
                   bool showProgress, ExtractionRun& run) {
  const int sourceCount = source.GetPageCount();
  CProgressOperation progress;
  if (showProgress) {
    progress.Begin(source.GetProgressMonitor(), source.ProgressClientData, sourceCount,
                   FormatText("Extracting %d pages...", static_cast<int>(pageMap.size())));
  }
  void* cancelData = nullptr;
  const ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
  if (!target.CreateNew()) return false;
  int copied = 0;
  for (int i = 0; i < sourceCount; ++i) {
    progress.SetValue(i);
    if (cancel != nullptr && cancel(cancelData) != 0) {
      // Registered for the host's message, not raised: what was copied stays.
      ProcessingCanceledError();
      run.Cancelled = true;
      break;
    }
    const auto entry = pageMap.find(i);
    if (entry == pageMap.end()) continue;
    if (InsertPagesWithFlags(target, source, PDLastPage, i, 1, 0)) {
      entry->second = copied;
      run.Copied.emplace(i, copied);
      ++copied;
    } else {
      run.InsertFailed = true;
    }
  }
  PDDocSetPageMode(target.HostDoc, PDUseBookmarks);
  if (target.GetPageCount() > 0) {
    // Only the pages that were copied carry bookmarks over: a bookmark to a page the cancel
    // left behind would lead nowhere (or to another page) in the target.
    const PDBookmark sourceRoot = source.GetRootBookmark();
    if (IsBookmarkValid(sourceRoot) && PDBookmarkHasChildren(sourceRoot))
      CopyBookmarksForExtractedPages(source, target, run.Copied, target.GetRootBookmark(),
                                     sourceRoot);
    CopyDocumentProperties(target, source);
  }
  progress.End();
  return target.GetPageCount() > 0;
}

bool ExtractPagesRun(CAcrobatDoc& source, CAcrobatDoc& target, std::map<int, int>& pageMap,
                     bool showProgress, ExtractionRun& run) {
  if (source.HostDoc == nullptr) return false;
  if (pageMap.empty()) return true;
  return GuardedHostCall([&] { return RunExtraction(source, target, pageMap, showProgress, run); });
}

void CopyExtractedChildren(CAcrobatDoc& source, CAcrobatDoc& target,
                           const std::map<int, int>& pageMap, PDBookmark targetParent,
                           PDBookmark sourceParent, Seen& seen) {
  std::vector<PDBookmark> children;
  CollectBookmarkChildren(sourceParent, children);
  for (const PDBookmark& child : children) {
    // A damaged outline that leads back to a bookmark already met is not followed again.
    if (!seen.insert({child.docWord, child.objWord}).second) continue;
    const bool hasChildren = PDBookmarkHasChildren(child);
    ASInt32 page = -1;
    int offset = 0;
    if (GetBookmarkTargetPage(source, child, page)) {
      const auto entry = pageMap.find(page);
      if (entry == pageMap.end()) continue;  // the whole subtree goes with it
      offset = entry->second - page;
    } else if (!hasChildren) {
      continue;
    }
    const PDBookmark copy = CopyExtractedBookmarkItem(child, targetParent, offset, source, target);
    if (hasChildren && IsBookmarkValid(copy))
      CopyExtractedChildren(source, target, pageMap, copy, child, seen);
  }
}

// Whether two paths name one existing file (links and "." or ".." parts included).
bool IsSameFile(const CStringW& first, const CStringW& second) {
  if (first.empty() || second.empty()) return false;
  std::error_code error;
  return std::filesystem::equivalent(std::filesystem::path(qs::platform::Utf16ToUtf8(first)),
                                     std::filesystem::path(qs::platform::Utf16ToUtf8(second)),
                                     error);
}

}  // namespace

bool ExtractPages(CAcrobatDoc& source, CAcrobatDoc& target, std::map<int, int>& pageMap,
                  bool showProgress) {
  ExtractionRun run;
  return ExtractPagesRun(source, target, pageMap, showProgress, run);
}

bool ExtractPageList(CAcrobatDoc& source, CAcrobatDoc& target, const CDWordArray& pages,
                     bool showProgress) {
  std::map<int, int> pageMap;
  for (std::uint32_t page : pages) pageMap.emplace(static_cast<int>(page), static_cast<int>(page));
  return ExtractPages(source, target, pageMap, showProgress);
}

bool CopyBookmarksForExtractedPages(CAcrobatDoc& source, CAcrobatDoc& target,
                                    const std::map<int, int>& pageMap, PDBookmark targetParent,
                                    PDBookmark sourceParent) {
  GuardedHostCall([&] {
    Seen seen;
    CopyExtractedChildren(source, target, pageMap, targetParent, sourceParent, seen);
    return true;
  });
  return true;
}

PDBookmark CopyExtractedBookmarkItem(PDBookmark bookmark, PDBookmark targetParent, int offset,
                                     CAcrobatDoc& source, CAcrobatDoc& target) {
  // The range is the source's: the caller has already kept only bookmarks to pages it copied,
  // and the offset is that page's own, so every "GoTo" that resolves is moved by it. (A range
  // of the target's page count would lose the destination of every page numbered past it.)
  PDBookmark copy = NullBookmark();
  CopyBookmarkItem(target, copy, targetParent, bookmark, source, offset, 0,
                   source.GetPageCount() - 1, false, false);
  return copy;
}

bool CollectBookmarkPagesProc(PDBookmark bookmark, void* collector) {
  auto& pages = *static_cast<CBookmarkPageCollector*>(collector);
  if (!pages.Titles.empty()) {
    CStringW title;
    GetBookmarkTitleW(bookmark, title);
    ControlCharsToSpaceW(title);
    if (pages.Titles.count(TitleKey(title)) == 0) return true;
  }
  ASInt32 page = -1;
  if (GetBookmarkTargetPage(*pages.Source, bookmark, page) && page >= 0) {
    pages.Pages[page] = 1;
    ++pages.BookmarkCount;
  }
  return true;
}

bool ExtractBookmarkedPages(CAcrobatDoc& source, CAcrobatDoc& target, bool useTitles,
                            const CStringArrayW& titles) {
  if (source.HostDoc == nullptr || !source.HasBookmarks()) return false;
  CBookmarkPageCollector collector(source);
  if (useTitles) {
    for (const CStringW& title : titles) {
      CStringW key = TitleKey(title);
      if (!key.empty()) collector.Titles.insert(std::move(key));
    }
  }
  EnumBookmarkTree(source.GetRootBookmark(), CollectBookmarkPagesProc, &collector, true);
  return ExtractPages(source, target, collector.Pages, true);
}

bool ExtractPagesWithText(CAcrobatDoc& doc, const CExtractByTextSettings& settings, int& count) {
  count = 0;
  if (doc.HostDoc == nullptr) return false;
  return GuardedHostCall([&] {
    CDWordArray found;
    if (!FindPagesWithTextListFromSettings(doc, settings, found)) return false;
    if (found.empty()) return true;
    // -1 marks a page not (yet) written: only the pages that reach the file may leave the
    // document.
    std::map<int, int> pageMap;
    for (std::uint32_t page : found) pageMap.emplace(static_cast<int>(page), -1);
    CAcrobatDoc extracted(false);
    ExtractionRun run;
    const bool made = ExtractPagesRun(doc, extracted, pageMap, false, run);
    // A page the host refused fails the whole extraction: nothing is saved or deleted.
    if (run.InsertFailed) return false;
    // A cancel before the first page leaves nothing to save and nothing to delete.
    if (run.Copied.empty()) return false;
    if (!made) return false;  // the host raised after copying

    CExtractByTextSettings naming = settings;
    CStringW sourcePath;
    doc.GetFilePathW(sourcePath);
    if (naming.OutputFolder.empty() && !sourcePath.empty())
      naming.OutputFolder = GetFolderPart(sourcePath);
    CStringW outputPath;
    if (!naming.BuildOutputPath(GetFileBaseNameW(doc), outputPath)) return false;
    // Overwriting never reaches the document being read: with an empty prefix and suffix
    // the name would be its own, and the extract would replace the whole file.
    if (IsSameFile(outputPath, sourcePath)) MakeUniqueFileNameParens(outputPath);
    if (!extracted.SaveAs(outputPath)) return false;
    count = static_cast<int>(run.Copied.size());
    if (run.Cancelled) {
      // What was written stays written and is reported; the document keeps every page, so
      // that no page is lost that the cancelled run never wrote out.
      doc.AddMessage(FormatText("Extracting pages was canceled: %d pages were saved to %s.", count,
                                qs::platform::Utf16ToUtf8(outputPath).c_str()));
      return false;
    }
    if (!settings.DeleteExtractedPages) return true;
    CDWordArray written;
    for (const auto& entry : run.Copied) written.push_back(static_cast<std::uint32_t>(entry.first));
    return DeletePages(doc, written, false, settings.ReplaceWithStub, &settings.StubMessage);
  });
}
