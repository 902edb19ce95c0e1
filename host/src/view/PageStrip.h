#pragma once
// The pages of a document laid out one under the other, as a continuous page view shows
// them: each page (its crop box turned by its rotation) at the zoom, centred across the
// widest page, a gap between pages and a margin around them all; content narrower or lower
// than the window is centred in it. Device units are the window's pixels before scrolling.
#include <cstddef>
#include <vector>

namespace qs::host::view {

class PageStrip {
 public:
  static constexpr double kMargin = 8;  // pixels around the pages
  static constexpr double kGap = 8;     // pixels between two pages

  // The size of each page as shown, in points (width, height), from the first page on.
  void SetPageSizes(std::vector<double> widths, std::vector<double> heights);
  void SetPageSize(std::size_t page, double width, double height);
  std::size_t PageCount() const { return widths_.size(); }
  double PageWidth(std::size_t page) const { return widths_[page]; }
  double PageHeight(std::size_t page) const { return heights_[page]; }
  double WidestPage() const;

  // Pixels a point (the zoom times the screen's pixels a point) and the window's size.
  void SetScale(double pixelsPerPoint, double windowWidth, double windowHeight);
  double Scale() const { return scale_; }

  // The whole strip, margins included, in pixels.
  double ContentWidth() const;
  double ContentHeight() const;
  // Where the page's top-left corner lies in the strip, centring in the window included.
  double PageLeft(std::size_t page) const;
  double PageTop(std::size_t page) const;
  // The page that covers most of the window scrolled to `scrollY` (the earlier one of two
  // that cover as much).
  std::size_t PageAt(double scrollY) const;
  // The page under the strip point's row, or the nearest one to it.
  std::size_t PageUnder(double y) const;

  // The zoom that shows the widest page across the window, and the one that shows the page
  // whole, for a screen of `pixelsPerPoint` at 100 per cent.
  double FitWidthZoom(double pixelsPerPoint) const;
  double FitPageZoom(std::size_t page, double pixelsPerPoint) const;

 private:
  void Lay() const;

  std::vector<double> widths_;
  std::vector<double> heights_;
  double scale_ = 1;
  double windowWidth_ = 1;
  double windowHeight_ = 1;
  // Page tops without the centring, laid out again after a change.
  mutable std::vector<double> tops_;
  mutable bool laid_ = false;
  mutable double widest_ = 0;
};

}  // namespace qs::host::view
