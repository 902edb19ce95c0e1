// The plug-in's dialogs on the screen through the GTK view (platform/GtkModule.h), each test
// under a private X server (scripts/with-display.sh). The test works the real widgets (it
// emits their signals, as GTK does for a user) and compares the model with the widgets.
// Without a display or the module the tests skip.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <platform/CommonDialogs.h>
#include <platform/Controls.h>
#include <platform/DialogRegistry.h>
#include <platform/GtkModule.h>
#include <platform/MessageBox.h>
#include <platform/PropertySheet.h>
#include <platform/Unicode.h>

#include "../QshostRun.h"
#include "ScreenTestKit.h"
#include "runtime/PlugInHost.h"

namespace qshost_screen_test {

using qs::platform::GtkViewTable;

std::string Text(HWND window) {
  char16_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return qs::platform::Utf16ToUtf8(text);
}

// A screenshot's pixels, to read colours at a widget's place.
struct Shot {
  explicit Shot(const std::string& path) {
    GError* error = nullptr;
    GdkTexture* texture = gdk_texture_new_from_filename(path.c_str(), &error);
    EXPECT_NE(nullptr, texture) << (error != nullptr ? error->message : "");
    if (error != nullptr) g_error_free(error);
    if (texture == nullptr) return;
    width = gdk_texture_get_width(texture);
    height = gdk_texture_get_height(texture);
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    gdk_texture_download(texture, pixels.data(), static_cast<gsize>(width) * 4);
    g_object_unref(texture);
  }
  // The colour at (x, y) as the platform writes it (RGB), or CLR_INVALID outside.
  COLORREF At(double x, double y) const {
    const int px = static_cast<int>(x);
    const int py = static_cast<int>(y);
    if (px < 0 || py < 0 || px >= width || py >= height) return CLR_INVALID;
    const guchar* p = &pixels[(static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(px)) *
                              4];
    return RGB(p[2], p[1], p[0]);
  }
  int width = 0;
  int height = 0;
  std::vector<guchar> pixels;
};

// The screen and the plug-in, once for all tests: GTK is started once per process.
class Screen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    gtk_ = qs::test::screen::StartGtk(why);
    skipReason_ = new std::string(why);
    if (gtk_ == nullptr) return;
    host_ = new qs::host::PlugInHost;
    host_->LoadFolder(QS_PLUGIN_DIR);
    host_->InitPlugIns();
  }

  void SetUp() override {
    if (gtk_ == nullptr) GTEST_SKIP() << "no screen: " << *skipReason_;
  }

  void TearDown() override { qs::platform::SetDialogDriver({}); }

  // A control of the dialog by its id's name in the template.
  static HWND Item(HWND dialog, const char* name) {
    const DialogControlTemplate* control =
        shape_ != nullptr ? FindDialogControl(*shape_, name) : nullptr;
    EXPECT_NE(nullptr, control) << name;
    return control != nullptr ? GetDlgItem(dialog, control->id) : nullptr;
  }
  template <typename T>
  static T* WidgetOf(HWND dialog, const char* name) {
    return reinterpret_cast<T*>(gtk_->widgetOf(Item(dialog, name)));
  }

  // Opens the plug-in's dialog on the screen; `drive` works it once it is shown, as a user
  // would, and ends it. Gives DoModal's result.
  static INT_PTR Run(const char* name, const std::function<void(HWND)>& drive) {
    qs::platform::DialogMaker maker = qs::platform::FindDialogMaker(name);
    EXPECT_TRUE(maker) << name;
    if (!maker) return -1;
    std::unique_ptr<CDialog> dialog = maker(nullptr);
    shape_ = dialog->Template();
    return Show(*dialog, drive);
  }

  // Runs a dialog on the screen; `drive` works it once it is shown and ends it.
  static INT_PTR Show(CDialog& dialog, const std::function<void(HWND)>& drive) {
    guint guard = 0;
    qs::platform::SetDialogDriver([&](HWND window) {
      gtk_->settle(100);
      drive(window);
      // A dialog still open a while later is closed, so that a failing test does not hang.
      guard = g_timeout_add(
          5000,
          +[](gpointer open) {
            EndDialog(static_cast<HWND>(open), -2);
            return G_SOURCE_REMOVE;
          },
          window);
    });
    const INT_PTR result = dialog.DoModal();
    if (guard != 0) g_source_remove(guard);
    return result;
  }

  // Where a test's screenshot goes: kept in $QS_SHOTS_DIR when set (for a person to look
  // at), else a temporary file the test removes.
  static std::string ShotPath(const std::string& name) {
    const char* kept = std::getenv("QS_SHOTS_DIR");
    if (kept != nullptr && *kept != '\0') return std::string(kept) + "/" + name + ".png";
    return ::testing::TempDir() + "qs-screen-" + name + "-" + std::to_string(getpid()) + ".png";
  }
  static void DropShot(const std::string& path) {
    const char* kept = std::getenv("QS_SHOTS_DIR");
    if (kept == nullptr || *kept == '\0') std::remove(path.c_str());
  }

  static inline const GtkViewTable* gtk_ = nullptr;
  static inline const DialogTemplate* shape_ = nullptr;
  static inline std::string* skipReason_ = nullptr;
  static inline qs::host::PlugInHost* host_ = nullptr;  // lives as long as GTK's windows
};

