#include "Viewer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <host/HostTestHooks.h>
#include <host/ViewFrontEnd.h>
#include <platform/CommonDialogs.h>
#include <platform/Controls.h>
#include <platform/Dialog.h>
#include <platform/DialogRegistry.h>
#include <platform/Gdi.h>
#include <platform/GtkModule.h>
#include <platform/MessageBox.h>
#include <platform/Unicode.h>
#include <platform/Window.h>

#include "DocumentFiles.h"
#include "Script.h"
#include "as/Files.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"
#include "runtime/PlugInHost.h"
#include "view/Alerts.h"
#include "view/ViewModel.h"

namespace qs::host {
void DrawPageView(AVPageView pageView, HDC dc);
}  // namespace qs::host
namespace qs::view {
namespace {

using qs::host::MenuRowView;
using qs::host::ToolRowView;
using qs::platform::GtkAppMenuRow;
using qs::platform::GtkAppToolRow;
namespace impl = qs::host::impl;

// X11 key symbols of the keys the viewer and its scripts name.
constexpr std::uint32_t kKeyPageUp = 0xff55;
constexpr std::uint32_t kKeyPageDown = 0xff56;
constexpr std::uint32_t kKeyHome = 0xff50;
constexpr std::uint32_t kKeyEnd = 0xff57;
constexpr std::uint32_t kKeyEscape = 0xff1b;
constexpr std::uint32_t kKeyReturn = 0xff0d;

// The neutral colour of a page area that could not be drawn.
constexpr std::uint32_t kBlankPixel = 0xff808080;

std::string ErrorText(const HostError& e) {
  char text[256] = {};
  impl::ASGetErrorString(e.Code(), text, sizeof text);
  return std::string(text) + (e.Detail().empty() ? "" : " (" + e.Detail() + ")");
}

// A menu title or an item's title as a person reads it: without the access-key marks and
// the dots of an item that opens a dialog.
std::string Plain(const std::string& title) {
  std::string out;
  for (std::size_t i = 0; i < title.size(); ++i) {
    if (title[i] == '&' && i + 1 < title.size()) ++i;
    out += title[i];
  }
  while (out.size() > 3 && out.compare(out.size() - 3, 3, "...") == 0) out.resize(out.size() - 3);
  return out;
}

class Viewer final : public qs::host::ViewObserver {
 public:
  explicit Viewer(const ViewerOptions& options) : options_(options) {}
  int Run();

  // ---- ViewObserver ------------------------------------------------------------------
  void MenusChanged(AVMenu) override { menusStale_ = true; }
  void ToolBarChanged(AVToolBar) override { toolsStale_ = true; }
  void PageViewInvalidated(AVPageView pageView, const AVDevRect&) override {
    PageChanged(pageView);
  }
  void PageViewDrawNow(AVPageView pageView) override { PageChanged(pageView); }
  void PageViewMoved(AVPageView pageView) override { PageChanged(pageView); }
  void ActiveToolChanged(AVTool) override { toolsStale_ = true; }

 private:
  // ---- Start and end -----------------------------------------------------------------
  bool StartScreen();
  void MakeHostItems();
  void OpenDocument();
  void Finish();

  // ---- What the window shows ---------------------------------------------------------
  // The window shows the host's active document: a plug-in may close it and open another
  // (the workflow does), or leave none.
  void FollowActiveDocument();
  void ShowTitle();
  void PageChanged(AVPageView pageView) {
    if (pageView != pageView_) return;
    pageStale_ = true;
    if (app_ != nullptr && window_ != nullptr) app_->invalidatePage(window_);
  }
  void Refresh();
  void AfterAction();
  void RefreshMenus(bool withStates);
  void RefreshTools();
  void RefreshStatus();
  void Paint(unsigned char* pixels, int width, int height, int stride);

  // ---- What the user does ------------------------------------------------------------
  void PickMenu(std::int32_t id);
  void ClickTool(std::int32_t id);
  void Press(int x, int y, int endX, int endY, std::uint32_t modifiers);
  bool Key(std::uint32_t key, std::uint32_t character, std::uint32_t modifiers);
  void Scroll(double dx, double dy);
  void GoToPage(int page);
  void Zoom(double factor);
  void Save(const std::string& path);

  // ---- The File menu's documents (DocumentFiles.h) -----------------------------------
  void MakeFileItems();
  void RefreshRecentItems();
  // Opens the file in a view of its own and shows it; asks the person for its password when
  // it has one and none was given (again after a wrong one). False when it was not opened.
  bool OpenFile(const std::string& path, const std::string* password);
  PDDoc OpenPdf(const std::string& path, const std::string* password);
  void OpenChosen();
  // Saves under a name the person chooses; false when they cancelled or it failed.
  bool SaveAs();
  // Closes the active document, asking first when it has changes not saved; false when the
  // person kept it open.
  bool CloseActive();
  void RequestQuit();
  // A document made here (a redacted copy) that has no file of its own yet.
  bool Untitled(AVDoc doc) const;
  bool Unsaved(AVDoc doc) const;
  // The name the window shows for the document.
  std::string DocumentName(AVDoc doc) const;
  // Save, discard or keep (IDYES, IDNO, IDCANCEL) the changes of the document about to close.
  int AskSaveChanges(AVDoc doc);
  // A script's answer Yes or No (or Cancel, with `cancel`) waiting first; 0 when none.
  int ScriptedQuestionAnswer(bool cancel);

  // Runs `what`, reporting a host error or an exception in the status line and on stderr:
  // nothing thrown crosses into GTK.
  template <typename What>
  bool Guard(const char* doing, What what) {
    try {
      what();
      return true;
    } catch (const HostError& e) {
      Report(std::string(doing) + ": " + ErrorText(e));
    } catch (const std::exception& e) {
      Report(std::string(doing) + ": " + e.what());
    }
    return false;
  }
  void Report(const std::string& text) {
    std::fprintf(stderr, "qsview: %s\n", text.c_str());
    message_ = text;
    failures_ = true;
    RefreshStatus();
  }

  // ---- Scripts -----------------------------------------------------------------------
  int RunScript();
  int ShowDialogs();
  void Step(const ScriptStep& step);
  template <typename Done>
  void Pump(int milliseconds, Done done);
  void Shot(const std::string& what);
  void Choose(const std::string& window, const std::string& control, const std::string& item);
  void PressButton(const std::string& window, const std::string& control);
  std::int32_t FindMenu(const std::string& title) const;
  std::int32_t FindItem(const std::string& name) const;
  std::int32_t FindTool(const std::string& name) const;

  static qs::platform::GtkAppCallbacks Callbacks(Viewer* viewer);

  ViewerOptions options_;
  const qs::platform::GtkViewTable* gtk_ = nullptr;
  const qs::platform::GtkAppTable* app_ = nullptr;
  void* window_ = nullptr;
  HWND frame_ = nullptr;
  qs::host::PlugInHost host_;
  PDDoc pdDoc_ = nullptr;
  AVDoc doc_ = nullptr;
  AVPageView pageView_ = nullptr;
  std::vector<AVMenuItem> hostItems_;
  // What the viewer's own menu items run (their execute procedures' data).
  std::vector<std::unique_ptr<std::pair<Viewer*, const void*>>> commands_;

