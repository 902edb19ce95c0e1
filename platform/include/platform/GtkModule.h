#pragma once
// The GTK 4 view of the window layer lives in a module of its own, libqsgtk.so, beside
// libqsplatform (or in its "../lib"), loaded only when a front end asks for the screen:
// nothing else maps GTK. Once started it mirrors every dialog the window layer makes (and
// the controls in it) to native widgets, turns the widgets' signals into the model's changes
// and messages, and runs modal dialogs in a nested GLib loop (platform/WindowView.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include <platform/Export.h>
#include <platform/Window.h>

namespace qs::platform {

struct GtkViewTable {
  std::uint32_t size;  // sizeof(GtkViewTable) of the module's build

  // Opens the display and makes the module the window layer's view; dialogs made from then
  // on are shown. Non-zero on success; otherwise `error` (of `errorSize` bytes) says why.
  std::int32_t (*start)(char* error, std::size_t errorSize);
  // The GtkWidget that shows the window's state (for a list box or a text view the list or
  // the text view, not the scrolled window around it); null when the window is not shown.
  void* (*widgetOf)(HWND window);
  // Presses the control as a user would: emits the signal of its widget (a button's
  // "clicked", a check box's "activate"). Non-zero when the control has such a widget.
  std::int32_t (*press)(HWND control);
  // Writes a PNG of the top-level window `window` (a dialog) as drawn in its next frame;
  // waits for that frame (at most a few seconds). Non-zero on success.
  std::int32_t (*screenshot)(HWND window, const char* path);
  // Runs GLib's main context until nothing is pending (at most `milliseconds`).
  void (*settle)(std::int32_t milliseconds);
  // Writes into `out` (of `outSize` bytes) one line for each control of the dialog whose
  // text needs more room than its rectangle gives ("IDC_x: needs W x H, has w x h", by
  // control id); gives the count.
  std::int32_t (*crampedControls)(HWND dialog, char* out, std::size_t outSize);
};

// The module's table, loaded on the first call (once for the process); null when it cannot be
// loaded (or was built without GTK), with the reason in `error`. Loading it keeps cairo and
// fontconfig alive at exit (KeepFontconfigAtExit).
QS_PLATFORM_API const GtkViewTable* LoadGtkModule(std::string& error);

}  // namespace qs::platform

#define QS_GTK_MODULE_FILE "libqsgtk.so"
#define QS_GTK_MODULE_ENTRY "QsGtkModuleTable"
extern "C" using QsGtkModuleTableProc = const qs::platform::GtkViewTable * (*)();