TEST_F(Screen, AboutShowsTheModelAndClosesOnItsButton) {
  const INT_PTR result = Run("IDD_ABOUT", [](HWND dialog) {
    auto* top = GTK_WINDOW(gtk_->widgetOf(dialog));
    ASSERT_NE(nullptr, top);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(top)));
    EXPECT_EQ(Text(dialog), gtk_window_get_title(top));
    // The version line is set in WM_INITDIALOG: the label shows the model's text.
    auto* version = WidgetOf<GtkLabel>(dialog, "IDC_VERSION");
    ASSERT_TRUE(GTK_IS_LABEL(version));
    EXPECT_EQ(Text(Item(dialog, "IDC_VERSION")), gtk_label_get_text(version));
    EXPECT_NE(std::string::npos, Text(Item(dialog, "IDC_VERSION")).find("Build date"));
    auto* frame = WidgetOf<GtkFrame>(dialog, "IDC_ABOUT_GROUP");
    ASSERT_TRUE(GTK_IS_FRAME(frame));
    EXPECT_STREQ("About Quillshade Plug-in", gtk_frame_get_label(frame));
    // OK is the default button; pressing it ends the dialog with IDOK.
    auto* ok = WidgetOf<GtkWidget>(dialog, "IDOK");
    ASSERT_TRUE(GTK_IS_BUTTON(ok));
    EXPECT_EQ(ok, gtk_window_get_default_widget(top));
    g_signal_emit_by_name(ok, "clicked");
    EXPECT_TRUE(qs::platform::DialogHasEnded(dialog));
  });
  EXPECT_EQ(IDOK, result);
}

// While the modal loop waits on GLib, what is posted to the window layer's queue is taken
// and routed through the dialog (here a click a script posts).
TEST_F(Screen, ModalLoopTakesPostedMessages) {
  const INT_PTR result = Run("IDD_ABOUT", [](HWND dialog) {
    PostMessage(Item(dialog, "IDOK"), BM_CLICK, 0, 0);
    EXPECT_FALSE(qs::platform::DialogHasEnded(dialog));
  });
  EXPECT_EQ(IDOK, result);
  EXPECT_FALSE(qs::platform::DialogEndedUnanswered());
}

