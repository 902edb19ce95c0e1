#include "ViewerWindow.h"

namespace qs::view::detail {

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
    if (!done->result.empty()) SetResult(view, done->result);
  });
  // What a person opens is remembered (a script's documents are not).
  if (opened && options_.script.empty() && recent_.Add(path)) RefreshRecentItems();
  // Said on the output, for whoever waits for the document (a script's steps, or real input).
  if (opened) {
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
  // A title given when the document was opened is its name for the user (a redacted copy's,
  // or the workflow's locked file's own).
  if (!doc->title.empty()) return qs::platform::Utf16ToUtf8(doc->title);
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
  const std::string first = question.substr(0, question.find('\n'));
  if (!options_.script.empty() && (!answers_.empty() || !choosersOn_)) {
    const int answer = ScriptedQuestionAnswer(true);
    if (answer == 0) Report("the script does not answer: " + first);
    return answer != 0 ? answer : IDCANCEL;
  }
  int answer = 0;
  if (!options_.script.empty()) {
    // A script with a person at the screen: the question is theirs, and whoever sends the
    // input is told it is up.
    std::printf("Question: %s\n", first.c_str());
    std::fflush(stdout);
    qs::platform::SetMessageBoxesOnScreen(true);
    answer = MessageBoxA(frame_, question.c_str(), "Quillshade", MB_YESNOCANCEL | MB_ICONWARNING);
    qs::platform::SetMessageBoxesOnScreen(false);
  } else {
    answer = MessageBoxA(frame_, question.c_str(), "Quillshade", MB_YESNOCANCEL | MB_ICONWARNING);
  }
  ++questionsAnswered_;
  return answer;
}

bool Viewer::SettleChanges(AVDoc doc) {
  if (!Unsaved(doc)) return true;
  const int answer = AskSaveChanges(doc);
  if (answer == IDCANCEL) return false;
  if (answer != IDYES) return true;
  // Saving works on the document shown.
  if (doc != doc_) FollowActiveDocument();
  if (doc != doc_) {
    Report("\u201c" + DocumentName(doc) + "\u201d is not shown: it was kept open to be saved");
    return false;
  }
  const bool before = failures_;
  failures_ = false;
  if (Untitled(doc)) {
    if (!SaveAs()) {
      failures_ = failures_ || before;
      return false;
    }
  } else {
    Save({});
  }
  const bool saved = !failures_;
  failures_ = failures_ || before;
  return saved;
}

bool Viewer::AllowPlugInClose(AVDoc doc) {
  // A script without a person at the screen closes as it always did, unless it answers.
  const bool answered = !answers_.empty() && answers_.front().size() == 1 &&
                        (answers_.front()[0] == "Yes" || answers_.front()[0] == "No" ||
                         answers_.front()[0] == "Cancel");
  if (!options_.script.empty() && !choosersOn_ && !answered) return true;
  if (SettleChanges(doc)) return true;
  message_ = "\u201c" + DocumentName(doc) + "\u201d was kept open";
  RefreshStatus();
  return false;
}

bool Viewer::CloseActive() {
  FollowActiveDocument();
  if (doc_ == nullptr) return true;
  AVDoc closing = doc_;
  if (!SettleChanges(closing)) return false;
  // Letting a large document go (its pages, its file) takes a moment: the window shows the
  // busy pointer, drawn before the work starts, and takes no second close meanwhile.
  static bool busy = false;
  if (busy) return false;
  busy = true;
  const std::string pointer = pointer_;
  ShowPointerShape("wait");
  if (gtk_ != nullptr) gtk_->settle(20);
  Guard("closing the document", [&] { impl::AVDocClose(closing, true); });
  origins_.erase(closing);
  if (doc_ == closing) ForgetShown();
  AfterAction();
  ShowPointerShape(pointer.empty() ? "default" : pointer);
  busy = false;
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

}  // namespace qs::view::detail
