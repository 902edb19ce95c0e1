#include "Viewer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
#include <platform/ImageResources.h>
#include <platform/MessageBox.h>
#include <platform/Unicode.h>
#include <platform/Window.h>

#include "DocumentFiles.h"
#include "MarkSelection.h"
#include "MarkText.h"
#include "Progress.h"
#include "Script.h"
#include "ZoomMemory.h"
#include "as/Files.h"
#include "batch/Commands.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"
#include "runtime/PlugInHost.h"
#include "view/Alerts.h"
#include "view/AnnotHistory.h"
#include "view/OpenFromFile.h"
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
constexpr std::uint32_t kKeyLeft = 0xff51;
constexpr std::uint32_t kKeyUp = 0xff52;
constexpr std::uint32_t kKeyRight = 0xff53;
constexpr std::uint32_t kKeyDown = 0xff54;
constexpr std::uint32_t kKeyDelete = 0xffff;
constexpr std::uint32_t kKeyPadAdd = 0xffab;
constexpr std::uint32_t kKeyPadSubtract = 0xffad;
// How far an arrow key scrolls at the least, in pixels; otherwise a tenth of the view, as
// GTK's scrolled views (and Evince) step.
constexpr int kScrollStep = 48;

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
  void PageViewMoved(AVPageView pageView) override {
    PageChanged(pageView);
    if (pageView == pageView_ && app_ != nullptr && window_ != nullptr) UpdateScrollBars();
  }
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
  void ForgetShown();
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
  std::string ActiveToolTitle() const;
  // Shows the host's cursor of that number over the page (0: the arrow).
  void ShowPointer(ASInt32 cursor);
  void ShowPointerShape(const std::string& shape);
  // With the hand over the selected mark: the pointer shows what a drag does there (resize
  // from a handle, or move); false elsewhere.
  bool PointMark(int x, int y);
  // The tooltip of the mark under the pointer with the hand (empty: none).
  std::string MarkTip(int x, int y);
  // The toolbar as the window shows it (GtkAppTable's describeToolBar).
  std::string ToolBarText() const;
  void ShowAlerts();
  void Paint(unsigned char* pixels, int width, int height, int stride);

  // ---- What the user does ------------------------------------------------------------
  void PickMenu(std::int32_t id);
  void ClickTool(std::int32_t id);
  void Press(int x, int y, int endX, int endY, std::uint32_t modifiers);
  bool Key(std::uint32_t key, std::uint32_t character, std::uint32_t modifiers);
  void Scroll(double dx, double dy);
  void GoToPage(int page);
  void Zoom(double factor);
  // How the zoom follows the window: kept, or fitting the pages' width or the page whole.
  enum class Fit { kNone, kWidth, kPage };
  void SetUpView();
  void ZoomTo(double zoom, Fit fit);
  void ApplyFit();
  void UpdateScrollBars();
  void ScrollBy(int dx, int dy);
  // The window's point of the top-left corner of the page shown (where scripts count from).
  void PageCorner(int& x, int& y);
  void Save(const std::string& path);

  // ---- The File menu's documents (DocumentFiles.h) -----------------------------------
  void MakeFileItems();
  void RefreshRecentItems();
  // Starts opening the file in a view of its own (read beside the window, then shown); the
  // person is asked for its password when it has one and none was given (again after a wrong
  // one).
  void OpenFile(const std::string& path, const std::string* password);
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
      if (ASErrorClassOf(e.Code()) == kASErrClassCancelled) {
        stopped_ = true;
        Report(std::string(doing) + ": stopped before it finished");
      } else {
        Report(std::string(doing) + ": " + ErrorText(e));
      }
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
  Fit fit_ = Fit::kWidth;
  MarkSelection mark_;  // the mark picked with the hand
  // The undo and redo steps of the document's annotations: a step after each user action.
  std::unique_ptr<qs::host::view::AnnotHistory> history_;
  void RecordStep();
  // The side panel of marks: shown or not, and the marks its rows stand for.
  bool marksShown_ = false;
  std::vector<MarkSelection::Listed> panelMarks_;
  std::vector<std::string> panelRows_;  // as listed: the mark, and the text under it
  MarkTexts markTexts_;
  unsigned long panelStamp_ = 0;
  void RefreshMarksPanel(bool force);
  void PickListedMark(std::int32_t index);
  // Before the user's action: what changed since the last one belongs to it.
  void AbsorbStep();
  void UndoStep(bool redo);
  std::string viewedPath_;  // the document whose zoom is kept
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
  std::string status_;   // the status line as last shown
  std::string pointer_;  // the pointer shown over the page (ShowPointer)
  std::string tip_;      // the last tooltip given for a mark
  // While the hand drags the selected mark: where the drag takes it.
  bool dragShown_ = false;
  AVDevRect dragRect_{};
  bool failures_ = false;
  volatile std::int32_t quit_ = 0;
  ProgressStrip progress_;  // long work in the window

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
  // A command the user stopped part way leaves nothing of its work: what was open when it
  // began, to undo it by.
  struct CommandStart {
    AVDoc doc = nullptr;
    std::string path;  // the document's file; empty when it has none
    unsigned long changes = 0;
    bool unsaved = false;
    std::vector<AVDoc> docs;
  };
  bool stopped_ = false;  // the last guarded work ended on the user's Cancel
  std::vector<AVDoc> OpenDocs() const;
  CommandStart BeginCommand();
  void UndoStoppedCommand(const CommandStart& start, const std::string& title);

  // ---- Documents read beside the window (view/OpenFromFile.h) ------------------------
  // A file is read on a thread of its own while the window goes on (its menus, the other
  // documents); the progress strip says so and its Cancel stops the reading. A timer looks
  // at the reading and makes the document once it was read, never inside a command.
  struct Opening {
    std::unique_ptr<qs::host::view::BackgroundOpen> reading;
    bool asked = false;    // a password was given (a wrong one is asked again)
    bool start = false;    // the document named at start: a failure ends qsview
    int stripBegins = -1;  // the progress strip's count of work begun when it was shown
    bool announced = false;
  };
  std::unique_ptr<Opening> opening_;
  // Readings stopped that have not ended yet (qpdf stops at its next read).
  std::vector<std::unique_ptr<qs::host::view::BackgroundOpen>> stopping_;
  UINT_PTR openTimer_ = 0;
  int working_ = 0;     // commands and script steps under way
  int exitStatus_ = 0;  // what qsview ends with (a start document that failed: 1)
  struct Working {
    explicit Working(int& depth) : depth_(depth) { ++depth_; }
    ~Working() { --depth_; }
    int& depth_;
  };
  void StartOpen(const std::string& path, const std::string* password, bool start);
  void WatchOpen();
  void StopOpen(bool quietly);
  void FinishOpen();
  static void OpenTimerTick(HWND, UINT, UINT_PTR, DWORD);
};