TEST_F(Screen, SelectPageRangeFollowsWidgetsAndModelBothWays) {
  const INT_PTR result = Run("IDD_SELECT_PAGE_RANGE", [](HWND dialog) {
    HWND all = Item(dialog, "IDC_ALL_PAGES");
    HWND from = Item(dialog, "IDC_PAGES_FROM");
    HWND first = Item(dialog, "IDC_FIRST_PAGE");
    HWND last = Item(dialog, "IDC_LAST_PAGE");
    auto* allButton = WidgetOf<GtkCheckButton>(dialog, "IDC_ALL_PAGES");
    auto* fromButton = WidgetOf<GtkCheckButton>(dialog, "IDC_PAGES_FROM");
    auto* firstEntry = WidgetOf<GtkWidget>(dialog, "IDC_FIRST_PAGE");
    auto* lastEntry = WidgetOf<GtkWidget>(dialog, "IDC_LAST_PAGE");
    ASSERT_TRUE(GTK_IS_CHECK_BUTTON(fromButton));
    ASSERT_TRUE(GTK_IS_ENTRY(firstEntry));
    // As made: all pages, the page boxes disabled, the exemption code hidden.
    EXPECT_TRUE(gtk_check_button_get_active(allButton));
    EXPECT_FALSE(gtk_widget_get_sensitive(firstEntry));
    EXPECT_FALSE(gtk_widget_get_visible(WidgetOf<GtkWidget>(dialog, "IDC_EXEMPTION_CODE")));

    // The user picks "Pages from": the model's radio group follows, and the dialog's
    // answer to the click (enabling the page boxes) reaches the widgets.
    g_signal_emit_by_name(fromButton, "activate");
    EXPECT_EQ(BST_CHECKED, SendMessageW(from, BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(all, BM_GETCHECK, 0, 0));
    EXPECT_TRUE(gtk_check_button_get_active(fromButton));
    EXPECT_FALSE(gtk_check_button_get_active(allButton));
    EXPECT_TRUE(IsWindowEnabled(first));
    EXPECT_TRUE(gtk_widget_get_sensitive(firstEntry));

    // Typing goes to the model; the model's text goes to the widget.
    gtk_editable_set_text(GTK_EDITABLE(firstEntry), "2");
    EXPECT_EQ("2", Text(first));
    SetWindowTextW(last, u"3");
    EXPECT_STREQ("3", gtk_editable_get_text(GTK_EDITABLE(lastEntry)));

    // The drop-down lists the model's items and picks into it.
    HWND subset = Item(dialog, "IDC_PAGE_SUBSET");
    auto* dropDown = WidgetOf<GtkDropDown>(dialog, "IDC_PAGE_SUBSET");
    ASSERT_TRUE(GTK_IS_DROP_DOWN(dropDown));
    GListModel* items = gtk_drop_down_get_model(dropDown);
    const LRESULT count = SendMessageW(subset, CB_GETCOUNT, 0, 0);
    ASSERT_GE(count, 2);
    ASSERT_EQ(static_cast<guint>(count), g_list_model_get_n_items(items));
    for (int i = 0; i < count; ++i) {
      char16_t item[128] = {};
      SendMessageW(subset, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
      EXPECT_STREQ(qs::platform::Utf16ToUtf8(item).c_str(),
                   gtk_string_list_get_string(GTK_STRING_LIST(items), static_cast<guint>(i)));
    }
    EXPECT_EQ(static_cast<guint>(SendMessageW(subset, CB_GETCURSEL, 0, 0)),
              gtk_drop_down_get_selected(dropDown));
    gtk_drop_down_set_selected(dropDown, 1);
    EXPECT_EQ(1, SendMessageW(subset, CB_GETCURSEL, 0, 0));

    g_signal_emit_by_name(WidgetOf<GtkWidget>(dialog, "IDOK"), "clicked");
  });
  EXPECT_EQ(IDOK, result);
}

// qshost dialog --screen: the front end shows the dialog, writes its screenshot after the
// dialog's first frame, and presses the button's widget.
TEST_F(Screen, QshostWritesScreenshotsOfTheDialogs) {
  const char* const dialogs[] = {"ABOUT", "SELECT_PAGE_RANGE"};
  for (const char* name : dialogs) {
    const std::string png =
        ::testing::TempDir() + "qs-screen-" + name + "-" + std::to_string(getpid()) + ".png";
    const QshostRun run =
        Qshost(std::string("dialog ") + name + " --screen --screenshot " + png + " --press OK");
    SCOPED_TRACE(run.output);
    ASSERT_EQ(0, run.status);
    EXPECT_NE(std::string::npos, run.output.find("Result: closed with OK"));
    GError* error = nullptr;
    GdkTexture* shot = gdk_texture_new_from_filename(png.c_str(), &error);
    ASSERT_NE(nullptr, shot) << (error != nullptr ? error->message : "");
    const int width = gdk_texture_get_width(shot);
    const int height = gdk_texture_get_height(shot);
    // The dialog's client area (dialog units at 6 x 13 pixels; both are at least 240 units
    // wide) below a header bar.
    EXPECT_GE(width, 360);
    EXPECT_GT(height, 200);
    std::string pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
                       '\0');
    gdk_texture_download(shot, reinterpret_cast<guchar*>(pixels.data()),
                         static_cast<gsize>(width) * 4);
    g_object_unref(shot);
    // Not blank: text, frames and buttons draw darker pixels on the light dialog.
    std::size_t dark = 0;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
      const int b = static_cast<unsigned char>(pixels[i]);
      const int g = static_cast<unsigned char>(pixels[i + 1]);
      const int r = static_cast<unsigned char>(pixels[i + 2]);
      if (r + g + b < 450) ++dark;
    }
    EXPECT_GT(dark, 1000u) << name;
    std::remove(png.c_str());
  }
}

// ---- Dialogs made here: a property sheet, a tree with check boxes, owner-drawn controls --

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
constexpr int kPageValue = 100;
const std::array<DialogControlTemplate, 2> kPageControls = {{
    {"Static", "IDC_STATIC", kDialogStaticId, "Value:", 7, 9, 40, 8, kChild, 0, 0},
    {"Edit", "IDC_VALUE", kPageValue, "", 50, 7, 60, 14, kChild | WS_BORDER | WS_TABSTOP, 0, 0},
}};
constexpr DWORD kPageStyle = DS_CONTROL | WS_CHILD | WS_CAPTION;
const DialogTemplate kNumberPage = {"IDD_NUMBER",   901, "Number",   180, 60,
                                    "MS Shell Dlg", 8,   kPageStyle, 0,   kPageControls};
