// What the GTK view needs to show a window that draws itself (a window of a class with its
// own procedure, such as the grid, and its pop-ups): its surface's pixels for cairo, and GDK
// input as the window layer's terms (virtual keys, key flags, client points, cursors).
#include <X11/Xlib.h>
#include <cairo.h>
#include <gdk/x11/gdkx.h>

#include <cmath>

#include <platform/GdiCairo.h>
#include <platform/Window.h>

#include "GtkViewInternal.h"

namespace qs::gtkview {

// Copies the window's pixels into an image of its own and paints that image at the origin of the
// given context. A window that is gone, has no client area or has no surface leaves the context
// untouched.
void PaintWindowSurface(HWND window, cairo_t* cr) {
  RECT client{};
  if (!IsWindow(window) || !GetClientRect(window, &client) || client.right <= 0 ||
      client.bottom <= 0)
    return;
  HDC surface = qs::platform::WindowSurface(window);
  if (surface == nullptr) return;
  cairo_t* source = qs::platform::BeginCairoDrawing(surface);
  if (source == nullptr) return;
  cairo_surface_t* target = cairo_get_target(source);
  // Finishes drawing still pending on the surface before its pixels are read as a source.
  cairo_surface_flush(target);
  // GTK replays the drawing after this returns: it gets a copy that owns its pixels.
  cairo_surface_t* copy =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, client.right, client.bottom);
  cairo_t* copying = cairo_create(copy);
  cairo_set_source_surface(copying, target, 0, 0);
  // SOURCE takes the pixels as they are instead of blending them over the fresh, black image.
  cairo_set_operator(copying, CAIRO_OPERATOR_SOURCE);
  cairo_paint(copying);
  // Released before EndCairoDrawing, because this context still refers to the window's surface as
  // its source.
  cairo_destroy(copying);
  qs::platform::EndCairoDrawing(surface, source);
  cairo_set_source_surface(cr, copy, 0, 0);
  cairo_paint(cr);
  // Drops only this function's reference; the context keeps its own for as long as it needs the
  // image.
  cairo_surface_destroy(copy);
}

// Both cases of a letter give the one capital code, so GDK_KEY_c and GDK_KEY_C are both 'C'; case
// has to come from the Shift state. A key without an entry here, such as punctuation or a keypad
// digit, gives 0.
int VirtualKeyOf(guint keyval) {
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<int>(keyval - GDK_KEY_a) + 'A';
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<int>(keyval - GDK_KEY_A) + 'A';
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<int>(keyval - GDK_KEY_0) + '0';
  // Both sets number the function keys in sequence, so F5 becomes VK_F1 + 4, which is VK_F5.
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
    return static_cast<int>(keyval - GDK_KEY_F1) + VK_F1;
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      return VK_RETURN;
    case GDK_KEY_Escape:
      return VK_ESCAPE;
    case GDK_KEY_Tab:
    // Shift+Tab arrives under this name on X11; the virtual key stays Tab and Shift is told
    // separately.
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab:
      return VK_TAB;
    case GDK_KEY_BackSpace:
      return VK_BACK;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      return VK_DELETE;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert:
      return VK_INSERT;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      return VK_HOME;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      return VK_END;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      return VK_PRIOR;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      return VK_NEXT;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return VK_LEFT;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return VK_RIGHT;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return VK_UP;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return VK_DOWN;
    case GDK_KEY_space:
      return VK_SPACE;
    // Left and right modifiers share one virtual key.
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
      return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
      return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
      return VK_MENU;
    default:
      return 0;
  }
}

// GDK counts the middle button as 2 and the right one as 3. On X11 the state is that from just
// before the event, so the button of a press is not yet in it.
WPARAM MouseFlags(GdkModifierType state) {
  WPARAM flags = 0;
  if ((state & GDK_SHIFT_MASK) != 0) flags |= MK_SHIFT;
  if ((state & GDK_CONTROL_MASK) != 0) flags |= MK_CONTROL;
  if ((state & GDK_BUTTON1_MASK) != 0) flags |= MK_LBUTTON;
  if ((state & GDK_BUTTON2_MASK) != 0) flags |= MK_MBUTTON;
  if ((state & GDK_BUTTON3_MASK) != 0) flags |= MK_RBUTTON;
  return flags;
}

