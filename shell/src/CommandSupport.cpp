/*
 * Puts the commands' messages into host alerts: the alert helpers all end in AlertText, which
 * turns UTF-8 into the UTF-16 the host note takes, and failure texts start with one shared
 * string-table sentence.
 */
#include "CommandSupport.h"

#include <common/HostAlerts.h>
#include <common/StringTable.h>
#include <platform/Unicode.h>
#include <shell/PlugInMain.h>

namespace {
constexpr std::uint32_t kIdsOperationFailed = 3072;
}

void AlertText(const CString& text) { ShowHostNoteW(qs::platform::Utf8ToUtf16(text)); }

void AlertString(std::uint32_t number) { AlertText(LoadStringResource(number)); }

void AlertFailure(const CString& reason) {
  CString text = LoadStringResource(kIdsOperationFailed);
  if (!reason.empty()) text += "\n" + reason;
  AlertText(text);
}

CString PassFailureText(const CRedactingLog& log, const CString& logFile) {
  constexpr size_t kShown = 3;
  CString text = LoadStringResource(kIdsOperationFailed);
  const CStringArray& failures = log.GetFailures();
  for (size_t i = 0; i < failures.size() && i < kShown; ++i) text += " " + failures[i];
  // With five failures the text holds the first three, then "(2 more)", or "(2 more in the log
  // ...)" when logFile is not empty.
  if (failures.size() > kShown) {
    text += " (" + std::to_string(failures.size() - kShown) + " more";
    text += logFile.empty() ? CString(")") : " in the log " + logFile + ")";
  }
  return text;
}

bool Confirm(const CString& text) { return AVAlertConfirm(text.c_str()); }

HWND CommandParentWindow() { return static_cast<HWND>(gHostMainWindow); }

// The initializer reads the current cursor before the body sets the busy one, so nested objects
// restore in reverse order.
CWaitCursor::CWaitCursor() : m_saved(AVSysGetCursor()) {
  AVSysSetCursor(AVSysGetStandardCursor(kAVBusyCursor));
}

CWaitCursor::~CWaitCursor() { AVSysSetCursor(m_saved); }