  std::vector<MenuRowView> menuRows_;  // a row's id is its index
  std::vector<ToolRowView> toolRows_;  // likewise
  bool menusStale_ = true;
  bool toolsStale_ = true;
  bool pageStale_ = true;
  std::vector<std::uint32_t> page_;  // the page area as last drawn
  int pageWidth_ = 0;
  int pageHeight_ = 0;
  std::size_t alertsSeen_ = 0;
  std::string message_;  // the last alert or error, for the status line
  bool failures_ = false;
  volatile std::int32_t quit_ = 0;

  // Scripts: the folder of screenshots, the step count, the answers for dialogs.
  int shots_ = 0;
  std::vector<std::vector<std::string>> answers_;  // the buttons pressed in each next dialog
  bool saved_ = false;
  int presses_ = 0;

  // The File menu: the recent files and their items, the document each redacted copy was made
  // from (the name proposed when it is saved), the document shown before the active one.
  RecentFiles recent_{RecentFiles::DefaultStore()};
  std::vector<AVMenuItem> recentItems_;
  std::vector<std::unique_ptr<std::function<void()>>> fileCommands_;
  std::vector<std::unique_ptr<std::function<bool()>>> fileVisible_;
  std::map<AVDoc, std::string> origins_;
  bool passwordWanted_ = false;  // the document named at start waits for its password
};

// ---- Start and end -------------------------------------------------------------------

bool Viewer::StartScreen() {
  std::string why;
  gtk_ = qs::platform::LoadGtkModule(why);
  char error[256] = {};
  if (gtk_ != nullptr && gtk_->start(error, sizeof error) == 0) {
    why = error;
    gtk_ = nullptr;
  }
  if (gtk_ != nullptr && (gtk_->app == nullptr || gtk_->app->size != sizeof(*gtk_->app))) {
    why = "the screen module has no application window of this build";
    gtk_ = nullptr;
  }
  if (gtk_ == nullptr) {
    std::fprintf(stderr, "qsview: no screen: %s\n", why.c_str());
    return false;
  }
  app_ = gtk_->app;
  // The host's main window: a top-level window of the window layer that the application
  // window shows, so that the plug-ins' dialogs have an owner.
  static const char16_t kFrameClass[] = u"QsViewFrame";
  WNDCLASSW frameClass{};
  frameClass.lpfnWndProc = &DefWindowProcW;
  frameClass.lpszClassName = kFrameClass;
  RegisterClassW(&frameClass);
  frame_ = CreateWindowExW(0, kFrameClass, u"Quillshade", WS_OVERLAPPEDWINDOW, 0, 0, options_.width,
                           options_.height, nullptr, nullptr, nullptr, nullptr);
  if (frame_ == nullptr) {
    std::fprintf(stderr, "qsview: cannot make the main window\n");
    return false;
  }
  const std::string title =
      options_.document.empty()
          ? std::string("Quillshade")
          : std::filesystem::path(options_.document).filename().string() + " - Quillshade";
  const qs::platform::GtkAppCallbacks callbacks = Callbacks(this);
  window_ = app_->open(frame_, title.c_str(), options_.width, options_.height, &callbacks);
  if (window_ == nullptr) {
    std::fprintf(stderr, "qsview: cannot open the window\n");
    return false;
  }
  return true;
}

// The viewer's own items in the host's menus: saving and quitting, going through pages and
// zooming.
void Viewer::MakeHostItems() {
  struct Spec {
    const char* menu;
    const char* title;
    const char* name;
    char shortcut;
    void (*run)(Viewer&);
  };
  static const Spec kSpecs[] = {
      {"File", "&Save", "Save", 'S', [](Viewer& v) { v.Save(v.options_.save); }},
      {"File", "-", "QsViewFileSep", 0, nullptr},
      {"File", "E&xit", "Quit", 'Q', [](Viewer& v) { v.RequestQuit(); }},
      {"View", "&Previous Page", "PrevPage", 0, [](Viewer& v) { v.Key(kKeyPageUp, 0, 0); }},
      {"View", "&Next Page", "NextPage", 0, [](Viewer& v) { v.Key(kKeyPageDown, 0, 0); }},
      {"View", "-", "QsViewViewSep", 0, nullptr},
      {"View", "Zoom &In", "ZoomIn", 0, [](Viewer& v) { v.Zoom(1.25); }},
      {"View", "Zoom &Out", "ZoomOut", 0, [](Viewer& v) { v.Zoom(0.8); }},
      {"View", "&Actual Size", "ActualSize", 0, [](Viewer& v) { v.Zoom(0); }},
  };
  AVMenubar bar = impl::AVAppGetMenubar();
  for (const Spec& spec : kSpecs) {
    AVMenu menu = impl::AVMenubarAcquireMenuByName(bar, spec.menu);
    if (menu == nullptr) continue;
    AVMenuItem item = impl::AVMenuItemNew(
        spec.title, spec.name, nullptr, false, spec.shortcut,
        spec.shortcut != 0 ? ASUns32{kAVModifierControl} : ASUns32{0}, nullptr, nullptr);
    if (spec.run != nullptr) {
      impl::AVMenuItemSetExecuteProc(
          item,
          [](void* data) {
            auto* entry = static_cast<std::pair<Viewer*, const void*>*>(data);
            static_cast<const Spec*>(entry->second)->run(*entry->first);
          },
          commands_.emplace_back(std::make_unique<std::pair<Viewer*, const void*>>(this, &spec))
              .get());
    }
    impl::AVMenuAddMenuItem(menu, item, kAVMenuAppend);
    hostItems_.push_back(item);
    impl::AVMenuRelease(menu);
  }
}

void Viewer::OpenDocument() {
  ASPathName path = qs::host::NewPathName(options_.document);
  try {
    pdDoc_ = impl::PDDocOpen(path, nullptr,
                             options_.passwordGiven ? options_.password.c_str() : nullptr, true);
  } catch (...) {
    impl::ASFileSysReleasePath(nullptr, path);
    throw;
  }
  impl::ASFileSysReleasePath(nullptr, path);
}

void Viewer::Finish() {
  qs::platform::SetDialogDriver({});
  FollowActiveDocument();
  Guard("closing the document", [&] {
    if (doc_ != nullptr) impl::AVDocClose(doc_, true);
    doc_ = nullptr;
    pageView_ = nullptr;
  });
  Guard("closing the document", [&] {
    if (pdDoc_ != nullptr) impl::PDDocClose(pdDoc_);
    pdDoc_ = nullptr;
  });
  // The plug-ins unload while their windows can still go.
  host_.Quit();
  qs::host::RemoveViewObserver(this);
  if (app_ != nullptr && window_ != nullptr) app_->close(window_);
  window_ = nullptr;
  if (frame_ != nullptr) DestroyWindow(frame_);
  frame_ = nullptr;
}

int Viewer::Run() {
  // The document first: a file that cannot be read needs no screen to say so.
  try {
    if (!options_.document.empty()) OpenDocument();
  } catch (const HostError& e) {
    // A protected document: a person at the screen is asked for its password.
    passwordWanted_ =
        e.Code() == kPDErrNeedPassword && options_.script.empty() && options_.dialogs.empty();
    if (!passwordWanted_) {
      std::fprintf(stderr, "qsview: %s: %s\n", options_.document.c_str(), ErrorText(e).c_str());
      return 1;
    }
  }
  std::vector<ScriptStep> steps;
  if (!options_.script.empty()) {
    std::ifstream in(options_.script, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "qsview: %s: cannot be read\n", options_.script.c_str());
      impl::PDDocClose(pdDoc_);
      return 1;
    }
    try {
      steps = ParseScript(text.str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "qsview: %s: %s\n", options_.script.c_str(), e.what());
      impl::PDDocClose(pdDoc_);
      return 1;
    }
  }
  for (const std::string& folder : {options_.screenshots, options_.dialogs}) {
    if (folder.empty()) continue;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
      std::fprintf(stderr, "qsview: %s: not a folder for screenshots\n", folder.c_str());
      if (pdDoc_ != nullptr) impl::PDDocClose(pdDoc_);
      return 1;
    }
  }
  if (!StartScreen()) {
    if (pdDoc_ != nullptr) impl::PDDocClose(pdDoc_);
    pdDoc_ = nullptr;
    if (frame_ != nullptr) DestroyWindow(frame_);
    return 3;
  }
  qs::host::AddViewObserver(this);
  qs::host::EchoAlertsTo(stdout);
  if (options_.hostVersion > 0)
    qs::host::SetHostVersion(static_cast<ASInt16>(options_.hostVersion), 0);

