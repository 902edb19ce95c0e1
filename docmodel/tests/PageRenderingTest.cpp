// Page rendering and image elements: the white share and the blank test, an area made an
// image in full colour, an image given new samples, and the moment signature of a shape
// against values worked out from its geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/PageRendering.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

#include "DocTestSupport.h"

namespace page_rendering_test {

using qs::test::Fixed;

ASFixedRect R(double left, double top, double right, double bottom) {
  return ASFixedRect{Fixed(left), Fixed(top), Fixed(right), Fixed(bottom)};
}

class PageRenderingTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(std::string(QS_DOCMODEL_TEST_DATA) + "/render.pdf")));
  }
  void Page(int index, CAcrobatPage& page) { ASSERT_TRUE(doc.AcquirePage(page, index)); }
  CAcrobatDoc doc{false};
};

// The work bitmap's last column and row are never counted but divide: a black Letter page
// (76 x 99 work pixels) has a share of 1 - 75 x 98 / (76 x 99). A yellow page has no blue:
// it is not white, so not blank.
TEST_F(PageRenderingTest, WhiteShareAndTheBlankTest) {
  struct Case {
    int page;
    double share;
    bool blank, blankWithin5Percent;
  };
  const double dark = 1.0 - 75.0 * 98.0 / (76.0 * 99.0);
  for (const Case& c :
       {Case{0, 1.0, true, true}, Case{1, dark, false, true}, Case{2, dark, false, true}}) {
    SCOPED_TRACE(c.page);
    CAcrobatPage page;
    Page(c.page, page);
    double share = 0;
    ASSERT_TRUE(page.GetWhitePixelShare(share));
    EXPECT_NEAR(share, c.share, 1e-9);
    EXPECT_EQ(page.IsBlank(), c.blank);
    EXPECT_EQ(page.IsBlankWithinTolerance(0.05), c.blankWithin5Percent);
  }
  CAcrobatPage none;
  double share = 0;
  EXPECT_FALSE(none.GetWhitePixelShare(share));
  EXPECT_EQ(share, 1.0);
}

// The area is drawn in full colour: the grey half keeps its grey, the red half its red.
TEST_F(PageRenderingTest, AnAreaBecomesAFullColourImage) {
  CAcrobatPage page;
  Page(3, page);
  PDEImage image = RenderPageAreaToImage(page, nullptr, R(0, 100, 200, 0), 72);
  ASSERT_NE(image, nullptr);
  PDEImageAttrs attrs{};
  PDEImageGetAttrs(image, &attrs, sizeof attrs);
  EXPECT_EQ(attrs.width, 224);  // 200 columns raised to a multiple of 32
  EXPECT_EQ(attrs.height, 100);
  EXPECT_EQ(attrs.bitsPerComponent, 8);
  EXPECT_EQ(attrs.components, 3);
  std::vector<ASUns8> samples(static_cast<size_t>(PDEImageGetDataLen(image)));
  PDEImageGetData(image, 0, samples.data());
  auto pixel = [&](int x, int y) {
    const ASUns8* p = samples.data() + (static_cast<size_t>(y) * 224 + x) * 3;
    return std::vector<int>({p[0], p[1], p[2]});
  };
  const std::vector<int> grey = pixel(50, 50);
  EXPECT_NEAR(grey[0], 128, 2);
  EXPECT_EQ(grey[0], grey[1]);
  EXPECT_EQ(pixel(150, 50), std::vector<int>({255, 0, 0}));
  ASFixedMatrix m{};
  PDEElementGetMatrix(image, &m);
  EXPECT_EQ(std::vector<ASFixed>({m.a, m.d, m.h, m.v}),
            std::vector<ASFixed>({Fixed(224), Fixed(100), 0, 0}));
  PDERelease(image);
  EXPECT_EQ(RenderPageAreaToImage(page, nullptr, R(0, 100, 0.4, 0), 72), nullptr);
}

