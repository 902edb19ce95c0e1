// The GTK 4 view of the window layer (see platform/GtkModule.h and platform/WindowView.h).
//
// Each dialog the layer makes becomes a GtkWindow with a header bar (there may be no window
// manager to draw a title) around a GtkFixed; each control in it a native widget placed at
// the control's rectangle. The model stays the truth: a widget's signal changes the model
// the way the headless layer does when a test works the control (BM_CLICK, UserSetText,
// UserSelectItem), and that sends WM_COMMAND or WM_NOTIFY to the parent; while it runs the
// control is "driven from the view", so what the model says back does not echo into the
// widget the user is working. Model changes reach the widgets through WindowView::Changed.
//
// Owner-drawn controls show what their owner draws: the view asks the parent with
// WM_DRAWITEM to draw each item into a memory device context of the platform
// (platform/Gdi.h) and hands GTK a texture holding a copy of the pixels.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <platform/Controls.h>
#include <platform/Dialog.h>
#include <platform/DragDrop.h>
#include <platform/GtkModule.h>
#include <platform/ImageResources.h>
#include <platform/MessageBox.h>
#include <platform/Unicode.h>
#include <platform/WindowView.h>

#include "GtkDesktopInternal.h"
#include "GtkViewInternal.h"

namespace {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

enum class Kind {
  Dialog,       // top-level: GtkWindow; child dialog: GtkFixed
  PushButton,   // GtkButton
  CheckBox,     // GtkCheckButton
  RadioButton,  // GtkCheckButton in a group
  GroupBox,     // GtkFrame
  Label,        // GtkLabel
  Entry,        // GtkEntry
  TextView,     // GtkTextView in a GtkScrolledWindow (multi-line edits, rich edits)
  DropDown,     // GtkDropDown (drop-down list)
  ComboEntry,   // GtkComboBoxText with an entry (combo box with an edit field)
  ListBox,      // GtkListBox in a GtkScrolledWindow
  ListView,     // header and GtkListBox of rows in a GtkScrolledWindow
  UpDown,       // two arrow buttons
  Tabs,         // GtkNotebook of empty pages: the tab row (the pages are child dialogs)
  Tree,         // GtkTreeView in a GtkScrolledWindow, a check box column with TVS_CHECKBOXES
  OwnerButton,  // GtkButton showing what the owner drew
  OwnerStatic,  // GtkPicture of what the owner drew
  OwnerCombo,   // GtkDropDown of the owner's drawings (the field and each item)
  Drawn,        // a window that draws itself: GtkDrawingArea in a GtkFixed (its children)
                //   in a GtkOverlay (its scroll bars)
  Popup,        // a pop-up that draws itself: GtkDrawingArea in a GtkPopover over the
                //   self-drawn window beneath it
  Placeholder,  // a framed label naming what is not shown yet
  AppWindow,    // a window host's application window (GtkAppWindow.cpp), shown for its frame
};

// The tree store's columns.
enum TreeColumn { kTreeItem, kTreeText, kTreeChecked, kTreeHasCheck, kTreeColumns };

struct Mirror {
  Kind kind = Kind::Placeholder;
  GtkWidget* outer = nullptr;             // what sits in the parent's fixed (or the GtkWindow)
  GtkWidget* widget = nullptr;            // what holds the state
  GtkWidget* fixed = nullptr;             // where the children go (dialogs)
  GtkWidget* header = nullptr;            // a list view's column titles
  std::vector<std::string> items;         // what the widget lists now
  bool ownerDrawn = false;                // a list box whose rows are the owner's drawings
  std::vector<std::string> painted;       // the pixels of the owner's drawings shown now
  std::string fieldPainted;               // an owner-drawn combo box's field, shown now
  std::string name;                       // the name given to assistive tools, when the view
                                          // gives one (a value's control: by its label)
  std::map<HTREEITEM, GtkTreeIter> rows;  // a tree's rows in its store
  GtkWidget* bars[2] = {};                // a self-drawn window's scroll bars (SB_HORZ,
                                          // SB_VERT)
  HWND host = nullptr;                    // the window a pop-up's popover is over
  std::string cursor;                     // the cursor shown over a self-drawn window
};

// The window's class has a procedure of its own (not one of the layer's controls, which are
// registered as global classes).
bool DrawsItself(HWND window) {
  char16_t name[64] = {};
  GetClassNameW(window, name, 64);
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  return GetClassInfoExW(nullptr, name, &info) && (info.style & CS_GLOBALCLASS) == 0 &&
         qs::platform::Utf16ToUtf8(name) != "#32770";
}

// The last button press on a self-drawn window, to tell a double click.
struct LastPress {
  HWND window = nullptr;
  guint button = 0;
  guint32 time = 0;
  double x = 0;
  double y = 0;
  bool wasDouble = false;
};

// Room a drop-down's button keeps for its arrow beside the field.
constexpr int kArrowRoom = 24;

std::string Text(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return Utf16ToUtf8(text);
}

std::string ClassOf(HWND window) {
  char16_t name[64] = {};
  GetClassNameW(window, name, 64);
  std::string text = Utf16ToUtf8(name);
  for (char& c : text) c = static_cast<char>(g_ascii_tolower(c));
  return text;
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// "&File" marks F as the mnemonic; GTK marks it with an underscore.
std::string Mnemonic(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      out += text[i + 1] == '&' ? "&" : "_";
      if (text[i + 1] == '&') ++i;
    } else if (text[i] == '_') {
      out += "__";
    } else if (text[i] != '\r') {
      out += text[i];
    }
  }
  return out;
}

std::string WithoutMnemonic(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    if (text[i] != '\r') out += text[i];
  }
  return out;
}

// Controls that show a value rather than a text of their own: assistive tools know them by
// the label before them.
bool NamedByLabel(Kind kind) {
  switch (kind) {
    case Kind::Entry:
    case Kind::TextView:
    case Kind::DropDown:
    case Kind::ComboEntry:
    case Kind::ListBox:
    case Kind::ListView:
    case Kind::Tree:
    case Kind::OwnerCombo:
      return true;
    default:
      return false;
  }
}

// The name of such a control, as a screen reader on Windows finds it: the text of the control
// just before it in the tab order when that one labels what follows (a static text, a group
// box, a check box or a radio button: "Pages from" names the edit after it), else the
// caption of the dialog it is in.
std::string LabelBefore(HWND control) {
  std::string text;
  if (HWND before = GetWindow(control, GW_HWNDPREV); before != nullptr) {
    const std::string cls = ClassOf(before);
    const DWORD style = StyleOf(before);
    const DWORD type = style & SS_TYPEMASK;
    const DWORD button = style & BS_TYPEMASK;
    if (cls == "static" && (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT)) {
      text = (style & SS_NOPREFIX) != 0 ? Text(before) : WithoutMnemonic(Text(before));
    } else if (cls == "button" &&
               (button == BS_GROUPBOX || button == BS_CHECKBOX || button == BS_AUTOCHECKBOX ||
                button == BS_3STATE || button == BS_AUTO3STATE || button == BS_RADIOBUTTON ||
                button == BS_AUTORADIOBUTTON)) {
      text = WithoutMnemonic(Text(before));
    }
  }
  if (text.find_first_not_of(" \t\r\n") == std::string::npos)
    text = WithoutMnemonic(Text(GetParent(control)));
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string ItemText(HWND control, bool combo, int index) {
  const UINT lengthMessage = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  const LRESULT length = SendMessageW(control, lengthMessage, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const LRESULT copied =
      SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return Utf16ToUtf8(text);
}

std::vector<std::string> ListItems(HWND control, bool combo) {
  const LRESULT count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) items.push_back(ItemText(control, combo, i));
  return items;
}

int ListViewColumns(HWND control) {
  int count = 0;
  for (;; ++count) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT;
    if (SendMessageW(control, LVM_GETCOLUMNW, static_cast<WPARAM>(count),
                     reinterpret_cast<LPARAM>(&column)) == 0)
      break;
  }
  return count;
}

std::string ListViewText(HWND control, int item, int sub) {
  char16_t buffer[512] = {};
  LVITEMW info{};
  info.iSubItem = sub;
  info.pszText = buffer;
  info.cchTextMax = 512;
  SendMessageW(control, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
               reinterpret_cast<LPARAM>(&info));
  return Utf16ToUtf8(buffer);
}

// What an owner drew for one item of `control` (`item` -1: none, as for an empty combo box
// field): WM_DRAWITEM goes to the control's parent with a memory device context of
// width x height pixels, cleared to the window colour first. `pixels` gets the drawing (32
// bits a pixel, B G R and an opaque alpha, rows top-down), which the texture owns a copy of:
// GTK draws it again long after this returns.
struct Drawing {
  GdkTexture* texture = nullptr;  // a new reference; null when nothing could be drawn
  std::string pixels;
};

Drawing OwnerDraw(HWND control, UINT type, int item, UINT state, ULONG_PTR data, int width,
                  int height) {
  Drawing drawing;
  const HWND parent = GetParent(control);
  if (width <= 0 || height <= 0) return drawing;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  if (dc == nullptr || bitmap == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (dc != nullptr) DeleteDC(dc);
    return drawing;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT area{0, 0, width, height};
  HBRUSH window = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &area, window);
  DeleteObject(window);
  DRAWITEMSTRUCT draw{type,
                      static_cast<UINT>(GetDlgCtrlID(control)),
                      item < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(item),
                      ODA_DRAWENTIRE,
                      state | (IsWindowEnabled(control) ? 0u : ODS_DISABLED),
                      control,
                      dc,
                      area,
                      data};
  if (parent != nullptr)
    SendMessageW(parent, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
  SelectObject(dc, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  drawing.pixels.assign(stride * static_cast<std::size_t>(height), '\0');
  const int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), drawing.pixels.data(), &info,
                             DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(dc);
  if (rows != height) {
    drawing.pixels.clear();
    return drawing;
  }
  for (std::size_t i = 3; i < drawing.pixels.size(); i += 4) drawing.pixels[i] = '\xff';
  GBytes* bytes = g_bytes_new(drawing.pixels.data(), drawing.pixels.size());
  drawing.texture = gdk_memory_texture_new(width, height, GDK_MEMORY_B8G8R8A8, bytes, stride);
  g_bytes_unref(bytes);
  return drawing;
}

// A white pixel, for an item that could not be drawn.
GdkTexture* BlankTexture() {
  static const guchar white[4] = {0xff, 0xff, 0xff, 0xff};
  GBytes* bytes = g_bytes_new(white, sizeof white);
  GdkTexture* texture = gdk_memory_texture_new(1, 1, GDK_MEMORY_B8G8R8A8, bytes, 4);
  g_bytes_unref(bytes);
  return texture;
}

// A tree's items in display order (children after their parent), with their depth.
struct TreeRow {
  HTREEITEM item;
  std::string shape;  // depth and text: what the store's row is made of
  std::string text;
  int check;  // 1 checked, 0 unchecked, -1 no check box
  UINT state;
};

void TreeRows(HWND tree, HTREEITEM first, int depth, std::vector<TreeRow>& out) {
  for (HTREEITEM item = first; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
    char16_t text[512] = {};
    TVITEMW info{};
    info.mask = TVIF_TEXT | TVIF_STATE;
    info.hItem = item;
    info.stateMask = ~0u;
    info.pszText = text;
    info.cchTextMax = 512;
    TreeView_GetItem(tree, &info);
    const UINT image = (info.state & TVIS_STATEIMAGEMASK) >> 12;
    const std::string label = Utf16ToUtf8(text);
    out.push_back({item, std::to_string(depth) + "\t" + label, label,
                   image == 0 ? -1 : static_cast<int>(image) - 1, info.state});
    TreeRows(tree, TreeView_GetChild(tree, item), depth + 1, out);
  }
}

// Messages after which a window may show something else.
// A control whose font (WM_SETFONT) is bold shows its text bold.
void ShowFontWeight(HWND window, GtkWidget* widget) {
  LOGFONTA font{};
  const auto handle = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
  const bool bold = handle != nullptr &&
                    GetObject(handle, static_cast<int>(sizeof font), &font) != 0 &&
                    font.lfWeight >= 600;  // semibold and heavier
  if (bold)
    gtk_widget_add_css_class(widget, "qs-bold");
  else
    gtk_widget_remove_css_class(widget, "qs-bold");
}

// Return on a check box or a radio button presses the dialog's default button, as in every
// dialog (GTK would toggle the box); with no default button the key does what GTK does.
void ReturnPressesDefault(GtkWidget* box) {
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(
      keys, "key-pressed",
      G_CALLBACK(+[](GtkEventControllerKey* controller, guint key, guint, GdkModifierType,
                     gpointer) -> gboolean {
        if (key != GDK_KEY_Return && key != GDK_KEY_KP_Enter && key != GDK_KEY_ISO_Enter)
          return FALSE;
        GtkWidget* pressed = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
        GtkRoot* root = gtk_widget_get_root(pressed);
        GtkWidget* button =
            GTK_IS_WINDOW(root) ? gtk_window_get_default_widget(GTK_WINDOW(root)) : nullptr;
        if (button == nullptr || !gtk_widget_is_sensitive(button)) return FALSE;
        gtk_widget_activate_default(pressed);
        return TRUE;
      }),
      nullptr);
  gtk_widget_add_controller(box, keys);
}

bool MayChange(UINT message) {
  switch (message) {
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_ENABLE:
    case WM_SHOWWINDOW:
    case WM_STYLECHANGED:
    case WM_SIZE:
    case WM_MOVE:
    case WM_CHAR:
    case WM_IME_CHAR:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case BM_SETCHECK:
    case BM_CLICK:
    case BM_SETSTYLE:
    case EM_REPLACESEL:
    case EM_SETREADONLY:
    case EM_UNDO:
    case EM_REDO:
    case EM_SETTEXTEX:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_DELETESTRING:
    case CB_RESETCONTENT:
    case CB_SETCURSEL:
    case CB_SELECTSTRING:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETSEL:
    case LB_SETCURSEL:
    case LB_SELECTSTRING:
    case LB_SELITEMRANGE:
    case LVM_INSERTITEMW:
    case LVM_DELETEITEM:
    case LVM_DELETEALLITEMS:
    case LVM_SETITEMW:
    case LVM_SETITEMSTATE:
    case LVM_INSERTCOLUMNW:
    case TCM_INSERTITEMW:
    case TCM_SETITEMW:
    case TCM_DELETEITEM:
    case TCM_DELETEALLITEMS:
    case TCM_SETCURSEL:
    case TVM_INSERTITEMW:
    case TVM_DELETEITEM:
    case TVM_SETITEMW:
    case TVM_EXPAND:
    case TVM_SELECTITEM:
    case TVM_ENSUREVISIBLE:
    case CB_SETITEMDATA:
    case CB_SETITEMHEIGHT:
    case LB_SETITEMDATA:
    case LB_SETITEMHEIGHT:
    case STM_SETIMAGE:
    case STM_SETICON:
      return true;
    default:
      return false;
  }
}

// The dialogs' text is in the desktop's font (GtkSettings' gtk-font-name, as GTK's own
// dialogs): no font is named here (but see DialogFontName). Their layout grows with it
// (FollowDesktopFont).
const char kCss[] =
    "window.qs-dialog headerbar { min-height: 0; padding: 2px 6px; }\n"
    "window.qs-dialog headerbar button { min-height: 0; min-width: 0; padding: 1px; }\n"
    "window.qs-dialog button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
    "window.qs-dialog entry { min-height: 0; padding: 0 3px; }\n"
    "window.qs-dialog dropdown > button, window.qs-dialog combobox button"
    "  { min-height: 0; padding: 0 4px; }\n"
    "window.qs-dialog checkbutton { min-height: 0; padding: 0; }\n"
    "window.qs-dialog check, window.qs-dialog radio { min-width: 11px; min-height: 11px;"
    "  margin: 0 4px 0 0; padding: 0; -gtk-icon-size: 9px; }\n"
    "window.qs-dialog frame > label { margin: 0 2px; }\n"
    "window.qs-dialog .qs-placeholder { border: 1px dashed alpha(currentColor, 0.5);"
    "  color: alpha(currentColor, 0.6); }\n"
    "window.qs-dialog .qs-updown button { padding: 0; min-height: 0; min-width: 0; }\n"
    "window.qs-dialog .qs-updown image { -gtk-icon-size: 10px; }\n"
    "window.qs-dialog .qs-listview-header label { font-weight: bold; }\n"
    // A control given a bold font (WM_SETFONT): a title, a group's caption.
    "window.qs-dialog label.qs-bold, window.qs-dialog .qs-bold > label { font-weight: bold; }\n"
    "window.qs-dialog button.qs-owner-drawn { padding: 0; border: none; border-radius: 0;"
    "  background: none;"
    "  box-shadow: none; }\n"
    "window.qs-dialog notebook > header tab { min-height: 0; padding: 2px 8px; }\n"
    "popover.qs-popup { padding: 0; margin: 0; }\n"
    // Without a compositor a popover's shadow and rounded corners would show black.
    "window.qs-dialog popover > contents { box-shadow: none; border-radius: 0;"
    "  border: 1px solid alpha(black, 0.3); }\n"
    "window.qs-dialog popover { margin: 0; padding: 0; }\n"
    "popover.qs-popup > contents { padding: 0; margin: 0; border: none; border-radius: 0;"
    "  box-shadow: none; min-width: 0; min-height: 0; }\n";

// The widths of a dialog's kinds of text in `font` ("Family Size") as `context` draws them:
// the letters, and a line of words, figures and punctuation; and the height of a line. In
// pixels; false when the font has no size.
struct DialogFontMeasure {
  double letters = 0;
  double sentence = 0;
  double height = 0;
};
bool MeasureDialogFont(PangoContext* context, const char* font, DialogFontMeasure& measure) {
  PangoFontDescription* description = pango_font_description_from_string(font);
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, description);
  PangoRectangle logical{};
  pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
  pango_layout_get_extents(layout, nullptr, &logical);
  measure.letters = static_cast<double>(logical.width) / PANGO_SCALE;
  measure.height = static_cast<double>(logical.height) / PANGO_SCALE;
  pango_layout_set_text(layout,
                        "Social Security numbers (for example: 507-12-3456), \"Skip\" folder, "
                        "Phone: (555) 123.4455; 100% [Confidential text]...",
                        -1);
  pango_layout_get_extents(layout, nullptr, &logical);
  measure.sentence = static_cast<double>(logical.width) / PANGO_SCALE;
  g_object_unref(layout);
  pango_font_description_free(description);
  return measure.letters > 0 && measure.sentence > 0 && measure.height > 0;
}