  if (!Guard("the viewer's menus", [&] {
        MakeHostItems();
        MakeFileItems();
      })) {
    Finish();
    return 1;
  }
  host_.SetMainWindow(frame_);
  try {
    host_.LoadFolder(options_.plugInFolder);
  } catch (const HostError& e) {
    std::fprintf(stderr, "qsview: %s\n", e.Detail().c_str());
    Finish();
    return 1;
  }
  host_.InitPlugIns();
  for (const auto& plugIn : host_.PlugIns())
    if (!plugIn->initialized)
      Report(std::filesystem::path(plugIn->path).filename().string() + " did not load" +
             (plugIn->error.empty() ? "" : ": " + plugIn->error));
  failures_ = false;
  if (!options_.dialogs.empty() && pdDoc_ == nullptr) {
    const int status = ShowDialogs();
    Finish();
    return status;
  }
  if (pdDoc_ != nullptr && !Guard("opening the document", [&] {
        doc_ = impl::AVDocOpenFromPDDoc(pdDoc_, nullptr);
        pageView_ = impl::AVDocGetPageView(doc_);
        // The view holds the document now.
        impl::PDDocRelease(pdDoc_);
        pdDoc_ = nullptr;
      })) {
    Finish();
    return 1;
  }
  Refresh();
  gtk_->settle(100);

  if (!options_.dialogs.empty()) {
    const int status = ShowDialogs();
    Finish();
    return status;
  }

  int status = 0;
  const bool scripted = !options_.script.empty();
  // A dialog a script opens is answered as the script said before (OK, Cancel or a
  // control's id); one it did not answer is cancelled, and the step fails.
  if (scripted) {
    qs::platform::SetDialogDriver([this](HWND dialog) {
      gtk_->settle(100);
      Shot("dialog");
      if (answers_.empty()) {
        Report("a dialog opened that the script does not answer");
        EndDialog(dialog, IDCANCEL);
        return;
      }
      const std::vector<std::string> buttons = answers_.front();
      answers_.erase(answers_.begin());
      for (const std::string& answer : buttons) {
        if (qs::platform::DialogHasEnded(dialog)) {
          Report("the dialog closed before its button " + answer);
          return;
        }
        int id = answer == "OK" ? IDOK : answer == "Cancel" ? IDCANCEL : std::atoi(answer.c_str());
        HWND button = id != 0 ? GetDlgItem(dialog, id) : nullptr;
        // A button that cannot be pressed now fails the step (a person could not press it).
        if (button != nullptr && (!IsWindowEnabled(button) || !IsWindowVisible(button))) {
          Report("the dialog's button " + answer + " is not available now");
          EndDialog(dialog, IDCANCEL);
          return;
        }
        if (button != nullptr && gtk_->press(button) != 0) {
          gtk_->settle(50);
          continue;
        }
        if (id == IDOK || id == IDCANCEL) {
          SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
          continue;
        }
        Report("the dialog has no button " + answer);
        EndDialog(dialog, IDCANCEL);
        return;
      }
      // A dialog its answers did not close would wait for ever: the step fails.
      gtk_->settle(100);
      if (IsWindow(dialog) && !qs::platform::DialogHasEnded(dialog)) {
        Report("the dialog stayed open after the answers " + [&] {
          std::string all;
          for (const std::string& answer : buttons) all += (all.empty() ? "" : " ") + answer;
          return all;
        }());
        EndDialog(dialog, IDCANCEL);
      }
    });
  }
  // Each chooser and prompt shown is one more screenshot.
  if (!options_.screenshots.empty() && gtk_->choosers != nullptr &&
      gtk_->choosers->size == sizeof(qs::platform::GtkChooserTable))
    gtk_->choosers->whenShown([](void* data) { static_cast<Viewer*>(data)->Shot("chooser"); },
                              this);
  if (scripted) {
    // The host's questions take the script's "answer Yes" or "answer No" waiting first; with
    // none, the host's own answer.
    qs::host::SetAlertHandler([this](qs::host::AlertKind kind, const std::string&) {
      if (kind != qs::host::AlertKind::Confirm) return false;
      const int answer = ScriptedQuestionAnswer(false);
      return answer != 0 ? answer == IDYES : qs::host::AlertAnswer();
    });
    // Where the page area is on the screen, for whoever sends real input.
    std::int32_t x = 0;
    std::int32_t y = 0;
    app_->pageOrigin(window_, &x, &y);
    std::int32_t shotX = 0;
    std::int32_t shotY = 0;
    app_->pageOriginInScreenshot(window_, &shotX, &shotY);
    std::printf("Page area: %d %d (in screenshots: %d %d)\n", x, y, shotX, shotY);
    std::fflush(stdout);
    Shot("open");
    for (const ScriptStep& step : steps) {
      failures_ = false;
      Step(step);
      if (failures_) {
        std::fprintf(stderr, "qsview: %s: line %d: %s failed\n", options_.script.c_str(), step.line,
                     step.verb.c_str());
        status = 1;
        break;
      }
      Shot(step.verb);
    }
    if (status == 0 && !saved_ && !options_.save.empty()) {
      failures_ = false;
      Save(options_.save);
      if (failures_) status = 1;
    }
    qs::host::SetAlertHandler({});
    qs::platform::SetCommonDialogsOnScreen(false);
  } else {
    // A person is at the screen: message boxes, the host's alerts and the choosers are shown
    // and answered.
    qs::platform::SetMessageBoxesOnScreen(true);
    qs::platform::SetCommonDialogsOnScreen(true);
    qs::host::SetAlertHandler([this](qs::host::AlertKind kind, const std::string& text) {
      const bool question = kind == qs::host::AlertKind::Confirm;
      return MessageBoxA(frame_, text.c_str(), "Quillshade",
                         question ? MB_YESNO | MB_ICONQUESTION : MB_OK | MB_ICONWARNING) == IDYES;
    });
    if (passwordWanted_) {
      OpenFile(options_.document, options_.passwordGiven ? &options_.password : nullptr);
      failures_ = false;
    } else if (doc_ != nullptr && !options_.document.empty() && recent_.Add(options_.document)) {
      RefreshRecentItems();
    }
    app_->runUntil(&quit_);
    qs::host::SetAlertHandler({});
    qs::platform::SetCommonDialogsOnScreen(false);
    qs::platform::SetMessageBoxesOnScreen(false);
  }
  Finish();
  return status;
}

