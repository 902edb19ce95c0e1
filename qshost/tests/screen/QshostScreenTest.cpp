// The plug-in's dialogs on the screen through the GTK view (platform/GtkModule.h), each test
// under a private X server (scripts/with-display.sh). The test works the real widgets (it
// emits their signals, as GTK does for a user) and compares the model with the widgets.
// Without a display or the module the tests skip.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <platform/Controls.h>
#include <platform/DialogRegistry.h>
#include <platform/GtkModule.h>
#include <platform/Unicode.h>

#include "../QshostRun.h"
#include "runtime/PlugInHost.h"

namespace {

using qs::platform::GtkViewTable;

std::string Text(HWND window) {
  char16_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return qs::platform::Utf16ToUtf8(text);
}

// The screen and the plug-in, once for all tests: GTK is started once per process.
class Screen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    gtk_ = qs::platform::LoadGtkModule(why);
    char error[256] = {};
    if (gtk_ != nullptr && gtk_->start(error, sizeof error) == 0) {
      why = error;
      gtk_ = nullptr;
    }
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
    const INT_PTR result = dialog->DoModal();
    if (guard != 0) g_source_remove(guard);
    return result;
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
    // The dialog's client area (dialog units at 6 x 13 pixels) below a header bar.
    EXPECT_GE(width, 400);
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

}  // namespace
