// The plug-in's dialogs as a person meets them on a desktop, through the GTK view: their text
// in the desktop's font with the layout grown to fit it, and the preferences sheet's Apply
// following the person's edits (real keys, xdotool, under a window manager). Each test runs under a
// private X server (scripts/with-display.sh); without a display, the module, xdotool or openbox the
// tests skip.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <platform/Controls.h>
#include <platform/Dialog.h>
#include <platform/DialogRegistry.h>
#include <platform/GtkModule.h>
#include <platform/PropertySheet.h>
#include <platform/Unicode.h>

#include "ScreenTestKit.h"
#include "runtime/PlugInHost.h"

namespace dialogs_desktop_screen_test {

using qs::platform::GtkViewTable;

// The screen and the plug-in, once for all tests: GTK is started once per process.
class DialogsOnDesktop : public ::testing::Test {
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
    if (!qs::test::screen::HaveWindowTools()) GTEST_SKIP() << "no xdotool, openbox or xprop";
    manager_ = std::make_unique<qs::test::screen::OpenboxRunning>();
    ASSERT_TRUE(manager_->Ready()) << "openbox did not start";
  }

  void TearDown() override {
    qs::platform::SetDialogDriver({});
    manager_.reset();
  }

  // Opens the plug-in's dialog on the screen; `drive` works it once it is shown and ends it.
  // Gives DoModal's result.
  static INT_PTR Run(const char* name, const std::function<void(HWND)>& drive) {
    qs::platform::DialogMaker maker = qs::platform::FindDialogMaker(name);
    EXPECT_TRUE(maker) << name;
    if (!maker) return -1;
    std::unique_ptr<CDialog> dialog = maker(nullptr);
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

  // A person's key in the dialog's window, once the window manager made it the active one.
  static void PressKey(HWND dialog, const char* key) {
    const char* title = gtk_window_get_title(GTK_WINDOW(gtk_->widgetOf(dialog)));
    ASSERT_NE(nullptr, title);
    const std::string command = "timeout 10 xdotool search --name '^" + std::string(title) +
                                "$' windowactivate --sync sleep 0.2 key " + key +
                                " >/dev/null 2>&1";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    gtk_->settle(300);
  }

  static inline const GtkViewTable* gtk_ = nullptr;
  static inline std::string* skipReason_ = nullptr;
  static inline qs::host::PlugInHost* host_ = nullptr;  // lives as long as GTK's windows
  std::unique_ptr<qs::test::screen::OpenboxRunning> manager_;
};

// The first check box of the page that the person can work.
HWND FirstCheckBox(HWND page) {
  for (HWND child = GetWindow(page, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char16_t name[16] = {};
    GetClassNameW(child, name, 16);
    const auto style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
    if (std::u16string(name) == u"Button" && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX &&
        IsWindowVisible(child) && IsWindowEnabled(child))
      return child;
  }
  return nullptr;
}

// The preferences sheet opens with Apply greyed; the person's Space on a check box of each
// page that edits the settings enables it, and Apply pressed (Space on it) greys it again.
TEST_F(DialogsOnDesktop, ThePreferencesApplyFollowsThePersonsEdits) {
  const INT_PTR result = Run("IDD_PREFERENCES", [&](HWND window) {
    auto* sheet = dynamic_cast<CPropertySheet*>(CDialog::FromHandle(window));
    ASSERT_NE(nullptr, sheet);
    HWND apply = GetDlgItem(window, ID_APPLY_NOW);
    auto* button = static_cast<GtkWidget*>(gtk_->widgetOf(apply));
    ASSERT_NE(nullptr, button);
    EXPECT_FALSE(gtk_widget_get_sensitive(button));
    int edited = 0;
    for (int index = 0; index < sheet->GetPageCount(); ++index) {
      ASSERT_TRUE(sheet->SetActivePage(index));
      gtk_->settle(100);
      HWND check = FirstCheckBox(sheet->GetActivePage()->m_hWnd);
      if (check == nullptr) continue;  // a page that edits its files at once
      ++edited;
      // The person's keys go to the check box (as after Tab to it).
      gtk_widget_grab_focus(static_cast<GtkWidget*>(gtk_->widgetOf(check)));
      const LRESULT before = SendMessageW(check, BM_GETCHECK, 0, 0);
      PressKey(window, "space");
      EXPECT_NE(before, SendMessageW(check, BM_GETCHECK, 0, 0));
      EXPECT_TRUE(gtk_widget_get_sensitive(button)) << sheet->GetActivePage()->GetTitle();
      gtk_widget_grab_focus(button);
      PressKey(window, "space");
      EXPECT_FALSE(gtk_widget_get_sensitive(button)) << sheet->GetActivePage()->GetTitle();
    }
    EXPECT_GE(edited, 4);
    EndDialog(window, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, result);
}

// The child window whose text is `text`; null when there is none.
HWND ChildWithText(HWND dialog, const std::u16string& text) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char16_t shown[128] = {};
    GetWindowTextW(child, shown, 128);
    if (text == shown) return child;
  }
  return nullptr;
}

// A dialog's labels are in the desktop's font (gtk-font-name) at its size, or in the font
// QS_DIALOG_FONT names, and the dialog's layout grows with it: the label's text fits on its
// line, the window is wider at a larger size of the font.
TEST_F(DialogsOnDesktop, DialogTextTakesTheDesktopsFontAndTheLayoutGrowsWithIt) {
  GtkSettings* settings = gtk_settings_get_default();
  gchar* before = nullptr;
  g_object_get(settings, "gtk-font-name", &before, nullptr);
  const char* pinned = std::getenv("QS_DIALOG_FONT");
  const std::string kept = pinned != nullptr ? pinned : "";
  const struct {
    const char* chosen;  // QS_DIALOG_FONT
    const char* font;    // the desktop's
    int points;
    bool wider;  // than the case before
  } cases[] = {{nullptr, "Sans 9", 9, true},
               {nullptr, "Sans 11", 11, true},
               {nullptr, "Sans 13", 13, true},
               {"Liberation Sans 12", "Sans 9", 12, false}};
  int lastWidth = 0;
  for (const auto& c : cases) {
    if (c.chosen != nullptr)
      setenv("QS_DIALOG_FONT", c.chosen, 1);
    else
      unsetenv("QS_DIALOG_FONT");
    g_object_set(settings, "gtk-font-name", c.font, nullptr);
    gtk_->settle(50);
    const INT_PTR result = Run("IDD_WORKFLOW_SETUP", [&](HWND window) {
      HWND label = ChildWithText(window, u"Input folder:");
      ASSERT_NE(nullptr, label) << c.font;
      auto* widget = static_cast<GtkWidget*>(gtk_->widgetOf(label));
      ASSERT_TRUE(GTK_IS_LABEL(widget)) << c.font;
      const PangoFontDescription* font =
          pango_context_get_font_description(gtk_widget_get_pango_context(widget));
      // In points, or in pixels at 96 dots an inch where the size is absolute.
      const double size = static_cast<double>(pango_font_description_get_size(font)) / PANGO_SCALE *
                          (pango_font_description_get_size_is_absolute(font) ? 72.0 / 96.0 : 1.0);
      EXPECT_NEAR(c.points, size, 0.05) << c.font;
      // The text on one line within the label's place.
      int minimum = 0, natural = 0;
      gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr,
                         nullptr);
      RECT place{};
      GetClientRect(label, &place);
      EXPECT_LE(natural, place.right) << c.font;
      RECT client{};
      GetClientRect(window, &client);
      if (c.wider) {
        EXPECT_GT(client.right, lastWidth) << c.font;
      }
      lastWidth = client.right;
      EndDialog(window, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result) << c.font;
  }
  if (pinned != nullptr)
    setenv("QS_DIALOG_FONT", kept.c_str(), 1);
  else
    unsetenv("QS_DIALOG_FONT");
  g_object_set(settings, "gtk-font-name", before, nullptr);
  g_free(before);
  gtk_->settle(50);
}

}  // namespace dialogs_desktop_screen_test
