#pragma once
// The pages a markup or removal pass visits, and the progress it shows while visiting them.
//
// The rule: first = max(StartPage, 0), last = LastPage; PageSelection 0 takes every page,
// 1 the page shown in the document's window (every page when the document has none), 2 and
// any other value keep StartPage and LastPage. A first page not below the page count makes
// the range empty (Begin answers false before any page is touched); otherwise a last page
// beyond the document or negative becomes the last page. Pages that PageSubset excludes are
// skipped by the pass without counting.

#include <host/HostCalls.h>
#include <host/Progress.h>
#include <platform/Strings.h>

class CRedactingSettings;

class CMarkupPageRange {
 public:
  CMarkupPageRange() = default;
  CMarkupPageRange(const CMarkupPageRange&) = delete;
  CMarkupPageRange& operator=(const CMarkupPageRange&) = delete;
  ~CMarkupPageRange();

  // Resolves the first and last page; false when the range is empty.
  bool Begin(const CRedactingSettings& settings, PDDoc doc);
  // Clamps the last page to the document (inside the pass's guarded block).
  void Finish();
  // Whether the pass handles the page (the subset test).
  bool Includes(int pageIndex) const;
  // The number of pages the progress shows: last - first + 1, at least 1.
  int ProgressCount() const;

  // The progress monitor of the settings (the host's document monitor when they have none):
  // begin with the count as duration and a text, set the value and a text, end.
  void BeginProgress(const CRedactingSettings& settings, const char* text);
  // Value pageIndex - first + 1 and the text "<prefix>: %d out of %d pages ".
  void ShowProgress(int pageIndex, const char* prefix);
  void EndProgress();

  int First = 0;
  int Last = -1;
  int PageCount = 0;

 private:
  void SetText(const CString& text);

  int m_subset = 0;
  ASProgressMonitor m_monitor = nullptr;
  void* m_monitorData = nullptr;
  bool m_progressBegun = false;
};

// The pages a redaction or a text export covers among `pageCount`: the settings' start and
// last page when a range or the current page is selected (PageSelection 1 or 2), else every
// page; a last page outside the document is its last. False when the first lies past the end.
bool SelectedPages(const CRedactingSettings& settings, int pageCount, int& first, int& last);

// The page shown in the document's window; false when the document has none.
bool GetShownPageIndex(PDDoc doc, int& pageIndex);
