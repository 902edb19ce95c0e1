// Splitting a document into part files.
#include <doctoolkit/DocumentSplit.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/BookmarkTree.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/KeyValueFile.h>
#include <common/Progress.h>
#include <common/StringUtils.h>
#include <common/TextEncoding.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/WatermarkSettings.h>
#include <doctoolkit/CatalogEntries.h>
#include <doctoolkit/DocumentProperties.h>
#include <doctoolkit/DocumentSave.h>
#include <doctoolkit/DocumentSecurity.h>
#include <doctoolkit/LinkProcessing.h>
#include <doctoolkit/PageCopying.h>
#include <doctoolkit/PageLabels.h>
#include <doctoolkit/PageUtilities.h>
#include <doctoolkit/TextStamps.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <jobs/FormFieldScripts.h>
#include <platform/Unicode.h>

#include "SplitPartLinks.h"

namespace {

namespace fs = std::filesystem;

constexpr ASFixed Points(int points) { return static_cast<ASFixed>(points * 65536); }

// Save flags of a linearized part: full save, linearized, unused objects dropped.
constexpr PDSaveFlags kLinearizedSaveFlags = 0x25;

// A looked-up message with its "%d" places filled in order from the numbers ("%%" is one
// percent sign). Every other sequence stays as it is, so that a message text from outside
// never reads values that are not there.
CString FillNumbers(const CString& format, const std::vector<int>& numbers) {
  CString out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '%' && i + 1 < format.size()) {
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (format[i + 1] == 'd' && next < numbers.size()) {
        out += std::to_string(numbers[next++]);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

bool FileExists(const CString& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(fs::path(path), error);
}

// The part's own messages (a failed save, a failed script) go to the source document.
void ForwardMessages(CAcrobatDoc& doc, CAcrobatDoc& part) {
  for (const CStringW& message : part.Messages) doc.AddMessage(message);
  part.Messages.clear();
}

// The placeholder page of an empty part (the media box of the source page when it has
// one), in front of the pages copied behind it.
bool AddPlaceholderPage(const CAcrobatDoc& source, CAcrobatDoc& part, int sourcePage) {
  ASFixedRect media{0, Points(792), Points(612), 0};
  CAcrobatPage from;
  if (sourcePage >= 0 && sourcePage < source.GetPageCount() && source.AcquirePage(from, sourcePage))
    from.GetMediaBox(media);
  from.Close();
  CAcrobatPage page;
  return CreatePage(part, page, -1, media);
}

// A cover page in front of the part, of the size of its first page, with the title drawn
// on it (blank for an empty title).
bool AddCoverPage(CAcrobatDoc& part, const CString& title) {
  ASFixedRect media{0, Points(792), Points(612), 0};
  {
    CAcrobatPage first;
    if (part.AcquirePage(first, 0)) first.GetMediaBox(media);
  }
  CAcrobatPage cover;
  if (!CreatePage(part, cover, -1, media)) return false;
  cover.Close();
  if (title.empty()) return true;
  CWatermarkSettings stamp(10);
  stamp.FillOpacity = 1.0;
  stamp.StrokeOpacity = 1.0;
  stamp.RenderMode = 0;
  stamp.Angle = 0;
  // Narrow text is UTF-8 here: the title goes in as text, not as PDF string bytes.
  stamp.SetText(qs::platform::Utf8ToUtf16(title));
  return stamp.IsTextEmpty() || stamp.PrepareForPage(part.HostDoc, 0, false);
}

// The script of a part: its output path and file name as single-quoted literals, then the
// job's code. A file name can never end a literal, so it never runs as code.
CStringW PartScript(const CString& path, const CString& code) {
  const CString script = "var _SheetforkOutputFilePath = '" + EscapeScriptString(path) +
                         "';\nvar _SheetforkOutputFileName = '" +
                         EscapeScriptString(GetFileNameA(path)) + "';\n" + code;
  return qs::platform::Utf8ToUtf16(script);
}

// The information entries a group's properties give the part.
void SetPartProperties(CAcrobatDoc& part, const CGroupOfPageRanges& group) {
  if (group.GetCopyDocProps())
    for (const auto& [key, value] : group.Properties) part.SetInfoString(key.c_str(), value);
  if (group.GetOverwriteDocProps()) {
    static const char* const kEntries[][2] = {{"Title", "docprops:title"},
                                              {"Author", "docprops:author"},
                                              {"Subject", "docprops:subject"},
                                              {"Keywords", "docprops:keywords"}};
    for (const auto& entry : kEntries) {
      CString value;
      group.GetProperty(entry[1], value);
      part.SetInfoString(entry[0], value);
    }
  }
}

// The options of the job that finish an assembled part (its placeholder gone): cover page,
// properties, deleted pages, cover and appended documents, padding, script, bookmarks,
// security, save. False with the reason when the part cannot be finished, secured or saved;
// host errors rise.
bool FinishPart(CAcrobatDoc& doc, CAcrobatDoc& part, int groupIndex, const SplitPlan& plan,
                const CGroupOfPageRanges& group, const CSplitJobSettings& settings,
                const CSplitPartLinks& links, CString& reason) {
  // The bookmark copy addresses each page by its place among the group's pages: it runs
  // before a cover page moves them.
  if (settings.TransferBookmarks) CopyBookmarksFrom(part, doc, groupIndex, plan, true, false);
  if (settings.CreateCoverPage) {
    if (!AddCoverPage(part, group.Title)) {
      const CStringW title = qs::platform::Utf8ToUtf16(group.Title);
      reason = "Cannot create the cover page of " + group.Filename + ".";
      if (!IsWinAnsiText(title) && !CWatermarkSettings::CanShowLineW(title))
        reason += " No installed font has all the characters of its title.";
      return false;
    }
  }
  // Links and bookmarks to a page that is deleted below lead to it in the source file.
  const bool linked = settings.UpdateLinks || settings.TransferBookmarks;

  int n = part.GetPageCount();
  if (n <= 0) return true;
  CopyDocumentProperties(part, doc);
  SetPartProperties(part, group);
  PDDocSetPageMode(part.HostDoc, PDDocGetPageMode(doc.HostDoc));
  if (settings.RemovePageLabels) {
    int seen = 0, removed = 0;
    RemovePageLabels(part, seen, removed);
  }
  const CString deleteFailed("An error occured while trying to delete pages from the document.");
  bool firstGone = false;
  if (settings.DeletFirstPage && n > 1) {
    if (linked) links.RedirectDeletedPage(part, groupIndex, 0, false);
    firstGone = DeletePageRange(part, 0, 0);
    if (!firstGone) doc.AddMessage(deleteFailed);
    n = part.GetPageCount();
  }
  int b = n;
  if (settings.DeleteLastPage && n > 1) {
    if (linked) links.RedirectDeletedPage(part, groupIndex, n - 1, firstGone);
    if (!DeletePageRange(part, n - 1, n - 1)) doc.AddMessage(deleteFailed);
    b = part.GetPageCount();
  }
  // The part's front is final but for the cover document, which the layout counts: links
  // into the part files get their pages there.
  if (linked) links.RenumberPartFileLinks(part, groupIndex);
  if (settings.InsertCoverDocument) {
    const CString& path = settings.CoverDocumentPath;
    if (!FileExists(path)) {
      doc.AddMessage(
          FormatText("Cannot insert a cover document. File %s does not exist.", path.c_str()));
    } else {
      if (!InsertDocumentFile(part, path, -1))
        doc.AddMessage(FormatText("Cannot insert document: %s.", path.c_str()));
      b = part.GetPageCount();
    }
  }
  if (settings.AppendDocument) {
    const CString& path = settings.AppendDocumentPath;
    if (!FileExists(path)) {
      doc.AddMessage(FormatText("Cannot append a document. File %s does not exist.", path.c_str()));
    } else {
      if (!InsertDocumentFile(part, path, part.GetPageCount() - 1))
        doc.AddMessage(FormatText("Cannot append document %s.", path.c_str()));
      b = part.GetPageCount();
    }
  }
  if (settings.PadToEvenNumberOfPages && b % 2 != 0) InsertBlankPage(part, -1);
  if (settings.ExecuteCode && !settings.JavaScriptCode.empty())
    part.RunJavaScriptCommand(PartScript(group.Filename, settings.JavaScriptCode));
  if (settings.DeleteNonLocalBookmarks) RemoveUnresolvedBookmarks(part);
  if (!ApplyPasswordSecurity(part, settings.SecuritySettings, group.Filename)) {
    reason = "Cannot apply the password security to " + group.Filename + ".";
    return false;
  }
  if (settings.Linearize) part.SaveFlags |= kLinearizedSaveFlags;
  bool saved = false;
  if (settings.PreserveFileVersion) {
    int major = 0, minor = 0;
    GetVersion(doc, major, minor);
    saved = SaveAsVersion(part, group.Filename, static_cast<ASInt16>(major),
                          static_cast<ASInt16>(minor));
  } else {
    saved = part.SaveAs(group.Filename);
  }
  if (!saved) reason = "Cannot save " + group.Filename + ".";
  return saved;
}

// The plan as the copy reads it: a range counted from the last page becomes the range of the
// pages it copies, counted from the first page (a start past the last page copies from the
// first), so that the copy, the links, the bookmarks and the finishing all name the same pages.
SplitPlan CopiedPagesPlan(const SplitPlan& plan, int pageCount) {
  SplitPlan copied = plan;
  for (CGroupOfPageRanges& group : copied) {
    for (CRangeOfPages& range : group.Ranges) {
      if ((range.Options & CRangeOfPages::kFromLastPage) == 0) continue;
      range.StartPage = range.StartPage < pageCount ? pageCount - range.StartPage - 1 : 0;
      range.Options &= ~CRangeOfPages::kFromLastPage;
      range.Resolve();
    }
  }
  return copied;
}

// BuildSplitPart with the reason of a failure for the split's message.
bool BuildPart(CAcrobatDoc& doc, int groupIndex, const SplitPlan& givenPlan,
               const CSplitJobSettings& settings, CString& reason) {
  reason.clear();
  const SplitPlan plan = CopiedPagesPlan(givenPlan, doc.GetPageCount());
  if (groupIndex < 0 || static_cast<size_t>(groupIndex) >= plan.size()) {
    reason = FormatText("The split plan has no part %d.", groupIndex + 1);
    return false;
  }
  const CGroupOfPageRanges group = plan[static_cast<size_t>(groupIndex)];
  if (group.Filename.empty()) {
    reason = FormatText("Part %d has no output file name.", groupIndex + 1);
    return false;
  }
  if (group.Ranges.empty()) {
    reason = FormatText("Part %d has no page ranges.", groupIndex + 1);
    return false;
  }
  CAcrobatDoc part(false);
  bool ok = false;
  try {
    if (!part.CreateNew()) {
      reason = "Cannot create a new document.";
      return false;
    }
    part.Name = group.Filename;
    // The placeholder stays in front while the links are rebuilt: they count it.
    bool placeholder = false;
    for (const CRangeOfPages& range : group.Ranges) {
      if (range.NumPages <= 0) continue;
      if (!placeholder) {
        if (!AddPlaceholderPage(doc, part, range.StartPage)) {
          reason = "Cannot create a new page.";
          return false;
        }
        placeholder = true;
      }
      const int before = part.GetPageCount();
      if (!CopyPageRange(doc, part, range.StartPage, range.NumPages, range.Options)) {
        reason =
            FormatText("Cannot copy %d pages from page %d.", range.NumPages, range.StartPage + 1);
        ForwardMessages(doc, part);
        return false;
      }
      const int added = part.GetPageCount() - before;
      if ((range.Options & CRangeOfPages::kWatermark) != 0) {
        const float opacity = static_cast<float>(100 - range.TransparencyLevel) / 100.0f;
        for (int p = before; p < before + added; ++p)
          StampTextOnPages(part, false, p, range.Watermark, range.WatermarkFontSize, 45, 1, opacity,
                           range.WatermarkBehindText);
      }
      if (range.PadToEvenNumberOfPages && added % 2 != 0) InsertBlankPage(part, -1);
    }
    if (settings.UpdateLinks) RetargetLinksForPageGroup(doc, part, groupIndex, plan);
    // A part whose ranges gave no page is not written.
    if (part.GetPageCount() <= (placeholder ? 1 : 0)) return true;
    if (!DeletePageRange(part, 0, 0)) {
      reason = "Cannot remove the placeholder page of " + group.Filename + ".";
    } else {
      const CSplitPartLinks links(doc, plan, settings);
      ok = FinishPart(doc, part, groupIndex, plan, group, settings, links, reason);
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    reason = HostErrorText(e);
    ok = false;
  }
  ForwardMessages(doc, part);
  if (!ok) doc.AddMessage(reason);
  return ok;
}

}  // namespace

bool SplitDocument(CAcrobatDoc& doc, SplitPlan& plan, const CSplitJobSettings& settings) {
  CProgressOperation progress;
  progress.Begin(doc.GetProgressMonitor(), doc.ProgressClientData, static_cast<int>(plan.size()),
                 "");
  const CString format = LookupText("IDS_EXTRACTING_PAGES_PROGRESS", "");
  const int groups = static_cast<int>(plan.size());
  bool failed = false;
  const bool ran = RunGuardedPass(
      [&] {
        for (int i = 0; i < groups && !failed; ++i) {
          CGroupOfPageRanges& group = plan[static_cast<size_t>(i)];
          group.MergeAdjacentRanges();
          const int total = group.GetTotalPageCount();
          progress.SetText(FillNumbers(format, {total, i + 1, groups}));
          progress.SetValue(i);
          // A cancel ends the split here; the parts written so far stay.
          RaiseIfCancelled();
          CString reason;
          if (!BuildPart(doc, i, plan, settings, reason)) {
            doc.AddMessage("An error occured while splitting a document.\n" + reason);
            failed = true;
          }
        }
      },
      [&] { progress.End(); }, [&](const HostError& e) { doc.AddMessage(HostErrorText(e)); });
  return ran && !failed;
}

bool BuildSplitPart(CAcrobatDoc& doc, int groupIndex, const SplitPlan& plan,
                    const CSplitJobSettings& settings) {
  CString reason;
  return BuildPart(doc, groupIndex, plan, settings, reason);
}

bool SplitDocumentEveryNPages(CAcrobatDoc& doc, const CString& folder, int n, int options) {
  // A count below one would never move on.
  if (n < 1 || doc.HostDoc == nullptr) return false;
  const int count = doc.GetPageCount();
  CProgressOperation progress;
  progress.Begin(doc.GetProgressMonitor(), doc.ProgressClientData, count,
                 LookupText("IDS_SPLITTING_DOCUMENT_", ""));
  return GuardedHostCall([&] {
    for (std::int64_t start = 0; start < count; start += n) {
      const int first = static_cast<int>(start);
      progress.SetValue(first);
      const CString path =
          (fs::path(folder) / ("Page" + std::to_string(first + 1) + ".pdf")).string();
      CAcrobatDoc part(false);
      if (!part.CreateNew()) return false;
      // The copy into an empty document takes its placeholder away itself.
      if (!CopyPageRange(doc, part, first, std::min(n, count - first), options)) return false;
      // Pages of the other parity only: nothing to write.
      if (part.GetPageCount() == 0) continue;
      const bool saved = part.SaveAs(path);
      ForwardMessages(doc, part);
      if (!saved) return false;
    }
    return true;
  });
}

bool RemoveUnresolvedBookmarks(CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return false;
  return GuardedHostCall([&] {
    const PDBookmark root = PDDocGetBookmarkRoot(doc.HostDoc);
    if (!IsBookmarkValid(root)) return false;
    EnumBookmarkTreePostOrder(root, RemoveUnresolvedBookmarkProc, nullptr, true);
    return true;
  });
}

bool RemoveUnresolvedBookmarkProc(PDBookmark bookmark, void*) {
  try {
    if (!IsBookmarkValid(bookmark)) {
      PDBookmarkDestroy(bookmark);
      return true;
    }
    if (IsGoToBookmark(bookmark)) {
      CAcrobatAction action(PDBookmarkGetAction(bookmark), GetBookmarkDocument(bookmark));
      ASInt32 page = -1;
      if (action.GetDestinationPage(page) && page >= 0) return true;
    }
    // Its children went first: one that is left leads somewhere.
    if (!PDBookmarkHasChildren(bookmark) || !IsBookmarkValid(PDBookmarkGetFirstChild(bookmark)))
      PDBookmarkDestroy(bookmark);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  return true;
}