// The viewer whose documents are being read (there is one for the process).
Viewer* gReadingViewer = nullptr;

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
  const qs::platform::GtkAppCallbacks callbacks = progress_.Guard(Callbacks(this));
  window_ = app_->open(frame_, title.c_str(), options_.width, options_.height, &callbacks);
  if (window_ == nullptr) {
    std::fprintf(stderr, "qsview: cannot open the window\n");
    return false;
  }
  progress_.Attach(gtk_, window_);
  qs::host::SetProgressView(&progress_);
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
    ASUns32 modifiers;  // with the shortcut
    void (*run)(Viewer&);
  };
  static const Spec kSpecs[] = {
      {"File", "&Save", "Save", 'S', kAVModifierControl,
       [](Viewer& v) { v.Save(v.options_.save); }},
      {"File", "-", "QsViewFileSep", 0, 0, nullptr},
      {"File", "E&xit", "Quit", 'Q', kAVModifierControl, [](Viewer& v) { v.RequestQuit(); }},
      {"View", "&Previous Page", "PrevPage", 0, 0,
       [](Viewer& v) {
         if (v.pageView_ != nullptr)
           v.GoToPage(std::max(1, impl::AVPageViewGetPageNum(v.pageView_)));
       }},
      {"View", "&Next Page", "NextPage", 0, 0,
       [](Viewer& v) {
         if (v.pageView_ != nullptr)
           v.GoToPage(std::min(impl::PDDocGetNumPages(impl::AVDocGetPDDoc(v.doc_)),
                               impl::AVPageViewGetPageNum(v.pageView_) + 2));
       }},
      {"View", "-", "QsViewViewSep", 0, 0, nullptr},
      {"View", "Zoom &In", "ZoomIn", '+', kAVModifierControl, [](Viewer& v) { v.Zoom(1.25); }},
      {"View", "Zoom &Out", "ZoomOut", '-', kAVModifierControl, [](Viewer& v) { v.Zoom(0.8); }},
      {"View", "&Actual Size", "ActualSize", '0', kAVModifierControl, [](Viewer& v) { v.Zoom(0); }},
      {"View", "-", "QsViewMarksSep", 0, 0, nullptr},
      {"View", "&Marks", "ShowHideAnnotManager", 0, 0,
       [](Viewer& v) {
         v.marksShown_ = !v.marksShown_;
         v.RefreshMarksPanel(true);
       }},
      {"Edit", "&Undo", "Undo", 'Z', kAVModifierControl, [](Viewer& v) { v.UndoStep(false); }},
      {"Edit", "&Redo", "Redo", 'Z', kAVModifierControl | kAVModifierShift,
       [](Viewer& v) { v.UndoStep(true); }},
      {"View", "Fit &Width", "FitWidth", 0, 0, [](Viewer& v) { v.ZoomTo(0, Fit::kWidth); }},
      {"View", "Fit &Page", "FitPage", 0, 0, [](Viewer& v) { v.ZoomTo(0, Fit::kPage); }},
  };
  AVMenubar bar = impl::AVAppGetMenubar();
  for (const Spec& spec : kSpecs) {
    AVMenu menu = impl::AVMenubarAcquireMenuByName(bar, spec.menu);
    if (menu == nullptr) continue;
    AVMenuItem item = impl::AVMenuItemNew(spec.title, spec.name, nullptr, false, spec.shortcut,
                                          spec.modifiers, nullptr, nullptr);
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
  // A reading under way stops; each is waited for.
  opening_.reset();
  stopping_.clear();
  if (openTimer_ != 0) KillTimer(nullptr, openTimer_);
  openTimer_ = 0;
  gReadingViewer = nullptr;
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
  qs::host::SetProgressView(nullptr);
  if (app_ != nullptr && window_ != nullptr) app_->close(window_);
  window_ = nullptr;
  if (frame_ != nullptr) DestroyWindow(frame_);
  frame_ = nullptr;
}

