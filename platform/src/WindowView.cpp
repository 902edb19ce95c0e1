// The view the window layer tells of its windows (see platform/WindowView.h).
#include <platform/WindowView.h>

#include <atomic>
#include <vector>

#include "WindowInternal.h"

namespace qs::platform {
namespace {

// Read from any thread that posts.
std::atomic<WindowView*> gView{nullptr};

// The focus window when the application was last deactivated, and its ancestors.
thread_local std::vector<HWND> tFocusBeforeDeactivation;

}  // namespace

WindowView::~WindowView() = default;

void SetWindowView(WindowView* view) { gView.store(view); }

WindowView* CurrentWindowView() { return gView.load(); }

void UserDeactivateApp() {
  if (GetCapture() != nullptr) ReleaseCapture();
  const HWND focus = GetFocus();
  if (focus == nullptr) return;
  tFocusBeforeDeactivation.clear();
  for (HWND at = focus; at != nullptr; at = GetAncestor(at, GA_PARENT))
    tFocusBeforeDeactivation.push_back(at);
  SetFocus(nullptr);
}

void UserActivateApp() {
  std::vector<HWND> chain;
  chain.swap(tFocusBeforeDeactivation);
  if (GetFocus() != nullptr) return;
  for (HWND window : chain)
    if (IsWindow(window)) {
      SetFocus(window);
      return;
    }
}

std::int64_t MillisecondsUntilNextTimer() { return detail::MillisecondsToNextTimer(); }

}  // namespace qs::platform