// ---- What the window shows -----------------------------------------------------------

// What the user did may have changed the document (a tool or a command adds, changes or
// removes marks without telling the view): the page is drawn again, the rest refreshed.
void Viewer::AfterAction() {
  PageChanged(pageView_);
  Refresh();
}

void Viewer::FollowActiveDocument() {
  AVDoc active = impl::AVAppGetActiveDoc();
  if (active == doc_) return;
  // A redacted copy made from the document shown is saved beside it.
  try {
    if (active != nullptr && doc_ != nullptr && origins_.count(active) == 0 && Untitled(active)) {
      if (!Untitled(doc_))
        origins_[active] = impl::AVDocGetPDDoc(doc_)->path;
      else if (const auto origin = origins_.find(doc_); origin != origins_.end())
        origins_[active] = origin->second;
    }
  } catch (const HostError&) {
    // The document shown before is gone: the copy has no origin.
  }
  doc_ = active;
  pageView_ = nullptr;
  Guard("the active document", [&] {
    if (doc_ != nullptr) pageView_ = impl::AVDocGetPageView(doc_);
  });
  pageStale_ = true;
  ShowTitle();
  if (app_ != nullptr && window_ != nullptr) app_->invalidatePage(window_);
}

void Viewer::ShowTitle() {
  std::string title = "Quillshade";
  Guard("the active document", [&] {
    const std::string name = DocumentName(doc_);
    if (!name.empty()) title = name + " - Quillshade";
  });
  if (app_ != nullptr && window_ != nullptr) app_->setTitle(window_, title.c_str());
}

void Viewer::Refresh() {
  if (window_ == nullptr) return;
  FollowActiveDocument();
  if (menusStale_) {
    menusStale_ = false;
    Guard("the menus", [&] { RefreshMenus(true); });
  }
  Guard("the toolbar", [&] { RefreshTools(); });
  toolsStale_ = false;
  const auto& alerts = qs::host::RecordedAlerts();
  if (alerts.size() < alertsSeen_) alertsSeen_ = 0;
  if (alerts.size() > alertsSeen_) {
    message_ = alerts.back().text;
    alertsSeen_ = alerts.size();
  }
  RefreshStatus();
}

void Viewer::RefreshMenus(bool withStates) {
  menuRows_ = qs::host::MenuBarRows(withStates);
  std::vector<GtkAppMenuRow> rows;
  std::vector<std::string> accels;
  accels.reserve(menuRows_.size());
  for (const MenuRowView& row : menuRows_) {
    std::string accel;
    if (row.shortcut != 0 && !row.submenu) {
      if ((row.shortcutModifiers & kAVModifierControl) != 0) accel += "<Control>";
      if ((row.shortcutModifiers & kAVModifierShift) != 0) accel += "<Shift>";
      if ((row.shortcutModifiers & kAVModifierOption) != 0) accel += "<Alt>";
      accel += static_cast<char>(std::tolower(static_cast<unsigned char>(row.shortcut)));
    }
    accels.push_back(accel);
  }
  for (std::size_t i = 0; i < menuRows_.size(); ++i) {
    const MenuRowView& row = menuRows_[i];
    const bool separator = row.depth > 0 && row.title == "-";
    rows.push_back(GtkAppMenuRow{row.depth, separator ? nullptr : row.title.c_str(),
                                 static_cast<std::int32_t>(i), row.submenu, row.enabled, row.marked,
                                 accels[i].c_str()});
  }
  app_->setMenus(window_, rows.data(), static_cast<std::int32_t>(rows.size()));
}

void Viewer::RefreshTools() {
  toolRows_ = qs::host::ToolBarRows();
  std::vector<std::string> labels;
  labels.reserve(toolRows_.size());
  std::vector<GtkAppToolRow> rows;
  for (const ToolRowView& row : toolRows_) {
    // Buttons have no pictures here: a button shows its label, or its tooltip's text.
    labels.push_back(!row.labelText.empty()  ? row.labelText
                     : !row.helpText.empty() ? row.helpText
                                             : row.name);
  }
  for (std::size_t i = 0; i < toolRows_.size(); ++i) {
    const ToolRowView& row = toolRows_[i];
    rows.push_back(GtkAppToolRow{row.depth, labels[i].c_str(), row.helpText.c_str(),
                                 static_cast<std::int32_t>(i), row.separator, row.flyout,
                                 row.enabled, row.marked});
  }
  app_->setToolBar(window_, rows.data(), static_cast<std::int32_t>(rows.size()));
}

void Viewer::RefreshStatus() {
  if (app_ == nullptr || window_ == nullptr) return;
  FollowActiveDocument();
  std::string text;
  Guard("the status line", [&] {
    if (pageView_ != nullptr) {
      const ASInt32 page = impl::AVPageViewGetPageNum(pageView_);
      const ASInt32 count = impl::PDDocGetNumPages(impl::AVDocGetPDDoc(doc_));
      const int zoom = static_cast<int>(impl::AVPageViewGetZoom(pageView_) * 100.0 / 65536.0 + 0.5);
      text = "Page " + std::to_string(page + 1) + " of " + std::to_string(count) + "   " +
             std::to_string(zoom) + "%";
      if (AVTool tool = impl::AVAppGetActiveTool(); tool != nullptr && tool->GetType != nullptr)
        text += std::string("   Tool: ") + impl::ASAtomGetString(tool->GetType(tool));
    }
  });
  if (!message_.empty()) text += "   " + message_;
  app_->setStatus(window_, text.c_str());
}

void Viewer::Paint(unsigned char* pixels, int width, int height, int stride) {
  FollowActiveDocument();
  if (pageView_ == nullptr) {
    for (int row = 0; row < height; ++row)
      std::fill_n(reinterpret_cast<std::uint32_t*>(pixels + row * stride), width, kBlankPixel);
    return;
  }
  if (pageStale_ || width != pageWidth_ || height != pageHeight_) {
    page_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kBlankPixel);
    pageWidth_ = width;
    pageHeight_ = height;
    pageStale_ = false;
    Guard("drawing the page", [&] {
      AVDevRect aperture{};
      impl::AVPageViewGetAperture(pageView_, &aperture);
      if (aperture.right != width || aperture.bottom != height)
        qs::host::SetPageViewWindowSize(pageView_, width, height);
      // Sizing the view invalidated it: this drawing is the one that was asked for.
      pageStale_ = false;
      HDC screen = GetDC(nullptr);
      HDC dc = CreateCompatibleDC(screen);
      HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
      ReleaseDC(nullptr, screen);
      if (dc == nullptr || bitmap == nullptr) {
        if (bitmap != nullptr) DeleteObject(bitmap);
        if (dc != nullptr) DeleteDC(dc);
        throw std::runtime_error("no memory for the page's picture");
      }
      // The bitmap is read once the context let go of it.
      struct Free {
        HDC dc;
        HBITMAP bitmap;
        HGDIOBJ old = nullptr;
        void Unselect() {
          if (old != nullptr) SelectObject(dc, old);
          old = nullptr;
        }
        ~Free() {
          Unselect();
          DeleteObject(bitmap);
          DeleteDC(dc);
        }
      } free{dc, bitmap};
      free.old = SelectObject(dc, bitmap);
      qs::host::DrawPageView(pageView_, dc);
      free.Unselect();
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = width;
      info.bmiHeader.biHeight = -height;  // rows top-down
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), page_.data(), &info,
                    DIB_RGB_COLORS) != height)
        throw std::runtime_error("the page's picture cannot be read");
      for (std::uint32_t& pixel : page_) pixel |= 0xff000000u;
    });
  }
  for (int row = 0; row < height; ++row)
    std::memcpy(pixels + row * stride, page_.data() + static_cast<std::size_t>(row) * width,
                static_cast<std::size_t>(width) * 4);
}