// The new image stands right after the old one with its soft mask, clip and matrix.
TEST_F(PageRenderingTest, AnImageGetsNewSamplesKeepingItsMaskAndClip) {
  CAcrobatDoc images{false};
  ASSERT_TRUE(images.Open(CString(qs::test::HostContentFixture("image.pdf"))));
  CAcrobatPage page;
  ASSERT_TRUE(images.AcquirePage(page, 0));
  ASSERT_TRUE(page.AcquireContent());
  PDEImage old = PDEContentGetElem(page.Content, 0);
  std::vector<ASUns8> samples(static_cast<size_t>(PDEImageGetDataLen(old)), 0x40);
  const ASInt32 before = PDEContentGetNumElems(page.Content);
  ASSERT_TRUE(InsertImageWithNewSamples(page, page.Content, 0, old, samples.data(),
                                        static_cast<ASInt32>(samples.size())));
  ASSERT_EQ(PDEContentGetNumElems(page.Content), before + 1);
  PDEImage added = PDEContentGetElem(page.Content, 1);
  PDEImageAttrs attrs{};
  PDEImageGetAttrs(added, &attrs, sizeof attrs);
  EXPECT_TRUE(attrs.flags & kPDEImageHasSMask);
  EXPECT_EQ(PDEElementGetClip(added) != nullptr, PDEElementGetClip(old) != nullptr);
  ASFixedMatrix a{}, b{};
  PDEElementGetMatrix(old, &a);
  PDEElementGetMatrix(added, &b);
  EXPECT_EQ(std::vector<ASFixed>({a.a, a.b, a.c, a.d, a.h, a.v}),
            std::vector<ASFixed>({b.a, b.b, b.c, b.d, b.h, b.v}));
  std::vector<ASUns8> read(samples.size());
  PDEImageGetData(added, 0, read.data());
  EXPECT_EQ(read, samples);
  // Samples of the wrong length: the host refuses, nothing is added.
  EXPECT_FALSE(InsertImageWithNewSamples(page, page.Content, 0, old, samples.data(), 3));
  EXPECT_EQ(PDEContentGetNumElems(page.Content), before + 1);
}

// The left half of a 160 x 160 page is black: with reduction 1 the counted pixels are
// columns and rows 0 to 158, white (intensity 253/255) from column 80. The centroid and
// the central moments are those of the uniform grid over the white columns; the shape is
// symmetric about its centroid, so every third-order invariant is zero.
TEST_F(PageRenderingTest, HuMomentsOfAHalfBlackPage) {
  CAcrobatPage page;
  Page(4, page);
  CPageImageMoments moments;
  ASSERT_TRUE(page.ComputeImageMoments(moments, 1, 32));
  const double span = 159;
  const double n = 79;  // white columns 80 .. 158: x = 81/159 .. 159/159
  EXPECT_NEAR(moments.xBar, (81 + 159) / 2.0 / span, 1e-6);
  EXPECT_NEAR(moments.yBar, (1 + 159) / 2.0 / span, 1e-6);
  const double mu20 = (n * n - 1) / 12 / (span * span);
  const double mu02 = (span * span - 1) / 12 / (span * span);
  EXPECT_NEAR(moments.mu[2][0], mu20, 1e-6);
  EXPECT_NEAR(moments.mu[0][2], mu02, 1e-6);
  EXPECT_NEAR(moments.phi[0], mu20 + mu02, 1e-6);
  EXPECT_NEAR(moments.phi[1], (mu20 - mu02) * (mu20 - mu02), 1e-6);
  for (int k = 2; k < 6; ++k) EXPECT_NEAR(moments.phi[k], 0, 1e-9) << "phi" << k + 1;
}

