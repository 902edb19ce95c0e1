// The common dialogs with a person at the screen: GTK's own choosers, shown when no script
// answer waits, get the owner's filters, colour, name and folder proposed, and give back what
// the person chose (the choice made on the chooser's widgets; the file chooser then takes a
// real Return through xdotool). Headless, or with the screen off, they cancel as before.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <platform/CommonDialogs.h>
#include <platform/GtkModule.h>
#include <platform/MessageBox.h>
#include <platform/Unicode.h>
#include "ScreenTestKit.h"

namespace common_dialogs_screen_test {

namespace fs = std::filesystem;

// What the person does once the chooser is on the screen (`act` gets its window).
struct Person {
  bool (*wanted)(GtkWindow* window) = nullptr;
  void (*act)(GtkWindow* window) = nullptr;
  bool acted = false;
  int looks = 0;
};

gboolean LookForChooser(gpointer data) {
  auto* person = static_cast<Person*>(data);
  // A chooser that never comes, or one the person cannot answer, fails the test, not the run.
  if (++person->looks > 100) {
    ADD_FAILURE() << "no chooser the person could answer";
    GListModel* windows = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(windows); ++i) {
      auto* window = static_cast<GtkWindow*>(g_list_model_get_item(windows, i));
      if (GTK_IS_DIALOG(window)) gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
      g_object_unref(window);
    }
    return G_SOURCE_REMOVE;
  }
  GListModel* windows = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(windows) && !person->acted; ++i) {
    auto* window = static_cast<GtkWindow*>(g_list_model_get_item(windows, i));
    if (gtk_widget_get_mapped(GTK_WIDGET(window)) && person->wanted(window)) {
      person->act(window);
      person->acted = true;
    }
    g_object_unref(window);
  }
  return person->acted ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

class CommonDialogsOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    // The desktop's recent files go to the test's folder: GLib reads the folder once, so it
    // is set before GTK starts.
    folder_ = fs::temp_directory_path() / ("qs-choosers-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    std::string why;
    const qs::platform::GtkViewTable* gtk = qs::platform::LoadGtkModule(why);
    ASSERT_NE(nullptr, gtk) << why;
    char error[256] = {};
    ASSERT_NE(0, gtk->start(error, sizeof error)) << error;
    qs::platform::ResetCommonDialogs();
    qs::platform::SetCommonDialogsOnScreen(true);
  }
  void TearDown() override {
    qs::platform::SetCommonDialogsOnScreen(false);
    qs::platform::ResetCommonDialogs();
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  // The person acts on the first chooser shown from now on.
  void WhenShown(Person& person) { g_timeout_add(100, &LookForChooser, &person); }

  fs::path folder_;
};

TEST_F(CommonDialogsOnScreen, TheColourChooserGivesTheColourPicked) {
  static Person pick{[](GtkWindow* window) { return GTK_IS_COLOR_CHOOSER_DIALOG(window) != 0; },
                     [](GtkWindow* window) {
                       // The chooser starts at the caller's colour.
                       GdkRGBA shown{};
                       gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(window), &shown);
                       EXPECT_NEAR(0x10 / 255.0, shown.red, 0.002);
                       EXPECT_NEAR(0x80 / 255.0, shown.blue, 0.002);
                       const GdkRGBA chosen{0x20 / 255.0f, 0x40 / 255.0f, 0xc0 / 255.0f, 1.0f};
                       gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(window), &chosen);
                       gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
                     }};
  WhenShown(pick);
  CHOOSECOLORW request{};
  request.lStructSize = sizeof request;
  request.rgbResult = RGB(0x10, 0x00, 0x80);
  request.Flags = CC_RGBINIT;
  ASSERT_TRUE(ChooseColorW(&request));
  EXPECT_TRUE(pick.acted);
  EXPECT_EQ(RGB(0x20, 0x40, 0xc0), request.rgbResult);

  // Cancel leaves the colour as it was.
  static Person cancel{
      [](GtkWindow* window) { return GTK_IS_COLOR_CHOOSER_DIALOG(window) != 0; },
      [](GtkWindow* window) { gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL); }};
  WhenShown(cancel);
  EXPECT_FALSE(ChooseColorW(&request));
  EXPECT_EQ(RGB(0x20, 0x40, 0xc0), request.rgbResult);
}