const DialogTemplate kTextPage = {"IDD_TEXT",     902, "Text",     180, 60,
                                  "MS Shell Dlg", 8,   kPageStyle, 0,   kPageControls};

// A number from 1 to 50: anything else does not read, and the page cannot be left.
class NumberPage : public CPropertyPage {
 public:
  NumberPage() : CPropertyPage(&kNumberPage) {}
  int m_number = 7;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kPageValue, m_number);
    DDV_MinMaxInt(dx, m_number, 1, 50);
  }
};

class TextPage : public CPropertyPage {
 public:
  TextPage() : CPropertyPage(&kTextPage) {}
  CString m_text = "start";

 protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kPageValue, m_text); }
};

// The tab control is a notebook's tab row; each page a child dialog inside the sheet's
// window where the model put it, made when its tab is first clicked, shown while current.
TEST_F(Screen, PropertySheetTabsAskTheModelAndPagesShowInsideTheSheet) {
  NumberPage number;
  TextPage text;
  CPropertySheet sheet("Preferences");
  sheet.AddPage(&number);
  sheet.AddPage(&text);
  qs::platform::ResetMessageBoxes();
  const std::string png = ShotPath("gtk40-property-sheet");
  const INT_PTR result = Show(sheet, [&](HWND dialog) {
    GtkWidget* top = GTK_WIDGET(gtk_->widgetOf(dialog));
    auto* tabs = static_cast<GtkNotebook*>(gtk_->widgetOf(sheet.GetTabControl()));
    ASSERT_TRUE(GTK_IS_NOTEBOOK(tabs));
    ASSERT_EQ(2, gtk_notebook_get_n_pages(tabs));
    EXPECT_STREQ("Text", gtk_notebook_get_tab_label_text(tabs, gtk_notebook_get_nth_page(tabs, 1)));
    EXPECT_EQ(0, gtk_notebook_get_current_page(tabs));
    // Shown inside the sheet's window, at the page's place in the model.
    const auto shownInPlace = [&](const CPropertyPage& page) {
      auto* shown = static_cast<GtkWidget*>(gtk_->widgetOf(page.m_hWnd));
      if (shown == nullptr || !gtk_widget_is_visible(shown)) return false;
      GtkWidget* client = gtk_window_get_child(GTK_WINDOW(top));
      if (gtk_widget_get_parent(shown) != client || !GTK_IS_FIXED(client)) return false;
      POINT origin{0, 0};
      MapWindowPoints(page.m_hWnd, dialog, &origin, 1);
      // Where the fixed lays it out (its allocation follows in the next frame).
      GtkLayoutChild* child =
          gtk_layout_manager_get_layout_child(gtk_widget_get_layout_manager(client), shown);
      float x = -1;
      float y = -1;
      gsk_transform_to_translate(
          gtk_fixed_layout_child_get_transform(GTK_FIXED_LAYOUT_CHILD(child)), &x, &y);
      return static_cast<int>(x) == origin.x && static_cast<int>(y) == origin.y;
    };
    EXPECT_TRUE(shownInPlace(number));
    EXPECT_EQ(nullptr, text.m_hWnd);

    // The second tab's widget: the page is made and shown, the first one hidden.
    gtk_notebook_set_current_page(tabs, 1);
    EXPECT_EQ(1, sheet.GetActiveIndex());
    ASSERT_NE(nullptr, text.m_hWnd);
    EXPECT_TRUE(shownInPlace(text));
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(gtk_->widgetOf(number.m_hWnd))));
    EXPECT_EQ(1, gtk_notebook_get_current_page(tabs));
    EXPECT_TRUE(gtk_->screenshot(dialog, png.c_str()));

    // A value that does not read keeps its page: the tab row snaps back to it.
    gtk_notebook_set_current_page(tabs, 0);
    ASSERT_EQ(0, sheet.GetActiveIndex());
    auto* value = static_cast<GtkEditable*>(gtk_->widgetOf(number.GetDlgItem(kPageValue)));
    ASSERT_TRUE(GTK_IS_EDITABLE(value));
    gtk_editable_set_text(value, "abc");
    gtk_notebook_set_current_page(tabs, 1);
    EXPECT_EQ(0, sheet.GetActiveIndex());
    EXPECT_EQ(0, gtk_notebook_get_current_page(tabs));
    EXPECT_TRUE(shownInPlace(number));
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(gtk_->widgetOf(text.m_hWnd))));

    gtk_editable_set_text(value, "20");
    g_signal_emit_by_name(gtk_->widgetOf(sheet.GetDlgItem(IDOK)), "clicked");
  });
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ(20, number.m_number);
  const auto boxes = qs::platform::TakeMessageBoxes();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("Please enter an integer.", boxes[0].text);
  DropShot(png);
}

