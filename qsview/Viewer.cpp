/*
 * Brings the viewer up, runs it and takes it down again. Run reads the script and, unless a person
 * is at the screen, the document, then has StartScreen make the windows, adds the viewer's menu
 * items, loads the plug-ins and puts the document in a view. After that it shows the dialogs, runs
 * the script or waits on the person until quit_ is set. A document read without a view is held in
 * pdDoc_; once a view has it, doc_ stands for it and pdDoc_ is null. Finish undoes the set-up in a
 * fixed order and copes with one that got only part of the way.
 */
#include "ViewerWindow.h"

namespace qs::view::detail {

// The host's text for the code, with the error's detail in parentheses when it has one. The buffer
// starts zeroed, so it is a valid string even if nothing is written to it.
std::string ErrorText(const HostError& e) {
  char text[256] = {};
  impl::ASGetErrorString(e.Code(), text, sizeof text);
  return std::string(text) + (e.Detail().empty() ? "" : " (" + e.Detail() + ")");
}

// A menu title without its shortcut marks and trailing dots: "&Print..." gives "Print". The
// character after '&' is taken as it is, so "&&" gives one '&', and a lone '&' at the end stays. A
// title that is nothing but "..." is kept, so the dots never leave an empty name.
std::string Plain(const std::string& title) {
  std::string out;
  for (std::size_t i = 0; i < title.size(); ++i) {
    if (title[i] == '&' && i + 1 < title.size()) ++i;
    out += title[i];
  }
  while (out.size() > 3 && out.compare(out.size() - 3, 3, "...") == 0) out.resize(out.size() - 3);
  return out;
}

Viewer* gReadingViewer = nullptr;

// ---- Start and end -------------------------------------------------------------------

bool Viewer::StartScreen() {
  // On false the frame may already exist, when it was the application window that could not be
  // opened; Run destroys it then. The host is given the progress view only after the last step
  // that can fail, so a failed start leaves nothing to unregister there.
  std::string why;
  gtk_ = qs::platform::LoadGtkModule(why);
  char error[256] = {};
  // start gives 0 when it fails and its reason in error. Setting gtk_ to null brings this failure
  // and the next one to the single message below.
  if (gtk_ != nullptr && gtk_->start(error, sizeof error) == 0) {
    why = error;
    gtk_ = nullptr;
  }
  // The table carries its own size. One that differs from the structure compiled here could have
  // its members at other places, so it is refused before any of them is called.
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
  // The frame has no behaviour of its own: the default window procedure answers all its messages.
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
  // For "/a/report.pdf" the title is "report.pdf - Quillshade".
  const std::string title =
      options_.document.empty()
          ? std::string("Quillshade")
          : std::filesystem::path(options_.document).filename().string() + " - Quillshade";
  // The window gets the guarded callbacks, not the viewer's own, so that input is held back while
  // work goes on. Guard puts the strip in as their data, so progress_ must live as long as the
  // window.
  const qs::platform::GtkAppCallbacks callbacks = progress_.Guard(Callbacks(this));
  window_ = app_->open(frame_, title.c_str(), options_.width, options_.height, &callbacks);
  if (window_ == nullptr) {
    std::fprintf(stderr, "qsview: cannot open the window\n");
    return false;
  }
  // The strip can draw only once it knows the window, so it is attached before the host is told to
  // report progress to it.
  progress_.Attach(gtk_, window_);
  qs::host::SetProgressView(&progress_);
  app_->watchWindowInput(window_, &Viewer::PlugInWindowInput, this);
  return true;
}

// The viewer's own items in the host's menus: saving and quitting, going through pages and
// zooming.
void Viewer::MakeHostItems() {
  // A row whose run is null is a separator and gets no execute procedure. The lambdas capture
  // nothing, which lets them be plain function pointers in a static table; the viewer comes in as
  // their argument.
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
         // The page view counts from 0 and GoToPage from 1, so the view's number passed on
         // unchanged means the page before. On the fifth page it is 4, which shows page 4; on the
         // first it is 0, which max raises to 1.
         if (v.pageView_ != nullptr)
           v.GoToPage(std::max(1, impl::AVPageViewGetPageNum(v.pageView_)));
       }},
      {"View", "&Next Page", "NextPage", 0, 0,
       [](Viewer& v) {
         // One is added for counting from 1 and one for the next page: on the fifth page 4 + 2
         // shows page 6. In a document of ten pages the last gives 9 + 2 = 11, which min brings
         // back to 10.
         if (v.pageView_ != nullptr)
           v.GoToPage(std::min(impl::PDDocGetNumPages(impl::AVDocGetPDDoc(v.doc_)),
                               impl::AVPageViewGetPageNum(v.pageView_) + 2));
       }},
      // The keys go to the status line's page box (Escape gives them back to the page).
      {"View", "&Go To Page", "GoToPage", 'L', kAVModifierControl,
       [](Viewer& v) {
         v.RefreshPageBox();
         if (v.pageView_ != nullptr) v.app_->focusPageBox(v.window_);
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
    // A menu the bar does not have costs only its own items; the others are still made.
    if (menu == nullptr) continue;
    AVMenuItem item = impl::AVMenuItemNew(spec.title, spec.name, nullptr, false, spec.shortcut,
                                          spec.modifiers, nullptr, nullptr);
    if (spec.run != nullptr) {
      // The procedure gets a single data pointer, so the viewer and the row travel as a pair.
      // commands_ owns the pairs through unique_ptr, which keeps their addresses the same when it
      // grows; they must outlive the menu items. The row's address stays good because kSpecs is
      // static.
      impl::AVMenuItemSetExecuteProc(
          item,
          [](void* data) {
            // The pair holds the row as const void* since Spec is known only inside this function;
            // here it gets its type back.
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

// Reads the document into pdDoc_ without showing it. The path is released whether or not the
// reading works, and an error goes on to the caller.
void Viewer::OpenDocument() {
  ASPathName path = qs::host::NewPathName(options_.document);
  try {
    // A null password means that none was given, which is kept apart from one given as an empty
    // string.
    pdDoc_ = impl::PDDocOpen(path, nullptr,
                             options_.passwordGiven ? options_.password.c_str() : nullptr, true);
  } catch (...) {
    impl::ASFileSysReleasePath(nullptr, path);
    throw;
  }
  impl::ASFileSysReleasePath(nullptr, path);
}

// Expects StartScreen to have succeeded, but not the steps after it: Run also calls it when the
// menus, the plug-in folder or the view failed. Timers, documents and windows are therefore tested
// before they are let go.
void Viewer::Finish() {
  qs::platform::SetDialogDriver({});
  // The watch was set with this viewer as its data, so it has to go before the viewer does.
  if (app_ != nullptr && window_ != nullptr) app_->watchWindowInput(window_, nullptr, nullptr);
  // A reading under way stops; each is waited for.
  opening_.reset();
  stopping_.clear();
  if (openTimer_ != 0) KillTimer(nullptr, openTimer_);
  openTimer_ = 0;
  gReadingViewer = nullptr;
  FollowActiveDocument();
  // A document is closed through doc_ if a view took it and through pdDoc_ if it was read but
  // never got one. The pointers are cleared after the close, and a null one is skipped.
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
  // The question's function holds this viewer, and so do the observer and the progress view below;
  // they are taken out before the viewer is destroyed. They stay until here so that the plug-ins'
  // unloading still finds them.
  qs::host::SetCloseQuestion({});
  if (alertsTimer_ != 0) KillTimer(nullptr, alertsTimer_);
  alertsTimer_ = 0;
  StopPanelTexts();
  qs::host::RemoveViewObserver(this);
  qs::host::SetProgressView(nullptr);
  // The application window shows the frame, so it is closed first and the frame destroyed after
  // it.
  if (app_ != nullptr && window_ != nullptr) app_->close(window_);
  window_ = nullptr;
  if (frame_ != nullptr) DestroyWindow(frame_);
  frame_ = nullptr;
}

// Returns 1 when the set-up fails and 3 when there is no screen, otherwise the status of the
// dialogs or the script; if that is 0 after a script or a person's session, exitStatus_ decides.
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
    // A file that cannot be opened leaves in failed. An empty one does not, as copying nothing
    // marks only text as failed, so it counts as a script without steps.
    if (!in) {
      std::fprintf(stderr, "qsview: %s: cannot be read\n", options_.script.c_str());
      impl::PDDocClose(pdDoc_);
      return 1;
    }
    try {
      // The whole script is checked before the screen starts, so a misspelt verb on its last line
      // shows before any step has acted.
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
    // Missing parent folders are made too, and a folder that already exists is no error. The name
    // of an ordinary file is refused.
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
        // A file that merely lacks its password is not a bad one, so the result stays 3, for the
        // missing screen. Any other error names the file and gives 1.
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
  qs::host::SetCloseQuestion([this](AVDoc doc) { return AllowPlugInClose(doc); });
  qs::host::EchoAlertsTo(stdout);
  if (options_.hostVersion > 0)
    qs::host::SetHostVersion(static_cast<ASInt16>(options_.hostVersion), 0);

  // The viewer's own items are made before the plug-ins are loaded, so they are already in the
  // menus when the plug-ins start.
  if (!Guard("the viewer's menus", [&] {
        MakeHostItems();
        MakeFileItems();
        MakeWindowMenu();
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
  // A plug-in that does not start is reported and the viewer goes on without it, whereas a folder
  // that cannot be loaded ended the run above.
  host_.InitPlugIns();
  for (const auto& plugIn : host_.PlugIns())
    if (!plugIn->initialized)
      Report(std::filesystem::path(plugIn->path).filename().string() + " did not load" +
             (plugIn->error.empty() ? "" : ": " + plugIn->error));
  // Cleared so that nothing left in it by the start-up carries over into what runs next.
  failures_ = false;
  if (!options_.dialogs.empty() && pdDoc_ == nullptr) {
    const int status = ShowDialogs();
    Finish();
    return status;
  }
  // If making the view fails, pdDoc_ is still set and Finish closes the document through it. Once
  // it is released and cleared, Finish closes it through doc_ alone, never twice.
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

  // Each chooser and prompt shown is one more screenshot.
  if (!options_.screenshots.empty() && gtk_->choosers != nullptr &&
      gtk_->choosers->size == sizeof(qs::platform::GtkChooserTable))
    gtk_->choosers->whenShown([](void* data) { static_cast<Viewer*>(data)->Shot("chooser"); },
                              this);
  int status = 0;
  if (!options_.script.empty()) {
    status = RunScript(steps);
  } else {
    // A person is at the screen: message boxes, the host's alerts and the choosers are shown
    // and answered.
    qs::platform::SetMessageBoxesOnScreen(true);
    qs::platform::SetCommonDialogsOnScreen(true);
    // A question waits for its answer; a note (a command's summary) shows in the window's
    // message, which the person closes when read.
    qs::host::SetAlertHandler([this](qs::host::AlertKind kind, const std::string& text) {
      if (kind != qs::host::AlertKind::Confirm) {
        ShowAlertsLater();
        return false;
      }
      // Only Yes agrees; No, or a box that could not be shown, counts as a refusal.
      return MessageBoxA(frame_, text.c_str(), "Quillshade", MB_YESNO | MB_ICONQUESTION) == IDYES;
    });
    if (!options_.document.empty())
      StartOpen(options_.document, options_.passwordGiven ? &options_.password : nullptr, true);
    // Runs the window's events until quit_ is set; the opening started above goes on meanwhile.
    // The handler and the on-screen settings are taken back before Finish, so nothing it closes
    // puts a question to a person who has already quit.
    app_->runUntil(&quit_);
    qs::host::SetAlertHandler({});
    qs::platform::SetCommonDialogsOnScreen(false);
    qs::platform::SetMessageBoxesOnScreen(false);
  }
  Finish();
  return status != 0 ? status : exitStatus_;
}

}  // namespace qs::view::detail

namespace qs::view {

// The viewer lives only for this call, so whatever was given its address must be taken back before
// Run returns.
int RunViewer(const ViewerOptions& options) {
  detail::Viewer viewer(options);
  return viewer.Run();
}

}  // namespace qs::view
