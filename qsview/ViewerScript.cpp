#include "ViewerWindow.h"

namespace qs::view::detail {

// Replays the script's steps in the window; gives the run's exit status.
int Viewer::RunScript(const std::vector<ScriptStep>& steps) {
  int status = 0;
  // A dialog a script opens is answered as the script said before (OK, Cancel or a
  // control's id); one it did not answer is cancelled, and the step fails, unless the
  // script lets the person at the screen answer it (`choosers on`).
  qs::platform::SetDialogDriver([this](HWND dialog) {
    gtk_->settle(100);
    Shot("dialog");
    if (answers_.empty() && choosersOn_) return;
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
  // The host's questions take the script's "answer Yes" or "answer No" waiting first; with
  // none, the host's own answer.
  qs::host::SetAlertHandler([this](qs::host::AlertKind kind, const std::string&) {
    if (kind != qs::host::AlertKind::Confirm) {
      ShowAlertsLater();
      return false;
    }
    const int answer = ScriptedQuestionAnswer(false);
    return answer != 0 ? answer == IDYES : qs::host::AlertAnswer();
  });
  // The scroll bars the document needs take their room first.
  Pump(300, [] { return false; });
  // Where the page area is on the screen, for whoever sends real input.
  SayPageArea();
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
    if (app_->progressCancelPoint(window_, &cancelX, &cancelY) == 0) return false;
    std::printf("Progress: Cancel at %d %d: %s\n", cancelX, cancelY, progress_.Text().c_str());
    std::fflush(stdout);
    return true;
  });
  progress_.OnStep([](const std::string& text) {
    std::printf("Progress step: %s\n", text.c_str());
    std::fflush(stdout);
  });
  Shot("open");
  std::string shown = DocumentName(doc_);
  for (const ScriptStep& step : steps) {
    failures_ = false;
    Step(step);
    // The document the window shows now, when a step changed it (a plug-in may open and close
    // documents), under the name its title gives it.
    if (const std::string name = DocumentName(doc_); name != shown) {
      shown = name;
      std::printf("Document shown: %s\n", name.empty() ? "none" : name.c_str());
    }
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
  // The document shown now, when what the last step left changed it (a workflow takes its
  // next document once the step that let it go is over).
  FollowActiveDocument();
  if (const std::string name = DocumentName(doc_); name != shown) {
    std::printf("Document shown: %s\n", name.empty() ? "none" : name.c_str());
    std::fflush(stdout);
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
  return status;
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

// Where the page shown has its top-left corner, on the screen and in screenshots (scripts
// count from it).
void Viewer::SayPageArea() {
  std::int32_t x = 0;
  std::int32_t y = 0;
  app_->pageOrigin(window_, &x, &y);
  std::int32_t shotX = 0;
  std::int32_t shotY = 0;
  app_->pageOriginInScreenshot(window_, &shotX, &shotY);
  int cornerX = 0;
  int cornerY = 0;
  PageCorner(cornerX, cornerY);
  x += cornerX, shotX += cornerX;
  y += cornerY, shotY += cornerY;
  std::printf("Page area: %d %d (in screenshots: %d %d)\n", x, y, shotX, shotY);
  std::fflush(stdout);
}

// Where the middle of a control of an open window (a modeless wizard, say) is on the screen,
// for real input.
void Viewer::Locate(const std::string& title, const std::string& control) {
  HWND window = FindWindowW(nullptr, qs::platform::Utf8ToUtf16(title).c_str());
  if (window == nullptr || !IsWindowVisible(window)) {
    Report("no window \"" + title + "\" on the screen");
    return;
  }
  int id = 0;
  const auto [end, error] = std::from_chars(control.data(), control.data() + control.size(), id);
  HWND item = error == std::errc() && end == control.data() + control.size()
                  ? GetDlgItem(window, id)
                  : nullptr;
  std::int32_t x = 0;
  std::int32_t y = 0;
  RECT size{};
  if (item == nullptr || gtk_->screenOrigin(item, &x, &y) == 0 || !GetClientRect(item, &size)) {
    Report("\"" + title + "\" shows no control " + control);
    return;
  }
  std::printf("Control %s: %d %d\n", control.c_str(), x + static_cast<int>(size.right / 2),
              y + static_cast<int>(size.bottom / 2));
  std::fflush(stdout);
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
  scriptPress_ = true;
  Guard(title.c_str(), [&] {
    if (gtk_->press(button) == 0) SendMessageW(button, BM_CLICK, 0, 0);
  });
  scriptPress_ = false;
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

void Viewer::Step(const ScriptStep& step) {
  // A document being read is made between steps and while one waits, never inside one.
  std::optional<Working> working;
  if (step.verb != "wait" && step.verb != "await") working.emplace(working_);
  const std::string& word = step.words.empty() ? std::string() : step.words[0];
  // Whoever sends the real input a step waits for is told that it waits now.
  if (step.verb == "await") {
    std::string what;
    for (const std::string& w : step.words) what += (what.empty() ? "" : " ") + w;
    std::printf("Awaiting: %s\n", what.c_str());
    std::fflush(stdout);
  }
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
    choosersOn_ = word == "on";
  } else if (step.verb == "press") {
    PressButton(step.words[0], step.words[1]);
  } else if (step.verb == "save") {
    Save(!word.empty() ? word : options_.save);
  } else if (step.verb == "wait") {
    Pump(std::max(0, step.numbers[0]), [] { return false; });
  } else if (step.verb == "choose") {
    Choose(step.words[0], step.words[1], step.words[2]);
  } else if (step.verb == "locate") {
    if (word == "page")
      SayPageArea();
    else
      Locate(step.words[0], step.words[1]);
  } else if (step.verb == "await" && word == "document") {
    // A plug-in's window (the workflow's wizard) opens or closes the document shown.
    const std::string wanted = step.words[1] == "none" ? std::string() : step.words[1];
    const auto shown = [&] {
      FollowActiveDocument();
      return DocumentName(doc_) == wanted;
    };
    Pump(120000, shown);
    if (!shown())
      Report("the window never showed " +
             (wanted.empty() ? std::string("no document") : "the document " + wanted) +
             " (it shows " + (doc_ == nullptr ? std::string("none") : DocumentName(doc_)) + ")");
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
  } else if (step.verb == "await" && word == "question") {
    // Someone answers a question about saving changes (the script's `choosers on`).
    const int before = questionsAnswered_;
    Pump(30000, [&] { return questionsAnswered_ != before; });
    if (questionsAnswered_ == before) Report("nobody answered a question about saving changes");
  } else if (step.verb == "await" && word == "open") {
    // The document being read is shown, or its reading failed or was stopped.
    Pump(120000, [&] { return opening_ == nullptr; });
    if (opening_ != nullptr) Report("the document is still being read");
  } else if (step.verb == "await" && word == "overflow") {
    Pump(30000, [&] { return ToolBarText().find("menu\topen") != std::string::npos; });
    if (ToolBarText().find("menu\topen") == std::string::npos)
      Report("nobody opened the toolbar's overflow menu");
  } else if (step.verb == "await") {
    // Said, with where the page shown begins on the screen now (a side panel opened since
    // the start moved it), so that whoever sends the click knows where and when.
    const int before = presses_;
    std::int32_t x = 0;
    std::int32_t y = 0;
    app_->pageOrigin(window_, &x, &y);
    int cornerX = 0;
    int cornerY = 0;
    PageCorner(cornerX, cornerY);
    std::printf("Awaiting: click (the page's corner at %d %d)\n", x + cornerX, y + cornerY);
    std::fflush(stdout);
    Pump(30000, [&] { return presses_ != before; });
    if (presses_ == before) Report("nobody clicked in the page area");
  } else if (step.verb == "marks") {
    // The side panel's rows as listed, a line each (a row's text after a tab), once the
    // texts under the marks were all found.
    FindAllPanelTexts();
    for (std::string row : panelRows_) {
      std::replace(row.begin(), row.end(), '\n', '\t');
      std::printf("Marks panel: %s\n", row.c_str());
    }
    std::fflush(stdout);
  } else if (step.verb == "pagebox") {
    std::string text(static_cast<std::size_t>(app_->describePageBox(window_, nullptr, 0)) + 1,
                     '\0');
    text.resize(static_cast<std::size_t>(app_->describePageBox(window_, text.data(), text.size())));
    std::printf("Page box: %s\n", text.empty() ? "(hidden)" : text.c_str());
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
    // Where each button of the row is.
    for (std::size_t i = 0; i < toolRows_.size(); ++i) {
      const ToolRowView& row = toolRows_[i];
      if (row.depth == 0 && !row.separator &&
          app_->buttonCentre(window_, static_cast<std::int32_t>(i), &x, &y))
        std::printf("Toolbar button \"%s\": %d %d\n", Plain(row.helpText).c_str(), x, y);
    }
    std::fflush(stdout);
  }
  gtk_->settle(50);
}

}  // namespace qs::view::detail