constexpr int kTree = 200;
const std::array<DialogControlTemplate, 2> kTreeControls = {{
    {"SysTreeView32", "IDC_TREE", kTree, "", 7, 7, 150, 80,
     kChild | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
         TVS_CHECKBOXES,
     0, 0},
    {"Button", "IDOK", IDOK, "OK", 107, 92, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0},
}};
const DialogTemplate kTreeDialog = {"IDD_TREE",     903, "Codes", 164, 113,
                                    "MS Shell Dlg", 8,   kModal,  0,   kTreeControls};

class TreeDialog : public CDialog {
 public:
  TreeDialog() : CDialog(&kTreeDialog) {}
  HTREEITEM m_group = nullptr;
  HTREEITEM m_names = nullptr;
  HTREEITEM m_numbers = nullptr;
  std::vector<HTREEITEM> m_changed;  // the items of TVN_ITEMCHANGED, in order

 protected:
  BOOL OnInitDialog() override {
    HWND tree = GetDlgItem(kTree);
    m_group = Insert(tree, TVI_ROOT, u"Personal");
    m_names = Insert(tree, m_group, u"Names");
    m_numbers = Insert(tree, m_group, u"Numbers");
    TreeView_Expand(tree, m_group, TVE_EXPAND);
    return CDialog::OnInitDialog();
  }
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == TVN_ITEMCHANGEDW)
      m_changed.push_back(reinterpret_cast<const NMTVITEMCHANGE*>(lParam)->hItem);
    *result = 0;
    return FALSE;
  }

 private:
  static HTREEITEM Insert(HWND tree, HTREEITEM parent, const char16_t* text) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(text);
    return TreeView_InsertItem(tree, &insert);
  }
};

TEST_F(Screen, TreeCheckBoxesToggleFromTheWidgetAndFollowTheModel) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  TreeDialog owner;
  const std::string png = ShotPath("gtk40-tree");
  const INT_PTR result = Show(owner, [&](HWND dialog) {
    HWND tree = owner.GetDlgItem(kTree);
    auto* view = static_cast<GtkTreeView*>(gtk_->widgetOf(tree));
    ASSERT_TRUE(GTK_IS_TREE_VIEW(view));
    GtkTreeModel* rows = gtk_tree_view_get_model(view);
    GtkTreeViewColumn* column = gtk_tree_view_get_column(view, 0);
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    ASSERT_NE(nullptr, cells);
    auto* check = static_cast<GtkCellRenderer*>(cells->data);
    g_list_free(cells);
    ASSERT_TRUE(GTK_IS_CELL_RENDERER_TOGGLE(check));
    // What the check box cell of a row shows.
    const auto shown = [&](const char* path) {
      GtkTreeIter iter;
      if (!gtk_tree_model_get_iter_from_string(rows, &iter, path)) return std::string("no row");
      gtk_tree_view_column_cell_set_cell_data(column, rows, &iter, FALSE, FALSE);
      gboolean active = FALSE;
      gboolean visible = FALSE;
      g_object_get(check, "active", &active, "visible", &visible, nullptr);
      return std::string(visible == FALSE ? "none" : active != FALSE ? "checked" : "unchecked");
    };
    GtkTreePath* group = gtk_tree_path_new_from_string("0");
    EXPECT_TRUE(gtk_tree_view_row_expanded(view, group));
    EXPECT_EQ("unchecked", shown("0:1"));

    // A click on the second item's check box goes through the model.
    g_signal_emit_by_name(check, "toggled", "0:1");
    EXPECT_EQ(1u, TreeView_GetCheckState(tree, owner.m_numbers));
    EXPECT_EQ(0u, TreeView_GetCheckState(tree, owner.m_names));
    EXPECT_EQ(std::vector<HTREEITEM>{owner.m_numbers}, owner.m_changed);
    EXPECT_EQ("checked", shown("0:1"));
    // And the model's change reaches the widget.
    TreeView_SetCheckState(tree, owner.m_names, TRUE);
    EXPECT_EQ("checked", shown("0:0"));
    // Picking a row moves the model's selection.
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(view),
                                   gtk_tree_path_new_from_string("0:0"));
    EXPECT_EQ(owner.m_names, TreeView_GetSelection(tree));
    EXPECT_TRUE(gtk_->screenshot(dialog, png.c_str()));
    // Collapsing the group from the widget collapses it in the model.
    gtk_tree_view_collapse_row(view, group);
    EXPECT_EQ(0u, TreeView_GetItemState(tree, owner.m_group, TVIS_EXPANDED));
    EXPECT_FALSE(gtk_tree_view_row_expanded(view, group));
    gtk_tree_path_free(group);
    g_signal_emit_by_name(gtk_->widgetOf(owner.GetDlgItem(IDOK)), "clicked");
  });
  G_GNUC_END_IGNORE_DEPRECATIONS
  EXPECT_EQ(IDOK, result);
  DropShot(png);
}

