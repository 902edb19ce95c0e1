#include "ViewerWindow.h"

#include <platform/Desktop.h>

namespace qs::view::detail {

// ---- The open documents --------------------------------------------------------------

// The Window menu, before Help; its items are made as documents open (RefreshWindowItems).
void Viewer::MakeWindowMenu() {
  AVMenubar bar = impl::AVAppGetMenubar();
  AVMenuIndex at = kAVMenuAppend;
  const AVMenuIndex count = impl::AVMenubarGetNumMenus(bar);
  for (AVMenuIndex i = 0; i < count; ++i) {
    AVMenu menu = impl::AVMenubarAcquireMenuByIndex(bar, i);
    const bool help =
        menu != nullptr && impl::ASAtomGetString(impl::AVMenuGetName(menu)) == std::string("Help");
    if (menu != nullptr) impl::AVMenuRelease(menu);
    if (help) {
      at = i;
      break;
    }
  }
  AVMenu menu = impl::AVMenuNew("&Window", "Window", nullptr);
  impl::AVMenubarAddMenu(bar, menu, at);
  impl::AVMenuRelease(menu);
}

void Viewer::RefreshWindowItems() {
  std::vector<AVDoc> open;
  Guard("the open documents", [&] { open = OpenDocs(); });
  std::erase_if(windowDocs_,
                [&](AVDoc doc) { return std::find(open.begin(), open.end(), doc) == open.end(); });
  for (AVDoc doc : open)
    if (std::find(windowDocs_.begin(), windowDocs_.end(), doc) == windowDocs_.end())
      windowDocs_.push_back(doc);
  // Each item's title: its number (the access key), the name, "*" while it has changes.
  std::vector<std::string> titles;
  std::string listed;
  Guard("the open documents", [&] {
    for (std::size_t i = 0; i < windowDocs_.size(); ++i) {
      std::string title = "&" + std::to_string(i + 1) + " " + (Unsaved(windowDocs_[i]) ? "*" : "");
      for (char c : DocumentName(windowDocs_[i]))
        title += c == '&' ? std::string("&&") : std::string(1, c);
      titles.push_back(title);
      listed += title + '\n';
    }
  });
  listed += std::to_string(reinterpret_cast<std::uintptr_t>(impl::AVAppGetActiveDoc()));
  if (listed == windowListed_) return;
  windowListed_ = listed;
  menusStale_ = true;
  AVMenubar bar = impl::AVAppGetMenubar();
  AVMenu menu = impl::AVMenubarAcquireMenuByName(bar, "Window");
  if (menu == nullptr) return;
  Guard("the Window menu", [&] {
    while (windowItems_.size() < titles.size()) {
      const std::size_t index = windowItems_.size();
      AVMenuItem item =
          impl::AVMenuItemNew("-", ("QsViewDocument" + std::to_string(index + 1)).c_str(), nullptr,
                              false, 0, 0, nullptr, nullptr);
      windowSlots_.push_back(std::make_unique<std::pair<Viewer*, std::size_t>>(this, index));
      void* slotData = windowSlots_.back().get();
      impl::AVMenuItemSetExecuteProc(
          item,
          [](void* data) {
            auto* slot = static_cast<std::pair<Viewer*, std::size_t>*>(data);
            if (slot->second < slot->first->windowDocs_.size())
              slot->first->ShowDocument(slot->first->windowDocs_[slot->second]);
          },
          slotData);
      impl::AVMenuItemSetComputeVisibleProc(
          item,
          [](void* data) -> ASBool {
            auto* slot = static_cast<std::pair<Viewer*, std::size_t>*>(data);
            return slot->second < slot->first->windowDocs_.size();
          },
          slotData);
      impl::AVMenuItemSetComputeMarkedProc(
          item,
          [](void* data) -> ASBool {
            auto* slot = static_cast<std::pair<Viewer*, std::size_t>*>(data);
            return slot->second < slot->first->windowDocs_.size() &&
                   slot->first->windowDocs_[slot->second] == impl::AVAppGetActiveDoc();
          },
          slotData);
      impl::AVMenuAddMenuItem(menu, item, kAVMenuAppend);
      windowItems_.push_back(item);
    }
    for (std::size_t i = 0; i < titles.size(); ++i)
      impl::AVMenuItemSetTitle(windowItems_[i], titles[i].c_str());
  });
  impl::AVMenuRelease(menu);
}

// Shows the open document as it was left: the host's active document is the one shown.
void Viewer::ShowDocument(AVDoc doc) {
  if (doc == nullptr || doc == doc_) return;
  if (!Guard("showing the document", [&] { qs::host::BringDocToFront(doc); })) return;
  FollowActiveDocument();
  message_.clear();
  pageStale_ = true;
  if (pageView_ != nullptr && app_ != nullptr && window_ != nullptr) {
    UpdateScrollBars();
    app_->invalidatePage(window_);
  }
  Refresh();
  if (!options_.script.empty()) {
    std::printf("Showing: %s\n", DocumentName(doc_).c_str());
    std::fflush(stdout);
  }
}

// The next (1) or the previous (-1) document of the Window menu, round.
void Viewer::StepDocument(int step) {
  RefreshWindowItems();
  const auto n = static_cast<std::ptrdiff_t>(windowDocs_.size());
  if (n < 2) return;
  const auto at = std::find(windowDocs_.begin(), windowDocs_.end(), doc_) - windowDocs_.begin();
  ShowDocument(windowDocs_[static_cast<std::size_t>(((at + step) % n + n) % n)]);
}

// A document closed by anyone (a plug-in, this window): what was kept for it goes, and the
// window lets go of its view and draws what is active next.
void Viewer::DocumentClosing(AVDoc doc) {
  docViews_.erase(doc);
  readOnly_.erase(doc);
  productLooked_.erase(doc);
  origins_.erase(doc);
  std::erase(windowDocs_, doc);
  if (doc != doc_) return;
  ForgetShown();
  pageStale_ = true;
  ShowTitle();
  if (app_ != nullptr && window_ != nullptr) {
    UpdateScrollBars();
    app_->invalidatePage(window_);
  }
}

// A document from the plug-ins' folder that appeared since the last look goes to the
// desktop's PDF program; where there is none it stays here, read-only. After each action,
// before the window follows the active document.
void Viewer::TakeProductDocuments() {
  if (options_.plugInFolder.empty()) return;
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::weakly_canonical(options_.plugInFolder, error);
  if (error) return;
  std::vector<AVDoc> open;
  Guard("the open documents", [&] { open = OpenDocs(); });
  for (AVDoc doc : open) {
    if (!productLooked_.insert(doc).second) continue;
    Guard("the manual", [&] {
      PDDoc pdDoc = impl::AVDocGetPDDoc(doc);
      if (pdDoc->path.empty() || Untitled(doc)) return;
      const std::filesystem::path path = std::filesystem::weakly_canonical(pdDoc->path, error);
      if (error || path.parent_path() != folder) return;
      const std::string name = path.filename().string();
      std::string failure;
      if (qs::platform::OpenInDesktopProgram(path.string(), failure)) {
        impl::AVDocClose(doc, true);
        message_ = name + " opened in the desktop's PDF viewer";
      } else {
        readOnly_[doc] = pdDoc->cos->changes;
        message_ = name + " is open read-only (no PDF viewer on the desktop" +
                   (failure.empty() ? "" : ": " + failure) + ")";
      }
      std::printf("qsview: %s\n", message_.c_str());
      std::fflush(stdout);
    });
  }
}

// A read-only document that a tool or a command changed is read again from its file, so
// that nothing of the change stays.
void Viewer::KeepReadOnly() {
  for (auto it = readOnly_.begin(); it != readOnly_.end();) {
    AVDoc doc = it->first;
    const unsigned long changes = it->second;
    ++it;
    std::string path;
    Guard("the read-only document", [&] {
      PDDoc pdDoc = impl::AVDocGetPDDoc(doc);
      if (pdDoc->cos->changes == changes) return;
      path = pdDoc->path;
      impl::AVDocClose(doc, true);  // forgets it (DocumentClosing)
    });
    if (path.empty()) continue;
    OpenFile(path, nullptr);
    message_ =
        std::filesystem::path(path).filename().string() + " is read-only: the change was not kept";
    std::fprintf(stderr, "qsview: %s\n", message_.c_str());
    it = readOnly_.begin();
  }
}

}  // namespace qs::view::detail
