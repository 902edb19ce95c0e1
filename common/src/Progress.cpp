#include <common/Progress.h>

#include <common/HostErrors.h>
#include <common/StringTable.h>
#include <host/HostCalls.h>
#include <resources/StringTable.h>

namespace {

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
  if (cancel != nullptr && cancel(cancelData) != 0) {
    ASRaise(ProcessingCanceledError());
  }
  DispatchQueued(WM_PAINT, WM_PAINT, kStepMessageLimit);
  DispatchQueued(WM_MOUSEMOVE, WM_MOUSEHWHEEL, kStepMessageLimit);
}

void PumpWindowMessages(HWND window) {
  MSG msg{};
  for (int handled = 0; handled < kPumpMessageLimit && PeekMessage(&msg, window, 0, 0, PM_REMOVE);
       ++handled) {
    // A message posted to the thread, or to a window destroyed since, is dropped.
    if (msg.hwnd != nullptr && IsWindow(msg.hwnd)) DispatchMessage(&msg);
  }
}