// ---- What the user does --------------------------------------------------------------

void Viewer::PickMenu(std::int32_t id) {
  if (id < 0 || static_cast<std::size_t>(id) >= menuRows_.size()) return;
  AVMenuItem item = menuRows_[static_cast<std::size_t>(id)].item;
  const std::string title = Plain(menuRows_[static_cast<std::size_t>(id)].title);
  message_.clear();
  Guard(title.c_str(), [&] {
    if (qs::host::RunMenuItem(item) == qs::host::MenuRunResult::kDisabled)
      Report("\"" + title + "\" is not available now");
  });
  AfterAction();
}

void Viewer::ClickTool(std::int32_t id) {
  if (id < 0 || static_cast<std::size_t>(id) >= toolRows_.size()) return;
  const ToolRowView row = toolRows_[static_cast<std::size_t>(id)];
  message_.clear();
  Guard(row.helpText.empty() ? row.name.c_str() : row.helpText.c_str(),
        [&] { qs::host::RunToolButton(row.button); });
  AfterAction();
}

void Viewer::Press(int x, int y, int endX, int endY, std::uint32_t modifiers) {
  if (pageView_ == nullptr) return;
  ++presses_;
  message_.clear();
  Guard("the tool", [&] {
    const bool handled = qs::host::DeliverPointerPress(pageView_, x, y, endX, endY, modifiers, 1);
    // The hand moves the page.
    if (!handled && (x != endX || y != endY)) {
      AVDevCoord scrollX = 0;
      AVDevCoord scrollY = 0;
      qs::host::GetPageViewScroll(pageView_, scrollX, scrollY);
      qs::host::ScrollPageView(pageView_, scrollX - (endX - x), scrollY - (endY - y));
    }
  });
  AfterAction();
}

bool Viewer::Key(std::uint32_t key, std::uint32_t character, std::uint32_t modifiers) {
  bool used = false;
  Guard("the key", [&] {
    // Keys with the control key are the menus' shortcuts (with the shift key where the
    // shortcut has it), with or without a document.
    if ((modifiers & kAVModifierControl) != 0 && character != 0) {
      const char wanted = static_cast<char>(std::toupper(static_cast<int>(character & 0x7f)));
      const bool shift = (modifiers & kAVModifierShift) != 0;
      for (std::size_t i = 0; i < menuRows_.size(); ++i) {
        const MenuRowView& row = menuRows_[i];
        if (row.item != nullptr && row.shortcut == wanted &&
            (row.shortcutModifiers & kAVModifierControl) != 0 &&
            ((row.shortcutModifiers & kAVModifierShift) != 0) == shift) {
          PickMenu(static_cast<std::int32_t>(i));
          used = true;
          return;
        }
      }
    }
    if (pageView_ == nullptr) return;
    if (qs::host::DeliverKey(character != 0 ? character : key + 0x10000u, modifiers)) {
      used = true;
      return;
    }
    const ASInt32 page = impl::AVPageViewGetPageNum(pageView_);
    const ASInt32 count = impl::PDDocGetNumPages(impl::AVDocGetPDDoc(doc_));
    switch (key) {
      case kKeyPageDown:
        if (page + 1 < count) impl::AVPageViewGoTo(pageView_, page + 1);
        used = true;
        break;
      case kKeyPageUp:
        if (page > 0) impl::AVPageViewGoTo(pageView_, page - 1);
        used = true;
        break;
      case kKeyHome:
        impl::AVPageViewGoTo(pageView_, 0);
        used = true;
        break;
      case kKeyEnd:
        impl::AVPageViewGoTo(pageView_, count - 1);
        used = true;
        break;
      default:
        break;
    }
  });
  Refresh();
  return used;
}

void Viewer::Scroll(double dx, double dy) {
  if (pageView_ == nullptr) return;
  Guard("scrolling", [&] {
    AVDevCoord x = 0;
    AVDevCoord y = 0;
    qs::host::GetPageViewScroll(pageView_, x, y);
    qs::host::ScrollPageView(pageView_, x + static_cast<AVDevCoord>(dx * 48),
                             y + static_cast<AVDevCoord>(dy * 48));
  });
}

void Viewer::GoToPage(int page) {
  if (pageView_ == nullptr) return;
  Guard("going to the page", [&] { impl::AVPageViewGoTo(pageView_, page - 1); });
  Refresh();
}

void Viewer::Zoom(double factor) {
  if (pageView_ == nullptr) return;
  Guard("zooming", [&] {
    const double now = impl::AVPageViewGetZoom(pageView_) / 65536.0;
    const double wanted = factor <= 0 ? 1.0 : std::clamp(now * factor, 0.1, 16.0);
    impl::AVPageViewZoomTo(pageView_, static_cast<ASFixed>(wanted * 65536.0 + 0.5));
  });
  Refresh();
}

// Saves a full copy to `path` (or over the document's own file), the file replaced whole or
// not at all.
void Viewer::Save(const std::string& path) {
  message_.clear();
  if (doc_ == nullptr) {
    Report("no document to save");
    return;
  }
  // A document made here (a redacted copy) has no file of its own yet: the person names one.
  if (path.empty() && Untitled(doc_)) {
    SaveAs();
    return;
  }
  std::string written = path;
  if (Guard("saving", [&] {
        PDDoc doc = impl::AVDocGetPDDoc(doc_);
        if (path.empty()) {
          impl::PDDocSave(doc, PDSaveFull, nullptr, nullptr);
        } else {
          ASPathName name = qs::host::NewPathName(path);
          try {
            impl::PDDocSave(doc, PDSaveFull, name, nullptr);
          } catch (...) {
            impl::ASFileSysReleasePath(nullptr, name);
            throw;
          }
          impl::ASFileSysReleasePath(nullptr, name);
        }
        written = doc->path;
      })) {
    saved_ = true;
    message_ = "Saved " + written;
    std::printf("Saved: %s\n", written.c_str());
    std::fflush(stdout);
    ShowTitle();
  }
  Refresh();
}

// ---- The File menu's documents -------------------------------------------------------