constexpr int kColours = 300;
constexpr int kSwatch = 301;
constexpr int kPaint = 302;
const std::array<DialogControlTemplate, 4> kOwnerControls = {{
    {"ComboBox", "IDC_COLOURS", kColours, "", 7, 7, 80, 60,
     kChild | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP, 0, 0},
    {"Static", "IDC_SWATCH", kSwatch, "", 100, 7, 30, 14, kChild | SS_OWNERDRAW, 0, 0},
    {"Button", "IDC_PAINT", kPaint, "", 140, 7, 30, 14, kChild | BS_OWNERDRAW | WS_TABSTOP, 0, 0},
    {"Button", "IDOK", IDOK, "OK", 120, 40, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0},
}};
const DialogTemplate kOwnerDialog = {"IDD_OWNER_DRAWN", 904, "Colours", 177, 61,
                                     "MS Shell Dlg",    8,   kModal,    0,   kOwnerControls};
constexpr COLORREF kItemColours[] = {RGB(200, 30, 30), RGB(20, 150, 40), RGB(30, 60, 210)};
constexpr COLORREF kButtonColour = RGB(240, 180, 20);

// Draws each colour item in its colour (an empty field white), the swatch in its colour and
// the button in one; a click on the button paints the swatch again in another colour.
class OwnerDialog : public CDialog {
 public:
  OwnerDialog() : CDialog(&kOwnerDialog) {}
  COLORREF m_swatch = RGB(90, 90, 90);
  int m_clicks = 0;

 protected:
  BOOL OnInitDialog() override {
    HWND colours = GetDlgItem(kColours);
    for (COLORREF colour : kItemColours)
      SendMessageW(colours, CB_ADDSTRING, 0, static_cast<LPARAM>(colour));
    SendMessageW(colours, CB_SETCURSEL, 1, 0);
    return CDialog::OnInitDialog();
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == kPaint && HIWORD(wParam) == BN_CLICKED) {
      ++m_clicks;
      m_swatch = RGB(250, 0, 250);
      InvalidateRect(GetDlgItem(kSwatch), nullptr, TRUE);
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }
  BOOL OnMessage(UINT message, WPARAM, LPARAM lParam, LRESULT* result) override {
    if (message != WM_DRAWITEM) return FALSE;
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    COLORREF colour = kButtonColour;
    if (draw->CtlType == ODT_COMBOBOX)
      colour = draw->itemID == static_cast<UINT>(-1) ? RGB(255, 255, 255)
                                                     : static_cast<COLORREF>(draw->itemData);
    else if (draw->CtlType == ODT_STATIC)
      colour = m_swatch;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(draw->hDC, &draw->rcItem, brush);
    DeleteObject(brush);
    *result = TRUE;
    return TRUE;
  }
};