int Viewer::Run() {
  // A person at the screen sees the document read beside the window (the strip and its
  // Cancel); a script's or the dialogs' document is read first: a file that cannot be read
  // needs no screen to say so.
  const bool person = options_.script.empty() && options_.dialogs.empty();
  try {
    if (!options_.document.empty() && !person) OpenDocument();
  } catch (const HostError& e) {
    std::fprintf(stderr, "qsview: %s: %s\n", options_.document.c_str(), ErrorText(e).c_str());
    return 1;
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
    if (frame_ != nullptr) DestroyWindow(frame_);
    frame_ = nullptr;
    // Without a screen the document named is still read, so that a bad one is named.
    if (person && !options_.document.empty()) {
      try {
        OpenDocument();
      } catch (const HostError& e) {
        if (e.Code() != kPDErrNeedPassword) {
          std::fprintf(stderr, "qsview: %s: %s\n", options_.document.c_str(), ErrorText(e).c_str());
          return 1;
        }
      }
    }
    if (pdDoc_ != nullptr) impl::PDDocClose(pdDoc_);
    pdDoc_ = nullptr;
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
  SetUpView();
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
    // The scroll bars the document needs take their room first.
    Pump(300, [] { return false; });
    // Where the page area is on the screen, for whoever sends real input.
    std::int32_t x = 0;
    std::int32_t y = 0;
    app_->pageOrigin(window_, &x, &y);
    std::int32_t shotX = 0;
    std::int32_t shotY = 0;
    app_->pageOriginInScreenshot(window_, &shotX, &shotY);
    // Scripts count from the page's top-left corner.
    int cornerX = 0;
    int cornerY = 0;
    PageCorner(cornerX, cornerY);
    x += cornerX, shotX += cornerX;
    y += cornerY, shotY += cornerY;
    std::printf("Page area: %d %d (in screenshots: %d %d)\n", x, y, shotX, shotY);
    // And the toolbar's first button (real input clicks it).
    Refresh();
    std::int32_t buttonX = 0;
    std::int32_t buttonY = 0;
    for (std::size_t i = 0; i < toolRows_.size(); ++i) {
      const ToolRowView& row = toolRows_[i];
      if (row.depth == 0 && !row.separator && !row.flyout && row.enabled &&
          app_->buttonCentre(window_, static_cast<std::int32_t>(i), &buttonX, &buttonY)) {
        std::printf("Button \"%s\": %d %d\n", row.name.c_str(), buttonX, buttonY);
        break;
      }
    }
    std::fflush(stdout);
    // Where Cancel is once long work shows its progress, for whoever sends real input.
    progress_.OnShown([this] {
      std::int32_t cancelX = 0;
      std::int32_t cancelY = 0;
      if (app_->progressCancelPoint(window_, &cancelX, &cancelY) != 0)
        std::printf("Progress: Cancel at %d %d: %s\n", cancelX, cancelY, progress_.Text().c_str());
      std::fflush(stdout);
    });
    Shot("open");
    for (const ScriptStep& step : steps) {
      failures_ = false;
      Step(step);
      // A script's run shows no message box (each takes the script's answer or its default):
      // what they said is printed, as the host's alerts are.
      for (const qs::platform::MessageBoxRecord& box : qs::platform::TakeMessageBoxes())
        std::printf("Message box: %s\n", box.text.c_str());
      std::fflush(stdout);
      if (failures_) {
        std::fprintf(stderr, "qsview: %s: line %d: %s failed\n", options_.script.c_str(), step.line,
                     step.verb.c_str());
        status = 1;
        break;
      }
      Shot(step.verb);
    }
    // What the last step left for once its command was over (the print dialog of the pages
    // a command printed) comes before the run ends, as it would before a person's next key.
    if (status == 0) {
      // A timer set for "at once" is due after the timers' shortest period.
      Pump(2 * USER_TIMER_MINIMUM + 10, [] { return false; });
      Pump(2000, [] {
        MSG message;
        return !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
      });
      if (failures_) status = 1;
    }
    // A document the script opened last is shown before its run ends (and saves).
    if (status == 0 && opening_ != nullptr) {
      Pump(120000, [&] { return opening_ == nullptr; });
      if (failures_) status = 1;
    }
    if (status == 0 && !saved_ && !options_.save.empty()) {
      failures_ = false;
      Save(options_.save);
      if (failures_) status = 1;
    }
    // An answer no dialog took means the run went otherwise than its script says.
    if (status == 0) {
      for (const std::vector<std::string>& buttons : answers_) {
        std::string given;
        for (const std::string& button : buttons) given += (given.empty() ? "" : " ") + button;
        Report("no dialog or question took the script's answer " + given);
      }
      if (qs::platform::ScriptedCommonDialogsLeft() != 0)
        Report("no dialog took the script's file, folder or print answer");
      if (failures_) status = 1;
    }
    qs::host::SetAlertHandler({});
    qs::platform::SetCommonDialogsOnScreen(false);
  } else {
    // A person is at the screen: message boxes, the host's alerts and the choosers are shown
    // and answered.
    qs::platform::SetMessageBoxesOnScreen(true);
    qs::platform::SetCommonDialogsOnScreen(true);
    // A question waits for its answer; a note (a command's summary) shows in the window's
    // message, which the person closes when read.
    qs::host::SetAlertHandler([this](qs::host::AlertKind kind, const std::string& text) {
      if (kind != qs::host::AlertKind::Confirm) return false;
      return MessageBoxA(frame_, text.c_str(), "Quillshade", MB_YESNO | MB_ICONQUESTION) == IDYES;
    });
    if (!options_.document.empty())
      StartOpen(options_.document, options_.passwordGiven ? &options_.password : nullptr, true);
    app_->runUntil(&quit_);
    qs::host::SetAlertHandler({});
    qs::platform::SetCommonDialogsOnScreen(false);
    qs::platform::SetMessageBoxesOnScreen(false);
  }
  Finish();
  return status != 0 ? status : exitStatus_;
}

// ---- What the window shows -----------------------------------------------------------

// What the user did may have changed the document (a tool or a command adds, changes or
// removes marks without telling the view): the page is drawn again, the rest refreshed.
void Viewer::AfterAction() {
  progress_.Reset();
  RecordStep();
  PageChanged(pageView_);
  Refresh();
}

// Lists the document's marks in the side panel when it is shown and the document changed
// since it was last listed (or `force`).
void Viewer::RefreshMarksPanel(bool force) {
  if (app_ == nullptr || window_ == nullptr) return;
  if (!marksShown_ || doc_ == nullptr) {
    panelMarks_.clear();
    panelRows_.clear();
    app_->setMarksPanel(window_, false, nullptr, nullptr, 0);
    return;
  }
  Guard("the marks", [&] {
    PDDoc doc = impl::AVDocGetPDDoc(doc_);
    const unsigned long stamp = doc->cos->changes + 1;
    if (!force && stamp == panelStamp_) return;
    panelStamp_ = stamp;
    panelMarks_ = MarkSelection::ListAll(doc);
    const std::vector<std::string> texts = markTexts_.Of(doc, panelMarks_);
    panelRows_.clear();
    for (std::size_t i = 0; i < panelMarks_.size(); ++i)
      panelRows_.push_back(panelMarks_[i].line +
                           (texts[i].empty() ? "" : "\n\xe2\x80\x9c" + texts[i] + "\xe2\x80\x9d"));
    std::vector<const char*> rows;
    for (const std::string& row : panelRows_) rows.push_back(row.c_str());
    const std::string heading =
        std::to_string(panelMarks_.size()) + (panelMarks_.size() == 1 ? " mark" : " marks");
    app_->setMarksPanel(window_, true, heading.c_str(), rows.data(),
                        static_cast<std::int32_t>(rows.size()));
  });
}

// Goes to the mark of the panel's row and picks it.
void Viewer::PickListedMark(std::int32_t index) {
  if (pageView_ == nullptr || index < 0 || static_cast<std::size_t>(index) >= panelMarks_.size())
    return;
  const MarkSelection::Listed mark = panelMarks_[static_cast<std::size_t>(index)];
  Guard("going to the mark", [&] {
    impl::AVPageViewGoTo(pageView_, mark.page);
    ASFixedRect box{};
    impl::PDAnnotGetRect(mark.annot, &box);
    AVDevRect device{};
    impl::AVPageViewRectToDevice(pageView_, &box, &device);
    impl::AVPageViewScrollToRect(pageView_, &device, false, false, 48);
    mark_.Select(mark.page, mark.annot);
    impl::AVPageViewInvalidateRect(pageView_, nullptr);
  });
  PageChanged(pageView_);
  Refresh();
}

void Viewer::RecordStep() {
  // A plug-in may have closed the document (the workflow does): its steps go with it.
  FollowActiveDocument();
  Guard("the undo steps", [&] {
    if (history_ != nullptr) history_->Record();
  });
}

void Viewer::AbsorbStep() {
  FollowActiveDocument();
  Guard("the undo steps", [&] {
    if (history_ != nullptr) history_->Absorb();
  });
}

