// Where a dialog's window goes on an X11 screen (GTK 4 places no window itself): a modal
// dialog (DS_MODALFRAME or DS_CENTER, shown by a modal loop) over the middle of the window it
// is transient for; any other at the position its model holds (a tool palette where the user
// last left it), or, when that position is a default nobody chose, beside the page: a palette
// inside the right edge of the window it belongs to, below that window's toolbar; another
// modeless window (a wizard) beside that window when the screen has room there, else inside
// its bottom right corner, above the status line. Either way a modeless window never opens over
// another one shown beside the same window (the wizard and the area tool's palette): it takes
// the first of the places beside the page that covers none, all on the screen. A tool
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
#include <vector>

#include <platform/Dialog.h>

#include "GtkViewInternal.h"

namespace qs::gtkview {
namespace {

struct Placed {
  HWND window = nullptr;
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

// The bounds, in the window's own coordinates, of the first shown widget below `under` with
// the CSS class; false when there is none.
bool ClassBounds(GtkWidget* window, GtkWidget* under, const char* cssClass,
                 graphene_rect_t& bounds) {
  for (GtkWidget* child = gtk_widget_get_first_child(under); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (gtk_widget_has_css_class(child, cssClass) && gtk_widget_get_visible(child) &&
        gtk_widget_compute_bounds(child, window, &bounds))
      return true;
    if (ClassBounds(window, child, cssClass, bounds)) return true;
  }
  return false;
}

struct ScreenBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool Overlaps(const ScreenBox& other) const {
    return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
           other.y < y + height;
  }
};

// The other windows of the layer shown beside a window (its palettes and wizards, not a modal
// dialog), on the screen.
std::vector<ScreenBox> ShownBeside(GtkWidget* top) {
  std::vector<ScreenBox> shown;
  GListModel* windows = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(windows); ++i) {
    auto* other = static_cast<GtkWidget*>(g_list_model_get_item(windows, i));
    Display* display = nullptr;
    Window xid = 0;
    ScreenBox box;
    if (other != top && gtk_widget_get_mapped(other) &&
        g_object_get_data(G_OBJECT(other), "qs-placed") != nullptr &&
        !gtk_window_get_modal(GTK_WINDOW(other)) && XWindowOf(other, display, xid) &&
        ScreenRect(display, xid, box.x, box.y, box.width, box.height))
      shown.push_back(box);
    g_object_unref(other);
  }
  return shown;
}

// Where a modeless window of `width` by `height` goes beside the page of `parent` (whose
// surface is at `px`, `py`, `pw` wide): the first of its places that covers none of `others`
// and lies on the screen; when every place covers one, the first on the screen. A palette's first
// place is inside the right edge below the toolbar; another window's is beside the window,
// right then left, where the screen has room, then inside its bottom corners.
void BesideThePage(Display* display, GtkWidget* parent, int px, int py, int pw, int width,
                   int height, bool palette, const std::vector<ScreenBox>& others, int& x, int& y) {
  constexpr int kMargin = 16;
  // The window's own widgets lie inside its surface, which may hold a shadow around them.
  double sx = 0, sy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(parent), &sx, &sy);
  const int left = px + static_cast<int>(sx);
  const int top = py + static_cast<int>(sy);
  const int right =
      gtk_widget_get_width(parent) > 0 ? left + gtk_widget_get_width(parent) : px + pw;
  const int bottom = top + gtk_widget_get_height(parent);
  graphene_rect_t bounds{};
  const int pageTop = top + (ClassBounds(parent, parent, "qs-toolbar", bounds)
                                 ? static_cast<int>(bounds.origin.y + bounds.size.height)
                                 : 0);
  const int pageBottom = ClassBounds(parent, parent, "qs-statusbar", bounds)
                             ? top + static_cast<int>(bounds.origin.y)
                             : bottom;
  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));

  struct Spot {
    int x, y;
    bool onScreen;
  };
  const auto inside = [&](int at, int down) {
    return Spot{at, down,
                at >= 0 && down >= 0 && at + width <= screenWidth && down + height <= screenHeight};
  };
  const Spot topRight = inside(right - width - kMargin, pageTop + kMargin);
  const Spot bottomRight = inside(right - width - kMargin, pageBottom - height - kMargin);
  const Spot bottomLeft = inside(left + kMargin, pageBottom - height - kMargin);
  const Spot topLeft = inside(left + kMargin, pageTop + kMargin);
  const Spot besideRight = inside(right + kMargin / 2, pageTop);
  const Spot besideLeft = inside(left - width - kMargin / 2, pageTop);
  const std::vector<Spot> spots =
      palette
          ? std::vector<Spot>{topRight, bottomRight, bottomLeft, topLeft}
          : std::vector<Spot>{besideRight, besideLeft, bottomRight, bottomLeft, topRight, topLeft};
  const Spot* chosen = nullptr;
  for (const Spot& spot : spots) {
    if (!spot.onScreen) continue;
    const ScreenBox box{spot.x, spot.y, width, height};
    if (std::none_of(others.begin(), others.end(),
                     [&](const ScreenBox& other) { return box.Overlaps(other); })) {
      chosen = &spot;
      break;
    }
  }
  for (const Spot& spot : spots)
    if (chosen == nullptr && spot.onScreen) chosen = &spot;
  if (chosen == nullptr) chosen = &spots.front();
  x = std::max(0, std::min(chosen->x, screenWidth - width));
  y = std::max(0, std::min(chosen->y, screenHeight - kMargin));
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
  const bool parentShown = parent != nullptr &&
                           XWindowOf(GTK_WIDGET(parent), parentDisplay, parentXid) &&
                           ScreenRect(display, parentXid, px, py, pw, ph);
  const auto style = static_cast<DWORD>(GetWindowLongW(placed->window, GWL_STYLE));
  const bool centred =
      (style & (DS_MODALFRAME | DS_CENTER)) != 0 && qs::platform::DialogIsModal(placed->window);
  int width = 0, height = 0;
  MappedSize(top, display, xid, width, height);
  if (centred && parentShown) {
    // Over the middle of its owner, and all of it on the screen where it fits there.
    const int screen = DefaultScreen(display);
    x = std::clamp(px + (pw - width) / 2, 0, std::max(0, DisplayWidth(display, screen) - width));
    y = std::clamp(py + (ph - height) / 2, 0, std::max(0, DisplayHeight(display, screen) - height));
  } else {
    const std::vector<ScreenBox> others = ShownBeside(top);
    RECT rect{};
    GetWindowRect(placed->window, &rect);
    x = std::max<int>(0, rect.left);
    y = std::max<int>(0, rect.top);
    const ScreenBox kept{x, y, width, height};
    const bool covers = std::any_of(others.begin(), others.end(),
                                    [&](const ScreenBox& other) { return kept.Overlaps(other); });
    if (parentShown && (IsWindowDefaultPlace(placed->window) || covers)) {
      BesideThePage(display, GTK_WIDGET(parent), px, py, pw, width, height,
                    IsPalette(placed->window), others, x, y);
      // Placed once: from now on the window stays where it is put.
      SetWindowDefaultPlace(placed->window, false);
    }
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
  auto* placed = new Placed{window};
  g_signal_connect(top, "realize", G_CALLBACK(&OnRealize), placed);
  g_signal_connect(top, "map", G_CALLBACK(&OnMap), placed);
  g_signal_connect(top, "unrealize", G_CALLBACK(&OnUnrealize), placed);
  g_object_set_data_full(
      G_OBJECT(top), "qs-placed", placed,
      +[](gpointer data) { delete static_cast<Placed*>(data); });
}

}  // namespace qs::gtkview