TEST_F(PageRenderingTest, RenderToBitmapShrinksByTheReduction) {
  CAcrobatPage page;
  Page(3, page);
  for (const auto& [reduction, width, height] :
       std::vector<std::tuple<int, int, int>>{{1, 200, 100}, {4, 50, 25}, {1000, 1, 1}}) {
    HBITMAP bitmap = nullptr;
    ASSERT_TRUE(page.RenderToBitmap(bitmap, reduction, 32));
    BITMAP bm{};
    ASSERT_EQ(GetObject(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(std::vector<int>({bm.bmWidth, bm.bmHeight, bm.bmBitsPixel}),
              std::vector<int>({width, height, 32}));
    DeleteObject(bitmap);
  }
}

// The 160-point page whose left half is black, drawn into a 1-bit bitmap (rows padded to
// 16 bits, bit 1 white), a 24-bit top-down section (B G R, rows padded to 4 bytes) and the
// screen's 32-bit format, at two resolutions: black left of the middle, white right of it.
TEST_F(PageRenderingTest, ABlackHalfDrawsBlackInEveryBitmapDepth) {
  CAcrobatPage page;
  Page(4, page);
  const ASFixedRect area = R(0, 160, 160, 0);
  // Points of the page (x, y from the top) and whether they are black.
  const std::vector<std::tuple<int, int, bool>> probes = {
      {2, 2, true}, {76, 157, true}, {40, 80, true}, {84, 2, false}, {157, 157, false}};
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const int size = 160 * scale;
    const ASFixedRect device{0, Fixed(size), Fixed(size), 0};
    for (const int depth : {1, 24}) {
      SCOPED_TRACE(depth);
      HDC dc = CreateCompatibleDC(nullptr);
      void* bits = nullptr;
      HBITMAP bitmap = nullptr;
      if (depth == 1) {
        bitmap = CreateCompatibleBitmap(dc, size, size);  // a memory context's: monochrome
      } else {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      }
      ASSERT_NE(bitmap, nullptr);
      HGDIOBJ old = SelectObject(dc, bitmap);
      RECT all{0, 0, size, size};
      FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
      ASSERT_TRUE(page.DrawAreaToDC(dc, area, device));
      BITMAP bm{};
      ASSERT_EQ(GetObject(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
      EXPECT_EQ(bm.bmBitsPixel, depth);
      std::vector<unsigned char> rows(static_cast<size_t>(bm.bmWidthBytes) * size);
      if (depth == 1) {
        ASSERT_EQ(bm.bmWidthBytes, (size + 15) / 16 * 2);
        ASSERT_EQ(GetBitmapBits(bitmap, static_cast<LONG>(rows.size()), rows.data()),
                  static_cast<LONG>(rows.size()));
      } else {
        ASSERT_EQ(bm.bmWidthBytes, (size * 3 + 3) / 4 * 4);
        std::memcpy(rows.data(), bits, rows.size());
      }
      for (const auto& [x, y, black] : probes) {
        const int px = x * scale, py = y * scale;
        const unsigned char* row = rows.data() + static_cast<size_t>(py) * bm.bmWidthBytes;
        if (depth == 1) {
          EXPECT_EQ(((row[px / 8] >> (7 - px % 8)) & 1) == 0, black) << x << "," << y;
        } else {
          const std::vector<int> bgr{row[px * 3], row[px * 3 + 1], row[px * 3 + 2]};
          EXPECT_EQ(bgr, black ? std::vector<int>({0, 0, 0}) : std::vector<int>({255, 255, 255}))
              << x << "," << y;
        }
      }
      SelectObject(dc, old);
      DeleteObject(bitmap);
      DeleteDC(dc);
    }
    // The screen's format: the bitmap is the caller's.
    HBITMAP screen = nullptr;
    ASSERT_TRUE(page.RenderAreaToScreenBitmap(area, 72.0 * scale, screen));
    BITMAP bm{};
    ASSERT_EQ(GetObject(screen, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(std::vector<int>({bm.bmWidth, bm.bmHeight, bm.bmBitsPixel}),
              std::vector<int>({size, size, 32}));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, screen);
    for (const auto& [x, y, black] : probes)
      EXPECT_EQ(GetPixel(dc, x * scale, y * scale), black ? RGB(0, 0, 0) : RGB(255, 255, 255))
          << x << "," << y;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(screen);
  }
  HBITMAP none = nullptr;
  EXPECT_FALSE(page.RenderAreaToScreenBitmap(R(0, 160, 0.4, 0), 72, none));
  EXPECT_EQ(none, nullptr);
  CAcrobatPage noPage;
  EXPECT_FALSE(noPage.RenderAreaToScreenBitmap(area, 72, none));
}

}  // namespace page_rendering_test
