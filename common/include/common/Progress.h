#pragma once
// Progress steps of long operations and the message pumps that let the host's windows catch
// up meanwhile.
//
// Everything runs on the host's user-interface thread. Dispatching a message re-enters
// window procedures: paint and mouse handlers may run in the middle of a page loop.

#include <host/Progress.h>
#include <platform/Messages.h>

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

// Removes up to 1000 queued messages of the window (of every window of the thread, and
// those posted to the thread, when none is given) and dispatches each one whose window
// still exists; the others are dropped.
void PumpWindowMessages(HWND window = nullptr);
