#include "ViewerWindow.h"

namespace qs::view::detail {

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
  const bool stopped = stopped_;
  if (stopped_) UndoStoppedCommand(start, title);
  CommandResult(start, stopped);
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
  const bool stopped = stopped_;
  if (stopped_) UndoStoppedCommand(start, title);
  CommandResult(start, stopped);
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
  // Alerts before it are not its own; the documents it shows on its way (a copy it closes
  // again) do not show their results until it ended (CommandResult).
  ShowAlerts();
  start.alerts = qs::host::RecordedAlerts().size();
  ++resultsHeld_;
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

std::int32_t Viewer::PlugInWindowInput(void* data, HWND, std::int32_t begin) {
  auto* viewer = static_cast<Viewer*>(data);
  if (begin == 0) {
    viewer->EndWindowCommand();
    return 1;
  }
  // Nothing runs inside other work (a command of the window's, long work, another of these
  // windows' commands), except the press a script's step makes.
  if (viewer->progress_.Busy() || viewer->windowCommand_ != nullptr ||
      (viewer->working_ > 0 && !viewer->scriptPress_))
    return 0;
  viewer->BeginWindowCommand();
  return 1;
}

void Viewer::BeginWindowCommand() {
  ++working_;
  message_.clear();
  AbsorbStep();
  auto command = std::make_unique<WindowCommand>();
  command->start = BeginCommand();
  Guard("the open documents", [&] {
    for (AVDoc doc : OpenDocs()) command->changes[doc] = impl::AVDocGetPDDoc(doc)->cos->changes;
  });
  windowCommand_ = std::move(command);
}

void Viewer::EndWindowCommand() {
  if (windowCommand_ == nullptr) return;
  const std::unique_ptr<WindowCommand> command = std::move(windowCommand_);
  FollowActiveDocument();
  // The window worked on a document other than the one shown (the workflow redacts its own
  // document while the person looks at another): that document is shown, so that the person
  // sees what was done.
  AVDoc changed = nullptr;
  int changedCount = 0;
  bool shownChanged = false;
  Guard("the open documents", [&] {
    for (AVDoc doc : OpenDocs()) {
      const auto before = command->changes.find(doc);
      if (before == command->changes.end() ||
          impl::AVDocGetPDDoc(doc)->cos->changes == before->second)
        continue;
      if (doc == doc_) shownChanged = true;
      changed = doc;
      ++changedCount;
    }
  });
  if (!shownChanged && changedCount == 1 && changed != doc_) ShowDocument(changed);
  CommandResult(command->start, false);
  AfterAction();
  --working_;  // taken when the command began
}

void Viewer::Press(int x, int y, int endX, int endY, std::uint32_t modifiers) {
  // A click in the empty window counts too, for a script that waits for one.
  ++presses_;
  if (pageView_ == nullptr) return;
  const Working working(working_);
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
    // Ctrl+Tab and Ctrl+Page Down show the next open document; with Shift, or Ctrl+Page Up,
    // the one before.
    if ((modifiers & kAVModifierControl) != 0 &&
        (key == kKeyTab || key == kKeyLeftTab || key == kKeyPageDown || key == kKeyPageUp)) {
      const bool back =
          key == kKeyPageUp || ((key == kKeyTab || key == kKeyLeftTab) &&
                                ((modifiers & kAVModifierShift) != 0 || key == kKeyLeftTab));
      StepDocument(back ? -1 : 1);
      used = true;
      return;
    }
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
  // From the first page's top-left corner: the zoom keeps the middle across of the window
  // it had before it was shown (a side panel then makes the window narrower than the page,
  // and the page's left margin would be cut).
  Guard("showing the document", [&] {
    impl::AVPageViewGoTo(pageView_, 0);
    AVDevCoord x = 0, y = 0;
    qs::host::GetPageViewScroll(pageView_, x, y);
    qs::host::ScrollPageView(pageView_, 0, y);
  });
}

// Zooms to `zoom` (kNone) or to fit; the document keeps it for next time.
void Viewer::ZoomTo(double zoom, Fit fit) {
  if (pageView_ == nullptr) return;
  fit_ = fit;
  // Pages seen whole across stay seen from their left edge: the zoom keeps the middle across,
  // which cuts off the left margin of a page now wider than the window (at 100 % beside the
  // marks panel).
  bool wholeAcross = false;
  Guard("zooming", [&] {
    AVDevCoord x = 0, y = 0, width = 0, height = 0;
    qs::host::GetPageViewScroll(pageView_, x, y);
    qs::host::GetPageViewExtent(pageView_, width, height);
    AVDevRect window{};
    impl::AVPageViewGetAperture(pageView_, &window);
    wholeAcross = x == 0 && width <= window.right - window.left;
  });
  if (fit != Fit::kNone) {
    ApplyFit();
  } else {
    Guard("zooming",
          [&] { impl::AVPageViewZoomTo(pageView_, static_cast<ASFixed>(zoom * 65536.0 + 0.5)); });
  }
  if (wholeAcross) {
    Guard("zooming", [&] {
      AVDevCoord x = 0, y = 0;
      qs::host::GetPageViewScroll(pageView_, x, y);
      if (x != 0) qs::host::ScrollPageView(pageView_, 0, y);
    });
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
  // With no document shown there is nothing to scroll: the bars go.
  if (pageView_ == nullptr) {
    app_->setScroll(window_, 0, 0, 0, 0);
    return;
  }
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
  if (path.empty() && ReadOnly(doc_)) {
    message_ = DocumentName(doc_) + " is read-only: not saved";
    RefreshStatus();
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
        // Saved under a name of the person's, it is known by that file from now on, not by
        // the title it was opened with.
        if (!path.empty()) doc_->title.clear();
      })) {
    saved_ = true;
    message_ = "Saved " + written;
    std::printf("Saved: %s\n", written.c_str());
    std::fflush(stdout);
    ShowTitle();
  }
  Refresh();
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
  callbacks.pageEntered = [](void* data, const char* text) -> std::int32_t {
    return static_cast<Viewer*>(data)->EnterPage(text != nullptr ? text : "") ? 1 : 0;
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

}  // namespace qs::view::detail
