#pragma once
// What the parts of the GTK module share: the view of the window layer (GtkView.cpp) and the
// application window of a window host (GtkAppWindow.cpp).
#include <gtk/gtk.h>

#include <vector>

#include <platform/GtkModule.h>
#include <platform/Window.h>

namespace qs::gtkview {

// True once the view started (the display is open).
bool ViewStarted();
// Shows `frame` (a top-level window of the layer) as `window`: dialogs it owns stay over it,
// and it takes no input while the frame is disabled.
void AdoptAppWindow(HWND frame, GtkWidget* window);
void ForgetAppWindow(HWND frame);
// Runs GLib's main context until nothing is pending (at most `milliseconds`).
void SettleFor(int milliseconds);
// Told of the user's input to a modeless window of the layer (GtkAppTable's
// watchWindowInput); null: none.
using WindowInputProc = std::int32_t (*)(void* data, HWND control, std::int32_t begin);
void WatchWindowInput(WindowInputProc proc, void* data);
// The GTK window a dialog of `owner` stays over: the window showing the owner or its nearest
// ancestor shown (null owner: the one holding the focus), else the application window; null
// when none is shown.
GtkWindow* WindowOver(HWND owner);

// A dialog window the code shows and waits on: held until the code is done with it. Escape or
// the window manager's close button closes a GtkDialog by destroying it, which drops GTK's own
// reference while the code still reads the answer and destroys the window itself; a GtkDialog
// is hidden on close instead, so what the person chose stays readable until the end.
class HeldDialog {
 public:
  explicit HeldDialog(GtkWidget* window) : window_(GTK_WIDGET(g_object_ref(window))) {
    if (GTK_IS_DIALOG(window_)) gtk_window_set_hide_on_close(GTK_WINDOW(window_), TRUE);
  }
  ~HeldDialog() {
    gtk_window_destroy(GTK_WINDOW(window_));  // nothing when GTK destroyed it already
    g_object_unref(window_);
  }
  HeldDialog(const HeldDialog&) = delete;
  HeldDialog& operator=(const HeldDialog&) = delete;
  GtkWidget* get() const { return window_; }

 private:
  GtkWidget* window_;
};

// Escape closes the window as its close button does (a prompt's own window, which GTK does not
// close on Escape as it does a GtkDialog).
inline void CloseOnEscape(GtkWidget* window) {
  GtkEventController* keys = gtk_shortcut_controller_new();
  gtk_shortcut_controller_add_shortcut(
      GTK_SHORTCUT_CONTROLLER(keys),
      gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, static_cast<GdkModifierType>(0)),
                       gtk_callback_action_new(
                           +[](GtkWidget* pressed, GVariant*, gpointer) -> gboolean {
                             gtk_window_close(GTK_WINDOW(pressed));
                             return TRUE;
                           },
                           nullptr, nullptr)));
  gtk_widget_add_controller(window, keys);
}

// The desktop's choosers and prompts (GtkChoosers.cpp).
extern const qs::platform::GtkChooserTable kChooserTable;

// Windows that draw themselves (GtkDrawn.cpp).
// Paints the window's drawing surface (what its WM_PAINT drew) at the origin of `cr`.
void PaintWindowSurface(HWND window, cairo_t* cr);
// The virtual key of a GDK key (0: none).
int VirtualKeyOf(guint keyval);
// Mouse-message key flags (MK_...) of a modifier state.
WPARAM MouseFlags(GdkModifierType state);
// Sets the window layer's key state (Shift, Control, Alt, the mouse buttons) to `state`.
void KeyStateFrom(GdkModifierType state);
// The GTK cursor name of one of the standard cursors.
const char* CursorName(HCURSOR cursor);
// The event's position in `widget`'s coordinates.
bool WidgetPoint(GtkWidget* widget, GdkEvent* event, double* x, double* y);
// Where the widget's top-left corner is on the X screen; false off X11 or while unmapped.
bool ScreenPointOf(GtkWidget* widget, int* x, int* y);

// Long work and messages in the application window (GtkAppProgress.cpp): a dismissable
// message put after `messageAfter` and a progress strip after `stripAfter` in `box`; while
// the strip shows, the `blocked` widgets take no input.
struct AppProgress;
AppProgress* AttachProgress(GtkWidget* box, GtkWidget* messageAfter, GtkWidget* stripAfter,
                            std::vector<GtkWidget*> blocked);
void FreeProgress(AppProgress* progress);
// `block`: the menus, the toolbar and the page take no input while it shows.
void BeginProgress(AppProgress* progress, const char* text, bool block = true);
// `fraction` from 0 to 1, or negative while the length of the work is unknown (the bar
// pulses); `text` null keeps the text shown.
void UpdateProgress(AppProgress* progress, double fraction, const char* text);
void EndProgress(AppProgress* progress);
bool ProgressCancelled(const AppProgress* progress);
// The Cancel button while the strip shows, once a frame laid it out; null otherwise.
GtkWidget* ProgressCancelButton(const AppProgress* progress);
// Shows the message (null or empty: hides it).
void ShowMessage(AppProgress* progress, const char* text);

// Where a dialog's top-level window goes on an X11 screen, and its moves back into the
// model (GtkPlacement.cpp): called once for each top-level window made for `window`.
void PlaceOnScreen(HWND window, GtkWidget* top);
// A palette: a tool window that is not modal (the area tool's codes). It is shown without
// taking the keyboard from the window it serves, takes it when clicked, and Escape in it
// hands the keyboard back.
bool IsPalette(HWND window);
// Shows the window without asking the window manager for the keyboard's focus.
void ShowWithoutFocus(GtkWidget* top);

extern const qs::platform::GtkAppTable kAppTable;

}  // namespace qs::gtkview
