// The pages of a markup pass and its progress.
#include <engine/MarkupPageRange.h>

#include <algorithm>
#include <cstdio>

#include <common/HostOwners.h>
#include <common/HostText.h>
#include <common/PageRangeSelection.h>
#include <engine/RedactingSettings.h>

bool GetShownPageIndex(PDDoc /*doc*/, int& pageIndex) {
  // The host's view documents show no page: no document has a page view whose page could
  // be the current one.
  pageIndex = -1;
  return false;
}

CMarkupPageRange::~CMarkupPageRange() { EndProgress(); }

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
  if (Last >= PageCount || Last < 0) Last = PageCount - 1;
  return true;
}

bool CMarkupPageRange::Includes(int pageIndex) const {
  return PageMatchesSubset(pageIndex, m_subset);
}

bool CMarkupPageRange::Covers(int pageIndex) const {
  return pageIndex >= First && pageIndex <= Last && Includes(pageIndex);
}

int CMarkupPageRange::ProgressCount() const { return std::max(Last - First + 1, 1); }

void CMarkupPageRange::BeginProgress(const CRedactingSettings& settings, const char* text) {
  m_monitor = settings.GetProgressMonitor();
  m_monitorData = settings.ProgressClientData;
  if (m_monitor == nullptr) m_monitor = AVAppGetDocProgressMonitor(&m_monitorData);
  if (m_monitor == nullptr) return;
  if (m_monitor->beginOperation != nullptr) m_monitor->beginOperation(m_monitorData);
  m_progressBegun = true;
  if (m_monitor->setDuration != nullptr) m_monitor->setDuration(ProgressCount(), m_monitorData);
  SetText(text);
}

void CMarkupPageRange::ShowProgress(int pageIndex, const char* prefix) {
  if (!m_progressBegun) return;
  const int value = pageIndex - First + 1;
  if (m_monitor->setCurrValue != nullptr) m_monitor->setCurrValue(value, m_monitorData);
  char text[256];
  std::snprintf(text, sizeof text, "%s: %d out of %d pages ", prefix, value, ProgressCount());
  SetText(text);
}

void CMarkupPageRange::EndProgress() {
  if (!m_progressBegun) return;
  m_progressBegun = false;
  if (m_monitor->endOperation != nullptr) m_monitor->endOperation(m_monitorData);
}

void CMarkupPageRange::SetText(const CString& text) {
  if (m_monitor->setText == nullptr) return;
  const HostTextOwner hostText(MakeHostText(text));
  m_monitor->setText(hostText.get(), m_monitorData);
}
