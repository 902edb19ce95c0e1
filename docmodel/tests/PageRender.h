#pragma once
// Renders a page of a saved PDF with pdftoppm (an independent renderer) and reads its
// pixels in page space, for the drawing tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include <testsupport/TestFiles.h>

namespace qs::test {

struct RenderedPage {
  int width = 0;
  int height = 0;
  std::string pixels;  // RGB, rows from the top

  bool Valid() const {
    return width > 0 && height > 0 && pixels.size() >= static_cast<size_t>(width * height * 3);
  }
  // The pixel at page point (x, y) of an unrotated page rendered at 72 dpi (y upwards).
  int Channel(double x, double y, int channel) const {
    const int col = static_cast<int>(x), row = height - 1 - static_cast<int>(y);
    if (col < 0 || col >= width || row < 0 || row >= height) return -1;
    return static_cast<unsigned char>(
        pixels[(static_cast<size_t>(row) * width + col) * 3 + channel]);
  }
  std::string Rgb(double x, double y) const {
    std::ostringstream out;
    out << Channel(x, y, 0) << "," << Channel(x, y, 1) << "," << Channel(x, y, 2);
    return out.str();
  }
};

// Page `page` (1-based) at 72 dpi.
inline RenderedPage RenderPage(const std::string& pdf, int page) {
  RenderedPage result;
  int status = 0;
  const std::string n = std::to_string(page);
  const std::string ppm =
      RunCommand("pdftoppm -r 72 -f " + n + " -l " + n + " " + Quote(pdf), status, false);
  if (status != 0 || ppm.compare(0, 2, "P6") != 0) {
    ADD_FAILURE() << "pdftoppm failed on " << pdf;
    return result;
  }
  std::istringstream header(ppm);
  std::string magic;
  int maxValue = 0;
  header >> magic >> result.width >> result.height >> maxValue;
  const auto offset = static_cast<size_t>(header.tellg()) + 1;
  result.pixels = ppm.substr(offset);
  return result;
}

// Channels within `tolerance` of the expected ones.
inline ::testing::AssertionResult PixelNear(const RenderedPage& page, double x, double y, int r,
                                            int g, int b, int tolerance = 12) {
  const int want[3] = {r, g, b};
  for (int c = 0; c < 3; ++c) {
    if (std::abs(page.Channel(x, y, c) - want[c]) > tolerance)
      return ::testing::AssertionFailure()
             << "pixel at (" << x << ", " << y << ") is " << page.Rgb(x, y) << ", expected " << r
             << "," << g << "," << b;
  }
  return ::testing::AssertionSuccess();
}

// The bounding box, in pixels from the bottom left, of the pixels that `ink` accepts
// (r, g, b); count 0 when there is none.
struct InkBox {
  int count = 0;
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  double CentreX() const { return (minX + maxX + 1) / 2.0; }
  double CentreY() const { return (minY + maxY + 1) / 2.0; }
};
template <typename Ink>
InkBox FindInk(const RenderedPage& page, Ink ink) {
  InkBox box;
  for (int row = 0; row < page.height; ++row) {
    for (int col = 0; col < page.width; ++col) {
      const size_t at = (static_cast<size_t>(row) * page.width + col) * 3;
      const int r = static_cast<unsigned char>(page.pixels[at]);
      const int g = static_cast<unsigned char>(page.pixels[at + 1]);
      const int b = static_cast<unsigned char>(page.pixels[at + 2]);
      if (!ink(r, g, b)) continue;
      const int y = page.height - 1 - row;
      ++box.count;
      box.minX = std::min(box.minX, col);
      box.maxX = std::max(box.maxX, col);
      box.minY = std::min(box.minY, y);
      box.maxY = std::max(box.maxY, y);
    }
  }
  return box;
}

}  // namespace qs::test
