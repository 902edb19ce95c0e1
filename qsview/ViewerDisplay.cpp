#include "ViewerWindow.h"

namespace qs::view::detail {

namespace {
Viewer* gPanelViewer = nullptr;  // the viewer whose panel's texts are being found
// How long the texts under the panel's marks are looked for at a time.
constexpr auto kPanelTextsSlice = std::chrono::milliseconds(20);
}  // namespace

// ---- What the window shows -----------------------------------------------------------

// What the user did may have changed the document (a tool or a command adds, changes or
// removes marks without telling the view): the page is drawn again, the rest refreshed.
void Viewer::AfterAction() {
  progress_.Reset();
  TakeProductDocuments();
  RecordStep();
  PageChanged(pageView_);
  Refresh();
}

// Lists the document's marks in the side panel when it is shown and the document changed
// since it was last listed (or `force`); the texts under them follow (PanelTextsTick).
void Viewer::RefreshMarksPanel(bool force) {
  if (app_ == nullptr || window_ == nullptr) return;
  if (!marksShown_ || doc_ == nullptr) {
    StopPanelTexts();
    panelMarks_.clear();
    panelRows_.clear();
    panelDoc_ = nullptr;
    panelPicked_ = kPanelPickUnknown;
    app_->setMarksPanel(window_, false, nullptr, nullptr, 0);
    return;
  }
  Guard("the marks", [&] {
    PDDoc doc = impl::AVDocGetPDDoc(doc_);
    const unsigned long stamp = doc->cos->changes + 1;
    if (!force && doc == panelDoc_ && stamp == panelStamp_) return;
    StopPanelTexts();
    panelDoc_ = doc;
    panelStamp_ = stamp;
    panelMarks_ = MarkSelection::ListAll(doc);
    // The texts the listing before found are there at once (a change of a few marks shows
    // no rows without their texts), and the first pages' texts with them; after a pass that
    // made every mark new, all are found later.
    markTexts_.Begin(doc, panelMarks_);
    if (markTexts_.KnowsSome())
      markTexts_.Find(std::chrono::steady_clock::now() + kPanelTextsSlice);
    panelPicked_ = kPanelPickUnknown;
    ShowPanelRows();
    if (!markTexts_.Done()) {
      gPanelViewer = this;
      panelTimer_ = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &Viewer::PanelTextsTick);
    }
  });
  ShowPanelPick();
}

// The panel's rows as listed, with the texts found so far.
void Viewer::ShowPanelRows() {
  const std::vector<std::string>& texts = markTexts_.Texts();
  panelRows_.clear();
  for (std::size_t i = 0; i < panelMarks_.size(); ++i)
    panelRows_.push_back(panelMarks_[i].line +
                         (i >= texts.size() || texts[i].empty()
                              ? ""
                              : "\n\xe2\x80\x9c" + texts[i] + "\xe2\x80\x9d"));
  std::vector<const char*> rows;
  for (const std::string& row : panelRows_) rows.push_back(row.c_str());
  const std::string heading =
      std::to_string(panelMarks_.size()) + (panelMarks_.size() == 1 ? " mark" : " marks");
  app_->setMarksPanel(window_, true, heading.c_str(), rows.data(),
                      static_cast<std::int32_t>(rows.size()));
}

// The row of the mark picked on the page is the panel's row picked, in sight.
void Viewer::ShowPanelPick() {
  if (!marksShown_ || app_ == nullptr || window_ == nullptr) return;
  std::int32_t picked = -1;
  if (mark_.Has()) {
    for (std::size_t i = 0; i < panelMarks_.size() && picked < 0; ++i)
      if (mark_.Is(panelMarks_[i])) picked = static_cast<std::int32_t>(i);
  }
  if (picked == panelPicked_) return;
  panelPicked_ = picked;
  app_->selectMark(window_, picked);
}

void Viewer::StopPanelTexts() {
  if (panelTimer_ != 0) KillTimer(nullptr, panelTimer_);
  panelTimer_ = 0;
}

// Every text under the panel's marks, found now.
void Viewer::FindAllPanelTexts() {
  if (panelTimer_ == 0) return;
  StopPanelTexts();
  Guard("the marks", [&] {
    markTexts_.Find(std::chrono::steady_clock::time_point::max());
    ShowPanelRows();
  });
}

