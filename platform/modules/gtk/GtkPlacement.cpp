// Where a dialog's window goes on an X11 screen (GTK 4 places no window itself): a modal
// dialog (DS_MODALFRAME or DS_CENTER) over the middle of the window it is transient for; any
// other at the position its model holds (a tool palette where the user last left it), or,
// when that position is a default nobody chose, beside the page: inside the right edge of
// the window it belongs to, below that window's toolbar, on the screen. A tool
// window (WS_EX_TOOLWINDOW) is a utility window to the window manager, kept above the window
// it belongs to, and a palette (a tool window that is not modal) maps without taking the
// keyboard: the user is working in the window it serves. Once shown, a move of the window by the
// user (or the window manager) goes back into the model, so that the model's rectangle is where the
// window is.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <map>

#include "GtkViewInternal.h"

namespace qs::gtkview {
namespace {

struct Placed {
  HWND window = nullptr;
  bool centred = false;
};

// The shown windows whose moves go back to their models, by X window.
std::map<Window, HWND>& Tracked() {
  static auto* tracked = new std::map<Window, HWND>;
  return *tracked;
}

bool XWindowOf(GtkWidget* top, Display*& display, Window& xid) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(top));
  if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return false;
  display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  xid = gdk_x11_surface_get_xid(surface);
  return xid != 0;
}

// The window's top-left corner on the screen and its size.
bool ScreenRect(Display* display, Window xid, int& x, int& y, int& width, int& height) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, xid, &attributes) == 0) return false;
  Window child = 0;
  if (XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &x, &y, &child) == 0)
    return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

gboolean OnXEvent(GdkX11Display*, gpointer event, gpointer) {
  const auto* xevent = static_cast<const XEvent*>(event);
  if (xevent->type != ConfigureNotify) return FALSE;
  const auto found = Tracked().find(xevent->xconfigure.window);
  if (found == Tracked().end() || !IsWindow(found->second)) return FALSE;
  int x = 0, y = 0, width = 0, height = 0;
  if (!ScreenRect(xevent->xconfigure.display, found->first, x, y, width, height)) return FALSE;
  RECT now{};
  GetWindowRect(found->second, &now);
  if (now.left != x || now.top != y)
    SetWindowPos(found->second, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return FALSE;
}

void OnRealize(GtkWidget* top, Placed* placed) {
  Display* display = nullptr;
  Window xid = 0;
  if (!XWindowOf(top, display, xid)) return;
  if (IsPalette(placed->window))
    // A user time of 0 asks the window manager not to give the window the focus as it maps.
    gdk_x11_surface_set_user_time(gtk_native_get_surface(GTK_NATIVE(top)), 0);
  if ((GetWindowLongW(placed->window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0) {
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom utility = XInternAtom(display, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    XChangeProperty(display, xid, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&utility), 1);
  }
  static const bool listening = [] {
    g_signal_connect(gdk_display_get_default(), "xevent", G_CALLBACK(&OnXEvent), nullptr);
    return true;
  }();
  (void)listening;
}

// The bottom of the window's toolbar (a widget below `under`) in the window's own
// coordinates; 0 when it has none.
int ToolbarBottom(GtkWidget* window, GtkWidget* under) {
  for (GtkWidget* child = gtk_widget_get_first_child(under); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (gtk_widget_has_css_class(child, "qs-toolbar") && gtk_widget_get_visible(child)) {
      graphene_rect_t bounds{};
      if (gtk_widget_compute_bounds(child, window, &bounds))
        return static_cast<int>(bounds.origin.y + bounds.size.height);
    }
    if (const int below = ToolbarBottom(window, child); below > 0) return below;
  }
  return 0;
}

// Beside the page: the window's top-right corner inside the parent's right edge, a margin
// from it and below the toolbar, kept on the screen.
void BesideThePage(Display* display, GtkWidget* parent, int px, int py, int pw, int width, int& x,
                   int& y) {
  constexpr int kMargin = 16;
  // The window's own widgets lie inside its surface, which may hold a shadow around them.
  double sx = 0, sy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(parent), &sx, &sy);
  const int right = gtk_widget_get_width(parent) > 0
                        ? px + static_cast<int>(sx) + gtk_widget_get_width(parent)
                        : px + pw;
  x = right - width - kMargin;
  y = py + static_cast<int>(sy) + ToolbarBottom(parent, parent) + kMargin;

  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));
  x = std::max(0, std::min(x, screenWidth - width));
  y = std::max(0, std::min(y, screenHeight - kMargin));
}

