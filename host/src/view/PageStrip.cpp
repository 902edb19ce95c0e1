/*
 * Stacks pages in one column and answers where each lies, which one a scroll position shows and
 * what zoom fits the window. Page sizes stay in points and are scaled on use. The setters at most
 * mark the cached tops and widest width stale; the const queries rebuild them through Lay when
 * needed. Centring is added outside that cache, so a new window size alone forces no new layout.
 */
#include "view/PageStrip.h"

#include <algorithm>

namespace qs::host::view {

void PageStrip::SetPageSizes(std::vector<double> widths, std::vector<double> heights) {
  widths_ = std::move(widths);
  heights_ = std::move(heights);
  // A missing height counts as 0 and surplus ones are dropped, so both vectors share one index.
  heights_.resize(widths_.size(), 0);
  laid_ = false;
}

void PageStrip::SetPageSize(std::size_t page, double width, double height) {
  if (page >= widths_.size() || (widths_[page] == width && heights_[page] == height)) return;
  widths_[page] = width;
  heights_[page] = height;
  laid_ = false;
}

void PageStrip::SetScale(double pixelsPerPoint, double windowWidth, double windowHeight) {
  if (pixelsPerPoint != scale_) laid_ = false;
  scale_ = pixelsPerPoint;
  windowWidth_ = windowWidth;
  windowHeight_ = windowHeight;
}

void PageStrip::Lay() const {
  if (laid_) return;
  tops_.resize(heights_.size());
  double top = kMargin;
  widest_ = 0;
  for (std::size_t i = 0; i < heights_.size(); ++i) {
    tops_[i] = top;
    top += heights_[i] * scale_ + kGap;
    widest_ = std::max(widest_, widths_[i]);
  }
  laid_ = true;
}

double PageStrip::WidestPage() const {
  Lay();
  return widest_;
}

double PageStrip::ContentWidth() const { return WidestPage() * scale_ + 2 * kMargin; }

double PageStrip::ContentHeight() const {
  Lay();
  if (tops_.empty()) return 2 * kMargin;
  return tops_.back() + heights_.back() * scale_ + kMargin;
}

double PageStrip::PageLeft(std::size_t page) const {
  const double extra = std::max(0.0, (windowWidth_ - ContentWidth()) / 2);
  return extra + kMargin + (WidestPage() - widths_[page]) * scale_ / 2;
}

double PageStrip::PageTop(std::size_t page) const {
  Lay();
  const double extra = std::max(0.0, (windowHeight_ - ContentHeight()) / 2);
  return extra + tops_[page];
}

std::size_t PageStrip::PageUnder(double y) const {
  Lay();
  if (tops_.empty()) return 0;
  // Each gap is split between its neighbours: at scale 1, uncentred, heights 100 and 200 give tops
  // 8 and 116, so y 111 finds page 0 and y 112 page 1.
  const double extra = std::max(0.0, (windowHeight_ - ContentHeight()) / 2);
  // The last page whose top lies above the point, or whose gap above it does.
  const auto after = std::upper_bound(tops_.begin(), tops_.end(), y - extra + kGap / 2);
  return after == tops_.begin() ? 0 : static_cast<std::size_t>(after - tops_.begin() - 1);
}

std::size_t PageStrip::PageAt(double scrollY) const {
  if (heights_.empty()) return 0;
  const double bottom = scrollY + windowHeight_;
  std::size_t best = PageUnder(scrollY);
  double bestShown = -1;
  for (std::size_t page = best; page < heights_.size(); ++page) {
    const double top = PageTop(page);
    if (top >= bottom) break;
    // Negative when the window starts in the gap below this page: a page ending at 108 with
    // scrollY 110 gives -2.
    const double shown = std::min(bottom, top + heights_[page] * scale_) - std::max(scrollY, top);
    if (shown > bestShown) {
      bestShown = shown;
      best = page;
    }
  }
  return best;
}

double PageStrip::FitWidthZoom(double pixelsPerPoint) const {
  const double widest = WidestPage();
  if (widest <= 0 || pixelsPerPoint <= 0) return 1;
  // The floor of 1 pixel keeps the zoom above zero in a window narrower than its margins.
  return std::max(1.0, windowWidth_ - 2 * kMargin) / (widest * pixelsPerPoint);
}

double PageStrip::FitPageZoom(std::size_t page, double pixelsPerPoint) const {
  if (page >= widths_.size() || widths_[page] <= 0 || heights_[page] <= 0 || pixelsPerPoint <= 0)
    return 1;
  const double across =
      std::max(1.0, windowWidth_ - 2 * kMargin) / (widths_[page] * pixelsPerPoint);
  const double down =
      std::max(1.0, windowHeight_ - 2 * kMargin) / (heights_[page] * pixelsPerPoint);
  // The smaller zoom fits both ways.
  return std::min(across, down);
}

}  // namespace qs::host::view