// A save dialog proposes its name in its folder and offers its filters; a name typed without
// an extension takes the default one. A scripted answer is taken without showing anything,
// and with the screen off nothing is shown and the dialog cancels.
TEST_F(CommonDialogsOnScreen, TheFileChooserOffersTheFiltersAndTheNameProposed) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  static std::string proposedName;
  static std::vector<std::string> filters;
  static Person person{
      [](GtkWindow* window) { return GTK_IS_FILE_CHOOSER(window) != 0; },
      [](GtkWindow* window) {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(window);
        if (char* name = gtk_file_chooser_get_current_name(chooser)) {
          proposedName = name;
          g_free(name);
        }
        GListModel* list = gtk_file_chooser_get_filters(chooser);
        for (guint i = 0; i < g_list_model_get_n_items(list); ++i) {
          auto* filter = static_cast<GtkFileFilter*>(g_list_model_get_item(list, i));
          filters.push_back(gtk_file_filter_get_name(filter));
          g_object_unref(filter);
        }
        g_object_unref(list);
        gtk_file_chooser_set_current_name(chooser, "notes");
        // Return, typed by the person in the chooser, takes it.
        std::system("xdotool search --name 'Save Words' windowfocus --sync key Return &");
      }};
  WhenShown(person);
  const std::u16string proposed =
      qs::platform::Utf8ToUtf16((folder_ / "Exclude Words.txt").string());
  std::u16string buffer(1024, u'\0');
  std::copy(proposed.begin(), proposed.end(), buffer.begin());
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.lpstrFilter = u"Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
  request.lpstrFile = buffer.data();
  request.nMaxFile = static_cast<DWORD>(buffer.size());
  request.lpstrDefExt = u"*.txt";
  request.lpstrTitle = u"Save Words";
  request.Flags = OFN_OVERWRITEPROMPT | OFN_EXPLORER;
  ASSERT_TRUE(GetSaveFileNameW(&request));
  EXPECT_TRUE(person.acted);
  EXPECT_EQ("Exclude Words.txt", proposedName);
  EXPECT_EQ((std::vector<std::string>{"Text Files (*.txt)", "All Files (*.*)"}), filters);
  // In the folder proposed, with the default extension.
  EXPECT_EQ((folder_ / "notes.txt").string(),
            qs::platform::Utf16ToUtf8(std::u16string(buffer.c_str())));
  EXPECT_EQ(request.nFileExtension, buffer.find(u"txt"));

  // A script's answer waits: nothing is shown.
  qs::platform::ScriptCommonDialog(qs::platform::CommonDialogKind::kSaveFile,
                                   qs::platform::CommonDialogAnswer{u"/tmp/scripted.txt", {}});
  ASSERT_TRUE(GetSaveFileNameW(&request));
  EXPECT_EQ(u"/tmp/scripted.txt", std::u16string(buffer.c_str()));
  // The screen off: cancelled, nothing shown.
  qs::platform::SetCommonDialogsOnScreen(false);
  EXPECT_FALSE(GetSaveFileNameW(&request));
  const auto records = qs::platform::TakeCommonDialogs();
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ("Save Words", records[0].title);
  EXPECT_TRUE(records[0].answered && records[1].answered);
  EXPECT_FALSE(records[2].answered);
}

// The keys the person presses in the dialog once it is on the screen, and the dialog they are
// pressed in (null once GTK freed it).
std::string gClosingKeys;
GtkWindow* gClosing = nullptr;

// Activates the dialog (by its title) through the window manager and presses the keys, as a
// person would; again while the dialog stays shown (a dialog just mapped may not take keys
// yet).
int gPresses = 0;
gboolean PressAgain(gpointer) {
  if (gClosing == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(gClosing))) return G_SOURCE_REMOVE;
  // A dialog the keys never close fails the test, not the run.
  if (++gPresses > 10) {
    ADD_FAILURE() << gClosingKeys << " does not close " << gtk_window_get_title(gClosing);
    gtk_window_close(gClosing);
    return G_SOURCE_REMOVE;
  }
  const std::string command =
      "timeout 10 xdotool search --name '^" + std::string(gtk_window_get_title(gClosing)) +
      "$' windowactivate --sync sleep 0.2 key " + gClosingKeys + " >/dev/null 2>&1";
  std::system(command.c_str());
  return G_SOURCE_CONTINUE;
}
void PressClosingKeys(GtkWindow* window) {
  gClosing = window;
  gPresses = 0;
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&gClosing));
  g_timeout_add(1500, &PressAgain, nullptr);
}

// A dialog of the module is mapped (the windows the test itself keeps are none).
bool ADialogIsShown() {
  bool shown = false;
  GListModel* windows = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(windows); ++i) {
    auto* window = static_cast<GtkWindow*>(g_list_model_get_item(windows, i));
    shown = shown || gtk_widget_get_mapped(GTK_WIDGET(window));
    g_object_unref(window);
  }
  return shown;
}

// What GLib and GTK warned of (a window used after GTK freed it fails their type checks: the
// sanitizers do not see reads inside GTK).
std::vector<std::string> gWarnings;
void KeepWarning(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer) {
  gWarnings.push_back(std::string(domain != nullptr ? domain : "") + ": " + message);
}