// The size of a window being mapped: as it maps it may not have its size yet (1 by 1), and
// then it is the size it asks for.
void MappedSize(GtkWidget* top, Display* display, Window xid, int& width, int& height) {
  width = gtk_widget_get_width(top);
  height = gtk_widget_get_height(top);
  int ignoredX = 0, ignoredY = 0;
  ScreenRect(display, xid, ignoredX, ignoredY, width, height);
  if (width <= 1 || height <= 1) {
    int minimum = 0;
    gtk_widget_measure(top, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &width, nullptr, nullptr);
    gtk_widget_measure(top, GTK_ORIENTATION_VERTICAL, width, &minimum, &height, nullptr, nullptr);
  }
}

void OnMap(GtkWidget* top, Placed* placed) {
  Display* display = nullptr;
  Window xid = 0;
  if (!XWindowOf(top, display, xid)) return;
  int x = 0, y = 0;
  GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(top));
  Display* parentDisplay = nullptr;
  Window parentXid = 0;
  int px = 0, py = 0, pw = 0, ph = 0;
  if (placed->centred && parent != nullptr &&
      XWindowOf(GTK_WIDGET(parent), parentDisplay, parentXid) &&
      ScreenRect(display, parentXid, px, py, pw, ph)) {
    int width = 0, height = 0;
    MappedSize(top, display, xid, width, height);
    // Over the middle of its owner, and all of it on the screen where it fits there.
    const int screen = DefaultScreen(display);
    x = std::clamp(px + (pw - width) / 2, 0, std::max(0, DisplayWidth(display, screen) - width));
    y = std::clamp(py + (ph - height) / 2, 0, std::max(0, DisplayHeight(display, screen) - height));
  } else if (IsWindowDefaultPlace(placed->window) && parent != nullptr &&
             XWindowOf(GTK_WIDGET(parent), parentDisplay, parentXid) &&
             ScreenRect(display, parentXid, px, py, pw, ph)) {
    int width = 0, height = 0;
    MappedSize(top, display, xid, width, height);
    BesideThePage(display, GTK_WIDGET(parent), px, py, pw, width, x, y);
    // Placed once: from now on the window stays where it is put.
    SetWindowDefaultPlace(placed->window, false);
  } else {
    RECT rect{};
    GetWindowRect(placed->window, &rect);
    x = std::max<int>(0, rect.left);
    y = std::max<int>(0, rect.top);
  }
  XMoveWindow(display, xid, x, y);
  XFlush(display);
  Tracked()[xid] = placed->window;
  SetWindowPos(placed->window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OnUnrealize(GtkWidget* top, Placed*) {
  Display* display = nullptr;
  Window xid = 0;
  if (XWindowOf(top, display, xid)) Tracked().erase(xid);
}

}  // namespace

bool IsPalette(HWND window) {
  return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0 &&
         (GetWindowLongW(window, GWL_STYLE) & DS_MODALFRAME) == 0;
}

void ShowWithoutFocus(GtkWidget* top) {
  // Realized first, so that the window manager reads the user time as the window maps.
  gtk_widget_realize(top);
  if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(top));
      surface != nullptr && GDK_IS_X11_SURFACE(surface))
    gdk_x11_surface_set_user_time(surface, 0);
  // Not presented: presenting asks for the focus.
  gtk_widget_set_visible(top, TRUE);
}

void PlaceOnScreen(HWND window, GtkWidget* top) {
  const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  auto* placed = new Placed{window, (style & (DS_MODALFRAME | DS_CENTER)) != 0};
  g_signal_connect(top, "realize", G_CALLBACK(&OnRealize), placed);
  g_signal_connect(top, "map", G_CALLBACK(&OnMap), placed);
  g_signal_connect(top, "unrealize", G_CALLBACK(&OnUnrealize), placed);
  g_object_set_data_full(
      G_OBJECT(top), "qs-placed", placed,
      +[](gpointer data) { delete static_cast<Placed*>(data); });
}

}  // namespace qs::gtkview