// The screen shows the owner's pixels: the combo box's field in the selected item's colour,
// the list's items as drawn, the owner-drawn static and button; a widget's click goes to
// the model and a repaint the owner asks for reaches the screen.
TEST_F(Screen, OwnerDrawnControlsShowWhatTheOwnerDrew) {
  OwnerDialog owner;
  const std::string png = ShotPath("gtk40-owner-drawn");
  const INT_PTR result = Show(owner, [&](HWND dialog) {
    GtkWidget* top = GTK_WIDGET(gtk_->widgetOf(dialog));
    HWND colours = owner.GetDlgItem(kColours);
    auto* combo = static_cast<GtkDropDown*>(gtk_->widgetOf(colours));
    ASSERT_TRUE(GTK_IS_DROP_DOWN(combo));
    EXPECT_EQ(3u, g_list_model_get_n_items(gtk_drop_down_get_model(combo)));
    EXPECT_EQ(1u, gtk_drop_down_get_selected(combo));
    gtk_drop_down_set_selected(combo, 2);
    EXPECT_EQ(2, SendMessageW(colours, CB_GETCURSEL, 0, 0));
    auto* paint = static_cast<GtkWidget*>(gtk_->widgetOf(owner.GetDlgItem(kPaint)));
    ASSERT_TRUE(GTK_IS_BUTTON(paint));
    g_signal_emit_by_name(paint, "clicked");
    EXPECT_EQ(1, owner.m_clicks);
    gtk_->settle(200);  // the swatch's repaint comes through the queue
    ASSERT_TRUE(gtk_->screenshot(dialog, png.c_str()));
    const Shot shot(png);
    struct Case {
      int id;
      double across;  // where to look, as a share of the widget's width
      COLORREF colour;
    };
    const Case cases[] = {
        {kColours, 0.2, kItemColours[2]},
        {kSwatch, 0.5, RGB(250, 0, 250)},
        {kPaint, 0.5, kButtonColour},
    };
    for (const Case& c : cases) {
      auto* widget = static_cast<GtkWidget*>(gtk_->widgetOf(owner.GetDlgItem(c.id)));
      graphene_rect_t bounds;
      ASSERT_TRUE(gtk_widget_compute_bounds(widget, top, &bounds)) << c.id;
      EXPECT_EQ(c.colour, shot.At(bounds.origin.x + bounds.size.width * c.across,
                                  bounds.origin.y + bounds.size.height / 2))
          << c.id;
    }
    g_signal_emit_by_name(gtk_->widgetOf(owner.GetDlgItem(IDOK)), "clicked");
  });
  EXPECT_EQ(IDOK, result);
  DropShot(png);
}