// Escape, or the window manager's close button (Alt+F4), cancels each of the desktop's
// dialogs: the colour chooser, the print dialog, the file chooser, a message box and the
// password prompt. Each is closed by GTK
// while the caller still waits on it; the caller gets a cancel, the dialog is gone, and
// nothing touches the window after GTK freed it.
TEST_F(CommonDialogsOnScreen, EscapeOrTheCloseButtonCancelsEachDialog) {
  if (!qs::test::screen::HaveWindowTools()) GTEST_SKIP() << "no xdotool, openbox or xprop";
  const qs::test::screen::OpenboxRunning manager;
  ASSERT_TRUE(manager.Ready()) << "openbox did not start";
  const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
  std::vector<std::pair<const char*, guint>> handlers;
  for (const char* domain : {"Gtk", "Gdk", "GLib-GObject", "GLib"})
    handlers.emplace_back(domain, g_log_set_handler(domain, levels, &KeepWarning, nullptr));
  gWarnings.clear();
  struct Dialog {
    const char* name;
    bool (*wanted)(GtkWindow* window);
    bool (*show)(const fs::path& folder);
  };
  const Dialog dialogs[] = {
      {"colour chooser", [](GtkWindow* w) { return GTK_IS_COLOR_CHOOSER_DIALOG(w) != 0; },
       [](const fs::path&) {
         CHOOSECOLORW request{};
         request.lStructSize = sizeof request;
         request.rgbResult = RGB(0x10, 0x20, 0x30);
         request.Flags = CC_RGBINIT;
         const bool chosen = ChooseColorW(&request) != FALSE;
         EXPECT_EQ(RGB(0x10, 0x20, 0x30), request.rgbResult);
         return chosen;
       }},
      {"print dialog", [](GtkWindow* w) { return GTK_IS_PRINT_UNIX_DIALOG(w) != 0; },
       [](const fs::path&) {
         PRINTDLGW request{};
         request.lStructSize = sizeof request;
         request.Flags = PD_ALLPAGES | PD_RETURNDC;
         const bool chosen = PrintDlgW(&request) != FALSE;
         if (chosen) DeleteDC(request.hDC);
         return chosen;
       }},
      {"file chooser", [](GtkWindow* w) { return GTK_IS_FILE_CHOOSER(w) != 0; },
       [](const fs::path& folder) {
         const std::u16string proposed = qs::platform::Utf8ToUtf16((folder / "a.txt").string());
         std::u16string buffer(1024, u'\0');
         std::copy(proposed.begin(), proposed.end(), buffer.begin());
         OPENFILENAMEW request{};
         request.lStructSize = sizeof request;
         request.lpstrFile = buffer.data();
         request.nMaxFile = static_cast<DWORD>(buffer.size());
         request.lpstrTitle = u"Open Words";
         request.Flags = OFN_EXPLORER;
         return GetOpenFileNameW(&request) != FALSE;
       }},
      {"message box",
       [](GtkWindow* w) { return g_strcmp0(gtk_window_get_title(w), "Keep Changes") == 0; },
       [](const fs::path&) {
         qs::platform::SetMessageBoxesOnScreen(true);
         const int answer = MessageBoxW(nullptr, u"Save the changes?", u"Keep Changes",
                                        MB_YESNOCANCEL | MB_ICONQUESTION);
         qs::platform::SetMessageBoxesOnScreen(false);
         EXPECT_EQ(IDCANCEL, answer);
         return answer != IDCANCEL;
       }},
      {"password prompt",
       [](GtkWindow* w) { return g_strcmp0(gtk_window_get_title(w), "Unlock Claim") == 0; },
       [](const fs::path&) {
         std::string why;
         const qs::platform::GtkViewTable* gtk = qs::platform::LoadGtkModule(why);
         bool given = false;
         const int answer = gtk->choosers->askPassword(
             nullptr, "Unlock Claim", "claim.pdf is protected.", nullptr,
             +[](void* data, const char*) { *static_cast<bool*>(data) = true; }, &given);
         EXPECT_FALSE(given);
         return answer != 0;
       }},
  };
  for (const Dialog& dialog : dialogs) {
    for (const char* keys : {"Escape", "alt+F4"}) {
      SCOPED_TRACE(std::string(dialog.name) + ", " + keys);
      gClosingKeys = keys;
      static Person person;
      person = Person{dialog.wanted, &PressClosingKeys};
      WhenShown(person);
      EXPECT_FALSE(dialog.show(folder_));
      EXPECT_TRUE(person.acted);
      if (gClosing != nullptr) {
        g_object_remove_weak_pointer(G_OBJECT(gClosing), reinterpret_cast<gpointer*>(&gClosing));
        gClosing = nullptr;
      }
      // What GTK has still to do for the closed window runs before the next dialog.
      for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
      EXPECT_FALSE(ADialogIsShown());
      EXPECT_EQ(std::vector<std::string>{}, gWarnings);
      gWarnings.clear();
    }
  }
  for (const auto& [domain, handler] : handlers) g_log_remove_handler(domain, handler);
}

}  // namespace common_dialogs_screen_test