// Puts the document's annotations back as they were before the last step (redo: after the
// last step undone).
void Viewer::UndoStep(bool redo) {
  if (history_ == nullptr) return;
  bool done = false;
  Guard(redo ? "redoing" : "undoing", [&] {
    done = redo ? history_->Redo() : history_->Undo();
    if (done && pageView_ != nullptr) impl::AVPageViewInvalidateRect(pageView_, nullptr);
  });
  message_ = done ? (redo ? "Redone" : "Undone") : redo ? "Nothing to redo" : "Nothing to undo";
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
  mark_.Clear();
  history_.reset();
  Guard("the active document", [&] {
    if (doc_ != nullptr) pageView_ = impl::AVDocGetPageView(doc_);
  });
  pageStale_ = true;
  ShowTitle();
  if (app_ != nullptr && window_ != nullptr) {
    SetUpView();
    app_->invalidatePage(window_);
  }
}

// The document shown is closing: its view, marks and undo steps go with it.
void Viewer::ForgetShown() {
  doc_ = nullptr;
  pageView_ = nullptr;
  mark_.Clear();
  history_.reset();
  viewedPath_.clear();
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
  RefreshMarksPanel(false);
  ShowAlerts();
  RefreshStatus();
}

// The alerts since the last look (a command's summary, a note) go to the window's message,
// which the user closes; a question was answered when it was asked.
void Viewer::ShowAlerts() {
  const auto& alerts = qs::host::RecordedAlerts();
  if (alerts.size() < alertsSeen_) alertsSeen_ = 0;
  if (alerts.size() == alertsSeen_) return;
  std::string text;
  for (std::size_t i = alertsSeen_; i < alerts.size(); ++i) {
    if (alerts[i].kind == qs::host::AlertKind::Confirm) continue;
    if (!text.empty()) text += "\n";
    text += alerts[i].text;
  }
  alertsSeen_ = alerts.size();
  if (!text.empty()) app_->showMessage(window_, text.c_str());
}

// The active tool as a person reads it: the title of its pressed-in toolbar button, else the
// tool's own name.
std::string Viewer::ActiveToolTitle() const {
  AVTool tool = impl::AVAppGetActiveTool();
  if (tool == nullptr || tool->GetType == nullptr) return {};
  for (const ToolRowView& row : toolRows_) {
    if (!row.marked || row.separator) continue;
    const std::string title = Plain(!row.labelText.empty() ? row.labelText : row.helpText);
    if (!title.empty()) return title;
  }
  const std::string type = impl::ASAtomGetString(tool->GetType(tool));
  return type == "Hand" ? "Hand Tool" : type;
}

void Viewer::ShowPointer(ASInt32 cursor) {
  // A tool's own cursors are pictures of the system ("cursor-N.svg"); the host's wait cursor
  // is the desktop's.
  constexpr ASInt32 kWaitCursor = 1112;
  std::string shape = cursor == 0 ? "default"
                      : cursor == kWaitCursor
                          ? "wait"
                          : qs::platform::ImageFile("cursor-" + std::to_string(cursor));
  if (shape.empty()) shape = "crosshair";
  ShowPointerShape(shape);
}

void Viewer::ShowPointerShape(const std::string& shape) {
  if (shape == pointer_) return;
  pointer_ = shape;
  app_->setPageCursor(window_, shape.c_str());
  if (!options_.script.empty()) {
    std::printf("Page pointer: %s\n", shape.c_str());
    std::fflush(stdout);
  }
}

bool Viewer::PointMark(int x, int y) {
  if (pageView_ == nullptr || !mark_.Has() ||
      impl::AVAppGetActiveTool() != impl::AVAppGetDefaultTool())
    return false;
  if (const int sides = mark_.HandleAt(pageView_, x, y); sides != 0) {
    ShowPointerShape(MarkSelection::HandleCursor(sides));
    return true;
  }
  if (!mark_.Contains(pageView_, x, y)) return false;
  ShowPointerShape("move");
  return true;
}

std::string Viewer::MarkTip(int x, int y) {
  std::string tip;
  if (pageView_ == nullptr || progress_.Busy() ||
      impl::AVAppGetActiveTool() != impl::AVAppGetDefaultTool())
    return tip;
  Guard("the mark's tooltip", [&] { tip = mark_.TipAt(pageView_, x, y); });
  if (!tip.empty()) tip_ = tip;
  return tip;
}

std::string Viewer::ToolBarText() const {
  std::string text(static_cast<std::size_t>(app_->describeToolBar(window_, nullptr, 0)) + 1, '\0');
  text.resize(static_cast<std::size_t>(app_->describeToolBar(window_, text.data(), text.size())));
  return text;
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
      // GTK names the keys that are not letters or digits ("plus", not "+").
      if (row.shortcut == '+')
        accel += "plus";
      else if (row.shortcut == '-')
        accel += "minus";
      else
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
    // A button shows its icon, with its label where the plug-in gave one; without an icon it
    // shows its label, or its tooltip's text.
    labels.push_back(!row.labelText.empty()  ? row.labelText
                     : !row.helpText.empty() ? row.helpText
                                             : row.name);
  }
  for (std::size_t i = 0; i < toolRows_.size(); ++i) {
    const ToolRowView& row = toolRows_[i];
    rows.push_back(GtkAppToolRow{row.depth, labels[i].c_str(), row.helpText.c_str(),
                                 static_cast<std::int32_t>(i), row.separator, row.flyout,
                                 row.enabled, row.marked, row.iconFile.c_str(),
                                 !row.labelText.empty()});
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
      if (const std::string tool = ActiveToolTitle(); !tool.empty()) text += "   " + tool;
      if (const std::string mark = mark_.Describe(pageView_); !mark.empty())
        text += "   Selected: " + mark;
    }
  });
  // One line: a longer report is on the standard error stream.
  if (!message_.empty()) text += "   " + message_.substr(0, message_.find('\n'));
  status_ = text;
  app_->setStatus(window_, text.c_str());
}

void Viewer::Paint(unsigned char* pixels, int width, int height, int stride) {
  // While work goes on the document is not read: the page shows as last drawn.
  if (progress_.Busy()) {
    for (int row = 0; row < height; ++row) {
      auto* line = reinterpret_cast<std::uint32_t*>(pixels + row * stride);
      std::fill_n(line, width, kBlankPixel);
      if (row < pageHeight_)
        std::copy_n(page_.data() + static_cast<std::size_t>(row) * pageWidth_,
                    std::min(width, pageWidth_), line);
    }
    return;
  }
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
      if (aperture.right != width || aperture.bottom != height) {
        qs::host::SetPageViewWindowSize(pageView_, width, height);
        ApplyFit();
      }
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
  Guard("the selected mark", [&] {
    mark_.DrawHandles(pageView_, pixels, width, height, stride);
    if (dragShown_) MarkSelection::DrawOutline(dragRect_, pixels, width, height, stride);
  });
}