// Open (Ctrl+O) before Save; Save As (Ctrl+Shift+S) and Close (Ctrl+W) after it; the files
// opened last before Exit, each with its number as its access key.
void Viewer::MakeFileItems() {
  if (hostItems_.size() < 3) return;
  AVMenuItem save = hostItems_[0];
  AVMenuItem exit = hostItems_[2];
  AVMenu menu = impl::AVMenuItemGetParentMenu(save);
  if (menu == nullptr) return;
  const auto add = [&](const std::string& title, const std::string& name, char shortcut,
                       ASUns32 modifiers, AVMenuIndex at, std::function<void()> run,
                       std::function<bool()> visible) {
    AVMenuItem item = impl::AVMenuItemNew(title.c_str(), name.c_str(), nullptr, false, shortcut,
                                          modifiers, nullptr, nullptr);
    if (run) {
      fileCommands_.push_back(std::make_unique<std::function<void()>>(std::move(run)));
      impl::AVMenuItemSetExecuteProc(
          item, [](void* data) { (*static_cast<std::function<void()>*>(data))(); },
          fileCommands_.back().get());
    }
    if (visible) {
      fileVisible_.push_back(std::make_unique<std::function<bool()>>(std::move(visible)));
      impl::AVMenuItemSetComputeVisibleProc(
          item, [](void* data) -> ASBool { return (*static_cast<std::function<bool()>*>(data))(); },
          fileVisible_.back().get());
    }
    impl::AVMenuAddMenuItem(menu, item, at);
    hostItems_.push_back(item);
    return item;
  };
  add("&Open...", "Open", 'O', kAVModifierControl, impl::AVMenuGetMenuItemIndex(menu, save),
      [this] { OpenChosen(); }, {});
  AVMenuItem saveAs = add("Save &As...", "SaveAs", 'S', kAVModifierControl | kAVModifierShift,
                          impl::AVMenuGetMenuItemIndex(menu, save) + 1, [this] { SaveAs(); }, {});
  add("&Close", "Close", 'W', kAVModifierControl, impl::AVMenuGetMenuItemIndex(menu, saveAs) + 1,
      [this] { CloseActive(); }, {});
  for (std::size_t i = 0; i < RecentFiles::kMost; ++i) {
    recentItems_.push_back(add(
        "-", "QsViewRecent" + std::to_string(i + 1), 0, 0, impl::AVMenuGetMenuItemIndex(menu, exit),
        [this, i] {
          if (i >= recent_.Paths().size()) return;
          const std::string path = recent_.Paths()[i];
          if (!OpenFile(path, nullptr) && !std::filesystem::exists(path)) {
            recent_.Remove(path);
            RefreshRecentItems();
          }
        },
        [this, i] { return i < recent_.Paths().size(); }));
  }
  add("-", "QsViewRecentSep", 0, 0, impl::AVMenuGetMenuItemIndex(menu, exit), {},
      [this] { return !recent_.Paths().empty(); });
  RefreshRecentItems();
}

void Viewer::RefreshRecentItems() {
  for (std::size_t i = 0; i < recentItems_.size(); ++i) {
    std::string title = "&" + std::to_string(i + 1) + " ";
    if (i < recent_.Paths().size()) {
      for (char c : std::filesystem::path(recent_.Paths()[i]).filename().string())
        title += c == '&' ? std::string("&&") : std::string(1, c);
    }
    impl::AVMenuItemSetTitle(recentItems_[i], title.c_str());
  }
  menusStale_ = true;
}

PDDoc Viewer::OpenPdf(const std::string& path, const std::string* password) {
  ASPathName name = qs::host::NewPathName(path);
  PDDoc doc = nullptr;
  try {
    doc = impl::PDDocOpen(name, nullptr, password != nullptr ? password->c_str() : nullptr, true);
  } catch (...) {
    impl::ASFileSysReleasePath(nullptr, name);
    throw;
  }
  impl::ASFileSysReleasePath(nullptr, name);
  return doc;
}

bool Viewer::OpenFile(const std::string& path, const std::string* password) {
  message_.clear();
  PDDoc pdDoc = nullptr;
  std::string given = password != nullptr ? *password : std::string();
  bool asked = password != nullptr;
  for (;;) {
    try {
      pdDoc = OpenPdf(path, asked ? &given : nullptr);
      break;
    } catch (const HostError& e) {
      // A protected document: the person is asked, again after a wrong password.
      if (e.Code() != kPDErrNeedPassword || !options_.script.empty() ||
          !AskDocumentPassword(gtk_, frame_, path, asked, given)) {
        Report(path + ": " + ErrorText(e));
        return false;
      }
      asked = true;
    }
  }
  const bool opened = Guard("opening the document", [&] {
    AVDoc view = nullptr;
    try {
      view = impl::AVDocOpenFromPDDoc(pdDoc, nullptr);
    } catch (...) {
      impl::PDDocRelease(pdDoc);
      throw;
    }
    // The view holds the document now.
    impl::PDDocRelease(pdDoc);
    (void)view;
  });
  // What a person opens is remembered (a script's documents are not).
  if (opened && options_.script.empty() && recent_.Add(path)) RefreshRecentItems();
  AfterAction();
  return opened;
}

void Viewer::OpenChosen() {
  // The chooser starts in the folder of the document shown.
  std::string folder;
  if (doc_ != nullptr && !Untitled(doc_))
    folder = std::filesystem::path(impl::AVDocGetPDDoc(doc_)->path).parent_path().string();
  const std::string path = ChooseFileToOpen(frame_, folder);
  if (!path.empty()) OpenFile(path, nullptr);
}

bool Viewer::Untitled(AVDoc doc) const {
  if (doc == nullptr) return false;
  const PDDocRec& rec = *impl::AVDocGetPDDoc(doc);
  return rec.path.empty() || qs::host::pd::RemovedWhenClosed(rec, rec.path);
}

bool Viewer::Unsaved(AVDoc doc) const {
  return doc != nullptr &&
         (Untitled(doc) || (impl::PDDocGetFlags(impl::AVDocGetPDDoc(doc)) & PDDocNeedsSave) != 0);
}

std::string Viewer::DocumentName(AVDoc doc) const {
  if (doc == nullptr) return {};
  if (Untitled(doc) && !doc->title.empty()) return qs::platform::Utf16ToUtf8(doc->title);
  return std::filesystem::path(impl::AVDocGetPDDoc(doc)->path).filename().string();
}

bool Viewer::SaveAs() {
  message_.clear();
  if (doc_ == nullptr) {
    Report("no document to save");
    return false;
  }
  // A redacted copy is proposed beside the document it was made from.
  std::string proposed;
  if (const auto origin = origins_.find(doc_); origin != origins_.end()) {
    proposed = RedactedCopyName(origin->second);
  } else if (Untitled(doc_)) {
    proposed = RedactedCopyName(options_.document.empty() ? DocumentName(doc_) + ".pdf"
                                                          : options_.document);
  } else {
    proposed = impl::AVDocGetPDDoc(doc_)->path;
  }
  const std::string path = ChooseFileToSave(frame_, proposed);
  if (path.empty()) {
    message_ = "Not saved";
    RefreshStatus();
    return false;
  }
  const bool before = failures_;
  failures_ = false;
  Save(path);
  const bool saved = !failures_;
  failures_ = failures_ || before;
  if (saved && options_.script.empty() && recent_.Add(path)) RefreshRecentItems();
  return saved;
}

int Viewer::ScriptedQuestionAnswer(bool cancel) {
  if (answers_.empty() || answers_.front().size() != 1) return 0;
  const std::string& word = answers_.front()[0];
  const int answer = word == "Yes"                ? IDYES
                     : word == "No"               ? IDNO
                     : cancel && word == "Cancel" ? IDCANCEL
                                                  : 0;
  if (answer != 0) answers_.erase(answers_.begin());
  return answer;
}

int Viewer::AskSaveChanges(AVDoc doc) {
  const std::string question = "Save the changes to \u201c" + DocumentName(doc) +
                               "\u201d before closing?\n\nIf you do not save, they are lost.";
  if (!options_.script.empty()) {
    const int answer = ScriptedQuestionAnswer(true);
    if (answer == 0)
      Report("the script does not answer: " + question.substr(0, question.find('\n')));
    return answer != 0 ? answer : IDCANCEL;
  }
  return MessageBoxA(frame_, question.c_str(), "Quillshade", MB_YESNOCANCEL | MB_ICONWARNING);
}