// The preferences sheet's colour pickers on the screen: each field shows the swatch of its
// colour as the picker drew it, and picking an item in the widget selects it in the model.
TEST_F(Screen, ThePreferencesColourPickersShowTheirSwatches) {
  const std::string png = ShotPath("prefs40-colour-pickers");
  const INT_PTR result = Run("IDD_PREF_REDACTING", [&](HWND window) {
    auto* sheet = dynamic_cast<CPropertySheet*>(CDialog::FromHandle(window));
    ASSERT_NE(nullptr, sheet);
    ASSERT_NE(nullptr, sheet->GetActivePage());
    HWND page = sheet->GetActivePage()->m_hWnd;
    GtkWidget* top = GTK_WIDGET(gtk_->widgetOf(window));
    // Stroking is off at first: its picker is greyed; a click on its check box enables it.
    HWND stroke = Item(page, "IDC_STROKE_COLOR");
    EXPECT_FALSE(gtk_widget_is_sensitive(GTK_WIDGET(gtk_->widgetOf(stroke))));
    SendMessageW(Item(page, "IDC_STROKE_BOXES"), BM_CLICK, 0, 0);
    gtk_->settle(100);
    EXPECT_TRUE(gtk_widget_is_sensitive(GTK_WIDGET(gtk_->widgetOf(stroke))));
    auto* fill = static_cast<GtkDropDown*>(gtk_->widgetOf(Item(page, "IDC_FILL_COLOR")));
    ASSERT_TRUE(GTK_IS_DROP_DOWN(fill));
    gtk_drop_down_set_selected(fill, 10);  // "Blue"
    EXPECT_EQ(10, SendMessageW(Item(page, "IDC_FILL_COLOR"), CB_GETCURSEL, 0, 0));
    gtk_->settle(200);
    ASSERT_TRUE(gtk_->screenshot(window, png.c_str()));
    const Shot shot(png);
    const struct {
      const char* name;
      COLORREF colour;
    } cases[] = {
        {"IDC_CODE_TEXT_COLOR", RGB(0, 0, 200)},
        {"IDC_STROKE_COLOR", RGB(255, 0, 0)},
        {"IDC_FILL_COLOR", RGB(0, 0, 255)},
    };
    for (const auto& c : cases) {
      auto* widget = static_cast<GtkWidget*>(gtk_->widgetOf(Item(page, c.name)));
      graphene_rect_t bounds;
      ASSERT_TRUE(gtk_widget_compute_bounds(widget, top, &bounds)) << c.name;
      // The swatch is a few pixels high inside its frame: some row across its middle shows
      // the colour itself.
      bool found = false;
      const double middle = bounds.origin.y + bounds.size.height / 2;
      for (int dy = -3; dy <= 3 && !found; ++dy)
        found = shot.At(bounds.origin.x + bounds.size.width * 0.12, middle + dy) == c.colour;
      EXPECT_TRUE(found) << c.name;
    }
    EndDialog(window, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, result);
  DropShot(png);
}

// Escape in the colour chooser opened from the preferences sheet ("Custom..." in a colour
// picker, as the person picked it) closes the chooser alone: the sheet stays open with its edits,
// and OK still takes them. The key is a person's (xdotool) under a window manager that gives the
// chooser the focus.
TEST_F(Screen, EscapeInTheColourChooserClosesTheChooserAlone) {
  if (!qs::test::screen::HaveWindowTools()) GTEST_SKIP() << "no xdotool, openbox or xprop";
  const qs::test::screen::OpenboxRunning manager;
  ASSERT_TRUE(manager.Ready()) << "openbox did not start";
  // GLib's and GTK's warnings show a window touched after GTK freed it.
  static std::vector<std::string> warnings;
  warnings.clear();
  const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
  std::vector<std::pair<const char*, guint>> handlers;
  for (const char* domain : {"Gtk", "GLib-GObject"})
    handlers.emplace_back(
        domain, g_log_set_handler(
                    domain, levels,
                    +[](const gchar* from, GLogLevelFlags, const gchar* message, gpointer) {
                      warnings.push_back(std::string(from) + ": " + message);
                    },
                    nullptr));
  static int presses = 0;
  static int waits = 0;
  presses = waits = 0;
  const INT_PTR result = Run("IDD_PREF_REDACTING", [&](HWND window) {
    auto* sheet = dynamic_cast<CPropertySheet*>(CDialog::FromHandle(window));
    ASSERT_NE(nullptr, sheet);
    ASSERT_NE(nullptr, sheet->GetActivePage());
    HWND page = sheet->GetActivePage()->m_hWnd;
    // An edit first: the fill turns blue.
    auto* fill = static_cast<GtkDropDown*>(gtk_->widgetOf(Item(page, "IDC_FILL_COLOR")));
    ASSERT_TRUE(GTK_IS_DROP_DOWN(fill));
    gtk_drop_down_set_selected(fill, 10);
    gtk_->settle(100);
    // Escape in the chooser once it is shown, again while it stays (a window just mapped may
    // not take keys yet); after ten tries the test closes it and fails.
    g_timeout_add(
        1000,
        +[](gpointer) -> gboolean {
          GListModel* windows = gtk_window_get_toplevels();
          GtkWindow* chooser = nullptr;
          for (guint i = 0; i < g_list_model_get_n_items(windows) && chooser == nullptr; ++i) {
            auto* shown = static_cast<GtkWindow*>(g_list_model_get_item(windows, i));
            if (GTK_IS_COLOR_CHOOSER_DIALOG(shown) && gtk_widget_get_mapped(GTK_WIDGET(shown)))
              chooser = shown;
            g_object_unref(shown);
          }
          if (chooser == nullptr)
            return presses == 0 && ++waits < 30 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
          if (++presses > 10) {
            ADD_FAILURE() << "Escape does not close the colour chooser";
            gtk_window_close(chooser);
            return G_SOURCE_REMOVE;
          }
          std::system(
              "timeout 10 xdotool search --name '^Choose a Colour$' windowactivate --sync sleep "
              "0.2 "
              "key Escape >/dev/null 2>&1");
          return G_SOURCE_CONTINUE;
        },
        nullptr);
    // "Custom..." (the last colour) of the code text's picker opens the chooser.
    qs::platform::SetCommonDialogsOnScreen(true);
    HWND text = Item(page, "IDC_CODE_TEXT_COLOR");
    const LRESULT before = SendMessageW(text, CB_GETCURSEL, 0, 0);
    const LRESULT custom = SendMessageW(text, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(u"Custom..."));
    ASSERT_GE(custom, 0);
    qs::platform::TakeCommonDialogs();
    SendMessageW(text, CB_SETCURSEL, static_cast<WPARAM>(custom), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(text), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(text));
    gtk_->settle(300);
    qs::platform::SetCommonDialogsOnScreen(false);
    EXPECT_GT(presses, 0);
    EXPECT_EQ(1u, qs::platform::TakeCommonDialogs().size());
    // The sheet is still there, shown, with the edit.
    ASSERT_TRUE(IsWindow(window));
    EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(gtk_->widgetOf(window))));
    EXPECT_EQ(10, SendMessageW(Item(page, "IDC_FILL_COLOR"), CB_GETCURSEL, 0, 0));
    EXPECT_NE(before, -1);
    EndDialog(window, IDOK);
  });
  EXPECT_EQ(IDOK, result);
  for (const auto& [domain, handler] : handlers) g_log_remove_handler(domain, handler);
  EXPECT_EQ(std::vector<std::string>{}, warnings);
}

}  // namespace qshost_screen_test
