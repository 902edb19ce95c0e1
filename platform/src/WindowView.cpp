// The view the window layer tells of its windows (see platform/WindowView.h).
#include <platform/WindowView.h>

#include <atomic>

#include "WindowInternal.h"

namespace qs::platform {
namespace {

// Read from any thread that posts.
std::atomic<WindowView*> gView{nullptr};

// The focus window when the application was last deactivated.
thread_local HWND tFocusBeforeDeactivation = nullptr;

}  // namespace

WindowView::~WindowView() = default;

void SetWindowView(WindowView* view) { gView.store(view); }

WindowView* CurrentWindowView() { return gView.load(); }

void UserDeactivateApp() {
  if (GetCapture() != nullptr) ReleaseCapture();
  const HWND focus = GetFocus();
  if (focus == nullptr) return;
  tFocusBeforeDeactivation = focus;
  SetFocus(nullptr);
}

void UserActivateApp() {
  const HWND focus = tFocusBeforeDeactivation;
  tFocusBeforeDeactivation = nullptr;
  if (GetFocus() == nullptr && focus != nullptr && IsWindow(focus)) SetFocus(focus);
}

std::int64_t MillisecondsUntilNextTimer() { return detail::MillisecondsToNextTimer(); }

}  // namespace qs::platform