// A few pages' texts under the panel's marks, while nothing else goes on; the marks are
// listed anew when the document changed since.
void Viewer::PanelTextsTick(HWND, UINT, UINT_PTR, DWORD) {
  Viewer* viewer = gPanelViewer;
  if (viewer == nullptr || viewer->panelTimer_ == 0) return;
  if (viewer->working_ > 0 || viewer->progress_.Busy()) return;
  viewer->StopPanelTexts();
  viewer->Guard("the marks", [&] {
    PDDoc doc = viewer->doc_ != nullptr ? impl::AVDocGetPDDoc(viewer->doc_) : nullptr;
    if (doc == nullptr || doc != viewer->panelDoc_ ||
        doc->cos->changes + 1 != viewer->panelStamp_) {
      viewer->RefreshMarksPanel(false);
      return;
    }
    const bool done = viewer->markTexts_.Find(std::chrono::steady_clock::now() + kPanelTextsSlice);
    viewer->ShowPanelRows();
    if (!done)
      viewer->panelTimer_ = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &Viewer::PanelTextsTick);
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
  KeepReadOnly();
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
  // What the bar said of the marks is not what they are now.
  if (done) SetResult(doc_, {});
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
  // The document left keeps its view and undo steps for when it is shown again.
  if (doc_ != nullptr) docViews_[doc_] = DocView{std::move(history_), fit_, viewedPath_};
  doc_ = active;
  pageView_ = nullptr;
  mark_.Clear();
  history_.reset();
  viewedPath_.clear();
  // The side panel lists the document shown now.
  panelStamp_ = 0;
  if (const auto kept = docViews_.find(active); kept != docViews_.end()) {
    history_ = std::move(kept->second.history);
    fit_ = kept->second.fit;
    viewedPath_ = kept->second.viewedPath;
    docViews_.erase(kept);
  }
  Guard("the active document", [&] {
    if (doc_ != nullptr) pageView_ = impl::AVDocGetPageView(doc_);
  });
  pageStale_ = true;
  ShowTitle();
  if (app_ != nullptr && window_ != nullptr) {
    SetUpView();
    UpdateScrollBars();
    app_->invalidatePage(window_);
  }
  ShowResult();
}

// The document shown is closing: its view, marks and undo steps go with it.
void Viewer::ForgetShown() {
  results_.erase(doc_);
  doc_ = nullptr;
  pageView_ = nullptr;
  mark_.Clear();
  history_.reset();
  viewedPath_.clear();
}

// "NAME - Quillshade", with "*" before the name while the document has changes not saved.
void Viewer::ShowTitle() {
  std::string title = "Quillshade";
  Guard("the active document", [&] {
    const std::string name = DocumentName(doc_);
    if (!name.empty()) title = (Unsaved(doc_) ? "*" : "") + name + " - Quillshade";
  });
  if (app_ == nullptr || window_ == nullptr || title == title_) return;
  title_ = title;
  app_->setTitle(window_, title.c_str());
}

void Viewer::Refresh() {
  if (window_ == nullptr) return;
  RefreshWindowItems();
  FollowActiveDocument();
  ShowTitle();
  if (menusStale_) {
    menusStale_ = false;
    Guard("the menus", [&] { RefreshMenus(true); });
  }
  Guard("the toolbar", [&] { RefreshTools(); });
  toolsStale_ = false;
  RefreshMarksPanel(false);
  ShowAlerts();
  ShowResult();
  RefreshStatus();
}

// The alerts since the last look (a note given outside a command; a command's own are its
// result, CommandResult) become the window's note (ShowResult), which the user may close; a
// question was answered when it was asked. Notes given from a timer (printing's) are looked
// at once the timer's work is over.
namespace {
Viewer* gAlertsViewer = nullptr;
}  // namespace

void Viewer::ShowAlertsLater() {
  if (alertsTimer_ != 0) return;
  gAlertsViewer = this;
  alertsTimer_ = SetTimer(nullptr, 0, 0, &Viewer::AlertsTimerTick);
}

void Viewer::AlertsTimerTick(HWND, UINT, UINT_PTR, DWORD) {
  Viewer* viewer = gAlertsViewer;
  if (viewer == nullptr) return;
  KillTimer(nullptr, viewer->alertsTimer_);
  viewer->alertsTimer_ = 0;
  if (viewer->app_ == nullptr || viewer->window_ == nullptr) return;
  viewer->ShowAlerts();
  viewer->ShowResult();
}

void Viewer::ShowAlerts() {
  if (qs::host::RecordedAlerts().size() == alertsSeen_) return;
  FollowActiveDocument();
  std::string line;
  if (const std::string text = TakeAlerts(alertsSeen_, &line); !text.empty())
    SetResult(nullptr, text);
  SayInStatus(line);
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
      if (ReadOnly(doc_)) text += "   Read-only";
      if (const std::string tool = ActiveToolTitle(); !tool.empty()) text += "   " + tool;
      if (const std::string mark = mark_.Describe(pageView_); !mark.empty())
        text += "   Selected: " + mark;
    }
  });
  // One line: a longer report is on the standard error stream.
  if (!message_.empty()) text += "   " + message_.substr(0, message_.find('\n'));
  status_ = text;
  app_->setStatus(window_, text.c_str());
  RefreshPageBox();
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

}  // namespace qs::view::detail
