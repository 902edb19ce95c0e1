#pragma once
// What the parts of the GTK module share: the view of the window layer (GtkView.cpp) and the
// application window of a window host (GtkAppWindow.cpp).
#include <gtk/gtk.h>

#include <platform/GtkModule.h>

namespace qs::gtkview {

// True once the view started (the display is open).
bool ViewStarted();
// Shows `frame` (a top-level window of the layer) as `window`: dialogs it owns stay over it,
// and it takes no input while the frame is disabled.
void AdoptAppWindow(HWND frame, GtkWidget* window);
void ForgetAppWindow(HWND frame);
// Runs GLib's main context until nothing is pending (at most `milliseconds`).
void SettleFor(int milliseconds);

extern const qs::platform::GtkAppTable kAppTable;

}  // namespace qs::gtkview
