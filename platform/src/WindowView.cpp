// The view the window layer tells of its windows (see platform/WindowView.h).
#include <platform/WindowView.h>

#include <atomic>

#include "WindowInternal.h"

namespace qs::platform {
namespace {

// Read from any thread that posts.
std::atomic<WindowView*> gView{nullptr};

}  // namespace

WindowView::~WindowView() = default;

void SetWindowView(WindowView* view) { gView.store(view); }

WindowView* CurrentWindowView() { return gView.load(); }

std::int64_t MillisecondsUntilNextTimer() { return detail::MillisecondsToNextTimer(); }

}  // namespace qs::platform
