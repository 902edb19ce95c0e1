#include "Progress.h"

namespace qs::view {
namespace {

// How often the screen catches up while work goes on (for kSettleMilliseconds at most each
// time, kFirstSettleMilliseconds when the strip appears).
constexpr auto kShowEvery = std::chrono::milliseconds(50);
constexpr int kFirstSettleMilliseconds = 100;
// Escape, as GDK's key value.
constexpr std::uint32_t kKeyEscapeValue = 0xff1b;

}  // namespace

void ProgressStrip::Attach(const qs::platform::GtkViewTable* gtk, void* window) {
  gtk_ = gtk;
  window_ = window;
}

void ProgressStrip::Reset() {
  if (depth_ == 0) return;
  depth_ = 0;
  stepKind_.clear();
  if (gtk_ != nullptr && window_ != nullptr) gtk_->app->progressEnd(window_);
}

void ProgressStrip::Begin() {
  if (depth_++ > 0) return;
  ++begins_;
  duration_ = 0;
  value_ = 0;
  stopped_ = false;
  textChanged_ = false;
  if (gtk_ == nullptr || window_ == nullptr) return;
  gtk_->app->progressBegin(window_, text_.empty() ? "Working..." : text_.c_str());
  announce_ = true;
  // The strip's first picture: the window lays itself out anew around it.
  Show(true, kFirstSettleMilliseconds);
}

void ProgressStrip::End() {
  if (depth_ == 0 || --depth_ > 0) return;
  text_.clear();
  stepKind_.clear();
  if (gtk_ != nullptr && window_ != nullptr) gtk_->app->progressEnd(window_);
}

void ProgressStrip::SetDuration(ASInt32 duration) {
  duration_ = duration;
  Show(false);
}

void ProgressStrip::SetValue(ASInt32 value) {
  value_ = value;
  Show(false);
}

void ProgressStrip::SetText(const std::string& text) {
  // A pass may give the text before it begins: it is the strip's first.
  textChanged_ = textChanged_ || text != text_;
  text_ = text;
  // A step of another kind shows at once: it may be the last text for a while (a pass
  // reading every page's marks before its first page), and the strip must not say what the
  // work did before.
  std::string kind = text;
  std::erase_if(kind, [](char c) { return c >= '0' && c <= '9'; });
  const bool newStep = depth_ > 0 && kind != stepKind_;
  if (newStep) {
    stepKind_ = kind;
    if (step_) step_(text);
  }
  Show(newStep);
}

bool ProgressStrip::StopAsked() {
  // Work that asks whether to stop between its steps keeps the window drawn too.
  Show(false);
  if (!stopped_ && gtk_ != nullptr && window_ != nullptr && depth_ > 0)
    stopped_ = gtk_->app->progressCancelled(window_) != 0;
  return stopped_;
}

void ProgressStrip::Show(bool always, int settle) {
  if (depth_ == 0 || gtk_ == nullptr || window_ == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  if (!always && now - lastShown_ < kShowEvery) return;
  lastShown_ = now;
  const double fraction =
      duration_ > 0 ? static_cast<double>(value_) / static_cast<double>(duration_) : -1.0;
  gtk_->app->progressUpdate(window_, fraction, textChanged_ ? text_.c_str() : nullptr);
  textChanged_ = false;
  gtk_->settle(settle);
  // Announced once it shows what the work is.
  if (announce_ && !text_.empty()) announce_ = shown_ && !shown_();
}

// Every callback is passed on below with the inner one's data: a callback added to the window
// without a line here would get this strip as its data.
static_assert(sizeof(qs::platform::GtkAppCallbacks) == 17 * sizeof(void*),
              "pass the window's new callback on in ProgressStrip::Guard");

qs::platform::GtkAppCallbacks ProgressStrip::Guard(const qs::platform::GtkAppCallbacks& inner) {
  inner_ = inner;
  qs::platform::GtkAppCallbacks out = inner;
  out.data = this;
  // Whose callback runs now: the inner one's, unless work goes on.
  out.menuActivated = [](void* data, std::int32_t id) {
    auto* s = static_cast<ProgressStrip*>(data);
    if (!s->Busy() && s->inner_.menuActivated) s->inner_.menuActivated(s->inner_.data, id);
  };
  out.menuOpening = [](void* data) {
    auto* s = static_cast<ProgressStrip*>(data);
    if (!s->Busy() && s->inner_.menuOpening) s->inner_.menuOpening(s->inner_.data);
  };
  out.buttonClicked = [](void* data, std::int32_t id) {
    auto* s = static_cast<ProgressStrip*>(data);
    if (!s->Busy() && s->inner_.buttonClicked) s->inner_.buttonClicked(s->inner_.data, id);
  };
  out.pageResized = [](void* data, std::int32_t width, std::int32_t height) {
    auto* s = static_cast<ProgressStrip*>(data);
    if (!s->Busy() && s->inner_.pageResized) s->inner_.pageResized(s->inner_.data, width, height);
  };
  // The page is painted while work goes on too: the viewer shows its last picture then.
  out.pagePaint = [](void* data, unsigned char* pixels, std::int32_t width, std::int32_t height,
                     std::int32_t stride) {
    auto* s = static_cast<ProgressStrip*>(data);
    if (s->inner_.pagePaint) s->inner_.pagePaint(s->inner_.data, pixels, width, height, stride);
  };
  out.pagePress = [](void* data, std::int32_t x, std::int32_t y, std::int32_t endX,
                     std::int32_t endY, std::uint32_t modifiers) {
    auto* s = static_cast<ProgressStrip*>(data);
    if (!s->Busy() && s->inner_.pagePress)
      s->inner_.pagePress(s->inner_.data, x, y, endX, endY, modifiers);
  };
  out.pageMove = [](void* data, std::int32_t x, std::int32_t y, std::uint32_t modifiers) {
    auto* s = static_cast<ProgressStrip*>(data);
    if (!s->Busy() && s->inner_.pageMove) s->inner_.pageMove(s->inner_.data, x, y, modifiers);
  };
  out.pageScroll = [](void* data, double dx, double dy) {
    auto* s = static_cast<ProgressStrip*>(data);
    if (!s->Busy() && s->inner_.pageScroll) s->inner_.pageScroll(s->inner_.data, dx, dy);
  };
  out.key = [](void* data, std::uint32_t key, std::uint32_t character,
               std::uint32_t modifiers) -> std::int32_t {
    auto* s = static_cast<ProgressStrip*>(data);
    if (s->Busy()) {
      if (key != kKeyEscapeValue) return 0;
      s->Stop();
      return 1;
    }
    return s->inner_.key ? s->inner_.key(s->inner_.data, key, character, modifiers) : 0;
  };
  out.pageScrollTo = [](void* data, std::int32_t x, std::int32_t y) {
    auto* s = static_cast<ProgressStrip*>(data);
    if (!s->Busy() && s->inner_.pageScrollTo) s->inner_.pageScrollTo(s->inner_.data, x, y);
  };
  out.pageZoom = [](void* data, double steps) {
    auto* s = static_cast<ProgressStrip*>(data);
    if (!s->Busy() && s->inner_.pageZoom) s->inner_.pageZoom(s->inner_.data, steps);
  };
  out.markPicked = [](void* data, std::int32_t index) {
    auto* s = static_cast<ProgressStrip*>(data);
    if (!s->Busy() && s->inner_.markPicked) s->inner_.markPicked(s->inner_.data, index);
  };
  out.pageDrag = [](void* data, std::int32_t x, std::int32_t y, std::int32_t endX,
                    std::int32_t endY) -> std::int32_t {
    auto* s = static_cast<ProgressStrip*>(data);
    return !s->Busy() && s->inner_.pageDrag ? s->inner_.pageDrag(s->inner_.data, x, y, endX, endY)
                                            : 0;
  };
  out.pageTooltip = [](void* data, std::int32_t x, std::int32_t y, char* text,
                       std::size_t textSize) -> std::int32_t {
    auto* s = static_cast<ProgressStrip*>(data);
    return !s->Busy() && s->inner_.pageTooltip
               ? s->inner_.pageTooltip(s->inner_.data, x, y, text, textSize)
               : 0;
  };
  out.pageEntered = [](void* data, const char* text) -> std::int32_t {
    auto* s = static_cast<ProgressStrip*>(data);
    return !s->Busy() && s->inner_.pageEntered ? s->inner_.pageEntered(s->inner_.data, text) : 0;
  };
  // Closing the window stops the work first; the viewer ends once it stopped.
  out.closeRequested = [](void* data) {
    auto* s = static_cast<ProgressStrip*>(data);
    if (s->Busy()) s->Stop();
    if (s->inner_.closeRequested) s->inner_.closeRequested(s->inner_.data);
  };
  return out;
}

}  // namespace qs::view
