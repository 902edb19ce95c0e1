// The pages of a markup pass and its progress.
#include <engine/MarkupPageRange.h>

#include <algorithm>

#include <common/HostViews.h>
#include <common/PageRangeSelection.h>
#include <common/StringUtils.h>
#include <engine/RedactingSettings.h>

// Works out which pages a markup pass visits and drives the progress shown for them. Begin must
// come first and return true, since it sets the 0-based, inclusive bounds and the page subset that
// the later calls use. ShowProgress does nothing unless BeginProgress has started the progress.
bool CMarkupPageRange::Begin(const CRedactingSettings& settings, PDDoc doc) {
  PageCount = PDDocGetNumPages(doc);
  m_subset = settings.PageSubset;
  First = std::max(settings.StartPage, 0);
  Last = settings.LastPage;
  int shown = -1;
  switch (settings.PageSelection) {
    case 0:
      First = 0;
      Last = PageCount - 1;
      break;
    case 1:
      if (GetShownPageIndex(doc, shown)) {
        First = Last = shown;
      } else {
        First = 0;
        Last = PageCount - 1;
      }
      break;
    default:
      break;
  }
  if (First >= PageCount) return false;
  // With 10 pages, a LastPage of 20 or of -1 both become 9. A Last below First stays as it is, so
  // 7 to 3 passes here but covers no page.
  if (Last >= PageCount || Last < 0) Last = PageCount - 1;
  return true;
}

bool CMarkupPageRange::Includes(int pageIndex) const {
  return PageMatchesSubset(pageIndex, m_subset);
}

bool CMarkupPageRange::Covers(int pageIndex) const {
  return pageIndex >= First && pageIndex <= Last && Includes(pageIndex);
}

// Pages outside the subset count too. The floor of 1 catches a reversed range: 7 to 3 would give
// -3.
int CMarkupPageRange::ProgressCount() const { return std::max(Last - First + 1, 1); }

void CMarkupPageRange::BeginProgress(const CRedactingSettings& settings, const char* text) {
  BeginPassProgress(m_progress, settings, ProgressCount(), text);
}

void CMarkupPageRange::ShowProgress(int pageIndex, const char* prefix) {
  if (!m_progress.Running()) return;
  const int value = pageIndex - First + 1;
  m_progress.SetValue(value);
  m_progress.SetText(FormatText("%s: %d out of %d pages ", prefix, value, ProgressCount()));
}

void CMarkupPageRange::EndProgress() { m_progress.End(); }

void BeginPassProgress(CProgressOperation& progress, const CRedactingSettings& settings,
                       int duration, const CString& text) {
  ASProgressMonitor monitor = settings.GetProgressMonitor();
  void* data = settings.ProgressClientData;
  // Monitor and client data are replaced together, because the data belongs to the monitor it came
  // with.
  if (monitor == nullptr) monitor = AVAppGetDocProgressMonitor(&data);
  progress.Begin(monitor, data, duration, text);
}
