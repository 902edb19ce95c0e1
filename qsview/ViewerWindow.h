#pragma once
// The viewer's window of documents, shared by the files that make it: Viewer.cpp (start
// and end), ViewerDisplay.cpp (what the window shows), ViewerInput.cpp (what the user does and
// the window's callbacks), ViewerDocuments.cpp (the File menu's documents),
// ViewerScript.cpp (scripts and the dialogs' pictures), ViewerPages.cpp (the page box) and
// ViewerResults.cpp (the result bar).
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
#include <set>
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
namespace qs::view::detail {

using qs::host::MenuRowView;
using qs::host::ToolRowView;
using qs::platform::GtkAppMenuRow;
using qs::platform::GtkAppToolRow;
namespace impl = qs::host::impl;

// X11 key symbols of the keys the viewer and its scripts name.
inline constexpr std::uint32_t kKeyPageUp = 0xff55;
inline constexpr std::uint32_t kKeyPageDown = 0xff56;
inline constexpr std::uint32_t kKeyHome = 0xff50;
inline constexpr std::uint32_t kKeyEnd = 0xff57;
inline constexpr std::uint32_t kKeyEscape = 0xff1b;
inline constexpr std::uint32_t kKeyReturn = 0xff0d;
inline constexpr std::uint32_t kKeyLeft = 0xff51;
inline constexpr std::uint32_t kKeyUp = 0xff52;
inline constexpr std::uint32_t kKeyRight = 0xff53;
inline constexpr std::uint32_t kKeyDown = 0xff54;
inline constexpr std::uint32_t kKeyDelete = 0xffff;
inline constexpr std::uint32_t kKeyTab = 0xff09;
inline constexpr std::uint32_t kKeyLeftTab = 0xfe20;  // Tab with Shift
inline constexpr std::uint32_t kKeyPadAdd = 0xffab;
inline constexpr std::uint32_t kKeyPadSubtract = 0xffad;
// How far an arrow key scrolls at the least, in pixels; otherwise a tenth of the view, as
// GTK's scrolled views (and Evince) step.
inline constexpr int kScrollStep = 48;

// The neutral colour of a page area that could not be drawn.
inline constexpr std::uint32_t kBlankPixel = 0xff808080;

std::string ErrorText(const HostError& e);

// A menu title or an item's title as a person reads it: without the access-key marks and
// the dots of an item that opens a dialog.
std::string Plain(const std::string& title);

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
  void DocumentClosing(AVDoc doc) override;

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
  // A note told outside the window's own work (a timer's, as printing's) is shown once the
  // host has it.
  void ShowAlertsLater();
  static void AlertsTimerTick(HWND, UINT, UINT_PTR, DWORD);
  UINT_PTR alertsTimer_ = 0;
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
  // A document with changes not saved is about to close: the person says whether to save
  // (done here), discard or keep them; false when it stays open.
  bool SettleChanges(AVDoc doc);
  // The host asks before a plug-in closes a document (the workflow does): as SettleChanges
  // when someone can answer (a person at the screen, or a script's answer waiting).
  bool AllowPlugInClose(AVDoc doc);
  bool choosersOn_ = false;  // a script's `choosers on`: a person answers what it does not
  int questionsAnswered_ = 0;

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
  int RunScript(const std::vector<ScriptStep>& steps);
  int ShowDialogs();
  void Step(const ScriptStep& step);
  template <typename Done>
  void Pump(int milliseconds, Done done);
  void Shot(const std::string& what);
  void Choose(const std::string& window, const std::string& control, const std::string& item);
  void PressButton(const std::string& window, const std::string& control);
  void Locate(const std::string& window, const std::string& control);
  void SayPageArea();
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
  // The side panel of marks: shown or not, and the marks its rows stand for, listed once a
  // command or a step of the user's changed them (never while a pass adds them). The texts
  // under the marks are found after the rows are shown, a few pages at a time between the
  // window's other work (PanelTextsTick), so that a pass leaving thousands of marks is not
  // slowed by the open panel; a script's `marks` waits for them all.
  bool marksShown_ = false;
  std::vector<MarkSelection::Listed> panelMarks_;
  std::vector<std::string> panelRows_;  // as listed: the mark, and the text under it
  MarkTexts markTexts_;
  PDDoc panelDoc_ = nullptr;  // the document listed, at its count of changes + 1
  unsigned long panelStamp_ = 0;
  // The row shown picked (the mark picked on the page; -1 none); kPanelPickUnknown once the
  // rows were listed anew.
  static constexpr std::int32_t kPanelPickUnknown = -2;
  std::int32_t panelPicked_ = kPanelPickUnknown;
  UINT_PTR panelTimer_ = 0;
  void RefreshMarksPanel(bool force);
  void ShowPanelRows();
  void ShowPanelPick();
  void FindAllPanelTexts();
  void StopPanelTexts();
  static void PanelTextsTick(HWND, UINT, UINT_PTR, DWORD);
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
    std::size_t alerts = 0;  // the host's alerts recorded before it
  };
  bool stopped_ = false;  // the last guarded work ended on the user's Cancel
  std::vector<AVDoc> OpenDocs() const;
  CommandStart BeginCommand();
  void UndoStoppedCommand(const CommandStart& start, const std::string& title);

  // ---- The plug-ins' own windows ------------------------------------------------------
  // What the user does in a plug-in's modeless window (the workflow's wizard, the area tool's
  // palette) is a command of the window's: the undo steps and the result bar take it as one,
  // and the window follows what it did to the documents (one it opened or closed, one it
  // changed while another was shown). Refused while other work goes on, so that nothing runs
  // inside it.
  static std::int32_t PlugInWindowInput(void* data, HWND control, std::int32_t begin);
  struct WindowCommand {
    CommandStart start;
    std::map<AVDoc, unsigned long> changes;  // each open document's count of changes before
  };
  std::unique_ptr<WindowCommand> windowCommand_;
  bool scriptPress_ = false;  // a script's step presses a button of such a window
  void BeginWindowCommand();
  void EndWindowCommand();

  // ---- The result bar (ViewerResults.cpp) --------------------------------------------
  // The message under the pages says what the last command gave (a mark-up's count, a
  // redaction's summary) for the document shown: each open document keeps its own, a command
  // that changes a document replaces it (with what it said, or nothing), and Undo, Redo and a
  // stopped command replace it too. Alerts given outside a command (the workflow's wizard) are
  // the window's note (kept under no document), shown over any document until a newer result.
  struct Result {
    std::string text;
    unsigned long serial = 0;  // newer results have larger ones
  };
  std::map<AVDoc, Result> results_;
  unsigned long resultSerial_ = 0;
  std::string resultShown_;  // what the bar shows now ("": hidden)
  bool resultNew_ = false;   // a result was given since: shown even when the same
  int resultsHeld_ = 0;      // commands under way: the bar shows their result once they end
  // The host's alerts from `from` on that are notes (questions were answered when asked),
  // a line each; all of them count as seen.
  // The alerts' texts from `from` on; `line`, when given, takes the last one of one line.
  std::string TakeAlerts(std::size_t from, std::string* line = nullptr);
  void SayInStatus(const std::string& line);
  // A document's result ("": none) replaces the window's note too.
  void SetResult(AVDoc doc, const std::string& text);
  // Shows the result of the document shown (none: the bar hides).
  void ShowResult();
  // After the command that began at `start`: what it said replaces the result of the document
  // shown (what it changed keeps none); a stopped one's result is its outcome (message_).
  void CommandResult(const CommandStart& start, bool stopped);

  // ---- The page box (ViewerPages.cpp) ------------------------------------------------
  // The status line's box shows the page shown, by its label where the document has labels
  // that are not plain page numbers ("iii" and "(3 of 240)"); a number or a label typed in it
  // goes to that page (Ctrl+L or View > Go To Page gives it the keys).
  struct PageBoxState {
    AVDoc doc = nullptr;
    ASInt32 page = -1;
    ASInt32 count = -1;
    unsigned long changes = 0;
    bool labelled = false;  // some page's label is not its number
  };
  PageBoxState pageBox_;
  void RefreshPageBox();
  // Goes to the page typed; false (and the status line says why) when there is none.
  bool EnterPage(const std::string& typed);
  // The page's label (its number from 1 where no label covers it).
  std::string PageLabel(PDDoc doc, ASInt32 page) const;
  bool HasPageLabels(PDDoc doc, ASInt32 count) const;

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
    std::string result;  // the result bar's text for the document once read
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

  // ---- The open documents (ViewerWindows.cpp) ----------------------------------------
  // The Window menu lists the open documents in the order they were opened, the one shown
  // checked; picking one (or Ctrl+Tab, Ctrl+Page Down and back with Shift or Page Up) shows
  // it as it was left: its page, zoom and undo steps are its own.
  void MakeWindowMenu();
  void RefreshWindowItems();
  void ShowDocument(AVDoc doc);
  void StepDocument(int step);
  // The documents the plug-ins ship (their manual) are the product's, never the user's: they
  // open with the desktop's PDF program, else read-only here.
  void TakeProductDocuments();
  void KeepReadOnly();
  bool ReadOnly(AVDoc doc) const { return doc != nullptr && readOnly_.count(doc) != 0; }
  struct DocView {
    std::unique_ptr<qs::host::view::AnnotHistory> history;
    Fit fit = Fit::kWidth;
    std::string viewedPath;
  };
  std::map<AVDoc, DocView> docViews_;  // the documents not shown, as they were left
  std::vector<AVDoc> windowDocs_;      // as the Window menu lists them
  std::vector<AVMenuItem> windowItems_;
  std::vector<std::unique_ptr<std::pair<Viewer*, std::size_t>>> windowSlots_;
  std::string windowListed_;                 // what the Window menu's items were made from
  std::map<AVDoc, unsigned long> readOnly_;  // each one's count of changes when opened
  std::set<AVDoc> productLooked_;            // the documents TakeProductDocuments looked at
  std::string title_;                        // the window's title as last set
};

// The viewer whose documents are being read (there is one for the process).
extern Viewer* gReadingViewer;

// Lets the screen run for `milliseconds`, or until `done` says so.
template <typename Done>
void Viewer::Pump(int milliseconds, Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done() && std::chrono::steady_clock::now() < until) {
    gtk_->settle(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace qs::view::detail
