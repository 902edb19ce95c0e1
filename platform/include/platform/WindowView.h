#pragma once
// The view that shows the window layer on screen (platform/modules/gtk). The layer tells it
// when a window is made, when one goes and when a message may have changed one, and lets it
// run a modal dialog's loop. Headless there is no view and the layer runs as before.
//
// All calls come on the thread that owns the windows, except Posted, which comes from the
// thread that posted.

#include <cstdint>
#include <string>

#include <platform/Window.h>

namespace qs::platform {

class QS_PLATFORM_API WindowView {
 public:
  virtual ~WindowView();
  // After WM_CREATE (and WM_SIZE and WM_MOVE), before a WS_VISIBLE window is shown.
  virtual void Created(HWND window) = 0;
  // Before WM_NCDESTROY; a window's children go before it.
  virtual void Destroyed(HWND window) = 0;
  // After the window's procedure answered `message` (sent or dispatched; the parameters are
  // still valid), and once more after ShowWindow changed the window's visibility
  // (WM_SHOWWINDOW, 0, 0). The view decides which messages may have changed what it shows: a
  // control's notification to its parent (WM_COMMAND, WM_NOTIFY) names the control, whose
  // model may have changed without a message of its own (qs::platform::UserSetText). A
  // window's scroll bar that changed is told as (SBM_SETSCROLLINFO, bar, 0).
  virtual void Changed(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // Runs the loop of a modal dialog until it ends (DialogHasEnded) or goes: `route` handles
  // each message taken from the queue (true when it did). False: the view does not run it,
  // and the layer's own loop does.
  virtual bool RunModal(HWND dialog, const PreTranslateHook& route) = 0;
  // A message was posted to the queue of the thread owning the windows (from any thread).
  virtual void Posted() = 0;
  // Shows a message box to the user (MessageBoxW's `type`, UTF-8 texts) and gives the
  // button pressed (IDOK, IDCANCEL, IDYES, ...); 0 when the view shows none and the box is
  // answered as headless.
  virtual int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                             UINT type) {
    (void)owner, (void)text, (void)caption, (void)type;
    return 0;
  }
  // A drag (platform/DragDrop.h) found the queue empty: wait for the user's next input and
  // give it to the model (the pointer's moves, the button's release and the keys go to the
  // capture window, which is the drag's), then return true. False: the view does not wait,
  // and the drag ends cancelled.
  virtual bool WaitDuringDrag() { return false; }
};

// Makes `view` the process's view (null: none, headless); the caller keeps it alive while
// it is set.
QS_PLATFORM_API void SetWindowView(WindowView* view);
QS_PLATFORM_API WindowView* CurrentWindowView();

// The user turned to another application: the window holding the mouse capture loses it
// (WM_CAPTURECHANGED: a drag or a mouse mode ends) and the focus window hears WM_KILLFOCUS
// with no new focus (a cell's editor ends its edit); GetFocus answers null until
// UserActivateApp gives the focus back to that window, or to its nearest ancestor that is
// still there when it went meanwhile.
QS_PLATFORM_API void UserDeactivateApp();
QS_PLATFORM_API void UserActivateApp();

// Milliseconds until the calling thread's next timer is due (0: one is due now; -1: none),
// for a view that waits in a loop of its own.
QS_PLATFORM_API std::int64_t MillisecondsUntilNextTimer();

}  // namespace qs::platform