bool Viewer::CloseActive() {
  FollowActiveDocument();
  if (doc_ == nullptr) return true;
  AVDoc closing = doc_;
  if (Unsaved(closing)) {
    const int answer = AskSaveChanges(closing);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) {
      const bool before = failures_;
      failures_ = false;
      if (Untitled(closing)) {
        if (!SaveAs()) return false;
      } else {
        Save({});
      }
      const bool saved = !failures_;
      failures_ = failures_ || before;
      if (!saved) return false;
    }
  }
  Guard("closing the document", [&] { impl::AVDocClose(closing, true); });
  origins_.erase(closing);
  if (doc_ == closing) {
    doc_ = nullptr;
    pageView_ = nullptr;
  }
  AfterAction();
  return true;
}

// Each open document with changes not saved is asked about in turn (the views over one are
// closed to show it); Cancel keeps it and the rest open.
void Viewer::RequestQuit() {
  for (;;) {
    std::vector<AVDoc> docs;
    impl::AVAppEnumDocs(
        [](AVDoc doc, void* data) -> ASBool {
          static_cast<std::vector<AVDoc>*>(data)->push_back(doc);
          return true;
        },
        &docs);
    if (std::none_of(docs.begin(), docs.end(), [&](AVDoc doc) { return Unsaved(doc); })) break;
    FollowActiveDocument();
    if (doc_ == nullptr || !CloseActive()) return;
  }
  quit_ = 1;
}

// ---- Scripts -------------------------------------------------------------------------

// Opens each dialog the plug-ins offer by name over the main window, writes a PNG of it as
// first shown to the --dialogs folder, names the controls whose text does not fit, and
// closes it as Cancel would. Message boxes its start shows are recorded, not shown.
int Viewer::ShowDialogs() {
  int status = 0;
  std::vector<std::string> names = qs::platform::RegisteredDialogNames();
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    std::fprintf(stderr, "qsview: the plug-ins offer no dialogs\n");
    return 1;
  }
  for (const std::string& name : names) {
    const qs::platform::DialogMaker maker = qs::platform::FindDialogMaker(name);
    if (!maker) continue;
    const std::string path = (std::filesystem::path(options_.dialogs) / (name + ".png")).string();
    std::string problem;
    std::string cramped;
    bool shown = false;
    qs::platform::SetDialogDriver([&](HWND dialog) {
      shown = true;
      gtk_->settle(200);
      if (gtk_->screenshot(dialog, path.c_str()) == 0) problem = "cannot write " + path;
      char text[4096] = {};
      if (gtk_->crampedControls(dialog, text, sizeof text) > 0) cramped = text;
      EndDialog(dialog, IDCANCEL);
    });
    Guard(name.c_str(), [&] {
      std::unique_ptr<CDialog> dialog = maker(frame_);
      if (dialog == nullptr || dialog->DoModal() == -1) problem = "could not be made";
    });
    qs::platform::SetDialogDriver({});
    qs::platform::TakeMessageBoxes();
    if (problem.empty() && !shown) problem = "closed before it was shown";
    if (!problem.empty()) {
      std::fprintf(stderr, "qsview: %s: %s\n", name.c_str(), problem.c_str());
      status = 1;
    } else {
      std::printf("%s: %s\n", name.c_str(), path.c_str());
    }
    if (!cramped.empty()) {
      std::fprintf(stderr, "qsview: %s: controls whose text does not fit:\n%s", name.c_str(),
                   cramped.c_str());
      status = 1;
    }
  }
  std::fflush(stdout);
  return status;
}

void Viewer::Shot(const std::string& what) {
  if (options_.screenshots.empty()) return;
  char name[64];
  std::snprintf(name, sizeof name, "%02d-%s.png", shots_++, what.c_str());
  const std::string path = (std::filesystem::path(options_.screenshots) / name).string();
  if (app_->screenshot(window_, path.c_str()) == 0) Report("cannot write the screenshot " + path);
}