// The horizontal scale of the dialog the window is in (1 for none).
double DialogScaleOf(HWND window) {
  for (HWND at = window; at != nullptr; at = GetParent(at)) {
    double x = 1, y = 1;
    if (qs::platform::DialogFontScaleOf(at, x, y)) return x;
  }
  return 1;
}

// The font of the dialogs' text ("Family Size"): QS_DIALOG_FONT when it names one (a private
// desktop of the tests keeps the templates' own, "Liberation Sans 8"), else the desktop's.
std::string DialogFontName() {
  if (const char* chosen = g_getenv("QS_DIALOG_FONT"); chosen != nullptr && *chosen != '\0')
    return chosen;
  gchar* desktop = nullptr;
  if (GtkSettings* settings = gtk_settings_get_default())
    g_object_get(settings, "gtk-font-name", &desktop, nullptr);
  std::string name = desktop != nullptr ? desktop : "";
  g_free(desktop);
  return name;
}

// "12.5pt" for a size in tenths of a point.
std::string CssPoints(int tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "pt";
}

// A dialog that took a smaller scale than the desktop's font (to fit the screen) shows its
// text smaller by as much: a class of the window that sets its font's size.
void FitDialogFont(HWND window, GtkWidget* top) {
  double x = 1, y = 1;
  if (!qs::platform::DialogFontScaleOf(window, x, y) || y >= qs::platform::DialogFontScaleY())
    return;
  PangoFontDescription* description = pango_font_description_from_string(DialogFontName().c_str());
  const double points = static_cast<double>(pango_font_description_get_size(description)) /
                        PANGO_SCALE * y / qs::platform::DialogFontScaleY();
  pango_font_description_free(description);
  const int tenths = static_cast<int>(points * 10 + 0.5);
  if (tenths <= 0) return;
  const std::string name = "qs-font-" + std::to_string(tenths);
  static std::vector<std::string> provided;
  if (std::find(provided.begin(), provided.end(), name) == provided.end()) {
    provided.push_back(name);
    const std::string css = "window.qs-dialog." + name + ", window.qs-dialog." + name +
                            " * { font-size: " + CssPoints(tenths) + "; }\n";
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                               GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
  }
  if (!gtk_widget_has_css_class(top, name.c_str())) gtk_widget_add_css_class(top, name.c_str());
}

// The templates' layout at the desktop's font: the dialog units grow by the desktop font's
// text and lines over those of the font the templates were laid out in (8-point "MS Shell
// Dlg", drawn as Liberation Sans), as a template's dialog units follow its font.
void FollowDesktopFont() {
  if (gtk_settings_get_default() == nullptr) return;
  const std::string font = DialogFontName();
  // A font chosen for the dialogs is theirs alone; the desktop's is every window's already.
  static GtkCssProvider* chosen = [] {
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                               GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return provider;
  }();
  std::string css;
  if (const char* env = g_getenv("QS_DIALOG_FONT"); env != nullptr && *env != '\0') {
    PangoFontDescription* description = pango_font_description_from_string(env);
    const char* family = pango_font_description_get_family(description);
    const int tenths = pango_font_description_get_size(description) * 10 / PANGO_SCALE;
    if (family != nullptr && tenths > 0)
      css = std::string("window.qs-dialog, window.qs-dialog * { font-family: \"") + family +
            "\"; font-size: " + CssPoints(tenths) + "; }\n";
    pango_font_description_free(description);
  }
  gtk_css_provider_load_from_data(chosen, css.c_str(), -1);
  GtkWidget* probe = g_object_ref_sink(gtk_label_new(""));
  PangoContext* context = gtk_widget_create_pango_context(probe);
  DialogFontMeasure shown, laidOut;
  // The room a dialog's window has: the first monitor's, less its title bar and a margin.
  int roomWidth = 0, roomHeight = 0;
  GListModel* monitors = gdk_display_get_monitors(gdk_display_get_default());
  if (auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0))) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    roomWidth = std::max(0, area.width - 32);
    roomHeight = std::max(0, area.height - 96);
    g_object_unref(monitor);
  }
  // The wider of the letters' and the line's growth: a label's text is more than letters.
  if (!font.empty() && MeasureDialogFont(context, font.c_str(), shown) &&
      MeasureDialogFont(context, "Liberation Sans 8", laidOut))
    qs::platform::SetDialogFontScale(
        std::max(shown.letters / laidOut.letters, shown.sentence / laidOut.sentence),
        shown.height / laidOut.height, roomWidth, roomHeight);
  else
    qs::platform::SetDialogFontScale(1, 1, roomWidth, roomHeight);
  g_object_unref(context);
  g_object_unref(probe);
}

