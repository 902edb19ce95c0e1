#pragma once
// The pages a pass visits, and the progress it shows while visiting them. Every pass that
// takes the settings' page range resolves it here and nowhere else: the markup of dictionary
// words, images, text patterns and all text, the template marks, the annotation removal, the
// conversion to images, the redaction and the text export. The same settings therefore give
// every pass the same pages, and a redaction covers every page the mark-up before it marked.
//
// The rule: first = max(StartPage, 0), last = LastPage; PageSelection 0 takes every page,
// 1 the page shown in the document's window, and every page when no window shows the
// document (always so in qshost); 2 and any other value keep StartPage and LastPage. A first
// page not below the page count makes the range empty (Begin answers false before any page
// is touched); otherwise a last page beyond the document or negative becomes the last page.
// A last page before the first leaves no page to visit, which is no failure. Pages that
// PageSubset excludes (odd or even page numbers, counted from 1) are skipped by the pass
// without counting.

#include <common/Progress.h>
#include <host/HostCalls.h>
#include <platform/Strings.h>

class CRedactingSettings;

class CMarkupPageRange {
 public:
  CMarkupPageRange() = default;
  CMarkupPageRange(const CMarkupPageRange&) = delete;
  CMarkupPageRange& operator=(const CMarkupPageRange&) = delete;

  // Resolves the first and last page (the last one clamped to the document); false when the
  // range is empty.
  bool Begin(const CRedactingSettings& settings, PDDoc doc);
  // Whether the pass handles the page (the subset test).
  bool Includes(int pageIndex) const;
  // Whether the page lies in the range and the subset, for a pass that does not walk the
  // range page by page.
  bool Covers(int pageIndex) const;
  // The number of pages the progress shows: last - first + 1, at least 1.
  int ProgressCount() const;

  // The progress on the monitor of the settings (BeginPassProgress): begin with the count as
  // duration and a text, set the value and a text, end (at the latest when the range goes).
  void BeginProgress(const CRedactingSettings& settings, const char* text);
  // Value pageIndex - first + 1 and the text "<prefix>: %d out of %d pages ".
  void ShowProgress(int pageIndex, const char* prefix);
  void EndProgress();

  int First = 0;
  int Last = -1;
  int PageCount = 0;

 private:
  int m_subset = 0;
  CProgressOperation m_progress;
};

// Begins the operation on the progress monitor of the settings, the host's document monitor
// when they have none.
void BeginPassProgress(CProgressOperation& progress, const CRedactingSettings& settings,
                       int duration, const CString& text);