// Sets each key to down or up, so that one released unnoticed is cleared as well.
void KeyStateFrom(GdkModifierType state) {
  qs::platform::SetKeyState(VK_SHIFT, (state & GDK_SHIFT_MASK) != 0);
  qs::platform::SetKeyState(VK_CONTROL, (state & GDK_CONTROL_MASK) != 0);
  qs::platform::SetKeyState(VK_MENU, (state & GDK_ALT_MASK) != 0);
  qs::platform::SetKeyState(VK_LBUTTON, (state & GDK_BUTTON1_MASK) != 0);
  qs::platform::SetKeyState(VK_MBUTTON, (state & GDK_BUTTON2_MASK) != 0);
  qs::platform::SetKeyState(VK_RBUTTON, (state & GDK_BUTTON3_MASK) != 0);
}

// Finds the name by comparing handles, which relies on LoadCursorW giving the same handle for a
// system cursor each time. A null cursor or one not in the table gets the plain arrow.
const char* CursorName(HCURSOR cursor) {
  const struct {
    LPCWSTR id;
    const char* name;
  } names[] = {
      {IDC_ARROW, "default"},        {IDC_IBEAM, "text"},        {IDC_WAIT, "wait"},
      {IDC_CROSS, "crosshair"},      {IDC_UPARROW, "default"},   {IDC_SIZENWSE, "nwse-resize"},
      {IDC_SIZENESW, "nesw-resize"}, {IDC_SIZEWE, "col-resize"}, {IDC_SIZENS, "row-resize"},
      {IDC_SIZEALL, "move"},         {IDC_NO, "not-allowed"},    {IDC_HAND, "pointer"},
      {IDC_APPSTARTING, "progress"}, {IDC_HELP, "help"},
  };
  for (const auto& entry : names)
    if (cursor != nullptr && cursor == LoadCursorW(nullptr, entry.id)) return entry.name;
  return "default";
}

// Event positions count from the surface's corner, which can lie outside the widget area because
// of window shadows. With sx 40 and nx 14 the point is 26 in the native widget; for a widget 10
// further in, x becomes 16. Returns false for an event without a position.
bool WidgetPoint(GtkWidget* widget, GdkEvent* event, double* x, double* y) {
  double sx = 0;
  double sy = 0;
  if (!gdk_event_get_position(event, &sx, &sy)) return false;
  GtkNative* native = gtk_widget_get_native(widget);
  if (native == nullptr) return false;
  double nx = 0;
  double ny = 0;
  gtk_native_get_surface_transform(native, &nx, &ny);
  return gtk_widget_translate_coordinates(GTK_WIDGET(native), widget, sx - nx, sy - ny, x, y);
}

// Goes the opposite way to WidgetPoint, from the widget's corner out to the root window. An
// unmapped widget has no place on the screen and gives false.
bool ScreenPointOf(GtkWidget* widget, int* x, int* y) {
  GtkNative* native = gtk_widget_get_native(widget);
  if (native == nullptr || !gtk_widget_get_mapped(widget)) return false;
  double wx = 0;
  double wy = 0;
  if (!gtk_widget_translate_coordinates(widget, GTK_WIDGET(native), 0, 0, &wx, &wy)) return false;
  double nx = 0;
  double ny = 0;
  gtk_native_get_surface_transform(native, &nx, &ny);
  GdkSurface* surface = gtk_native_get_surface(native);
  // The X11 calls below are valid only for an X11 surface; on another backend there is no answer.
  if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return false;
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  Window child = 0;
  int sx = 0;
  int sy = 0;
  // Zero means that the two windows are on different screens. Otherwise the offsets are summed
  // before rounding: a surface at 100 with nx 14 and wx 10.4 gives 100 + 24 = 124.
  if (XTranslateCoordinates(display, gdk_x11_surface_get_xid(surface), DefaultRootWindow(display),
                            0, 0, &sx, &sy, &child) == 0)
    return false;
  *x = sx + static_cast<int>(std::lround(nx + wx));
  *y = sy + static_cast<int>(std::lround(ny + wy));
  return true;
}

}  // namespace qs::gtkview