class GtkView final : public qs::platform::WindowView {
 public:
  bool Start(std::string& error) {
    // Everything in these windows is drawn with cairo (the pages are pictures the renderer
    // made), so GTK draws with cairo too and never opens OpenGL: opening it loads the system's
    // GL stack, which with a software renderer took 60 MB, a fifth of the window's memory at
    // the end of a 3,000-page redaction. GTK reads the flag when it starts; the programs this
    // one starts (a viewer for the manual) do not inherit it. A user who picks a renderer or
    // GTK's debug flags keeps them.
    const char* renderer = g_getenv("GSK_RENDERER");
    const bool withoutGl = (renderer == nullptr || std::strcmp(renderer, "cairo") == 0) &&
                           g_getenv("GDK_DEBUG") == nullptr;
    if (withoutGl) g_setenv("GDK_DEBUG", "gl-disable", TRUE);
    const bool started = gtk_init_check();
    if (withoutGl) g_unsetenv("GDK_DEBUG");
    if (!started) {
      error = "cannot open the display";
      return false;
    }
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kCss, -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    FollowDesktopFont();
    static const bool following = [] {
      g_signal_connect(gtk_settings_get_default(), "notify::gtk-font-name",
                       G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) { FollowDesktopFont(); }),
                       nullptr);
      return true;
    }();
    (void)following;
    static GSourceFuncs funcs = {&Prepare, &Check, &Dispatch, nullptr, nullptr, nullptr};
    source_ = g_source_new(&funcs, sizeof(GSource));
    g_source_set_name(source_, "window-layer messages");
    g_source_attach(source_, nullptr);
    qs::platform::SetWindowView(this);
    return true;
  }

  // ---- WindowView --------------------------------------------------------------------
  void Created(HWND window) override {
    const std::string cls = ClassOf(window);
    const DWORD style = StyleOf(window);
    if ((style & WS_CHILD) == 0) {
      if (cls == "#32770")
        MakeTopLevel(window);
      else if ((style & WS_POPUP) != 0 && DrawsItself(window))
        MakePopup(window);
      return;
    }
    Mirror* parent = Find(GetParent(window));
    if (parent == nullptr || parent->fixed == nullptr) return;
    Mirror mirror = MakeControl(window, cls, style);
    if (mirror.outer == nullptr) return;
    RECT rect{};
    GetClientRect(window, &rect);
    POINT origin{0, 0};
    MapWindowPoints(window, GetParent(window), &origin, 1);
    gtk_fixed_put(GTK_FIXED(parent->fixed), mirror.outer, origin.x, origin.y);
    mirrors_[window] = mirror;
    Connect(window);
    Sync(window);
  }

  void Destroyed(HWND window) override {
    const auto found = mirrors_.find(window);
    if (found == mirrors_.end()) return;
    Mirror mirror = found->second;
    mirrors_.erase(found);
    if (mirror.kind == Kind::Popup) {
      if (gtk_widget_get_parent(mirror.outer) != nullptr) gtk_widget_unparent(mirror.outer);
      g_object_unref(mirror.outer);
      return;
    }
    if (mirror.kind == Kind::Drawn) {
      // A pop-up over this window leaves it (the popover is the drawing area's child).
      for (auto& [handle, popup] : mirrors_) {
        if (popup.kind != Kind::Popup || popup.host != window) continue;
        gtk_popover_popdown(GTK_POPOVER(popup.outer));
        gtk_widget_unparent(popup.outer);
        popup.host = nullptr;
      }
    }
    if (mirror.kind == Kind::AppWindow) {
      // The application window goes when its host closes it.
    } else if (GTK_IS_WINDOW(mirror.outer)) {
      gtk_window_destroy(GTK_WINDOW(mirror.outer));
    } else if (GtkWidget* fixed = gtk_widget_get_parent(mirror.outer); GTK_IS_FIXED(fixed)) {
      // The window forgets its default button only when told (GTK 4.8 keeps a dangling
      // pointer to a default widget taken out of it).
      GtkRoot* root = gtk_widget_get_root(mirror.outer);
      if (GTK_IS_WINDOW(root) && gtk_window_get_default_widget(GTK_WINDOW(root)) == mirror.widget)
        gtk_window_set_default_widget(GTK_WINDOW(root), nullptr);
      gtk_fixed_remove(GTK_FIXED(fixed), mirror.outer);
    }
  }

  // Shows in `frame` (a picture's box) the system's picture the static holds, or a generic
  // image when it holds none.
  static void ShowPicture(HWND window, GtkWidget* frame) {
    while (GtkWidget* child = gtk_widget_get_first_child(frame))
      gtk_box_remove(GTK_BOX(frame), child);
    const std::string file = qs::platform::ImageFileOf(
        reinterpret_cast<const void*>(SendMessageW(window, STM_GETIMAGE, 0, 0)));
    if (file.empty()) {
      gtk_box_append(GTK_BOX(frame),
                     GTK_WIDGET(g_object_new(
                         GTK_TYPE_IMAGE, "accessible-role", GTK_ACCESSIBLE_ROLE_PRESENTATION,
                         "icon-name", "image-x-generic-symbolic", "hexpand", TRUE, nullptr)));
      gtk_widget_add_css_class(frame, "qs-placeholder");
      return;
    }
    GFile* picture = g_file_new_for_path(file.c_str());
    gtk_box_append(GTK_BOX(frame),
                   GTK_WIDGET(g_object_new(GTK_TYPE_PICTURE, "accessible-role",
                                           GTK_ACCESSIBLE_ROLE_PRESENTATION, "file", picture,
                                           "keep-aspect-ratio", TRUE, "can-shrink", TRUE, "hexpand",
                                           TRUE, "vexpand", TRUE, nullptr)));
    g_object_unref(picture);
    gtk_widget_remove_css_class(frame, "qs-placeholder");
  }

  void Changed(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (syncing_ > 0) return;
    if (message == STM_SETIMAGE || message == STM_SETICON) {
      if (Mirror* mirror = Find(window);
          mirror != nullptr && mirror->kind == Kind::Placeholder && GTK_IS_BOX(mirror->widget))
        ShowPicture(window, mirror->widget);
      return;
    }
    if (message == WM_COMMAND && lParam != 0) {
      Sync(reinterpret_cast<HWND>(lParam));
    } else if (message == WM_NOTIFY && lParam != 0) {
      Sync(reinterpret_cast<const NMHDR*>(lParam)->hwndFrom);
    }
    if (Mirror* mirror = Find(window);
        mirror != nullptr && (mirror->kind == Kind::Drawn || mirror->kind == Kind::Popup)) {
      ChangedDrawn(window, *mirror, message, wParam);
      return;
    }
    if (message == WM_SETFOCUS) FocusFromModel(window);
    if (MayChange(message)) {
      Sync(window);
    } else if (message == WM_PAINT) {
      // The owner asked for its drawing again (InvalidateRect): it may draw otherwise now.
      if (const Mirror* mirror = Find(window); mirror != nullptr && OwnerDrawn(*mirror))
        Sync(window);
    }
  }

  bool RunModal(HWND dialog, const qs::platform::PreTranslateHook& route) override {
    Mirror* mirror = Find(dialog);
    if (mirror == nullptr) return false;
    routes_.push_back(route);
    while (IsWindow(dialog) && !qs::platform::DialogHasEnded(dialog))
      g_main_context_iteration(nullptr, TRUE);
    routes_.pop_back();
    return true;
  }

  void Posted() override { g_main_context_wakeup(nullptr); }

  // The drag's input comes as GTK events: the pointer's go to the capture window (the
  // drag's, SendMouse), and so do the keys (OnDrawnEvent). A release GTK never reported (the
  // pointer grab lost) is found by asking the pointer itself, at least every 50 ms.
  bool WaitDuringDrag() override {
    GSource* wake = g_timeout_source_new(50);
    g_source_set_callback(
        wake, +[](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(wake, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    g_source_destroy(wake);
    g_source_unref(wake);
    const HWND capture = GetCapture();
    if (!qs::platform::DragInProgress() || capture == nullptr) return true;
    const Mirror* mirror = Find(lastMouseWindow_);
    GtkNative* native = mirror != nullptr ? gtk_widget_get_native(mirror->widget) : nullptr;
    GdkSurface* surface = native != nullptr ? gtk_native_get_surface(native) : nullptr;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    double x = 0;
    double y = 0;
    GdkModifierType mask{};
    if (surface != nullptr && pointer != nullptr &&
        gdk_surface_get_device_position(surface, pointer, &x, &y, &mask) &&
        (mask & GDK_BUTTON1_MASK) == 0) {
      POINT at{};
      GetCursorPos(&at);
      ScreenToClient(capture, &at);
      qs::platform::SetKeyState(VK_LBUTTON, false);
      SendMessageW(capture, WM_LBUTTONUP, qs::gtkview::MouseFlags(mask),
                   MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
    }
    return true;
  }

  // The window showing the owner or its nearest ancestor shown, else the application's.
  GtkWidget* WindowOver(HWND owner) {
    for (HWND at = owner; at != nullptr; at = GetParent(at)) {
      if (Mirror* mirror = Find(at); mirror != nullptr && GTK_IS_WINDOW(mirror->outer))
        return mirror->outer;
    }
    for (auto& [handle, mirror] : mirrors_) {
      if (mirror.kind == Kind::AppWindow) return mirror.outer;
    }
    return nullptr;
  }

  int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                     UINT type) override {
    struct Box {
      int answer = 0;
      bool done = false;
    } box;
    const qs::gtkview::HeldDialog held(gtk_window_new());
    GtkWidget* window = held.get();
    gtk_widget_add_css_class(window, "qs-dialog");
    gtk_window_set_titlebar(GTK_WINDOW(window), gtk_header_bar_new());
    gtk_window_set_title(GTK_WINDOW(window), caption.c_str());
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    // Over its owner's window, or over the application's.
    if (GtkWidget* over = WindowOver(owner))
      gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(over));
    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_margin_start(content, 16);
    gtk_widget_set_margin_end(content, 16);
    gtk_widget_set_margin_top(content, 12);
    gtk_widget_set_margin_bottom(content, 12);
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_box_append(GTK_BOX(content), label);
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_halign(buttons, GTK_ALIGN_END);
    struct Choice {
      int id;
      const char* title;
    };
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
      case MB_OKCANCEL:
        choices = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        break;
      case MB_ABORTRETRYIGNORE:
        choices = {{IDABORT, "_Abort"}, {IDRETRY, "_Retry"}, {IDIGNORE, "_Ignore"}};
        break;
      case MB_YESNOCANCEL:
        choices = {{IDYES, "_Yes"}, {IDNO, "_No"}, {IDCANCEL, "Cancel"}};
        break;
      case MB_YESNO:
        choices = {{IDYES, "_Yes"}, {IDNO, "_No"}};
        break;
      case MB_RETRYCANCEL:
        choices = {{IDRETRY, "_Retry"}, {IDCANCEL, "Cancel"}};
        break;
      default:
        choices = {{IDOK, "OK"}};
        break;
    }
    const std::size_t defaultIndex = (type & MB_DEFMASK) >> 8;
    for (std::size_t i = 0; i < choices.size(); ++i) {
      GtkWidget* button = gtk_button_new_with_mnemonic(choices[i].title);
      g_object_set_data(G_OBJECT(button), "qs-answer", GINT_TO_POINTER(choices[i].id));
      g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton* pressed, Box* answering) {
                         answering->answer =
                             GPOINTER_TO_INT(g_object_get_data(G_OBJECT(pressed), "qs-answer"));
                         answering->done = true;
                       }),
                       &box);
      gtk_box_append(GTK_BOX(buttons), button);
      if (i == (defaultIndex < choices.size() ? defaultIndex : 0))
        gtk_window_set_default_widget(GTK_WINDOW(window), button);
    }
    gtk_box_append(GTK_BOX(content), buttons);
    gtk_window_set_child(GTK_WINDOW(window), content);
    // Closing the box is Cancel where it has one, otherwise its default button.
    const bool hasCancel = std::any_of(choices.begin(), choices.end(),
                                       [](const Choice& c) { return c.id == IDCANCEL; });
    const int closeAnswer =
        hasCancel ? IDCANCEL : choices[defaultIndex < choices.size() ? defaultIndex : 0].id;
    g_object_set_data(G_OBJECT(window), "qs-close-answer", GINT_TO_POINTER(closeAnswer));
    g_signal_connect(window, "close-request", G_CALLBACK(+[](GtkWindow* closing, Box* answering) {
                       answering->answer =
                           GPOINTER_TO_INT(g_object_get_data(G_OBJECT(closing), "qs-close-answer"));
                       answering->done = true;
                       return TRUE;
                     }),
                     &box);
    qs::gtkview::CloseOnEscape(window);
    gtk_window_present(GTK_WINDOW(window));
    while (!box.done) g_main_context_iteration(nullptr, TRUE);
    return box.answer;
  }

  void AdoptAppWindow(HWND frame, GtkWidget* window) {
    if (Mirror* popup = Find(frame); popup != nullptr && popup->kind == Kind::Popup) {
      // A frame of a class of its own was taken for a pop-up when it was made.
      if (gtk_widget_get_parent(popup->outer) != nullptr) gtk_widget_unparent(popup->outer);
      g_object_unref(popup->outer);
    }
    Mirror mirror;
    mirror.kind = Kind::AppWindow;
    mirror.outer = mirror.widget = window;
    mirrors_[frame] = mirror;
    FollowActivation(window);
    Sync(frame);
  }

  // The user turning to another application and back: once GTK settled which window is
  // active, none of the process's windows being active deactivates the application (the
  // model's focus and capture go, platform/WindowView.h) and one being active again
  // activates it.
  void FollowActivation(GtkWidget* window) {
    g_signal_connect(window, "notify::is-active",
                     G_CALLBACK(+[](GObject*, GParamSpec*, GtkView* view) {
                       if (view->activationCheck_ == 0)
                         view->activationCheck_ = g_idle_add(&GtkView::CheckActivation, view);
                     }),
                     this);
  }
  static gboolean CheckActivation(gpointer data) {
    auto* view = static_cast<GtkView*>(data);
    view->activationCheck_ = 0;
    bool active = false;
    GListModel* windows = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(windows) && !active; ++i) {
      auto* window = static_cast<GtkWindow*>(g_list_model_get_item(windows, i));
      active = gtk_window_is_active(window);
      g_object_unref(window);
    }
    if (active != view->appActive_) {
      view->appActive_ = active;
      if (active)
        qs::platform::UserActivateApp();
      else
        qs::platform::UserDeactivateApp();
    }
    return G_SOURCE_REMOVE;
  }
  void ForgetAppWindow(HWND frame) {
    const auto found = mirrors_.find(frame);
    if (found != mirrors_.end() && found->second.kind == Kind::AppWindow) mirrors_.erase(found);
  }
  bool Started() const { return source_ != nullptr; }

  // ---- The module's table ------------------------------------------------------------
  GtkWidget* WidgetOf(HWND window) {
    Mirror* mirror = Find(window);
    return mirror != nullptr ? mirror->widget : nullptr;
  }

  bool Press(HWND control) {
    Mirror* mirror = Find(control);
    if (mirror == nullptr || !gtk_widget_is_sensitive(mirror->widget)) return false;
    switch (mirror->kind) {
      case Kind::PushButton:
      case Kind::OwnerButton:
        g_signal_emit_by_name(mirror->widget, "clicked");
        return true;
      case Kind::CheckBox:
      case Kind::RadioButton:
        g_signal_emit_by_name(mirror->widget, "activate");
        return true;
      default:
        return false;
    }
  }

  bool Screenshot(HWND window, const char* path) {
    Mirror* mirror = Find(window);
    if (mirror == nullptr || !GTK_IS_NATIVE(mirror->outer) || !gtk_widget_get_mapped(mirror->outer))
      return false;
    // A snapshot taken now would hold what was last drawn, or nothing: wait for the frame
    // the queued draw makes, and take it once that frame was painted.
    struct Shot {
      GtkWidget* window;
      const char* path;
      bool done = false;
      bool written = false;
    } shot{mirror->outer, path};
    GdkFrameClock* clock = gtk_widget_get_frame_clock(mirror->outer);
    if (clock == nullptr) return false;
    const gulong handler =
        g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, Shot* taking) {
                           if (taking->done) return;
                           taking->done = true;
                           taking->written = WritePng(taking->window, taking->path);
                         }),
                         &shot);
    gtk_widget_queue_draw(mirror->outer);
    const gint64 until = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!shot.done && g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE);
    g_signal_handler_disconnect(clock, handler);
    return shot.written;
  }

  void Settle(int milliseconds) {
    const gint64 until = g_get_monotonic_time() + gint64{milliseconds} * 1000;
    while (g_get_monotonic_time() < until) {
      if (!g_main_context_iteration(nullptr, FALSE)) {
        if (!g_main_context_pending(nullptr)) break;
      }
    }
  }

  int Cramped(HWND dialog, std::string& out) {
    int count = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      Mirror* mirror = Find(child);
      if (mirror == nullptr) continue;
      GtkWidget* measured = nullptr;
      switch (mirror->kind) {
        case Kind::Label:
        case Kind::PushButton:
        case Kind::CheckBox:
        case Kind::RadioButton:
          measured = mirror->widget;
          break;
        default:
          continue;
      }
      RECT rect{};
      GetClientRect(child, &rect);
      // A label may wrap: its height at the width it has; anything else on one line.
      int minimumWidth = 0;
      int naturalWidth = 0;
      gtk_widget_measure(measured, GTK_ORIENTATION_HORIZONTAL, -1, &minimumWidth, &naturalWidth,
                         nullptr, nullptr);
      const bool wraps = mirror->kind == Kind::Label;
      const int width = wraps ? std::max(minimumWidth, rect.right) : naturalWidth;
      int height = 0;
      gtk_widget_measure(measured, GTK_ORIENTATION_VERTICAL, wraps ? rect.right : -1, &height,
                         nullptr, nullptr, nullptr);
      if (width <= rect.right && height <= rect.bottom) continue;
      ++count;
      out += std::to_string(GetDlgCtrlID(child)) + " \"" + WithoutMnemonic(Text(child)) +
             "\": needs " + std::to_string(width) + " x " + std::to_string(height) + ", has " +
             std::to_string(rect.right) + " x " + std::to_string(rect.bottom) + "\n";
    }
    return count;
  }

 private:
  static bool OwnerDrawn(const Mirror& mirror) {
    return mirror.ownerDrawn || mirror.kind == Kind::OwnerButton ||
           mirror.kind == Kind::OwnerStatic || mirror.kind == Kind::OwnerCombo;
  }

  Mirror* Find(HWND window) {
    const auto found = mirrors_.find(window);
    return found == mirrors_.end() ? nullptr : &found->second;
  }

  static bool WritePng(GtkWidget* window, const char* path) {
    const int width = gtk_widget_get_width(window);
    const int height = gtk_widget_get_height(window);
    if (width <= 0 || height <= 0) return false;
    GdkPaintable* paintable = gtk_widget_paintable_new(window);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    bool written = false;
    if (node != nullptr) {
      GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window));
      const graphene_rect_t bounds =
          GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
      GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &bounds);
      written = texture != nullptr && gdk_texture_save_to_png(texture, path);
      if (texture != nullptr) g_object_unref(texture);
      gsk_render_node_unref(node);
    }
    g_object_unref(paintable);
    return written;
  }

  // The window host's application window, when one is shown.
  GtkWidget* MainAppWindow() {
    for (const auto& [hwnd, mirror] : mirrors_)
      if (mirror.kind == Kind::AppWindow && GTK_IS_WINDOW(mirror.outer)) return mirror.outer;
    return nullptr;
  }

  void MakeTopLevel(HWND window) {
    Mirror mirror;
    mirror.kind = Kind::Dialog;
    GtkWidget* top = gtk_window_new();
    gtk_widget_add_css_class(top, "qs-dialog");
    GtkWidget* header = gtk_header_bar_new();
    gtk_window_set_titlebar(GTK_WINDOW(top), header);
    gtk_window_set_resizable(GTK_WINDOW(top), FALSE);
    GtkWidget* fixed = gtk_fixed_new();
    RECT rect{};
    GetClientRect(window, &rect);
    gtk_widget_set_size_request(fixed, rect.right, rect.bottom);
    gtk_window_set_child(GTK_WINDOW(top), fixed);
    if (Mirror* owner = Find(GetWindow(window, GW_OWNER));
        owner != nullptr && GTK_IS_WINDOW(owner->outer))
      gtk_window_set_transient_for(GTK_WINDOW(top), GTK_WINDOW(owner->outer));
    else if (GtkWidget* main = MainAppWindow())
      gtk_window_set_transient_for(GTK_WINDOW(top), GTK_WINDOW(main));  // a dialog of no owner
    qs::gtkview::PlaceOnScreen(window, top);
    mirror.outer = mirror.widget = top;
    mirror.fixed = fixed;
    mirrors_[window] = mirror;
    g_object_set_data(G_OBJECT(top), "qs-hwnd", window);
    FollowActivation(top);
    g_signal_connect(top, "close-request", G_CALLBACK(+[](GtkWindow* closing, GtkView* view) {
                       auto* dialog =
                           static_cast<HWND>(g_object_get_data(G_OBJECT(closing), "qs-hwnd"));
                       view->FromView(dialog, [&] { SendMessageW(dialog, WM_CLOSE, 0, 0); });
                       return TRUE;  // the model destroys the window when it goes
                     }),
                     this);
    // Escape is Cancel, as in every dialog; in a palette it hands the keyboard back to the
    // window the palette serves, and the palette stays.
    GtkEventController* keys = gtk_shortcut_controller_new();
    gtk_shortcut_controller_add_shortcut(
        GTK_SHORTCUT_CONTROLLER(keys),
        gtk_shortcut_new(
            gtk_keyval_trigger_new(GDK_KEY_Escape, static_cast<GdkModifierType>(0)),
            gtk_callback_action_new(
                +[](GtkWidget* pressed, GVariant*, gpointer data) -> gboolean {
                  auto* view = static_cast<GtkView*>(data);
                  auto* dialog = static_cast<HWND>(g_object_get_data(G_OBJECT(pressed), "qs-hwnd"));
                  if (qs::gtkview::IsPalette(dialog)) {
                    if (GtkWindow* served = gtk_window_get_transient_for(GTK_WINDOW(pressed)))
                      gtk_window_present(served);
                    return TRUE;
                  }
                  view->FromView(dialog, [&] {
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                  });
                  return TRUE;
                },
                this, nullptr)));
    gtk_widget_add_controller(top, keys);
    Sync(window);
  }

  Mirror MakeControl(HWND window, const std::string& cls, DWORD style) {
    Mirror mirror;
    RECT rect{};
    GetClientRect(window, &rect);
    int height = rect.bottom;
    if (cls == "#32770") {
      mirror.kind = Kind::Dialog;
      mirror.outer = mirror.widget = mirror.fixed = gtk_fixed_new();
    } else if (cls == "button") {
      switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
          mirror.kind = Kind::PushButton;
          mirror.widget = gtk_button_new();
          gtk_button_set_use_underline(GTK_BUTTON(mirror.widget), TRUE);
          break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
          mirror.kind = Kind::CheckBox;
          mirror.widget = gtk_check_button_new();
          gtk_check_button_set_use_underline(GTK_CHECK_BUTTON(mirror.widget), TRUE);
          ReturnPressesDefault(mirror.widget);
          break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
          mirror.kind = Kind::RadioButton;
          mirror.widget = gtk_check_button_new();
          gtk_check_button_set_use_underline(GTK_CHECK_BUTTON(mirror.widget), TRUE);
          ReturnPressesDefault(mirror.widget);
          // A group runs from a control with WS_GROUP to the next one.
          HWND previous = GetWindow(window, GW_HWNDPREV);
          Mirror* before = Find(previous);
          if ((style & WS_GROUP) == 0 && before != nullptr && before->kind == Kind::RadioButton)
            gtk_check_button_set_group(GTK_CHECK_BUTTON(mirror.widget),
                                       GTK_CHECK_BUTTON(before->widget));
          break;
        }
        case BS_GROUPBOX:
          mirror.kind = Kind::GroupBox;
          // A group to assistive tools (named by its text), as the controls in it are.
          mirror.widget = GTK_WIDGET(
              g_object_new(GTK_TYPE_FRAME, "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr));
          break;
        case BS_OWNERDRAW:
          mirror.kind = Kind::OwnerButton;
          mirror.widget = gtk_button_new();
          gtk_widget_add_css_class(mirror.widget, "qs-owner-drawn");
          gtk_button_set_child(GTK_BUTTON(mirror.widget), NewPicture());
          break;
        default:
          break;
      }
    } else if (cls == "static") {
      const DWORD type = style & SS_TYPEMASK;
      if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) {
        mirror.kind = Kind::Label;
        mirror.widget = gtk_label_new(nullptr);
        gtk_label_set_wrap(GTK_LABEL(mirror.widget), TRUE);
        gtk_label_set_wrap_mode(GTK_LABEL(mirror.widget), PANGO_WRAP_WORD_CHAR);
        // The label wraps at the width its rectangle gives: it asks for no more than about
        // that width (not for its whole text on one line, which would widen the window).
        gtk_label_set_max_width_chars(
            GTK_LABEL(mirror.widget),
            std::max(1, static_cast<int>(rect.right / (8 * DialogScaleOf(window)))));
        gtk_label_set_xalign(GTK_LABEL(mirror.widget), type == SS_LEFT     ? 0.0f
                                                       : type == SS_CENTER ? 0.5f
                                                                           : 1.0f);
        gtk_label_set_yalign(GTK_LABEL(mirror.widget), 0.0f);
        gtk_label_set_justify(GTK_LABEL(mirror.widget), type == SS_LEFT     ? GTK_JUSTIFY_LEFT
                                                        : type == SS_CENTER ? GTK_JUSTIFY_CENTER
                                                                            : GTK_JUSTIFY_RIGHT);
      } else if (type == SS_OWNERDRAW) {
        mirror.kind = Kind::OwnerStatic;
        mirror.widget = NewPicture();
      }
    } else if (cls == "edit" || cls == "richedit20w" || cls == "richedit50w") {
      if ((style & ES_MULTILINE) != 0 || cls != "edit") {
        mirror.kind = Kind::TextView;
        mirror.widget = gtk_text_view_new();
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(mirror.widget), GTK_WRAP_WORD_CHAR);
        mirror.outer = gtk_scrolled_window_new();
        gtk_scrolled_window_set_has_frame(GTK_SCROLLED_WINDOW(mirror.outer), TRUE);
        gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(mirror.outer), mirror.widget);
        if ((style & ES_MULTILINE) == 0) {
          // A one-line rich edit (a cell's editor): one line that scrolls sideways.
          gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(mirror.widget), GTK_WRAP_NONE);
          gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(mirror.outer), GTK_POLICY_EXTERNAL,
                                         GTK_POLICY_EXTERNAL);
        }
      } else {
        mirror.kind = Kind::Entry;
        mirror.widget = gtk_entry_new();
        gtk_entry_set_has_frame(GTK_ENTRY(mirror.widget), TRUE);
        if ((style & ES_PASSWORD) != 0) gtk_entry_set_visibility(GTK_ENTRY(mirror.widget), FALSE);
        const DWORD align = style & (ES_CENTER | ES_RIGHT);
        gtk_entry_set_alignment(GTK_ENTRY(mirror.widget), align == ES_CENTER  ? 0.5f
                                                          : align == ES_RIGHT ? 1.0f
                                                                              : 0.0f);
      }
    } else if (cls == "combobox") {
      // The template's height holds the dropped list: the widget takes its own.
      height = -1;
      if ((style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0) {
        // The owner draws the field and each item (whether or not the list keeps strings).
        mirror.kind = Kind::OwnerCombo;
        mirror.widget = NewOwnerDropDown();
      } else {
        if ((style & 0x3) == CBS_DROPDOWNLIST) {
          mirror.kind = Kind::DropDown;
          mirror.widget = gtk_drop_down_new(G_LIST_MODEL(gtk_string_list_new(nullptr)), nullptr);
        } else {
          mirror.kind = Kind::ComboEntry;
          G_GNUC_BEGIN_IGNORE_DEPRECATIONS
          mirror.widget = gtk_combo_box_text_new_with_entry();
          G_GNUC_END_IGNORE_DEPRECATIONS
        }
      }
    } else if (cls == "listbox" || cls == "syslistview32") {
      const bool report = cls == "syslistview32";
      mirror.kind = report ? Kind::ListView : Kind::ListBox;
      mirror.ownerDrawn = !report && (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
      mirror.widget = gtk_list_box_new();
      const bool multiple = report ? (style & LVS_SINGLESEL) == 0
                                   : (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
      gtk_list_box_set_selection_mode(GTK_LIST_BOX(mirror.widget),
                                      (!report && (style & LBS_NOSEL) != 0) ? GTK_SELECTION_NONE
                                      : multiple                            ? GTK_SELECTION_MULTIPLE
                                                                            : GTK_SELECTION_SINGLE);
      GtkWidget* scrolled = gtk_scrolled_window_new();
      gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), mirror.widget);
      if (report) {
        mirror.header = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_widget_add_css_class(mirror.header, "qs-listview-header");
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_box_append(GTK_BOX(box), mirror.header);
        gtk_widget_set_vexpand(scrolled, TRUE);
        gtk_box_append(GTK_BOX(box), scrolled);
        mirror.outer = gtk_frame_new(nullptr);
        gtk_frame_set_child(GTK_FRAME(mirror.outer), box);
      } else {
        gtk_scrolled_window_set_has_frame(GTK_SCROLLED_WINDOW(scrolled), TRUE);
        mirror.outer = scrolled;
      }
    } else if (cls == "msctls_updown32") {
      mirror.kind = Kind::UpDown;
      const bool horizontal = (style & UDS_HORZ) != 0;
      mirror.widget =
          gtk_box_new(horizontal ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL, 0);
      gtk_widget_add_css_class(mirror.widget, "qs-updown");
      gtk_widget_set_overflow(mirror.widget, GTK_OVERFLOW_HIDDEN);
      for (int part = 0; part < 2; ++part) {
        const bool increment = horizontal ? part == 1 : part == 0;
        GtkWidget* arrow = gtk_button_new_from_icon_name(
            horizontal ? (increment ? "pan-end-symbolic" : "pan-start-symbolic")
                       : (increment ? "pan-up-symbolic" : "pan-down-symbolic"));
        gtk_widget_set_hexpand(arrow, TRUE);
        gtk_widget_set_vexpand(arrow, TRUE);
        g_object_set_data(G_OBJECT(arrow), "qs-increment", GINT_TO_POINTER(increment ? 1 : 0));
        gtk_box_append(GTK_BOX(mirror.widget), arrow);
      }
    } else if (cls == "systabcontrol32") {
      // The tabs only: a property sheet's pages are child dialogs over the page area.
      mirror.kind = Kind::Tabs;
      mirror.widget = gtk_notebook_new();
      gtk_notebook_set_scrollable(GTK_NOTEBOOK(mirror.widget), FALSE);
    } else if (cls == "systreeview32") {
      mirror.kind = Kind::Tree;
      mirror.widget = NewTreeView(style);
      mirror.outer = gtk_scrolled_window_new();
      gtk_scrolled_window_set_has_frame(GTK_SCROLLED_WINDOW(mirror.outer), TRUE);
      gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(mirror.outer), mirror.widget);
    } else if (cls == "tooltips_class32") {
      return mirror;  // shown on hover by whoever asks it, not in the dialog
    } else if (DrawsItself(window)) {
      MakeDrawn(window, mirror);
    }
    if (mirror.widget == nullptr) {
      // What is not shown natively yet: a framed label naming the control.
      // A picture (a static without text) as a generic image.
      mirror.kind = Kind::Placeholder;
      // The picture only decorates: assistive tools leave it out, as a screen reader does a
      // static picture on Windows.
      if (cls == "static") {
        // A frame for the picture: the system's picture it is given, or a generic image.
        mirror.widget = GTK_WIDGET(g_object_new(GTK_TYPE_BOX, "accessible-role",
                                                GTK_ACCESSIBLE_ROLE_PRESENTATION, "homogeneous",
                                                TRUE, nullptr));
        ShowPicture(window, mirror.widget);
      } else {
        const std::string what = cls + (Text(window).empty() ? "" : ": " + Text(window));
        mirror.widget = gtk_label_new(what.c_str());
        gtk_label_set_ellipsize(GTK_LABEL(mirror.widget), PANGO_ELLIPSIZE_END);
        gtk_widget_add_css_class(mirror.widget, "qs-placeholder");
      }
    }
    if (mirror.outer == nullptr) mirror.outer = mirror.widget;
    gtk_widget_set_size_request(mirror.outer, rect.right, height);
    if (height > 0) gtk_widget_set_overflow(mirror.outer, GTK_OVERFLOW_HIDDEN);
    // Every control is named for assistive tools by its id.
    const std::string description = "ctl-" + std::to_string(GetDlgCtrlID(window));
    gtk_accessible_update_property(GTK_ACCESSIBLE(mirror.widget),
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, description.c_str(), -1);
    // What an owner draws has no text of its own: the window's text names it.
    if (mirror.kind == Kind::OwnerButton || mirror.kind == Kind::OwnerStatic)
      gtk_accessible_update_property(GTK_ACCESSIBLE(mirror.widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                     WithoutMnemonic(Text(window)).c_str(), -1);
    g_object_set_data(G_OBJECT(mirror.widget), "qs-hwnd", window);
    if (mirror.kind == Kind::TextView || mirror.kind == Kind::Entry) {
      ForwardEditKeys(mirror.widget);
      // A field inside a self-drawn window (a cell's editor) ends when the focus leaves it.
      if (const Mirror* parent = Find(GetParent(window));
          parent != nullptr && parent->kind == Kind::Drawn)
        FollowFocusOut(mirror.widget);
    }
    return mirror;
  }

  // Names a control that shows a value by the label before it (LabelBefore), when it
  // changed.
  void NameFromLabel(HWND control) {
    Mirror* mirror = Find(control);
    if (mirror == nullptr || !NamedByLabel(mirror->kind)) return;
    std::string name = LabelBefore(control);
    if (name == mirror->name) return;
    mirror->name = std::move(name);
    if (mirror->name.empty())
      gtk_accessible_reset_property(GTK_ACCESSIBLE(mirror->widget), GTK_ACCESSIBLE_PROPERTY_LABEL);
    else
      gtk_accessible_update_property(GTK_ACCESSIBLE(mirror->widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                     mirror->name.c_str(), -1);
  }

  static GtkWidget* NewPicture() {
    GtkWidget* picture = gtk_picture_new();
    gtk_picture_set_can_shrink(GTK_PICTURE(picture), TRUE);
    gtk_widget_set_halign(picture, GTK_ALIGN_START);
    gtk_widget_set_valign(picture, GTK_ALIGN_CENTER);
    return picture;
  }

  // A drop-down whose list shows each item's drawing (the items of its model are the
  // textures) and whose button shows the field's drawing, kept on it as "qs-field".
  static GtkWidget* NewOwnerDropDown() {
    GtkWidget* dropDown =
        gtk_drop_down_new(G_LIST_MODEL(g_list_store_new(GDK_TYPE_TEXTURE)), nullptr);
    GtkListItemFactory* items = gtk_signal_list_item_factory_new();
    g_signal_connect(items, "setup", G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item) {
                       // At its own size: a row of the popup list gives a picture that may
                       // shrink no room at all.
                       GtkWidget* picture = NewPicture();
                       gtk_picture_set_can_shrink(GTK_PICTURE(picture), FALSE);
                       gtk_list_item_set_child(item, picture);
                     }),
                     nullptr);
    g_signal_connect(items, "bind", G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item) {
                       gtk_picture_set_paintable(GTK_PICTURE(gtk_list_item_get_child(item)),
                                                 GDK_PAINTABLE(gtk_list_item_get_item(item)));
                     }),
                     nullptr);
    g_signal_connect(items, "unbind", G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item) {
                       gtk_picture_set_paintable(GTK_PICTURE(gtk_list_item_get_child(item)),
                                                 nullptr);
                     }),
                     nullptr);
    gtk_drop_down_set_list_factory(GTK_DROP_DOWN(dropDown), items);
    g_object_unref(items);
    GtkListItemFactory* field = gtk_signal_list_item_factory_new();
    g_signal_connect(field, "setup",
                     G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, GObject* owner) {
                       GtkWidget* picture = NewPicture();
                       gtk_picture_set_paintable(
                           GTK_PICTURE(picture),
                           static_cast<GdkPaintable*>(g_object_get_data(owner, "qs-field")));
                       g_object_set_data(owner, "qs-field-picture", picture);
                       gtk_list_item_set_child(item, picture);
                     }),
                     dropDown);
    gtk_drop_down_set_factory(GTK_DROP_DOWN(dropDown), field);
    g_object_unref(field);
    return dropDown;
  }

  static GtkWidget* NewTreeView(DWORD style) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkTreeStore* store = gtk_tree_store_new(kTreeColumns, G_TYPE_POINTER, G_TYPE_STRING,
                                             G_TYPE_BOOLEAN, G_TYPE_BOOLEAN);
    GtkWidget* tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), FALSE);
    gtk_tree_view_set_enable_tree_lines(GTK_TREE_VIEW(tree), (style & TVS_HASLINES) != 0);
    gtk_tree_view_set_show_expanders(GTK_TREE_VIEW(tree), (style & TVS_HASBUTTONS) != 0);
    GtkTreeViewColumn* column = gtk_tree_view_column_new();
    GtkCellRenderer* check = gtk_cell_renderer_toggle_new();
    gtk_tree_view_column_pack_start(column, check, FALSE);
    gtk_tree_view_column_add_attribute(column, check, "active", kTreeChecked);
    gtk_tree_view_column_add_attribute(column, check, "visible", kTreeHasCheck);
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    gtk_tree_view_column_pack_start(column, text, TRUE);
    gtk_tree_view_column_add_attribute(column, text, "text", kTreeText);
    gtk_tree_view_append_column(GTK_TREE_VIEW(tree), column);
    g_object_set_data(G_OBJECT(tree), "qs-check", check);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return tree;
  }

  // ---- Windows that draw themselves ------------------------------------------------------
  // The window's WM_PAINT draws into its surface; the drawing area shows that surface. GDK
  // input becomes the messages the window's procedure expects; the model's focus, capture
  // and cursor are the truth.
  void MakeDrawn(HWND window, Mirror& mirror) {
    mirror.kind = Kind::Drawn;
    RECT rect{};
    GetClientRect(window, &rect);
    mirror.widget = gtk_drawing_area_new();
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(mirror.widget), rect.right);
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(mirror.widget), rect.bottom);
    gtk_drawing_area_set_draw_func(
        GTK_DRAWING_AREA(mirror.widget),
        +[](GtkDrawingArea* area, cairo_t* cr, int, int, gpointer) {
          qs::gtkview::PaintWindowSurface(HandleOf(area), cr);
        },
        nullptr, nullptr);
    gtk_widget_set_focusable(mirror.widget, TRUE);
    mirror.fixed = gtk_fixed_new();
    gtk_widget_set_size_request(mirror.fixed, rect.right, rect.bottom);
    gtk_fixed_put(GTK_FIXED(mirror.fixed), mirror.widget, 0, 0);
    mirror.outer = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(mirror.outer), mirror.fixed);
    for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
      GtkWidget* scrollbar =
          gtk_scrollbar_new(bar == SB_HORZ ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL,
                            gtk_adjustment_new(0, 0, 1, 1, 1, 1));
      gtk_widget_set_halign(scrollbar, bar == SB_HORZ ? GTK_ALIGN_FILL : GTK_ALIGN_END);
      gtk_widget_set_valign(scrollbar, bar == SB_HORZ ? GTK_ALIGN_END : GTK_ALIGN_FILL);
      gtk_widget_set_visible(scrollbar, FALSE);
      g_object_set_data(G_OBJECT(scrollbar), "qs-hwnd", window);
      g_object_set_data(G_OBJECT(scrollbar), "qs-bar", GINT_TO_POINTER(bar));
      GtkAdjustment* adjustment = gtk_scrollbar_get_adjustment(GTK_SCROLLBAR(scrollbar));
      g_object_set_data(G_OBJECT(adjustment), "qs-scrollbar", scrollbar);
      g_signal_connect(
          adjustment, "value-changed", G_CALLBACK(+[](GtkAdjustment* moved, GtkView* view) {
            if (view->syncing_ > 0) return;
            auto* dragged =
                static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(moved), "qs-scrollbar"));
            const HWND target = HandleOf(dragged);
            const int which = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(dragged), "qs-bar"));
            const int position = static_cast<int>(gtk_adjustment_get_value(moved));
            view->FromView(target, [&] {
              qs::platform::UserTrackScrollBar(target, which, position);
              qs::platform::UserEndScrollTrack(target, which);
            });
            view->AfterInput(target);
          }),
          this);
      gtk_overlay_add_overlay(GTK_OVERLAY(mirror.outer), scrollbar);
      mirror.bars[bar] = scrollbar;
    }
    ListenToInput(mirror.widget);
  }

  void MakePopup(HWND window) {
    Mirror mirror;
    mirror.kind = Kind::Popup;
    mirror.widget = gtk_drawing_area_new();
    gtk_drawing_area_set_draw_func(
        GTK_DRAWING_AREA(mirror.widget),
        +[](GtkDrawingArea* area, cairo_t* cr, int, int, gpointer) {
          qs::gtkview::PaintWindowSurface(HandleOf(area), cr);
        },
        nullptr, nullptr);
    g_object_set_data(G_OBJECT(mirror.widget), "qs-hwnd", window);
    mirror.outer = gtk_popover_new();
    g_object_ref_sink(mirror.outer);  // kept while it has no window to be over
    gtk_widget_add_css_class(mirror.outer, "qs-popup");
    gtk_popover_set_has_arrow(GTK_POPOVER(mirror.outer), FALSE);
    gtk_popover_set_autohide(GTK_POPOVER(mirror.outer), FALSE);
    gtk_popover_set_position(GTK_POPOVER(mirror.outer), GTK_POS_BOTTOM);
    gtk_widget_set_halign(mirror.outer, GTK_ALIGN_START);
    gtk_popover_set_child(GTK_POPOVER(mirror.outer), mirror.widget);
    g_object_set_data(G_OBJECT(mirror.outer), "qs-hwnd", window);
    ListenToInput(mirror.widget);
    mirrors_[window] = mirror;
  }

  void ChangedDrawn(HWND window, Mirror& mirror, UINT message, WPARAM wParam) {
    switch (message) {
      case SBM_SETSCROLLINFO:
        if (mirror.kind == Kind::Drawn) SyncScrollBars(window, mirror);
        (void)wParam;
        return;
      case WM_SETFOCUS:
        FocusFromModel(window);
        break;
      case WM_SHOWWINDOW:
      case WM_SIZE:
      case WM_MOVE:
      case WM_WINDOWPOSCHANGED:
      case WM_STYLECHANGED:
      case WM_ENABLE:
        Sync(window);
        break;
      default:
        break;
    }
    // The window may have drawn on its surface in answer to any message (WM_PAINT or not).
    if (Find(window) != nullptr) gtk_widget_queue_draw(mirror.widget);
  }

  void SyncScrollBars(HWND window, Mirror& mirror) {
    ++syncing_;
    int thickness[2] = {0, 0};
    for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
      GtkWidget* scrollbar = mirror.bars[bar];
      if (scrollbar == nullptr) continue;
      const bool shown = qs::platform::ScrollBarShown(window, bar);
      if (gtk_widget_get_visible(scrollbar) != shown) gtk_widget_set_visible(scrollbar, shown);
      if (!shown) continue;
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
      GetScrollInfo(window, bar, &info);
      GtkAdjustment* adjustment = gtk_scrollbar_get_adjustment(GTK_SCROLLBAR(scrollbar));
      const double page = std::max<double>(info.nPage, 1);
      const double upper = static_cast<double>(info.nMax) + 1;
      if (gtk_adjustment_get_lower(adjustment) != info.nMin ||
          gtk_adjustment_get_upper(adjustment) != upper ||
          gtk_adjustment_get_page_size(adjustment) != page ||
          gtk_adjustment_get_value(adjustment) != info.nPos)
        gtk_adjustment_configure(adjustment, info.nPos, info.nMin, upper, 20, page, page);
      gtk_widget_set_sensitive(
          scrollbar, qs::platform::ScrollBarDisabledArrows(window, bar) != ESB_DISABLE_BOTH);
      int natural = 0;
      gtk_widget_measure(scrollbar,
                         bar == SB_HORZ ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, -1,
                         nullptr, &natural, nullptr, nullptr);
      thickness[bar] = natural;
    }
    // Both shown: each stops where the other begins.
    if (mirror.bars[SB_HORZ] != nullptr)
      gtk_widget_set_margin_end(mirror.bars[SB_HORZ], thickness[SB_VERT]);
    if (mirror.bars[SB_VERT] != nullptr)
      gtk_widget_set_margin_bottom(mirror.bars[SB_VERT], thickness[SB_HORZ]);
    --syncing_;
  }

  // The self-drawn window a pop-up shows over: the smallest one whose rectangle holds the
  // pop-up's top-left corner.
  HWND PopupHost(HWND popup) {
    RECT at{};
    GetWindowRect(popup, &at);
    HWND best = nullptr;
    long long bestArea = 0;
    for (const auto& [handle, mirror] : mirrors_) {
      if (mirror.kind != Kind::Drawn || !IsWindowVisible(handle)) continue;
      RECT rect{};
      GetWindowRect(handle, &rect);
      if (at.left < rect.left || at.left >= rect.right || at.top < rect.top ||
          at.top >= rect.bottom)
        continue;
      const long long area =
          static_cast<long long>(rect.right - rect.left) * (rect.bottom - rect.top);
      if (best == nullptr || area < bestArea) {
        best = handle;
        bestArea = area;
      }
    }
    return best;
  }

  void SyncPopup(HWND window, Mirror& mirror) {
    GtkPopover* popover = GTK_POPOVER(mirror.outer);
    if ((StyleOf(window) & WS_VISIBLE) == 0) {
      if (gtk_widget_get_visible(mirror.outer)) gtk_popover_popdown(popover);
      return;
    }
    const HWND host = PopupHost(window);
    Mirror* over = Find(host);
    if (over == nullptr) return;
    if (mirror.host != host) {
      if (gtk_widget_get_parent(mirror.outer) != nullptr) gtk_widget_unparent(mirror.outer);
      gtk_widget_set_parent(mirror.outer, over->widget);
      mirror.host = host;
    }
    RECT rect{};
    GetWindowRect(window, &rect);
    POINT corner{rect.left, rect.top};
    ScreenToClient(host, &corner);
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(mirror.widget), rect.right - rect.left);
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(mirror.widget), rect.bottom - rect.top);
    // Under a one-pixel line at the pop-up's top edge: the popover starts at its corner.
    const GdkRectangle pointing{corner.x, corner.y - 1, 1, 1};
    gtk_popover_set_pointing_to(popover, &pointing);
    if (!gtk_widget_get_visible(mirror.outer))
      gtk_popover_popup(popover);
    else
      gtk_popover_present(popover);
    gtk_widget_queue_draw(mirror.widget);
  }

  // The model gave `window` the focus: so does the screen, for a self-drawn window and the
  // windows in one.
  void FocusFromModel(HWND window) {
    Mirror* mirror = Find(window);
    if (mirror == nullptr) return;
    const Mirror* parent = Find(GetParent(window));
    if (mirror->kind != Kind::Drawn && (parent == nullptr || parent->kind != Kind::Drawn)) return;
    if (!gtk_widget_has_focus(mirror->widget)) gtk_widget_grab_focus(mirror->widget);
  }

  // After input given to the model: what it posted is handled at once (before the next
  // event), and the cursor it chose is shown.
  void AfterInput(HWND window) {
    static const qs::platform::PreTranslateHook none;
    qs::platform::PumpWaitingMessages(routes_.empty() ? none : routes_.back());
    Mirror* mirror = Find(window);
    if (mirror == nullptr || mirror->kind != Kind::Drawn) return;
    const std::string cursor = qs::gtkview::CursorName(GetCursor());
    if (cursor != mirror->cursor) {
      mirror->cursor = cursor;
      gtk_widget_set_cursor_from_name(mirror->widget, cursor.c_str());
    }
  }

  // A mouse message for the window under the pointer: to the capture window when there is
  // one (in its client coordinates).
  void SendMouse(HWND window, UINT message, WPARAM flags, double x, double y) {
    lastMouseWindow_ = window;
    POINT point{static_cast<LONG>(x), static_cast<LONG>(y)};
    HWND target = window;
    if (HWND capture = GetCapture(); capture != nullptr && IsWindow(capture)) {
      MapWindowPoints(window, capture, &point, 1);
      target = capture;
    } else if (message == WM_MOUSEMOVE) {
      SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                   MAKELPARAM(1 /* HTCLIENT */, static_cast<WORD>(message)));
      if (!IsWindow(window)) return;
    }
    POINT screen = point;
    ClientToScreen(target, &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessageW(target, message, flags,
                 MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
  }

  void ListenToInput(GtkWidget* area) {
    GtkEventController* events = gtk_event_controller_legacy_new();
    g_signal_connect(events, "event", G_CALLBACK(&GtkView::OnDrawnEvent), this);
    gtk_widget_add_controller(area, events);
    // Text an input method composes (a dead key and its letter, an input method's
    // characters) comes as WM_IME_CHAR; the keys it leaves alone stay keys.
    GtkIMContext* im = gtk_im_multicontext_new();
    gtk_im_context_set_client_widget(im, area);
    g_object_set_data_full(
        G_OBJECT(area), "qs-im", im, +[](gpointer context) {
          gtk_im_context_set_client_widget(GTK_IM_CONTEXT(context), nullptr);
          g_object_unref(context);
        });
    g_object_set_data(G_OBJECT(im), "qs-area", area);
    g_signal_connect(
        im, "commit", G_CALLBACK(+[](GtkIMContext* context, const char* text, GtkView* view) {
          view->Committed(static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(context), "qs-area")),
                          text);
        }),
        this);
    GtkEventController* imFocus = gtk_event_controller_focus_new();
    g_signal_connect_swapped(imFocus, "enter", G_CALLBACK(gtk_im_context_focus_in), im);
    g_signal_connect_swapped(imFocus, "leave", G_CALLBACK(gtk_im_context_focus_out), im);
    gtk_widget_add_controller(area, imFocus);
    // The pointer coming in (from a pop-up over the window, say) is a move as well.
    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect(
        motion, "enter",
        G_CALLBACK(+[](GtkEventControllerMotion* c, double x, double y, GtkView* view) {
          GtkEventController* controller = GTK_EVENT_CONTROLLER(c);
          const HWND window = HandleOf(gtk_event_controller_get_widget(controller));
          if (!IsWindow(window)) return;
          const auto state = gtk_event_controller_get_current_event_state(controller);
          qs::gtkview::KeyStateFrom(state);
          view->SendMouse(window, WM_MOUSEMOVE, qs::gtkview::MouseFlags(state), x, y);
          view->AfterInput(window);
        }),
        this);
    gtk_widget_add_controller(area, motion);
    GtkEventController* focus = gtk_event_controller_focus_new();
    g_signal_connect(focus, "enter", G_CALLBACK(+[](GtkEventControllerFocus* c, GtkView* view) {
                       const HWND window =
                           HandleOf(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(c)));
                       if (view->syncing_ > 0 || GetFocus() == window || !IsWindowEnabled(window))
                         return;
                       SetFocus(window);
                       view->AfterInput(window);
                     }),
                     this);
    gtk_widget_add_controller(area, focus);
    FollowFocusOut(area);
  }

  // Text the input method committed for a drawn window: each character as WM_IME_CHAR
  // (its UTF-16 units) to the window with the focus inside it, what that posted handled
  // before the next (an editor the first character opened takes the rest, in order). A
  // character typed by the key being filtered, as the key shows it, stays the key's: the
  // key handling types it (WM_KEYDOWN, WM_CHAR).
  void Committed(GtkWidget* area, const char* text) {
    const std::u16string units = qs::platform::Utf8ToUtf16(text != nullptr ? text : "");
    if (imFiltering_ && imKey_ != 0) {
      char typed[8] = {};
      const int length = g_unichar_to_utf8(imKey_, typed);
      if (text != nullptr && std::string(text) == std::string(typed, static_cast<size_t>(length))) {
        imPlain_ = true;
        return;
      }
    }
    const HWND window = HandleOf(area);
    if (!IsWindow(window)) return;
    static const qs::platform::PreTranslateHook none;
    for (size_t i = 0; i < units.size(); ++i) {
      HWND target = GetFocus();
      if (target == nullptr || (target != window && !IsChild(window, target))) target = window;
      SendMessageW(target, WM_IME_CHAR, units[i], 1);
      // The trail unit of a pair goes where its lead went.
      if (i + 1 < units.size() && units[i] >= 0xD800 && units[i] <= 0xDBFF) {
        SendMessageW(target, WM_IME_CHAR, units[++i], 1);
      }
      qs::platform::PumpWaitingMessages(routes_.empty() ? none : routes_.back());
    }
    AfterInput(window);
  }

  // When the screen's focus leaves the widget for another window's widget (a click on a
  // button of the dialog, say), the model's focus follows, so the window hears
  // WM_KILLFOCUS (a cell's editor ends its edit then). Looked at once GTK settled the move.
  void FollowFocusOut(GtkWidget* widget) {
    GtkEventController* focus = gtk_event_controller_focus_new();
    g_signal_connect(
        focus, "leave", G_CALLBACK(+[](GtkEventControllerFocus* c, GtkView* view) {
          GtkWidget* left = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(c));
          if (view->syncing_ > 0 || GetFocus() != HandleOf(left)) return;
          g_object_set_data(G_OBJECT(left), "qs-view", view);
          g_idle_add_full(
              G_PRIORITY_HIGH_IDLE,
              +[](gpointer data) -> gboolean {
                auto* from = static_cast<GtkWidget*>(data);
                auto* self = static_cast<GtkView*>(g_object_get_data(G_OBJECT(from), "qs-view"));
                GtkRoot* root = gtk_widget_get_root(from);
                GtkWidget* now = root != nullptr ? gtk_root_get_focus(root) : nullptr;
                HWND to = nullptr;
                for (GtkWidget* at = now; at != nullptr && to == nullptr;
                     at = gtk_widget_get_parent(at))
                  to = HandleOf(at);
                const HWND was = HandleOf(from);
                if (self != nullptr && to != nullptr && to != was && IsWindow(to) &&
                    GetFocus() == was) {
                  SetFocus(to);
                  self->AfterInput(was);
                }
                return G_SOURCE_REMOVE;
              },
              g_object_ref(left), g_object_unref);
        }),
        this);
    gtk_widget_add_controller(widget, focus);
  }

  static gboolean OnDrawnEvent(GtkEventControllerLegacy* controller, GdkEvent* event,
                               GtkView* view) {
    GtkWidget* area = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
    const HWND window = HandleOf(area);
    if (!IsWindow(window)) return FALSE;
    const GdkModifierType state = gdk_event_get_modifier_state(event);
    double x = 0;
    double y = 0;
    switch (gdk_event_get_event_type(event)) {
      case GDK_BUTTON_PRESS:
      case GDK_BUTTON_RELEASE: {
        if (!qs::gtkview::WidgetPoint(area, event, &x, &y)) return FALSE;
        const bool press = gdk_event_get_event_type(event) == GDK_BUTTON_PRESS;
        const guint button = gdk_button_event_get_button(event);
        if (button < 1 || button > 3) return FALSE;
        static const UINT downs[] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
        static const UINT ups[] = {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
        static const UINT doubles[] = {WM_LBUTTONDBLCLK, WM_MBUTTONDOWN, WM_RBUTTONDBLCLK};
        static const WPARAM bits[] = {MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
        static const int keys[] = {VK_LBUTTON, VK_MBUTTON, VK_RBUTTON};
        WPARAM flags = qs::gtkview::MouseFlags(state);
        flags = press ? flags | bits[button - 1] : flags & ~bits[button - 1];
        qs::gtkview::KeyStateFrom(state);
        qs::platform::SetKeyState(keys[button - 1], press);
        UINT message = press ? downs[button - 1] : ups[button - 1];
        if (press) {
          // A second press soon and near the first is a double click, where the class
          // asks for them.
          LastPress& last = view->lastPress_;
          const guint32 time = gdk_event_get_time(event);
          gint interval = 400;
          g_object_get(gtk_widget_get_settings(area), "gtk-double-click-time", &interval, nullptr);
          const bool isDouble = !last.wasDouble && last.window == window && last.button == button &&
                                time - last.time <= static_cast<guint32>(interval) &&
                                std::abs(x - last.x) <= 4 && std::abs(y - last.y) <= 4;
          WNDCLASSEXW info{};
          info.cbSize = sizeof(info);
          char16_t name[64] = {};
          GetClassNameW(window, name, 64);
          if (isDouble && GetClassInfoExW(nullptr, name, &info) && (info.style & CS_DBLCLKS) != 0)
            message = doubles[button - 1];
          last = {window, button, time, x, y, isDouble};
        }
        view->SendMouse(window, message, flags, x, y);
        view->AfterInput(window);
        return TRUE;
      }
      case GDK_MOTION_NOTIFY:
        if (!qs::gtkview::WidgetPoint(area, event, &x, &y)) return FALSE;
        qs::gtkview::KeyStateFrom(state);
        view->SendMouse(window, WM_MOUSEMOVE, qs::gtkview::MouseFlags(state), x, y);
        view->AfterInput(window);
        return TRUE;
      case GDK_SCROLL: {
        double dx = 0;
        double dy = 0;
        switch (gdk_scroll_event_get_direction(event)) {
          case GDK_SCROLL_UP:
            dy = -1;
            break;
          case GDK_SCROLL_DOWN:
            dy = 1;
            break;
          case GDK_SCROLL_SMOOTH:
            gdk_scroll_event_get_deltas(event, &dx, &dy);
            break;
          default:
            return FALSE;
        }
        if (dy == 0) return FALSE;
        qs::gtkview::WidgetPoint(area, event, &x, &y);
        POINT screen{static_cast<LONG>(x), static_cast<LONG>(y)};
        ClientToScreen(window, &screen);
        const auto delta = static_cast<short>(-dy * 120);
        qs::gtkview::KeyStateFrom(state);
        SendMessageW(
            window, WM_MOUSEWHEEL,
            MAKEWPARAM(static_cast<WORD>(qs::gtkview::MouseFlags(state)), static_cast<WORD>(delta)),
            MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
        view->AfterInput(window);
        return TRUE;
      }
      case GDK_KEY_PRESS:
      case GDK_KEY_RELEASE: {
        const bool press = gdk_event_get_event_type(event) == GDK_KEY_PRESS;
        const guint keyval = gdk_key_event_get_keyval(event);
        const int key = qs::gtkview::VirtualKeyOf(keyval);
        qs::gtkview::KeyStateFrom(state);
        // The key itself: a modifier's own state is the one after this event.
        if (key != 0) qs::platform::SetKeyState(key, press);
        if (auto* im = static_cast<GtkIMContext*>(g_object_get_data(G_OBJECT(area), "qs-im"));
            im != nullptr && !qs::platform::DragInProgress()) {
          view->imFiltering_ = true;
          view->imKey_ = press ? gdk_keyval_to_unicode(keyval) : 0;
          view->imPlain_ = false;
          const bool taken = gtk_im_context_filter_keypress(im, event) != FALSE;
          view->imFiltering_ = false;
          if (taken && !view->imPlain_) return TRUE;  // composing, or composed and sent
        }
        if (const HWND capture = GetCapture();
            qs::platform::DragInProgress() && capture != nullptr) {
          // A drag takes the keys: Escape cancels it, Control and Shift change its effect.
          if (key != 0)
            SendMessageW(capture, press ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(key),
                         press ? 1 : static_cast<LPARAM>(0xC0000001));
          return TRUE;
        }
        HWND target = GetFocus();
        if (target == nullptr || (target != window && !IsChild(window, target))) target = window;
        if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) {
          // Keys a dialog uses (moving the focus, the default button, Cancel) stay the
          // dialog's unless the window asks for them, as a dialog's keyboard handling does.
          const auto wants = SendMessageW(target, WM_GETDLGCODE, static_cast<WPARAM>(key), 0);
          if ((wants & DLGC_WANTALLKEYS) == 0 && !(key == VK_TAB && (wants & DLGC_WANTTAB) != 0))
            return FALSE;
        }
        const bool alt = (state & GDK_ALT_MASK) != 0;
        if (key != 0)
          SendMessageW(target,
                       press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP),
                       static_cast<WPARAM>(key), press ? 1 : static_cast<LPARAM>(0xC0000001));
        if (press && IsWindow(target)) {
          // The character the key types, as UTF-16 (Control with a letter types its control
          // code, as on the original system).
          gunichar c = gdk_keyval_to_unicode(keyval);
          if (key == VK_RETURN) c = '\r';
          if (key == VK_ESCAPE) c = 0x1B;
          if (key == VK_BACK) c = 0x08;
          if (key == VK_TAB) c = '\t';
          if ((state & GDK_CONTROL_MASK) != 0 && key >= 'A' && key <= 'Z')
            c = static_cast<gunichar>(key - 'A' + 1);
          if (c != 0 && !alt && key != VK_DELETE) {
            std::u16string units;
            if (c < 0x10000) {
              units += static_cast<char16_t>(c);
            } else {
              units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
              units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
            // The character goes with the keys its own event held: what the key's message
            // did may have run GLib's loop (a paste reading another program's clipboard), in
            // which the keys' releases were already taken. Then the keys as they are now.
            const int keys[] = {VK_SHIFT, VK_CONTROL, VK_MENU, key};
            bool now[4] = {};
            for (int i = 0; i < 4; ++i) now[i] = keys[i] != 0 && GetKeyState(keys[i]) < 0;
            qs::gtkview::KeyStateFrom(state);
            if (key != 0) qs::platform::SetKeyState(key, true);
            for (char16_t unit : units)
              if (IsWindow(target)) SendMessageW(target, WM_CHAR, unit, 1);
            for (int i = 0; i < 4; ++i)
              if (keys[i] != 0) qs::platform::SetKeyState(keys[i], now[i]);
          }
        }
        view->AfterInput(window);
        return TRUE;
      }
      default:
        return FALSE;
    }
  }

  // A text field whose window wants every key (a cell's editor answers WM_GETDLGCODE with
  // DLGC_WANTALLKEYS): Enter, Escape and Tab go to its procedure instead of the widget, and
  // the arrow and page keys too (the widget moves its caret when the window stays).
  void ForwardEditKeys(GtkWidget* widget) {
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed",
                     G_CALLBACK(+[](GtkEventControllerKey* c, guint keyval, guint,
                                    GdkModifierType state, GtkView* view) -> gboolean {
                       const HWND control =
                           HandleOf(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(c)));
                       const int key = qs::gtkview::VirtualKeyOf(keyval);
                       const bool ends = key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB;
                       const bool moves = key == VK_LEFT || key == VK_RIGHT || key == VK_UP ||
                                          key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
                       if ((!ends && !moves) || !IsWindow(control)) return FALSE;
                       if ((SendMessageW(control, WM_GETDLGCODE, static_cast<WPARAM>(key), 0) &
                            DLGC_WANTALLKEYS) == 0)
                         return FALSE;
                       const HWND parent = GetParent(control);
                       qs::gtkview::KeyStateFrom(state);
                       qs::platform::SetKeyState(key, true);
                       view->FromView(control, [&] {
                         SendMessageW(control, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
                         if (ends && IsWindow(control))
                           SendMessageW(control, WM_CHAR,
                                        key == VK_RETURN ? u'\r'
                                        : key == VK_TAB  ? u'\t'
                                                         : 0x1B,
                                        1);
                       });
                       qs::platform::SetKeyState(key, false);
                       view->AfterInput(parent);
                       return ends || !IsWindow(control);
                     }),
                     this);
    gtk_widget_add_controller(widget, keys);
  }

  // A single-selection list box moves its selection with the arrow keys, Home and End as the
  // model does (from no selection Down picks the first item), not as GTK moves its focus row
  // (which selects nothing when the focus row is the only one).
  void ForwardListKeys(GtkWidget* widget) {
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(
        keys, "key-pressed",
        G_CALLBACK(+[](GtkEventControllerKey* c, guint keyval, guint, GdkModifierType state,
                       GtkView* view) -> gboolean {
          GtkWidget* list = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(c));
          const HWND control = HandleOf(list);
          const int key = qs::gtkview::VirtualKeyOf(keyval);
          if ((key != VK_UP && key != VK_DOWN && key != VK_HOME && key != VK_END) ||
              (state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_ALT_MASK)) != 0 ||
              !IsWindow(control))
            return FALSE;
          view->FromView(control,
                         [&] { SendMessageW(control, WM_KEYDOWN, static_cast<WPARAM>(key), 1); });
          // The focus row follows the selection.
          const auto selected = static_cast<int>(SendMessageW(control, LB_GETCURSEL, 0, 0));
          if (GtkListBoxRow* row = selected >= 0
                                       ? gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), selected)
                                       : nullptr)
            gtk_widget_grab_focus(GTK_WIDGET(row));
          view->AfterInput(GetParent(control));
          return TRUE;
        }),
        this);
    gtk_widget_add_controller(widget, keys);
  }

  // ---- Widget signals ------------------------------------------------------------------
  // The user's input to a control: its model updated and its notification sent by `action`.
  // Input to a modeless window of the layer (a wizard, a palette) is told to the host that
  // watches it, before and after; one the host refuses is not acted on, and the control shows
  // its model's state again.
  template <typename Action>
  void FromView(HWND control, Action&& action) {
    const bool watched = inputWatch_ != nullptr && InModelessWindow(control);
    if (watched && inputWatch_(inputWatchData_, control, 1) == 0) {
      if (IsWindow(control)) Sync(control, true);
      return;
    }
    const HWND outer = fromView_;
    fromView_ = control;
    action();
    fromView_ = outer;
    if (IsWindow(control)) Sync(control, true);
    if (watched && inputWatch_ != nullptr) inputWatch_(inputWatchData_, control, 0);
  }

  // True when the control belongs to a top-level dialog of the layer shown without a modal
  // loop.
  bool InModelessWindow(HWND control) {
    const HWND top = GetAncestor(control, GA_ROOT);
    const Mirror* mirror = top != nullptr ? Find(top) : nullptr;
    return mirror != nullptr && mirror->kind == Kind::Dialog && GTK_IS_WINDOW(mirror->outer) &&
           !qs::platform::DialogIsModal(top);
  }

 public:
  void WatchWindowInput(qs::gtkview::WindowInputProc proc, void* data) {
    inputWatch_ = proc;
    inputWatchData_ = proc != nullptr ? data : nullptr;
  }

 private:
  static HWND HandleOf(gpointer widget) {
    return static_cast<HWND>(g_object_get_data(G_OBJECT(widget), "qs-hwnd"));
  }

  void Connect(HWND window) {
    Mirror* mirror = Find(window);
    switch (mirror->kind) {
      case Kind::PushButton:
      case Kind::OwnerButton:
        g_signal_connect(mirror->widget, "clicked", G_CALLBACK(+[](GtkButton* b, GtkView* view) {
                           if (view->syncing_ > 0) return;
                           const HWND control = HandleOf(b);
                           view->FromView(control, [&] { SendMessageW(control, BM_CLICK, 0, 0); });
                         }),
                         this);
        break;
      case Kind::CheckBox:
      case Kind::RadioButton:
        g_signal_connect(
            mirror->widget, "toggled", G_CALLBACK(+[](GtkCheckButton* b, GtkView* view) {
              if (view->syncing_ > 0) return;
              const HWND control = HandleOf(b);
              const bool active = gtk_check_button_get_active(b);
              const bool radio = view->Find(control)->kind == Kind::RadioButton;
              // A radio button that another one of its group unchecked: the
              // model unchecks it when the other is clicked.
              if (radio && !active) return;
              const bool checked = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
              if (checked == active && !radio) return;
              view->FromView(control, [&] { SendMessageW(control, BM_CLICK, 0, 0); });
            }),
            this);
        break;
      case Kind::Entry:
        g_signal_connect(mirror->widget, "changed", G_CALLBACK(+[](GtkEditable* e, GtkView* view) {
                           if (view->syncing_ > 0) return;
                           const HWND control = HandleOf(e);
                           const auto text = Utf8ToUtf16(gtk_editable_get_text(e));
                           view->FromView(
                               control, [&] { qs::platform::UserSetText(control, text.c_str()); });
                         }),
                         this);
        break;
      case Kind::TextView: {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(mirror->widget));
        g_object_set_data(G_OBJECT(buffer), "qs-hwnd", window);
        g_signal_connect(buffer, "changed", G_CALLBACK(+[](GtkTextBuffer* b, GtkView* view) {
                           if (view->syncing_ > 0) return;
                           const HWND control = HandleOf(b);
                           GtkTextIter start;
                           GtkTextIter end;
                           gtk_text_buffer_get_bounds(b, &start, &end);
                           char* typed = gtk_text_buffer_get_text(b, &start, &end, FALSE);
                           const auto text = Utf8ToUtf16(typed);
                           g_free(typed);
                           view->FromView(
                               control, [&] { qs::platform::UserSetText(control, text.c_str()); });
                         }),
                         this);
        break;
      }
      case Kind::DropDown:
      case Kind::OwnerCombo:
        g_signal_connect(mirror->widget, "notify::selected",
                         G_CALLBACK(+[](GtkDropDown* d, GParamSpec*, GtkView* view) {
                           if (view->syncing_ > 0) return;
                           const HWND control = HandleOf(d);
                           const guint selected = gtk_drop_down_get_selected(d);
                           if (selected == GTK_INVALID_LIST_POSITION) return;
                           view->FromView(control, [&] {
                             qs::platform::UserSelectItem(control, static_cast<int>(selected));
                           });
                         }),
                         this);
        break;
      case Kind::ComboEntry:
        g_signal_connect(mirror->widget, "changed", G_CALLBACK(+[](GtkComboBox* c, GtkView* view) {
                           if (view->syncing_ > 0) return;
                           const HWND control = HandleOf(c);
                           const int active = gtk_combo_box_get_active(c);
                           G_GNUC_BEGIN_IGNORE_DEPRECATIONS
                           char* typed = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(c));
                           G_GNUC_END_IGNORE_DEPRECATIONS
                           const auto text = Utf8ToUtf16(typed != nullptr ? typed : "");
                           g_free(typed);
                           view->FromView(control, [&] {
                             if (active >= 0)
                               qs::platform::UserSelectItem(control, active);
                             else
                               qs::platform::UserSetText(control, text.c_str());
                           });
                         }),
                         this);
        break;
      case Kind::ListBox:
        g_signal_connect(
            mirror->widget, "selected-rows-changed", G_CALLBACK(+[](GtkListBox* l, GtkView* view) {
              if (view->syncing_ > 0) return view->KeepModelSelection(HandleOf(l));
              const HWND control = HandleOf(l);
              view->FromView(control, [&] {
                // Each row whose state differs from the model's is picked (a
                // multiple-selection list toggles it).
                const LRESULT count = SendMessageW(control, LB_GETCOUNT, 0, 0);
                for (int i = 0; i < count; ++i) {
                  GtkListBoxRow* row = gtk_list_box_get_row_at_index(l, i);
                  const bool shown = row != nullptr && gtk_list_box_row_is_selected(row);
                  const bool model =
                      SendMessageW(control, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0;
                  if (shown != model &&
                      (shown || gtk_list_box_get_selection_mode(l) == GTK_SELECTION_MULTIPLE))
                    qs::platform::UserSelectItem(control, i);
                }
              });
            }),
            this);
        if (gtk_list_box_get_selection_mode(GTK_LIST_BOX(mirror->widget)) == GTK_SELECTION_SINGLE)
          ForwardListKeys(mirror->widget);
        break;
      case Kind::ListView:
        g_signal_connect(
            mirror->widget, "selected-rows-changed", G_CALLBACK(+[](GtkListBox* l, GtkView* view) {
              if (view->syncing_ > 0) return view->KeepModelSelection(HandleOf(l));
              const HWND control = HandleOf(l);
              view->FromView(control, [&] {
                const LRESULT count = SendMessageW(control, LVM_GETITEMCOUNT, 0, 0);
                for (int i = 0; i < count; ++i) {
                  GtkListBoxRow* row = gtk_list_box_get_row_at_index(l, i);
                  LVITEMW state{};
                  state.stateMask = LVIS_SELECTED;
                  state.state =
                      row != nullptr && gtk_list_box_row_is_selected(row) ? LVIS_SELECTED : 0;
                  SendMessageW(control, LVM_SETITEMSTATE, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(&state));
                }
              });
            }),
            this);
        break;
      case Kind::Tabs:
        // A click on a tab asks the model (the parent may keep the current tab): the notebook
        // does not switch by itself, it shows the model's current tab afterwards.
        g_signal_connect(mirror->widget, "switch-page",
                         G_CALLBACK(+[](GtkNotebook* n, GtkWidget*, guint page, GtkView* view) {
                           if (view->syncing_ > 0) return;
                           g_signal_stop_emission_by_name(n, "switch-page");
                           const HWND control = HandleOf(n);
                           view->FromView(control, [&] {
                             qs::platform::UserSelectItem(control, static_cast<int>(page));
                           });
                         }),
                         this);
        break;
      case Kind::Tree:
        ConnectTree(window, *mirror);
        break;
      case Kind::UpDown:
        for (GtkWidget* arrow = gtk_widget_get_first_child(mirror->widget); arrow != nullptr;
             arrow = gtk_widget_get_next_sibling(arrow)) {
          g_object_set_data(G_OBJECT(arrow), "qs-hwnd", window);
          g_signal_connect(
              arrow, "clicked", G_CALLBACK(+[](GtkButton* b, GtkView* view) {
                const HWND control = HandleOf(b);
                const bool increment = g_object_get_data(G_OBJECT(b), "qs-increment") != nullptr;
                RECT rect{};
                GetClientRect(control, &rect);
                const bool horizontal = (StyleOf(control) & UDS_HORZ) != 0;
                // The half of the control the model steps by.
                const int x =
                    horizontal ? (increment ? rect.right * 3 / 4 : rect.right / 4) : rect.right / 2;
                const int y = horizontal ? rect.bottom / 2
                                         : (increment ? rect.bottom / 4 : rect.bottom * 3 / 4);
                const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
                view->FromView(control, [&] {
                  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
                  SendMessageW(control, WM_LBUTTONUP, 0, at);
                });
              }),
              this);
        }
        break;
      default:
        break;
    }
  }

  // GTK changed a list's or a tree's selection by itself while the view was bringing the
  // widget in line with the model (a list box selects the row its focus lands on, say): the
  // widget shows the model's selection again once that is over, so that nothing looks
  // selected that the model does not hold and a click on such a row still selects it.
  void KeepModelSelection(HWND control) {
    if (control != nullptr && control != fromView_) SyncLater(control);
  }

  // The tree's item on a row of its store.
  static HTREEITEM TreeItemAt(GtkTreeModel* store, GtkTreeIter* iter) {
    gpointer item = nullptr;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_tree_model_get(store, iter, kTreeItem, &item, -1);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return static_cast<HTREEITEM>(item);
  }

  // TRUE: GTK does not expand or collapse the row itself (the model's answer is shown).
  gboolean ExpandFromView(GtkTreeView* tree, GtkTreeIter* iter, UINT action) {
    if (syncing_ > 0) return FALSE;
    const HWND control = HandleOf(tree);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const HTREEITEM item = TreeItemAt(gtk_tree_view_get_model(tree), iter);
    G_GNUC_END_IGNORE_DEPRECATIONS
    FromView(control, [&] { TreeView_Expand(control, item, action); });
    return TRUE;
  }

  void ConnectTree(HWND window, Mirror& mirror) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    auto* check = static_cast<GObject*>(g_object_get_data(G_OBJECT(mirror.widget), "qs-check"));
    g_object_set_data(check, "qs-hwnd", window);
    g_object_set_data(check, "qs-tree", mirror.widget);
    g_signal_connect(
        check, "toggled",
        G_CALLBACK(+[](GtkCellRendererToggle* c, const char* path, GtkView* view) {
          if (view->syncing_ > 0) return;
          const HWND control = HandleOf(c);
          auto* tree = static_cast<GtkTreeView*>(g_object_get_data(G_OBJECT(c), "qs-tree"));
          GtkTreeModel* store = gtk_tree_view_get_model(tree);
          GtkTreeIter iter;
          if (!gtk_tree_model_get_iter_from_string(store, &iter, path)) return;
          const HTREEITEM item = TreeItemAt(store, &iter);
          view->FromView(control, [&] { qs::platform::UserToggleTreeCheck(control, item); });
        }),
        this);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(mirror.widget));
    g_object_set_data(G_OBJECT(selection), "qs-hwnd", window);
    g_signal_connect(selection, "changed", G_CALLBACK(+[](GtkTreeSelection* s, GtkView* view) {
                       if (view->syncing_ > 0) return view->KeepModelSelection(HandleOf(s));
                       const HWND control = HandleOf(s);
                       GtkTreeModel* store = nullptr;
                       GtkTreeIter iter;
                       if (!gtk_tree_selection_get_selected(s, &store, &iter)) return;
                       const HTREEITEM item = TreeItemAt(store, &iter);
                       if (item == TreeView_GetSelection(control)) return;
                       view->FromView(control,
                                      [&] { qs::platform::UserSelectTreeItem(control, item); });
                     }),
                     this);
    // Expanding and collapsing go to the model, which may refuse (TVN_ITEMEXPANDING); the
    // rows then show what the model holds.
    g_signal_connect(
        mirror.widget, "test-expand-row",
        G_CALLBACK(+[](GtkTreeView* t, GtkTreeIter* iter, GtkTreePath*, GtkView* view) -> gboolean {
          return view->ExpandFromView(t, iter, TVE_EXPAND);
        }),
        this);
    g_signal_connect(
        mirror.widget, "test-collapse-row",
        G_CALLBACK(+[](GtkTreeView* t, GtkTreeIter* iter, GtkTreePath*, GtkView* view) -> gboolean {
          return view->ExpandFromView(t, iter, TVE_COLLAPSE);
        }),
        this);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }

  // ---- Model to widget ---------------------------------------------------------------
  // Brings the widget in line with the model (what already agrees is left alone). The
  // control a widget signal is changing is left to the end of that signal (`after`).
  void Sync(HWND window, bool after = false) {
    Mirror* mirror = Find(window);
    if (mirror == nullptr || (window == fromView_ && !after)) return;
    ++syncing_;
    const DWORD style = StyleOf(window);
    GtkWidget* widget = mirror->widget;
    const bool visible = (style & WS_VISIBLE) != 0;
    if (widget != nullptr && !GTK_IS_WINDOW(widget)) ShowFontWeight(window, widget);
    if (mirror->kind == Kind::Popup) {
      SyncPopup(window, *mirror);
      --syncing_;
      return;
    }
    if (mirror->kind == Kind::AppWindow) {
      // A modal dialog disables its owner: the application window takes no input meanwhile.
      if (GtkWidget* child = gtk_window_get_child(GTK_WINDOW(mirror->outer)))
        gtk_widget_set_sensitive(child, (style & WS_DISABLED) == 0);
      --syncing_;
      return;
    }
    if (GTK_IS_WINDOW(mirror->outer)) {
      gtk_window_set_title(GTK_WINDOW(mirror->outer), Text(window).c_str());
      if (visible && !gtk_widget_get_visible(mirror->outer)) {
        // Only a dialog shown by a modal loop holds the other windows back: a modeless one (a
        // wizard, whatever its template's frame) leaves the window it serves usable.
        gtk_window_set_modal(GTK_WINDOW(mirror->outer), qs::platform::DialogIsModal(window));
        // The dialog's scale is known once it is made (not yet as its window is).
        FitDialogFont(window, mirror->outer);
        if (qs::gtkview::IsPalette(window))
          qs::gtkview::ShowWithoutFocus(mirror->outer);
        else
          gtk_window_present(GTK_WINDOW(mirror->outer));
      } else if (!visible && gtk_widget_get_visible(mirror->outer)) {
        gtk_widget_set_visible(mirror->outer, FALSE);
      }
      gtk_widget_set_sensitive(mirror->fixed, (style & WS_DISABLED) == 0);
      // The caption names the controls that have no label before them.
      for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
           child = GetWindow(child, GW_HWNDNEXT))
        NameFromLabel(child);
      --syncing_;
      return;
    }
    if (gtk_widget_get_visible(mirror->outer) != visible)
      gtk_widget_set_visible(mirror->outer, visible);
    if (gtk_widget_get_sensitive(mirror->outer) != ((style & WS_DISABLED) == 0))
      gtk_widget_set_sensitive(mirror->outer, (style & WS_DISABLED) == 0);
    RECT rect{};
    GetClientRect(window, &rect);
    POINT origin{0, 0};
    MapWindowPoints(window, GetParent(window), &origin, 1);
    if (GtkWidget* fixed = gtk_widget_get_parent(mirror->outer); GTK_IS_FIXED(fixed)) {
      double x = 0;
      double y = 0;
      gtk_fixed_get_child_position(GTK_FIXED(fixed), mirror->outer, &x, &y);
      if (static_cast<int>(x) != origin.x || static_cast<int>(y) != origin.y)
        gtk_fixed_move(GTK_FIXED(fixed), mirror->outer, origin.x, origin.y);
    }
    int requestedHeight = 0;
    gtk_widget_get_size_request(mirror->outer, nullptr, &requestedHeight);
    gtk_widget_set_size_request(mirror->outer, rect.right, requestedHeight < 0 ? -1 : rect.bottom);
    switch (mirror->kind) {
      case Kind::Drawn:
        gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(widget), rect.right);
        gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(widget), rect.bottom);
        gtk_widget_set_size_request(mirror->fixed, rect.right, rect.bottom);
        SyncScrollBars(window, *mirror);
        gtk_widget_queue_draw(widget);
        break;
      case Kind::PushButton: {
        const std::string label = Mnemonic(Text(window));
        const char* shown = gtk_button_get_label(GTK_BUTTON(widget));
        if (shown == nullptr || label != shown)
          gtk_button_set_label(GTK_BUTTON(widget), label.c_str());
        GtkRoot* root = gtk_widget_get_root(widget);
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && GTK_IS_WINDOW(root)) {
          gtk_window_set_default_widget(GTK_WINDOW(root), widget);
          gtk_widget_add_css_class(widget, "suggested-action");
        } else {
          gtk_widget_remove_css_class(widget, "suggested-action");
        }
        break;
      }
      case Kind::CheckBox:
      case Kind::RadioButton: {
        const std::string label = Mnemonic(Text(window));
        const char* shown = gtk_check_button_get_label(GTK_CHECK_BUTTON(widget));
        if (shown == nullptr || label != shown)
          gtk_check_button_set_label(GTK_CHECK_BUTTON(widget), label.c_str());
        const LRESULT check = SendMessageW(window, BM_GETCHECK, 0, 0);
        gtk_check_button_set_inconsistent(GTK_CHECK_BUTTON(widget), check == BST_INDETERMINATE);
        if (gtk_check_button_get_active(GTK_CHECK_BUTTON(widget)) != (check == BST_CHECKED))
          gtk_check_button_set_active(GTK_CHECK_BUTTON(widget), check == BST_CHECKED);
        break;
      }
      case Kind::GroupBox: {
        const std::string label = WithoutMnemonic(Text(window));
        gtk_frame_set_label(GTK_FRAME(widget), label.empty() ? nullptr : label.c_str());
        if (label.empty())
          gtk_accessible_reset_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL);
        else
          gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                         label.c_str(), -1);
        break;
      }
      case Kind::Label: {
        const std::string text = Text(window);
        if ((style & SS_NOPREFIX) != 0)
          gtk_label_set_text(GTK_LABEL(widget), WithoutMnemonic(text).c_str());
        else
          gtk_label_set_text_with_mnemonic(GTK_LABEL(widget), Mnemonic(text).c_str());
        break;
      }
      case Kind::Entry: {
        const std::string text = Text(window);
        if (text != gtk_editable_get_text(GTK_EDITABLE(widget)))
          gtk_editable_set_text(GTK_EDITABLE(widget), text.c_str());
        gtk_editable_set_editable(GTK_EDITABLE(widget), (style & ES_READONLY) == 0);
        break;
      }
      case Kind::TextView: {
        std::string text;
        for (char c : Text(window))
          if (c != '\r') text += c;
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        char* shown = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        if (text != shown) {
          gtk_text_buffer_set_text(buffer, text.c_str(), -1);
          // The caret where the model has it (typing goes on from there).
          DWORD first = 0;
          DWORD last = 0;
          SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&first),
                       reinterpret_cast<LPARAM>(&last));
          GtkTextIter from;
          GtkTextIter to;
          gtk_text_buffer_get_iter_at_offset(buffer, &from, static_cast<gint>(first));
          gtk_text_buffer_get_iter_at_offset(buffer, &to, static_cast<gint>(last));
          gtk_text_buffer_select_range(buffer, &to, &from);
        }
        g_free(shown);
        gtk_text_view_set_editable(GTK_TEXT_VIEW(widget), (style & ES_READONLY) == 0);
        gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(widget), (style & ES_READONLY) == 0);
        break;
      }
      case Kind::DropDown: {
        std::vector<std::string> items = ListItems(window, true);
        if (items != mirror->items) {
          GtkStringList* list = gtk_string_list_new(nullptr);
          for (const std::string& item : items) gtk_string_list_append(list, item.c_str());
          gtk_drop_down_set_model(GTK_DROP_DOWN(widget), G_LIST_MODEL(list));
          g_object_unref(list);
          mirror->items = std::move(items);
        }
        const LRESULT selected = SendMessageW(window, CB_GETCURSEL, 0, 0);
        const guint position =
            selected < 0 ? GTK_INVALID_LIST_POSITION : static_cast<guint>(selected);
        if (gtk_drop_down_get_selected(GTK_DROP_DOWN(widget)) != position)
          gtk_drop_down_set_selected(GTK_DROP_DOWN(widget), position);
        break;
      }
      case Kind::ComboEntry: {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        std::vector<std::string> items = ListItems(window, true);
        if (items != mirror->items) {
          gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(widget));
          for (const std::string& item : items)
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), item.c_str());
          mirror->items = std::move(items);
        }
        const auto selected = static_cast<int>(SendMessageW(window, CB_GETCURSEL, 0, 0));
        if (gtk_combo_box_get_active(GTK_COMBO_BOX(widget)) != selected)
          gtk_combo_box_set_active(GTK_COMBO_BOX(widget), selected);
        GtkWidget* entry = gtk_combo_box_get_child(GTK_COMBO_BOX(widget));
        const std::string text = Text(window);
        if (GTK_IS_EDITABLE(entry) && text != gtk_editable_get_text(GTK_EDITABLE(entry)))
          gtk_editable_set_text(GTK_EDITABLE(entry), text.c_str());
        G_GNUC_END_IGNORE_DEPRECATIONS
        break;
      }
      case Kind::ListBox: {
        if (mirror->ownerDrawn) {
          SyncOwnerList(window, *mirror);
        } else if (std::vector<std::string> items = ListItems(window, false);
                   items != mirror->items) {
          SetRows(widget, items, {});
          mirror->items = std::move(items);
        }
        for (int i = 0; i < static_cast<int>(mirror->items.size()); ++i)
          SelectRow(widget, i, SendMessageW(window, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0);
        break;
      }
      case Kind::ListView:
        SyncListView(window, *mirror);
        break;
      case Kind::Tabs:
        SyncTabs(window, *mirror);
        break;
      case Kind::Tree:
        SyncTree(window, *mirror);
        break;
      case Kind::OwnerButton: {
        const LRESULT pushed = SendMessageW(window, BM_GETSTATE, 0, 0);
        const UINT state = ((pushed & BST_PUSHED) != 0 ? ODS_SELECTED : 0u) |
                           (GetFocus() == window ? ODS_FOCUS : 0u);
        ShowDrawing(*mirror, gtk_button_get_child(GTK_BUTTON(widget)),
                    OwnerDraw(window, ODT_BUTTON, 0, state, 0, rect.right, rect.bottom));
        break;
      }
      case Kind::OwnerStatic:
        ShowDrawing(*mirror, widget,
                    OwnerDraw(window, ODT_STATIC, 0, 0, 0, rect.right, rect.bottom));
        break;
      case Kind::OwnerCombo:
        SyncOwnerCombo(window, *mirror);
        break;
      default:
        break;
    }
    // A control showing a value is named by the label before it; a label names the next one.
    NameFromLabel(window);
    if (!NamedByLabel(mirror->kind)) NameFromLabel(GetWindow(window, GW_HWNDNEXT));
    --syncing_;
  }

  // Syncs the control once GLib's loop is idle again (it may be gone by then).
  void SyncLater(HWND window) {
    struct Later {
      GtkView* view;
      HWND window;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer data) -> gboolean {
          const auto* later = static_cast<Later*>(data);
          if (later->view->Find(later->window) != nullptr) later->view->Sync(later->window);
          return G_SOURCE_REMOVE;
        },
        new Later{this, window}, +[](gpointer data) { delete static_cast<Later*>(data); });
  }

  // Shows a control's one drawing in its picture (when its pixels changed).
  static void ShowDrawing(Mirror& mirror, GtkWidget* picture, Drawing drawing) {
    if (mirror.painted.size() != 1 || mirror.painted[0] != drawing.pixels) {
      gtk_picture_set_paintable(GTK_PICTURE(picture), GDK_PAINTABLE(drawing.texture));
      mirror.painted = {std::move(drawing.pixels)};
    }
    if (drawing.texture != nullptr) g_object_unref(drawing.texture);
  }

  // The field (what the button shows) and each item of the list, as the owner draws them.
  void SyncOwnerCombo(HWND window, Mirror& mirror) {
    GtkDropDown* dropDown = GTK_DROP_DOWN(mirror.widget);
    RECT rect{};
    GetClientRect(window, &rect);
    const auto count = static_cast<int>(SendMessageW(window, CB_GETCOUNT, 0, 0));
    const auto current = static_cast<int>(SendMessageW(window, CB_GETCURSEL, 0, 0));
    const auto dataOf = [&](int i) {
      return i < 0 ? ULONG_PTR{0}
                   : static_cast<ULONG_PTR>(
                         SendMessageW(window, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    };
    std::vector<std::string> painted;
    std::vector<GdkTexture*> textures;
    for (int i = 0; i < count; ++i) {
      const auto height =
          static_cast<int>(SendMessageW(window, CB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
      Drawing item = OwnerDraw(window, ODT_COMBOBOX, i, 0, dataOf(i), rect.right, height);
      textures.push_back(item.texture != nullptr ? item.texture : BlankTexture());
      painted.push_back(std::move(item.pixels));
    }
    // The field leaves room for the drop-down's arrow.
    const auto fieldHeight =
        static_cast<int>(SendMessageW(window, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    Drawing field = OwnerDraw(window, ODT_COMBOBOX, current, ODS_COMBOBOXEDIT, dataOf(current),
                              std::max(rect.right - kArrowRoom, 1), fieldHeight);
    if (field.pixels != mirror.fieldPainted) {
      GdkTexture* shown = field.texture != nullptr ? field.texture : BlankTexture();
      g_object_set_data_full(G_OBJECT(dropDown), "qs-field", g_object_ref(shown), g_object_unref);
      if (auto* picture =
              static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(dropDown), "qs-field-picture")))
        gtk_picture_set_paintable(GTK_PICTURE(picture), GDK_PAINTABLE(shown));
      g_object_unref(shown);
      mirror.fieldPainted = std::move(field.pixels);
    } else if (field.texture != nullptr) {
      g_object_unref(field.texture);
    }
    if (painted != mirror.painted) {
      if (window == fromView_) {
        // The drop-down's selection is changing (its signal runs): its items are changed
        // once that is over.
        SyncLater(window);
      } else {
        GListModel* store = gtk_drop_down_get_model(dropDown);
        g_list_store_splice(G_LIST_STORE(store), 0, g_list_model_get_n_items(store),
                            reinterpret_cast<gpointer*>(textures.data()),
                            static_cast<guint>(textures.size()));
        mirror.painted = std::move(painted);
      }
    }
    for (GdkTexture* texture : textures) g_object_unref(texture);
    const guint position = current < 0 ? GTK_INVALID_LIST_POSITION : static_cast<guint>(current);
    if (gtk_drop_down_get_selected(dropDown) != position)
      gtk_drop_down_set_selected(dropDown, position);
  }

  // An owner-drawn list box: a row for each item's drawing (selected items drawn so).
  void SyncOwnerList(HWND window, Mirror& mirror) {
    RECT rect{};
    GetClientRect(window, &rect);
    const auto count = static_cast<int>(SendMessageW(window, LB_GETCOUNT, 0, 0));
    std::vector<std::string> painted;
    std::vector<GdkTexture*> textures;
    for (int i = 0; i < count; ++i) {
      const auto index = static_cast<WPARAM>(i);
      const auto height = static_cast<int>(SendMessageW(window, LB_GETITEMHEIGHT, index, 0));
      const auto data = static_cast<ULONG_PTR>(SendMessageW(window, LB_GETITEMDATA, index, 0));
      const UINT state = SendMessageW(window, LB_GETSEL, index, 0) > 0 ? ODS_SELECTED : 0u;
      Drawing item = OwnerDraw(window, ODT_LISTBOX, i, state, data, rect.right, height);
      textures.push_back(item.texture != nullptr ? item.texture : BlankTexture());
      painted.push_back(std::move(item.pixels));
    }
    if (painted.size() != mirror.painted.size()) {
      while (GtkWidget* child = gtk_widget_get_first_child(mirror.widget))
        gtk_list_box_remove(GTK_LIST_BOX(mirror.widget), child);
      for (GdkTexture* texture : textures) {
        GtkWidget* picture = NewPicture();
        gtk_picture_set_paintable(GTK_PICTURE(picture), GDK_PAINTABLE(texture));
        gtk_list_box_append(GTK_LIST_BOX(mirror.widget), picture);
      }
      mirror.items.assign(static_cast<std::size_t>(count), std::string());
    } else {
      // The rows stay (a selection may be changing them now): their pictures change.
      for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (painted[at] == mirror.painted[at]) continue;
        GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(mirror.widget), i);
        if (row != nullptr)
          gtk_picture_set_paintable(GTK_PICTURE(gtk_list_box_row_get_child(row)),
                                    GDK_PAINTABLE(textures[at]));
      }
    }
    mirror.painted = std::move(painted);
    for (GdkTexture* texture : textures) g_object_unref(texture);
  }

  void SyncTabs(HWND window, Mirror& mirror) {
    GtkNotebook* notebook = GTK_NOTEBOOK(mirror.widget);
    std::vector<std::string> titles;
    const auto count = static_cast<int>(SendMessageW(window, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char16_t title[256] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = title;
      item.cchTextMax = 256;
      SendMessageW(window, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      titles.push_back(Utf16ToUtf8(title));
    }
    if (titles != mirror.items) {
      while (gtk_notebook_get_n_pages(notebook) > 0) gtk_notebook_remove_page(notebook, -1);
      for (const std::string& title : titles)
        gtk_notebook_append_page(notebook, gtk_box_new(GTK_ORIENTATION_VERTICAL, 0),
                                 gtk_label_new_with_mnemonic(Mnemonic(title).c_str()));
      mirror.items = std::move(titles);
    }
    const auto current = static_cast<int>(SendMessageW(window, TCM_GETCURSEL, 0, 0));
    if (current >= 0 && current != gtk_notebook_get_current_page(notebook))
      gtk_notebook_set_current_page(notebook, current);
  }

  // The store is made again when items come, go or change text; check boxes, expansion and
  // the selection are brought in line on the rows there are.
  void SyncTree(HWND window, Mirror& mirror) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkTreeView* view = GTK_TREE_VIEW(mirror.widget);
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    GtkTreeStore* store = GTK_TREE_STORE(model);
    std::vector<TreeRow> rows;
    TreeRows(window, TreeView_GetRoot(window), 0, rows);
    std::vector<std::string> shape;
    for (const TreeRow& row : rows)
      shape.push_back(std::to_string(reinterpret_cast<std::uintptr_t>(row.item)) + "\t" +
                      row.shape);
    if (shape != mirror.items) {
      gtk_tree_store_clear(store);
      mirror.rows.clear();
      for (const TreeRow& row : rows) {
        const auto parent = mirror.rows.find(TreeView_GetParent(window, row.item));
        GtkTreeIter iter;
        gtk_tree_store_append(store, &iter,
                              parent == mirror.rows.end() ? nullptr : &parent->second);
        gtk_tree_store_set(store, &iter, kTreeItem, row.item, kTreeText, row.text.c_str(), -1);
        mirror.rows[row.item] = iter;
      }
      mirror.items = std::move(shape);
    }
    for (const TreeRow& row : rows) {
      GtkTreeIter& iter = mirror.rows[row.item];
      gboolean checked = FALSE;
      gboolean hasCheck = FALSE;
      gtk_tree_model_get(model, &iter, kTreeChecked, &checked, kTreeHasCheck, &hasCheck, -1);
      if ((checked != FALSE) != (row.check == 1) || (hasCheck != FALSE) != (row.check >= 0))
        gtk_tree_store_set(store, &iter, kTreeChecked, row.check == 1, kTreeHasCheck,
                           row.check >= 0, -1);
    }
    // Parents come before their children: a row can open once its parent is open.
    for (const TreeRow& row : rows) {
      GtkTreePath* path = gtk_tree_model_get_path(model, &mirror.rows[row.item]);
      const bool expanded = (row.state & TVIS_EXPANDED) != 0;
      if (expanded != (gtk_tree_view_row_expanded(view, path) != FALSE)) {
        if (expanded)
          gtk_tree_view_expand_row(view, path, FALSE);
        else
          gtk_tree_view_collapse_row(view, path);
      }
      gtk_tree_path_free(path);
    }
    GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
    const auto selected = mirror.rows.find(TreeView_GetSelection(window));
    if (selected == mirror.rows.end())
      gtk_tree_selection_unselect_all(selection);
    else if (!gtk_tree_selection_iter_is_selected(selection, &selected->second))
      gtk_tree_selection_select_iter(selection, &selected->second);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }

  static void SelectRow(GtkWidget* list, int index, bool selected) {
    GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), index);
    if (row == nullptr || gtk_list_box_row_is_selected(row) == selected) return;
    if (selected)
      gtk_list_box_select_row(GTK_LIST_BOX(list), row);
    else
      gtk_list_box_unselect_row(GTK_LIST_BOX(list), row);
  }

  // Replaces the rows: one label each, or one label a column at the columns' widths.
  static void SetRows(GtkWidget* list, const std::vector<std::string>& rows,
                      const std::vector<int>& widths) {
    while (GtkWidget* child = gtk_widget_get_first_child(list))
      gtk_list_box_remove(GTK_LIST_BOX(list), child);
    for (const std::string& row : rows) {
      if (widths.empty()) {
        GtkWidget* label = gtk_label_new(row.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        // A row longer than the list is ends in "..." and shows whole in its tooltip.
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
        gtk_widget_set_tooltip_text(label, row.c_str());
        gtk_list_box_append(GTK_LIST_BOX(list), label);
        continue;
      }
      GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
      std::size_t start = 0;
      for (int width : widths) {
        const std::size_t tab = row.find('\t', start);
        const std::string cell = row.substr(start, tab == std::string::npos ? tab : tab - start);
        start = tab == std::string::npos ? row.size() : tab + 1;
        GtkWidget* label = gtk_label_new(cell.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
        gtk_widget_set_size_request(label, width, -1);
        gtk_box_append(GTK_BOX(box), label);
      }
      gtk_list_box_append(GTK_LIST_BOX(list), box);
    }
  }

  void SyncListView(HWND window, Mirror& mirror) {
    const int columns = std::max(ListViewColumns(window), 1);
    std::vector<int> widths;
    std::vector<std::string> titles;
    for (int c = 0; c < columns; ++c) {
      char16_t title[256] = {};
      LVCOLUMNW column{};
      column.mask = LVCF_WIDTH | LVCF_TEXT;
      column.pszText = title;
      column.cchTextMax = 256;
      SendMessageW(window, LVM_GETCOLUMNW, static_cast<WPARAM>(c),
                   reinterpret_cast<LPARAM>(&column));
      widths.push_back(std::max(column.cx, 8));
      titles.push_back(Utf16ToUtf8(title));
    }
    // The rows as the list holds them: the cells of a row joined by tabs, and the titles last.
    std::vector<std::string> rows;
    const LRESULT count = SendMessageW(window, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      std::string row;
      for (int c = 0; c < columns; ++c) row += (c > 0 ? "\t" : "") + ListViewText(window, i, c);
      rows.push_back(row);
    }
    std::vector<std::string> shown = rows;
    for (const std::string& title : titles) shown.push_back(title);
    if (shown != mirror.items) {
      SetRows(mirror.widget, rows, widths);
      while (GtkWidget* child = gtk_widget_get_first_child(mirror.header))
        gtk_box_remove(GTK_BOX(mirror.header), child);
      for (int c = 0; c < columns; ++c) {
        GtkWidget* label = gtk_label_new(titles[static_cast<std::size_t>(c)].c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
        gtk_widget_set_size_request(label, widths[static_cast<std::size_t>(c)], -1);
        gtk_box_append(GTK_BOX(mirror.header), label);
      }
      mirror.items = std::move(shown);
    }
    for (int i = 0; i < count; ++i)
      SelectRow(mirror.widget, i,
                (SendMessageW(window, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) &
                 LVIS_SELECTED) != 0);
  }

  // ---- The message source ----------------------------------------------------------------
  // Posted messages, paint and timers of the window layer, taken while GLib's loop runs
  // (PreTranslateMessage and IsDialogMessage through the innermost modal dialog's route).
  static bool Waiting() {
    MSG msg{};
    return PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) != 0 && msg.message != WM_QUIT;
  }
  static gboolean Prepare(GSource*, gint* timeout) {
    if (Waiting()) {
      *timeout = 0;
      return TRUE;
    }
    const std::int64_t next = qs::platform::MillisecondsUntilNextTimer();
    *timeout = next < 0 ? -1 : static_cast<gint>(std::min<std::int64_t>(next, G_MAXINT));
    return FALSE;
  }
  static gboolean Check(GSource*) { return Waiting(); }
  static gboolean Dispatch(GSource*, GSourceFunc, gpointer);

  GSource* source_ = nullptr;
  std::map<HWND, Mirror> mirrors_;
  std::vector<qs::platform::PreTranslateHook> routes_;
  HWND fromView_ = nullptr;
  qs::gtkview::WindowInputProc inputWatch_ = nullptr;
  void* inputWatchData_ = nullptr;
  int syncing_ = 0;
  LastPress lastPress_;
  HWND lastMouseWindow_ = nullptr;  // the drawn window that last got the pointer's input
  guint activationCheck_ = 0;
  // The key the input method is filtering (its character), and whether it committed just that.
  bool imFiltering_ = false;
  gunichar imKey_ = 0;
  bool imPlain_ = false;
  bool appActive_ = true;
};

GtkView* gView = nullptr;

gboolean GtkView::Dispatch(GSource*, GSourceFunc, gpointer) {
  static const qs::platform::PreTranslateHook none;
  qs::platform::PumpWaitingMessages(
      gView != nullptr && !gView->routes_.empty() ? gView->routes_.back() : none);
  return G_SOURCE_CONTINUE;
}

std::int32_t Start(char* error, std::size_t errorSize) {
  std::string why;
  if (gView == nullptr) {
    auto* view = new GtkView;  // lives as long as the process: GTK keeps its callbacks
    if (!view->Start(why)) {
      delete view;
      if (error != nullptr && errorSize > 0) std::snprintf(error, errorSize, "%s", why.c_str());
      return 0;
    }
    gView = view;
    qs::gtkview::LendDesktop();
  }
  return 1;
}

void* WidgetOf(HWND window) { return gView != nullptr ? gView->WidgetOf(window) : nullptr; }

std::int32_t Press(HWND control) { return gView != nullptr && gView->Press(control) ? 1 : 0; }

std::int32_t Screenshot(HWND window, const char* path) {
  return gView != nullptr && path != nullptr && gView->Screenshot(window, path) ? 1 : 0;
}

void Settle(std::int32_t milliseconds) {
  if (gView != nullptr) gView->Settle(milliseconds);
}

std::int32_t Cramped(HWND dialog, char* out, std::size_t outSize) {
  if (gView == nullptr) return 0;
  std::string lines;
  const int count = gView->Cramped(dialog, lines);
  if (out != nullptr && outSize > 0) std::snprintf(out, outSize, "%s", lines.c_str());
  return count;
}

std::int32_t ScreenOrigin(HWND window, std::int32_t* x, std::int32_t* y) {
  auto* widget = static_cast<GtkWidget*>(WidgetOf(window));
  int sx = 0;
  int sy = 0;
  if (widget == nullptr || x == nullptr || y == nullptr ||
      !qs::gtkview::ScreenPointOf(widget, &sx, &sy))
    return 0;
  *x = sx;
  *y = sy;
  return 1;
}

const qs::platform::GtkViewTable kTable = {
    sizeof(qs::platform::GtkViewTable),
    &Start,
    &WidgetOf,
    &Press,
    &Screenshot,
    &Settle,
    &Cramped,
    &qs::gtkview::kAppTable,
    &ScreenOrigin,
    &qs::gtkview::kChooserTable,
};

}  // namespace

namespace qs::gtkview {
bool ViewStarted() { return gView != nullptr && gView->Started(); }
void AdoptAppWindow(HWND frame, GtkWidget* window) {
  if (gView != nullptr) gView->AdoptAppWindow(frame, window);
}
void ForgetAppWindow(HWND frame) {
  if (gView != nullptr) gView->ForgetAppWindow(frame);
}
void SettleFor(int milliseconds) { Settle(milliseconds); }
void WatchWindowInput(WindowInputProc proc, void* data) {
  if (gView != nullptr) gView->WatchWindowInput(proc, data);
}
GtkWindow* WindowOver(HWND owner) {
  if (gView == nullptr) return nullptr;
  GtkWidget* over = gView->WindowOver(owner != nullptr ? owner : GetFocus());
  return over != nullptr ? GTK_WINDOW(over) : nullptr;
}

}  // namespace qs::gtkview

extern "C" __attribute__((visibility("default"))) const qs::platform::GtkViewTable*
QsGtkModuleTable() {
  return &kTable;
}