// Picks an item of a list or drop-down in an open window (a modeless palette, say) as a user
// does: by the item's text (leading blanks of an indented item aside); the control is named by
// its id.
void Viewer::Choose(const std::string& title, const std::string& control, const std::string& item) {
  HWND window = FindWindowW(nullptr, qs::platform::Utf8ToUtf16(title).c_str());
  if (window == nullptr) {
    Report("no window \"" + title + "\"");
    return;
  }
  int id = 0;
  const auto [end, error] = std::from_chars(control.data(), control.data() + control.size(), id);
  HWND list = error == std::errc() && end == control.data() + control.size()
                  ? GetDlgItem(window, id)
                  : nullptr;
  if (list == nullptr) {
    Report("\"" + title + "\" has no control " + control);
    return;
  }
  char16_t className[32] = {};
  GetClassNameW(list, className, 32);
  const bool combo = qs::platform::Utf16ToUtf8(className) == "ComboBox";
  const LRESULT count = SendMessageW(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  for (LRESULT index = 0; index < count; ++index) {
    const LRESULT length =
        SendMessageW(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) continue;
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    std::string shown = qs::platform::Utf16ToUtf8(text);
    shown.erase(0, shown.find_first_not_of(" \t"));
    if (shown == item) {
      if (!qs::platform::UserSelectItem(list, static_cast<int>(index)))
        Report("\"" + item + "\" cannot be chosen now");
      AfterAction();
      return;
    }
  }
  Report("control " + control + " of \"" + title + "\" has no item \"" + item + "\"");
}

// Clicks a button of an open window (a modeless wizard, say) as a user does; the button is
// named by its id.
void Viewer::PressButton(const std::string& title, const std::string& control) {
  HWND window = FindWindowW(nullptr, qs::platform::Utf8ToUtf16(title).c_str());
  if (window == nullptr || !IsWindowVisible(window)) {
    Report("no window \"" + title + "\" on the screen");
    return;
  }
  int id = 0;
  const auto [end, error] = std::from_chars(control.data(), control.data() + control.size(), id);
  HWND button = error == std::errc() && end == control.data() + control.size()
                    ? GetDlgItem(window, id)
                    : nullptr;
  if (button == nullptr) {
    Report("\"" + title + "\" has no control " + control);
    return;
  }
  if (!IsWindowEnabled(button)) {
    Report("control " + control + " of \"" + title + "\" is not available now");
    return;
  }
  message_.clear();
  Guard(title.c_str(), [&] {
    if (gtk_->press(button) == 0) SendMessageW(button, BM_CLICK, 0, 0);
  });
  // A window manager raises the window clicked; without one (a private X server) it is
  // shown anew, which puts it over the windows its click made.
  if (IsWindow(window) && IsWindowVisible(window)) {
    ShowWindow(window, SW_HIDE);
    ShowWindow(window, SW_SHOW);
  }
  AfterAction();
}

// A menu of the bar or a submenu, by its title or name.
std::int32_t Viewer::FindMenu(const std::string& title) const {
  for (std::size_t i = 0; i < menuRows_.size(); ++i) {
    const MenuRowView& row = menuRows_[i];
    if ((row.depth == 0 || row.submenu) && (Plain(row.title) == title || row.name == title))
      return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t Viewer::FindItem(const std::string& name) const {
  for (std::size_t i = 0; i < menuRows_.size(); ++i) {
    const MenuRowView& row = menuRows_[i];
    if (row.item != nullptr && !row.submenu && (row.name == name || Plain(row.title) == name))
      return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t Viewer::FindTool(const std::string& name) const {
  for (std::size_t i = 0; i < toolRows_.size(); ++i) {
    const ToolRowView& row = toolRows_[i];
    if (!row.separator && (row.name == name || row.labelText == name || row.helpText == name))
      return static_cast<std::int32_t>(i);
  }
  return -1;
}

// Lets the screen run for `milliseconds`, or until `done` says so.
template <typename Done>
void Viewer::Pump(int milliseconds, Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done() && std::chrono::steady_clock::now() < until) {
    gtk_->settle(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void Viewer::Step(const ScriptStep& step) {
  const std::string& word = step.words.empty() ? std::string() : step.words[0];
  if (step.verb == "menu") {
    Refresh();
    const std::int32_t index = FindMenu(word);
    if (index < 0 || app_->openMenu(window_, index) == 0) Report("no menu \"" + word + "\"");
  } else if (step.verb == "item") {
    // The rows and their states as a menu opening now would show them.
    Guard("the menus", [&] { RefreshMenus(true); });
    const std::int32_t id = FindItem(word);
    if (id < 0) {
      Report("no menu item \"" + word + "\"");
    } else if (app_->activateMenu(window_, id) == 0) {
      app_->openMenu(window_, -1);
      Report("\"" + word + "\" is not available now");
    }
  } else if (step.verb == "button") {
    Refresh();
    const std::int32_t id = FindTool(word);
    if (id < 0 || app_->clickButton(window_, id) == 0)
      Report("no button \"" + word + "\" to click");
  } else if (step.verb == "click" || step.verb == "drag") {
    app_->openMenu(window_, -1);
    const std::vector<int>& n = step.numbers;
    const bool drag = step.verb == "drag";
    if (app_->press(window_, n[0], n[1], drag ? n[2] : n[0], drag ? n[3] : n[1], 0) == 0)
      Report("the page takes no input now");
  } else if (step.verb == "key") {
    static const std::pair<const char*, std::uint32_t> kKeys[] = {
        {"PageDown", kKeyPageDown}, {"PageUp", kKeyPageUp}, {"Home", kKeyHome},
        {"End", kKeyEnd},           {"Escape", kKeyEscape}, {"Return", kKeyReturn}};
    std::uint32_t key = 0;
    std::uint32_t character = 0;
    for (const auto& [name, value] : kKeys)
      if (word == name) key = value;
    if (key == 0 && word.size() == 1) key = character = static_cast<unsigned char>(word[0]);
    if (key == 0) {
      Report("no key \"" + word + "\"");
    } else {
      Key(key, character, 0);
    }
  } else if (step.verb == "page") {
    GoToPage(step.numbers[0]);
  } else if (step.verb == "zoom") {
    if (pageView_ == nullptr) return Report("no document to zoom");
    Guard("zooming", [&] {
      impl::AVPageViewZoomTo(pageView_, static_cast<ASFixed>(step.numbers[0] * 65536.0 / 100));
    });
    Refresh();
  } else if (step.verb == "answer") {
    answers_.push_back(step.words);
  } else if (step.verb == "folder") {
    qs::platform::ScriptCommonDialog(
        qs::platform::CommonDialogKind::kFolder,
        qs::platform::CommonDialogAnswer{
            qs::platform::Utf8ToUtf16(std::filesystem::absolute(word).string()), {}});
  } else if (step.verb == "file") {
    if (step.words[0] != "open" && step.words[0] != "save")
      return Report("file takes open or save");
    qs::platform::ScriptCommonDialog(
        step.words[0] == "open" ? qs::platform::CommonDialogKind::kOpenFile
                                : qs::platform::CommonDialogKind::kSaveFile,
        qs::platform::CommonDialogAnswer{
            qs::platform::Utf8ToUtf16(std::filesystem::absolute(step.words[1]).string()), {}});
  } else if (step.verb == "choosers") {
    if (word != "on" && word != "off") return Report("choosers takes on or off");
    qs::platform::SetCommonDialogsOnScreen(word == "on");
  } else if (step.verb == "press") {
    PressButton(step.words[0], step.words[1]);
  } else if (step.verb == "save") {
    Save(!word.empty() ? word : options_.save);
  } else if (step.verb == "wait") {
    Pump(std::max(0, step.numbers[0]), [] { return false; });
  } else if (step.verb == "choose") {
    Choose(step.words[0], step.words[1], step.words[2]);
  } else if (step.verb == "await") {
    const int before = presses_;
    Pump(30000, [&] { return presses_ != before; });
    if (presses_ == before) Report("nobody clicked in the page area");
  }
  gtk_->settle(50);
}

// ---- The window's callbacks ----------------------------------------------------------

qs::platform::GtkAppCallbacks Viewer::Callbacks(Viewer* viewer) {
  qs::platform::GtkAppCallbacks callbacks{};
  callbacks.data = viewer;
  callbacks.menuActivated = [](void* data, std::int32_t id) {
    static_cast<Viewer*>(data)->PickMenu(id);
  };
  callbacks.menuOpening = [](void* data) {
    auto* v = static_cast<Viewer*>(data);
    v->Guard("the menus", [&] { v->RefreshMenus(true); });
  };
  callbacks.buttonClicked = [](void* data, std::int32_t id) {
    static_cast<Viewer*>(data)->ClickTool(id);
  };
  callbacks.pageResized = [](void* data, std::int32_t width, std::int32_t height) {
    auto* v = static_cast<Viewer*>(data);
    if (v->pageView_ != nullptr)
      v->Guard("sizing the page",
               [&] { qs::host::SetPageViewWindowSize(v->pageView_, width, height); });
  };
  callbacks.pagePaint = [](void* data, unsigned char* pixels, std::int32_t width,
                           std::int32_t height, std::int32_t stride) {
    static_cast<Viewer*>(data)->Paint(pixels, width, height, stride);
  };
  callbacks.pagePress = [](void* data, std::int32_t x, std::int32_t y, std::int32_t endX,
                           std::int32_t endY, std::uint32_t modifiers) {
    static_cast<Viewer*>(data)->Press(x, y, endX, endY, modifiers);
  };
  callbacks.pageMove = [](void* data, std::int32_t x, std::int32_t y, std::uint32_t modifiers) {
    auto* v = static_cast<Viewer*>(data);
    if (v->pageView_ != nullptr)
      v->Guard("the tool", [&] { qs::host::DeliverPointerMove(v->pageView_, x, y, modifiers); });
  };
  callbacks.pageScroll = [](void* data, double dx, double dy) {
    static_cast<Viewer*>(data)->Scroll(dx, dy);
  };
  callbacks.key = [](void* data, std::uint32_t key, std::uint32_t character,
                     std::uint32_t modifiers) -> std::int32_t {
    return static_cast<Viewer*>(data)->Key(key, character, modifiers) ? 1 : 0;
  };
  callbacks.closeRequested = [](void* data) { static_cast<Viewer*>(data)->RequestQuit(); };
  return callbacks;
}

}  // namespace

int RunViewer(const ViewerOptions& options) {
  Viewer viewer(options);
  return viewer.Run();
}

}  // namespace qs::view
