#pragma once
// Progress steps of long operations and the message pumps that let the host's windows catch
// up meanwhile.
//
// Everything runs on the host's user-interface thread. Dispatching a message re-enters
// window procedures: paint and mouse handlers may run in the middle of a page loop.

#include <host/Progress.h>
#include <platform/Messages.h>
#include <platform/Strings.h>

// SetProgressValueCheckCancel without a cancel test.
void SetProgressValue(ASProgressMonitor monitor, ASInt32 value, void* clientData);

// Sets the monitor's current value (when it has that procedure); then, when the cancel test
// answers non-zero for `cancelData`, raises the host error "Processing has been canceled by
// user." to the caller's guarded block; otherwise lets the windows repaint and follow the
// mouse: dispatches up to 11 queued paint messages, then up to 11 mouse messages, of any
// window of the thread. Keyboard and other messages stay queued. Without a monitor it does
// nothing at all.
void SetProgressValueCheckCancel(ASProgressMonitor monitor, ASInt32 value, void* clientData,
                                 ASCancelProc cancel, void* cancelData);

// One operation a pass shows on a progress monitor, the one way the passes drive it: Begin
// calls the monitor's beginOperation, setDuration and setText; while it runs, SetValue takes
// a step (SetProgressValue: the value, then the windows catch up) and SetText shows a text
// (UTF-8); End calls endOperation once. The destructor ends an operation still running, so
// that an error leaving the pass ends it too. Without a monitor, and before Begin or after
// End, every call does nothing; of the monitor's procedures only those it has are called.
class CProgressOperation {
 public:
  CProgressOperation() = default;
  ~CProgressOperation();
  CProgressOperation(const CProgressOperation&) = delete;
  CProgressOperation& operator=(const CProgressOperation&) = delete;

  void Begin(ASProgressMonitor monitor, void* clientData, ASInt32 duration, const CString& text);
  void SetValue(ASInt32 value);
  void SetText(const CString& text);
  void End();
  bool Running() const { return m_monitor != nullptr; }

 private:
  ASProgressMonitor m_monitor = nullptr;  // while running
  void* m_clientData = nullptr;
};

// Removes up to 1000 queued messages of the window (of every window of the thread, and
// those posted to the thread, when none is given) and dispatches each one whose window
// still exists; the others are dropped.
void PumpWindowMessages(HWND window = nullptr);