// ---- What the user does --------------------------------------------------------------

void Viewer::PickMenu(std::int32_t id) {
  if (id < 0 || static_cast<std::size_t>(id) >= menuRows_.size()) return;
  const Working working(working_);
  AVMenuItem item = menuRows_[static_cast<std::size_t>(id)].item;
  const std::string title = Plain(menuRows_[static_cast<std::size_t>(id)].title);
  message_.clear();
  AbsorbStep();
  const CommandStart start = BeginCommand();
  Guard(title.c_str(), [&] {
    if (qs::host::RunMenuItem(item) == qs::host::MenuRunResult::kDisabled)
      Report("\"" + title + "\" is not available now");
  });
  if (stopped_) UndoStoppedCommand(start, title);
  AfterAction();
}

void Viewer::ClickTool(std::int32_t id) {
  if (id < 0 || static_cast<std::size_t>(id) >= toolRows_.size()) return;
  const Working working(working_);
  const ToolRowView row = toolRows_[static_cast<std::size_t>(id)];
  message_.clear();
  AbsorbStep();
  const CommandStart start = BeginCommand();
  const std::string title = row.helpText.empty() ? row.name : row.helpText;
  Guard(title.c_str(), [&] { qs::host::RunToolButton(row.button); });
  if (stopped_) UndoStoppedCommand(start, title);
  AfterAction();
}

std::vector<AVDoc> Viewer::OpenDocs() const {
  std::vector<AVDoc> docs;
  impl::AVAppEnumDocs(
      [](AVDoc doc, void* data) -> ASBool {
        static_cast<std::vector<AVDoc>*>(data)->push_back(doc);
        return true;
      },
      &docs);
  return docs;
}

Viewer::CommandStart Viewer::BeginCommand() {
  stopped_ = false;
  CommandStart start;
  Guard("the open documents", [&] {
    FollowActiveDocument();
    start.docs = OpenDocs();
    start.doc = doc_;
    if (doc_ == nullptr) return;
    PDDoc pdDoc = impl::AVDocGetPDDoc(doc_);
    start.changes = pdDoc->cos->changes;
    start.unsaved = Unsaved(doc_);
    if (!Untitled(doc_)) start.path = pdDoc->path;
  });
  return start;
}

// The command was stopped part way (Cancel): a document it opened (a redacted copy half
// made) is closed unsaved, and the document it changed is shown again as its file holds it,
// so that nothing half done is shown or can be saved over the document's file.
void Viewer::UndoStoppedCommand(const CommandStart& start, const std::string& title) {
  stopped_ = false;
  std::string outcome = " was stopped: nothing was changed";
  Guard("undoing the stopped work", [&] {
    bool startOpen = false;
    for (AVDoc doc : OpenDocs()) {
      if (doc == start.doc) startOpen = true;
      if (std::find(start.docs.begin(), start.docs.end(), doc) != start.docs.end()) continue;
      origins_.erase(doc);
      if (doc == doc_) ForgetShown();
      impl::AVDocClose(doc, true);
    }
    if (!startOpen || impl::AVDocGetPDDoc(start.doc)->cos->changes == start.changes) return;
    // Changed part way: what it was before the command is its file, when it has one and
    // was saved; otherwise it cannot be shown again and the changes stay, marked unsaved.
    if (start.path.empty()) {
      outcome = " was stopped part way: its changes so far stay (not saved)";
      return;
    }
    origins_.erase(start.doc);
    if (start.doc == doc_) ForgetShown();
    impl::AVDocClose(start.doc, true);
    outcome = start.unsaved ? " was stopped: the document is shown as last saved (the changes "
                              "not saved before it are gone)"
                            : " was stopped: the document is as it was";
    OpenFile(start.path, options_.passwordGiven ? &options_.password : nullptr);
  });
  FollowActiveDocument();
  message_ = title + outcome;
  std::fprintf(stderr, "qsview: %s\n", message_.c_str());
  RefreshStatus();
}

void Viewer::Press(int x, int y, int endX, int endY, std::uint32_t modifiers) {
  if (pageView_ == nullptr) return;
  const Working working(working_);
  ++presses_;
  dragShown_ = false;
  message_.clear();
  AbsorbStep();
  Guard("the tool", [&] {
    // The hand picks a mark with a click, resizes the one picked by dragging a handle and
    // moves it by dragging it; elsewhere it moves the pages.
    if (impl::AVAppGetActiveTool() == impl::AVAppGetDefaultTool()) {
      qs::host::ShowPageAt(pageView_, y);
      if (x == endX && y == endY) {
        mark_.SelectAt(pageView_, x, y);
        impl::AVPageViewInvalidateRect(pageView_, nullptr);
      } else if (const int sides = mark_.HandleAt(pageView_, x, y); sides != 0) {
        mark_.ResizeBy(pageView_, sides, endX - x, endY - y);
      } else if (mark_.Contains(pageView_, x, y)) {
        mark_.MoveBy(pageView_, endX - x, endY - y);
      } else {
        ScrollBy(x - endX, y - endY);
      }
      return;
    }
    const bool handled = qs::host::DeliverPointerPress(pageView_, x, y, endX, endY, modifiers, 1);
    if (!handled && (x != endX || y != endY)) ScrollBy(x - endX, y - endY);
  });
  AfterAction();
}

