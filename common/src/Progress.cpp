/*
 * Passes the progress of a long task to the host's monitor and lets the program's windows react
 * meanwhile. CProgressOperation holds a monitor from Begin until End; outside that span SetValue,
 * SetText and End do nothing. Setting a value also dispatches some waiting paint and mouse
 * messages, so window procedures can run inside that call.
 */
#include <common/Progress.h>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <common/StringTable.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <resources/StringTable.h>

namespace {

// A WM_PAINT stays in the queue until its window is validated, so without a limit a window that
// never validates would hold the loop forever.
constexpr int kStepMessageLimit = 11;
constexpr int kPumpMessageLimit = 1000;

// Dispatches queued messages in the range, of any window of the thread, up to the limit.
void DispatchQueued(UINT first, UINT last, int limit) {
  MSG msg{};
  for (int dispatched = 0; dispatched < limit && PeekMessage(&msg, nullptr, first, last, PM_REMOVE);
       ++dispatched)
    DispatchMessage(&msg);
}

}  // namespace

void SetProgressValue(ASProgressMonitor monitor, ASInt32 value, void* clientData) {
  SetProgressValueCheckCancel(monitor, value, clientData, nullptr, nullptr);
}

void SetProgressValueCheckCancel(ASProgressMonitor monitor, ASInt32 value, void* clientData,
                                 ASCancelProc cancel, void* cancelData) {
  if (monitor == nullptr) return;
  if (monitor->setCurrValue != nullptr) monitor->setCurrValue(value, clientData);
  // Asked before messages are dispatched: a cancelled step raises here and dispatches none.
  if (cancel != nullptr && cancel(cancelData) != 0) {
    ASRaise(ProcessingCanceledError());
  }
  DispatchQueued(WM_PAINT, WM_PAINT, kStepMessageLimit);
  DispatchQueued(WM_MOUSEMOVE, WM_MOUSEHWHEEL, kStepMessageLimit);
}

CProgressOperation::~CProgressOperation() {
  try {
    End();
  } catch (const HostError&) {
    // A monitor that fails while the operation is left cannot be told anything more.
  }
}

void CProgressOperation::Begin(ASProgressMonitor monitor, void* clientData, ASInt32 duration,
                               const CString& text) {
  if (monitor == nullptr) return;
  if (monitor->beginOperation != nullptr) monitor->beginOperation(clientData);
  // Stored only once beginOperation has returned: if that raises there is nothing to end, while a
  // raise from setDuration or SetText still leaves the destructor an operation to end.
  m_monitor = monitor;
  m_clientData = clientData;
  if (monitor->setDuration != nullptr) monitor->setDuration(duration, clientData);
  SetText(text);
}

void CProgressOperation::SetValue(ASInt32 value) {
  if (m_monitor != nullptr) SetProgressValue(m_monitor, value, m_clientData);
}

void CProgressOperation::SetText(const CString& text) {
  if (m_monitor == nullptr || m_monitor->setText == nullptr) return;
  const HostTextOwner shown(MakeHostText(text));
  m_monitor->setText(shown.get(), m_clientData);
}

void CProgressOperation::End() {
  ASProgressMonitor monitor = m_monitor;
  if (monitor == nullptr) return;
  // Cleared before the callback, so a raise from endOperation cannot make the destructor call it
  // again.
  m_monitor = nullptr;
  if (monitor->endOperation != nullptr) monitor->endOperation(m_clientData);
}

void PumpWindowMessages(HWND window) {
  MSG msg{};
  for (int handled = 0; handled < kPumpMessageLimit && PeekMessage(&msg, window, 0, 0, PM_REMOVE);
       ++handled) {
    // A message posted to the thread, or to a window destroyed since, is dropped.
    if (msg.hwnd != nullptr && IsWindow(msg.hwnd)) DispatchMessage(&msg);
  }
}
