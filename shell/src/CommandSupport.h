#pragma once
// What the document command handlers share: their alerts, the host's wait cursor around a
// pass, and the guard that turns a host error inside a command into its failure alert.

#include <cstdint>
#include <utility>

#include <common/HostErrors.h>
#include <engine/RedactingLog.h>
#include <host/HostCalls.h>
#include <platform/Strings.h>
#include <platform/Window.h>

// The text in the host's note alert.
void AlertText(const CString& text);
// The string-table text of that number in the host's note alert.
void AlertString(std::uint32_t number);
// "Operation did not complete successfully.", with the reason on a line of its own when
// there is one.
void AlertFailure(const CString& reason = CString());
// Why a pass failed: "Operation did not complete successfully." and the first things it
// could not do (each says its page), and how many more the log holds.
CString PassFailureText(const CRedactingLog& log, const CString& logFile);
// The host's yes/no alert; true for yes.
bool Confirm(const CString& text);
// The host's main window, the parent of the commands' dialogs.
HWND CommandParentWindow();

// The host's busy cursor while the object lives; the cursor before it comes back after.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  AVCursor m_saved = nullptr;
};

// Runs one pass under the wait cursor; its answer, or false when a host error ended it (the
// host's text then goes to `reason`). Running out of memory and the host's cancel go on to
// the caller.
template <typename Pass>
bool RunCommandPass(Pass&& pass, CString& reason) {
  CWaitCursor wait;
  try {
    return std::forward<Pass>(pass)();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    reason = HostErrorText(e);
    return false;
  }
}

// Runs a command's body; a host error that ends it is shown as the command's failure, so
// that nothing the command did not finish looks done.
template <typename Body>
void GuardCommand(Body&& body) {
  try {
    std::forward<Body>(body)();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    AlertFailure(HostErrorText(e));
  }
}