bool Viewer::Key(std::uint32_t key, std::uint32_t character, std::uint32_t modifiers) {
  const Working working(working_);
  bool used = false;
  AbsorbStep();
  Guard("the key", [&] {
    // Zooming: Ctrl with plus (or equals, on the same key), minus and 0 (the real size).
    if (pageView_ != nullptr && (modifiers & kAVModifierControl) != 0) {
      const double factor = key == kKeyPadAdd || character == '+' || character == '=' ? 1.25
                            : key == kKeyPadSubtract || character == '-'              ? 0.8
                            : character == '0'                                        ? 0
                                                                                      : -1;
      if (factor >= 0) {
        Zoom(factor);
        used = true;
        return;
      }
    }
    // Redo: Ctrl+Shift+Z (and Ctrl+Y).
    if ((modifiers & kAVModifierControl) != 0 &&
        (((modifiers & kAVModifierShift) != 0 && (character == 'z' || character == 'Z')) ||
         character == 'y' || character == 'Y')) {
      UndoStep(true);
      used = true;
      return;
    }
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
    if (key == kKeyDelete && mark_.Has()) {
      mark_.Delete(pageView_);
      used = true;
      return;
    }
    if (key == kKeyEscape && mark_.Has()) {
      mark_.Clear();
      impl::AVPageViewInvalidateRect(pageView_, nullptr);
      used = true;
      return;
    }
    const ASInt32 count = impl::PDDocGetNumPages(impl::AVDocGetPDDoc(doc_));
    AVDevRect window{};
    impl::AVPageViewGetAperture(pageView_, &window);
    // A screenful less a little, so that a line cut at the bottom shows again at the top.
    const int screenful = std::max(kScrollStep, window.bottom - window.top - kScrollStep);
    const int down = std::max(kScrollStep, (window.bottom - window.top) / 10);
    const int across = std::max(kScrollStep, (window.right - window.left) / 10);
    used = true;
    switch (key) {
      case kKeyPageDown:
        ScrollBy(0, screenful);
        break;
      case kKeyPageUp:
        ScrollBy(0, -screenful);
        break;
      case kKeyDown:
        ScrollBy(0, down);
        break;
      case kKeyUp:
        ScrollBy(0, -down);
        break;
      case kKeyRight:
        ScrollBy(across, 0);
        break;
      case kKeyLeft:
        ScrollBy(-across, 0);
        break;
      case kKeyHome:
        impl::AVPageViewGoTo(pageView_, 0);
        break;
      case kKeyEnd:
        impl::AVPageViewGoTo(pageView_, count - 1);
        ScrollBy(0, 1 << 30);
        break;
      default:
        used = false;
        break;
    }
  });
  RecordStep();
  Refresh();
  return used;
}

void Viewer::Scroll(double dx, double dy) {
  if (pageView_ == nullptr) return;
  Guard("scrolling", [&] {
    AVDevCoord x = 0;
    AVDevCoord y = 0;
    qs::host::GetPageViewScroll(pageView_, x, y);
    // A notch of the wheel goes as far as in GTK's scrolled windows (other viewers' pages
    // among them): the window's extent to the power 2/3, a tenth of a tall window or so.
    AVDevRect window{};
    impl::AVPageViewGetAperture(pageView_, &window);
    const auto notch = [](AVDevCoord extent) {
      return std::pow(static_cast<double>(std::max<AVDevCoord>(extent, 1)), 2.0 / 3.0);
    };
    qs::host::ScrollPageView(
        pageView_, x + static_cast<AVDevCoord>(std::lround(dx * notch(window.right - window.left))),
        y + static_cast<AVDevCoord>(std::lround(dy * notch(window.bottom - window.top))));
  });
  RefreshStatus();
}

void Viewer::GoToPage(int page) {
  if (pageView_ == nullptr) return;
  Guard("going to the page", [&] { impl::AVPageViewGoTo(pageView_, page - 1); });
  Refresh();
}

void Viewer::Zoom(double factor) {
  if (pageView_ == nullptr) return;
  const double now = impl::AVPageViewGetZoom(pageView_) / 65536.0;
  ZoomTo(factor <= 0 ? 1.0 : std::clamp(now * factor, 0.1, 16.0), Fit::kNone);
}

// A document shown anew: its pages one under the other, at the screen's real size, at the
// zoom it was left at (or as --zoom says, or fitting the width).
void Viewer::SetUpView() {
  if (pageView_ == nullptr) return;
  const std::string path = impl::AVDocGetPDDoc(doc_)->path;
  if (!viewedPath_.empty() && path == viewedPath_) return;
  viewedPath_ = path;
  Guard("the undo steps", [&] {
    history_ = std::make_unique<qs::host::view::AnnotHistory>(impl::AVDocGetPDDoc(doc_));
  });
  Guard("showing the document", [&] {
    qs::host::SetPageViewContinuous(pageView_, true);
    const double dpi = options_.resolution > 0 ? options_.resolution : app_->resolution(window_);
    qs::host::SetPageViewResolution(pageView_, std::clamp(dpi, 36.0, 480.0) / 72);
  });
  std::string zoom = !options_.zoom.empty() ? options_.zoom : ZoomMemory::Recall(path);
  if (zoom == "page") {
    ZoomTo(0, Fit::kPage);
  } else if (const double percent = std::atof(zoom.c_str()); percent >= 1 && percent <= 6400) {
    ZoomTo(percent / 100, Fit::kNone);
  } else {
    ZoomTo(0, Fit::kWidth);
  }
  Guard("showing the document", [&] { impl::AVPageViewGoTo(pageView_, 0); });
}

// Zooms to `zoom` (kNone) or to fit; the document keeps it for next time.
void Viewer::ZoomTo(double zoom, Fit fit) {
  if (pageView_ == nullptr) return;
  fit_ = fit;
  if (fit != Fit::kNone) {
    ApplyFit();
  } else {
    Guard("zooming",
          [&] { impl::AVPageViewZoomTo(pageView_, static_cast<ASFixed>(zoom * 65536.0 + 0.5)); });
  }
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.6g",
                impl::AVPageViewGetZoom(pageView_) * 100.0 / 65536.0);
  ZoomMemory::Keep(viewedPath_, fit == Fit::kWidth  ? "width"
                                : fit == Fit::kPage ? "page"
                                                    : std::string(percent));
  Refresh();
}

void Viewer::ApplyFit() {
  if (pageView_ == nullptr || fit_ == Fit::kNone) return;
  Guard("zooming", [&] {
    impl::AVPageViewZoomTo(pageView_, qs::host::PageViewFitZoom(pageView_, fit_ == Fit::kPage));
  });
  RefreshStatus();
}

void Viewer::UpdateScrollBars() {
  Guard("the scroll bars", [&] {
    AVDevCoord x = 0, y = 0, width = 0, height = 0;
    qs::host::GetPageViewScroll(pageView_, x, y);
    qs::host::GetPageViewExtent(pageView_, width, height);
    app_->setScroll(window_, x, y, width, height);
  });
}

void Viewer::ScrollBy(int dx, int dy) {
  AVDevCoord x = 0;
  AVDevCoord y = 0;
  qs::host::GetPageViewScroll(pageView_, x, y);
  qs::host::ScrollPageView(pageView_, x + dx, y + dy);
}

