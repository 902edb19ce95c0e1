// The document progress monitor. Without a front end it reports to no one and never stops
// the work; with one, every call goes to its progress view, and a step taken after the user
// asked to stop raises the host's cancel error, so that a pass that asks no cancel test of
// its own stops there too (as a batch command's monitor does).
#include "view/DocProgress.h"

#include <string>

#include <host/ViewFrontEnd.h>

#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

ProgressView* gProgressView = nullptr;
ASInt32 gDuration = 0;
ASInt32 gValue = 0;

void MonitorBegin(void*) {
  gDuration = 0;
  gValue = 0;
  if (gProgressView != nullptr) gProgressView->Begin();
}
void MonitorEnd(void*) {
  if (gProgressView != nullptr) gProgressView->End();
}
void MonitorSetDuration(ASInt32 duration, void*) {
  gDuration = duration;
  if (gProgressView != nullptr) gProgressView->SetDuration(duration);
}
void MonitorSetValue(ASInt32 value, void*) {
  gValue = value;
  if (gProgressView == nullptr) return;
  gProgressView->SetValue(value);
  if (gProgressView->StopAsked()) Raise(kASErrCancelled, "stopped by the user");
}
ASInt32 MonitorDuration(void*) { return gDuration; }
ASInt32 MonitorValue(void*) { return gValue; }
void MonitorSetText(ASText text, void*) {
  if (gProgressView == nullptr || text == nullptr) return;
  gProgressView->SetText(
      impl::ASTextGetEncoded(text, impl::ASScriptToHostEncoding(kASRomanScript)));
}

ASProgressMonitorRec gMonitor = {sizeof(ASProgressMonitorRec),
                                 MonitorBegin,
                                 MonitorEnd,
                                 MonitorSetDuration,
                                 MonitorSetValue,
                                 MonitorDuration,
                                 MonitorValue,
                                 MonitorSetText};

}  // namespace

void SetProgressView(ProgressView* view) { gProgressView = view; }

namespace view {

ASProgressMonitor DocProgressMonitor() { return &gMonitor; }
bool ProgressStopAsked() { return gProgressView != nullptr && gProgressView->StopAsked(); }

}  // namespace view
}  // namespace qs::host