void Viewer::PageCorner(int& x, int& y) {
  x = y = 0;
  if (pageView_ == nullptr) return;
  Guard("the page", [&] {
    ASFixedRect box{};
    impl::PDPageGetCropBox(impl::AVPageViewGetPage(pageView_), &box);
    AVDevRect device{};
    impl::AVPageViewRectToDevice(pageView_, &box, &device);
    x = device.left;
    y = device.top;
  });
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
          OpenFile(path, nullptr);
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

void Viewer::OpenFile(const std::string& path, const std::string* password) {
  message_.clear();
  StartOpen(path, password, false);
}

// Starts reading the file beside the window; a reading under way is stopped first (the
// person asked for another file).
void Viewer::StartOpen(const std::string& path, const std::string* password, bool start) {
  if (opening_ != nullptr) StopOpen(true);
  auto opening = std::make_unique<Opening>();
  opening->asked = password != nullptr;
  opening->start = start;
  opening->reading = std::make_unique<qs::host::view::BackgroundOpen>(
      path, password != nullptr ? std::optional<std::string>(*password) : std::nullopt);
  opening_ = std::move(opening);
  gReadingViewer = this;
  if (openTimer_ == 0) openTimer_ = SetTimer(nullptr, 0, 50, &Viewer::OpenTimerTick);
  if (!options_.script.empty()) {
    std::printf("Opening: %s\n", path.c_str());
    std::fflush(stdout);
  }
  WatchOpen();
}

void Viewer::OpenTimerTick(HWND, UINT, UINT_PTR, DWORD) {
  if (gReadingViewer != nullptr) gReadingViewer->WatchOpen();
}

// The timer's look at the reading: the strip shown (again, after a command took it), Cancel
// answered, the document made once read. Never inside a command or a step, nor inside
// itself (a password prompt runs the loop).
void Viewer::WatchOpen() {
  std::erase_if(stopping_, [](const auto& reading) { return reading->Done(); });
  if (opening_ == nullptr) {
    if (stopping_.empty() && openTimer_ != 0) {
      KillTimer(nullptr, openTimer_);
      openTimer_ = 0;
    }
    return;
  }
  if (working_ > 0 || progress_.Busy() || app_ == nullptr || window_ == nullptr) return;
  const Working working(working_);
  if (opening_->stripBegins != progress_.Begins()) {
    opening_->stripBegins = progress_.Begins();
    opening_->announced = false;
    const std::string text =
        "Opening " + std::filesystem::path(opening_->reading->Path()).filename().string() + "...";
    app_->progressBeginAside(window_, text.c_str());
    // Drawn before Cancel's place is told.
    gtk_->settle(100);
  }
  if (app_->progressCancelled(window_) != 0) return StopOpen(false);
  if (!opening_->announced && !options_.script.empty()) {
    // Where Cancel is, for whoever sends real input.
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (app_->progressCancelPoint(window_, &x, &y) != 0) {
      opening_->announced = true;
      std::printf("Progress: Cancel at %d %d: Opening %s\n", x, y,
                  std::filesystem::path(opening_->reading->Path()).filename().string().c_str());
      std::fflush(stdout);
    }
  }
  if (!opening_->reading->Done()) {
    app_->progressUpdate(window_, -1, nullptr);
    return;
  }
  FinishOpen();
}

// Stops the reading under way: the strip goes, and the reading ends on its own (its thread
// is waited for once it has).
void Viewer::StopOpen(bool quietly) {
  if (opening_ == nullptr) return;
  const std::string name = std::filesystem::path(opening_->reading->Path()).filename().string();
  opening_->reading->Stop();
  stopping_.push_back(std::move(opening_->reading));
  opening_.reset();
  if (app_ != nullptr && window_ != nullptr && !progress_.Busy()) app_->progressEnd(window_);
  if (quietly) return;
  ShowTitle();
  message_ = "Opening " + name + " was stopped";
  std::fprintf(stderr, "qsview: %s\n", message_.c_str());
  std::fflush(stderr);
  RefreshStatus();
}

// The file was read (or failed): its document is shown, or the reason said; a protected one
// asks for its password (again after a wrong one) and is read again with it.
void Viewer::FinishOpen() {
  const std::unique_ptr<Opening> done = std::move(opening_);
  app_->progressEnd(window_);
  const std::string path = done->reading->Path();
  PDDoc pdDoc = nullptr;
  try {
    pdDoc = done->reading->Take();
  } catch (const HostError& e) {
    std::string given;
    if (e.Code() == kPDErrNeedPassword && options_.script.empty() &&
        AskDocumentPassword(gtk_, frame_, path, done->asked, given))
      return StartOpen(path, &given, done->start);
    if (e.Code() != kPDErrNeedPassword || !done->start) Report(path + ": " + ErrorText(e));
    // The document named at start that cannot be read ends the run, as before a window.
    if (done->start && e.Code() != kPDErrNeedPassword) {
      exitStatus_ = 1;
      quit_ = 1;
    }
    // A recent file that is gone leaves the list.
    std::error_code missing;
    if (!std::filesystem::exists(path, missing) && recent_.Remove(path)) RefreshRecentItems();
    ShowTitle();
    Refresh();
    return;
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
  if (opened && !options_.script.empty()) {
    std::printf("Opened: %s\n", path.c_str());
    std::fflush(stdout);
  }
  AfterAction();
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
  if (answers_.empty()) return 0;
  const std::vector<std::string> buttons = answers_.front();
  answers_.erase(answers_.begin());
  const std::string& word = buttons.front();
  const int answer = buttons.size() != 1          ? 0
                     : word == "Yes"              ? IDYES
                     : word == "No"               ? IDNO
                     : cancel && word == "Cancel" ? IDCANCEL
                                                  : 0;
  if (answer != 0) return answer;
  // An answer meant for another dialog would otherwise count as "no" here and leave the
  // script out of step with the window: the run fails.
  std::string given;
  for (const std::string& button : buttons) given += (given.empty() ? "" : " ") + button;
  Report("the question's buttons are Yes, No" + std::string(cancel ? " and Cancel" : "") +
         ", not the script's answer " + given);
  return cancel ? IDCANCEL : IDNO;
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
  if (doc_ == closing) ForgetShown();
  AfterAction();
  return true;
}

// Each open document with changes not saved is asked about in turn (the views over one are
// closed to show it); Cancel keeps it and the rest open.
void Viewer::RequestQuit() {
  const Working working(working_);
  for (;;) {
    const std::vector<AVDoc> docs = OpenDocs();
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
  // A document being read is made between steps and while one waits, never inside one.
  std::optional<Working> working;
  if (step.verb != "wait" && step.verb != "await") working.emplace(working_);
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
    // Pixels from the top-left corner of the page shown.
    int x = 0;
    int y = 0;
    PageCorner(x, y);
    const std::vector<int>& n = step.numbers;
    const bool drag = step.verb == "drag";
    if (app_->press(window_, x + n[0], y + n[1], x + (drag ? n[2] : n[0]), y + (drag ? n[3] : n[1]),
                    0) == 0)
      Report("the page takes no input now");
  } else if (step.verb == "key") {
    static const std::pair<const char*, std::uint32_t> kKeys[] = {{"PageDown", kKeyPageDown},
                                                                  {"PageUp", kKeyPageUp},
                                                                  {"Home", kKeyHome},
                                                                  {"End", kKeyEnd},
                                                                  {"Escape", kKeyEscape},
                                                                  {"Return", kKeyReturn},
                                                                  {"Up", kKeyUp},
                                                                  {"Down", kKeyDown},
                                                                  {"Left", kKeyLeft},
                                                                  {"Right", kKeyRight},
                                                                  {"Delete", kKeyDelete}};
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
    // As the menu's zoom does: the window stops fitting the page's width, or the next
    // refresh would fit it again.
    ZoomTo(step.numbers[0] / 100.0, Fit::kNone);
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
  } else if (step.verb == "print") {
    // The next print dialog prints to that PDF file, or is cancelled.
    if (word == "cancel") {
      qs::platform::ScriptCommonDialog(qs::platform::CommonDialogKind::kPrint, std::nullopt);
    } else {
      qs::platform::CommonDialogAnswer answer;
      answer.path = qs::platform::Utf8ToUtf16(std::filesystem::absolute(word).string());
      qs::platform::ScriptCommonDialog(qs::platform::CommonDialogKind::kPrint, answer);
    }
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
  } else if (step.verb == "await" && word == "change") {
    // What a person does next changes the status line (the page, the zoom, a mark).
    const std::string before = status_;
    Pump(30000, [&] { return status_ != before; });
    if (status_ == before) Report("the status line did not change");
  } else if (step.verb == "await" && word == "status") {
    const std::string wanted = step.words.size() > 1 ? step.words[1] : std::string();
    Pump(30000, [&] { return status_.find(wanted) != std::string::npos; });
    if (status_.find(wanted) == std::string::npos)
      Report("the status line never showed \"" + wanted + "\" (it shows \"" + status_ + "\")");
  } else if (step.verb == "await" && word == "tooltip") {
    // Someone holds the pointer over a mark until its tooltip (with that text) shows.
    const std::string wanted = step.words.size() > 1 ? step.words[1] : std::string();
    tip_.clear();
    Pump(30000, [&] { return !tip_.empty() && tip_.find(wanted) != std::string::npos; });
    if (tip_.empty() || tip_.find(wanted) == std::string::npos)
      Report("no mark's tooltip showed \"" + wanted + "\"");
    std::printf("Tooltip: %s\n", tip_.c_str());
    std::fflush(stdout);
  } else if (step.verb == "await" && word == "open") {
    // The document being read is shown, or its reading failed or was stopped.
    Pump(120000, [&] { return opening_ == nullptr; });
    if (opening_ != nullptr) Report("the document is still being read");
  } else if (step.verb == "await" && word == "overflow") {
    Pump(30000, [&] { return ToolBarText().find("menu\topen") != std::string::npos; });
    if (ToolBarText().find("menu\topen") == std::string::npos)
      Report("nobody opened the toolbar's overflow menu");
  } else if (step.verb == "await") {
    const int before = presses_;
    Pump(30000, [&] { return presses_ != before; });
    if (presses_ == before) Report("nobody clicked in the page area");
  } else if (step.verb == "marks") {
    // The side panel's rows as listed, a line each (a row's text after a tab).
    for (std::string row : panelRows_) {
      std::replace(row.begin(), row.end(), '\n', '\t');
      std::printf("Marks panel: %s\n", row.c_str());
    }
    std::fflush(stdout);
  } else if (step.verb == "toolbar") {
    // The toolbar as shown, and where its overflow button is, for whoever sends real input.
    const std::string text = ToolBarText();
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      std::printf("Toolbar: %s\n", text.substr(at, end - at).c_str());
      at = end == std::string::npos ? text.size() : end + 1;
    }
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (app_->toolBarOverflowPoint(window_, &x, &y) != 0)
      std::printf("Toolbar overflow button: %d %d\n", x, y);
    std::fflush(stdout);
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
      v->Guard("sizing the page", [&] {
        qs::host::SetPageViewWindowSize(v->pageView_, width, height);
        v->ApplyFit();
      });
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
      v->Guard("the tool", [&] {
        if (v->PointMark(x, y)) return;
        const bool shaped = qs::host::DeliverPointerMove(v->pageView_, x, y, modifiers);
        v->ShowPointer(shaped ? qs::host::batch::CursorNumber(impl::AVSysGetCursor()) : 0);
      });
  };
  callbacks.pageScroll = [](void* data, double dx, double dy) {
    static_cast<Viewer*>(data)->Scroll(dx, dy);
  };
  callbacks.key = [](void* data, std::uint32_t key, std::uint32_t character,
                     std::uint32_t modifiers) -> std::int32_t {
    return static_cast<Viewer*>(data)->Key(key, character, modifiers) ? 1 : 0;
  };
  callbacks.closeRequested = [](void* data) { static_cast<Viewer*>(data)->RequestQuit(); };
  callbacks.pageScrollTo = [](void* data, std::int32_t x, std::int32_t y) {
    auto* v = static_cast<Viewer*>(data);
    if (v->pageView_ != nullptr)
      v->Guard("scrolling", [&] { qs::host::ScrollPageView(v->pageView_, x, y); });
    v->RefreshStatus();
  };
  callbacks.markPicked = [](void* data, std::int32_t index) {
    static_cast<Viewer*>(data)->PickListedMark(index);
  };
  callbacks.pageZoom = [](void* data, double steps) {
    if (steps != 0) static_cast<Viewer*>(data)->Zoom(std::pow(1.1, -steps));
  };
  callbacks.pageDrag = [](void* data, std::int32_t x, std::int32_t y, std::int32_t endX,
                          std::int32_t endY) -> std::int32_t {
    auto* v = static_cast<Viewer*>(data);
    v->dragShown_ = false;
    if (v->pageView_ != nullptr && impl::AVAppGetActiveTool() == impl::AVAppGetDefaultTool())
      v->Guard("the selected mark", [&] {
        v->dragShown_ = v->mark_.DragPreview(v->pageView_, x, y, endX, endY, v->dragRect_);
      });
    return v->dragShown_ ? 1 : 0;
  };
  callbacks.pageTooltip = [](void* data, std::int32_t x, std::int32_t y, char* out,
                             std::size_t outSize) -> std::int32_t {
    const std::string tip = static_cast<Viewer*>(data)->MarkTip(x, y);
    if (out != nullptr && outSize > 0) {
      const std::size_t n = std::min(tip.size(), outSize - 1);
      std::memcpy(out, tip.data(), n);
      out[n] = '\0';
    }
    return static_cast<std::int32_t>(tip.size());
  };
  return callbacks;
}

}  // namespace

int RunViewer(const ViewerOptions& options) {
  Viewer viewer(options);
  return viewer.Run();
}

}  // namespace qs::view
