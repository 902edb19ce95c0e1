// A continuous page view: the document's pages one under the other (centred, a margin around
// them and a gap between them), device space following the page shown, the page shown
// following the scroll position and presses, the zoom that fits the width or the page, and
// the screen's resolution for 100 per cent.
#include <gtest/gtest.h>

#include <cmath>

#include <host/HostTestHooks.h>

#include "runtime/HostImpl.h"

#include "PdfTestSupport.h"

namespace continuous_page_view_test {

using namespace qs::test::pdf;

ASFixed Fixed(double value) { return static_cast<ASFixed>(std::lround(value * 65536.0)); }

// pages.pdf as shown: page 1 600 x 800 points (its crop box set to [10 20 610 820], not
// turned), page 2 595.5 x 842, pages 3 and 4 turned: 760 x 590. In a window of 1000 x 700.
class ContinuousView : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      Page page(doc, 0);
      impl::PDPageSetCropBox(page, ASFixedRect{Int16ToFixed(10), Int16ToFixed(820),
                                               Int16ToFixed(610), Int16ToFixed(20)});
      impl::PDPageSetRotate(page, 0);
    }
    view = impl::AVDocOpenFromPDDoc(doc, nullptr);
    pageView = impl::AVDocGetPageView(view);
    qs::host::SetPageViewWindowSize(pageView, 1000, 700);
    qs::host::SetPageViewContinuous(pageView, true);
  }
  void TearDown() override {
    if (view != nullptr) impl::AVDocClose(view, true);
  }
  // Where the page shown puts the page point.
  std::pair<AVDevCoord, AVDevCoord> Device(double x, double y) {
    const ASFixedPoint point{Fixed(x), Fixed(y)};
    AVDevCoord u = 0;
    AVDevCoord v = 0;
    impl::AVPageViewPointToDevice(pageView, &point, &u, &v);
    return {u, v};
  }
  std::pair<AVDevCoord, AVDevCoord> Scroll() {
    AVDevCoord x = 0;
    AVDevCoord y = 0;
    qs::host::GetPageViewScroll(pageView, x, y);
    return {x, y};
  }

  Doc doc{Fixture("pages.pdf")};
  AVDoc view = nullptr;
  AVPageView pageView = nullptr;
};

TEST_F(ContinuousView, PagesLieOneUnderTheOtherAndTheScrollPicksThePageShown) {
  // The widest page (760) and its margins (776) centred in 1000: 112 on either side; page 1
  // centred across the widest: its top-left corner at (112 + 8 + 80, 8).
  using Point = std::pair<AVDevCoord, AVDevCoord>;
  EXPECT_EQ(Device(10, 820), (Point{200, 8}));
  AVDevCoord width = 0;
  AVDevCoord height = 0;
  qs::host::GetPageViewExtent(pageView, width, height);
  EXPECT_EQ(width, 776);
  EXPECT_EQ(height, 8 + 800 + 8 + 842 + 8 + 590 + 8 + 590 + 8);

  // Scrolled to 600, the window shows 208 rows of page 1 and 484 of page 2: page 2 is shown,
  // its corner where the strip puts it (top 816, left 112 + 8 + 82.25).
  qs::host::ScrollPageView(pageView, 0, 600);
  EXPECT_EQ(impl::AVPageViewGetPageNum(pageView), 1);
  EXPECT_EQ(Device(0, 842), (Point{202, 216}));
  // Scrolling back shows page 1 again; past the end stops at the last window's worth.
  qs::host::ScrollPageView(pageView, 0, 300);
  EXPECT_EQ(impl::AVPageViewGetPageNum(pageView), 0);
  qs::host::ScrollPageView(pageView, 0, 100000);
  EXPECT_EQ(Scroll(), (Point{0, height - 700}));
  EXPECT_EQ(impl::AVPageViewGetPageNum(pageView), 3);

  // Going to a page puts its top under the window's top margin.
  impl::AVPageViewGoTo(pageView, 2);
  EXPECT_EQ(Scroll(), (Point{0, 816 + 842 + 8 - 8}));
  EXPECT_EQ(impl::AVPageViewGetPageNum(pageView), 2);
  // A press on another page in sight makes it the page shown, for the tool to work on.
  impl::AVPageViewGoTo(pageView, 1);
  qs::host::DeliverPointerPress(pageView, 500, 690, 500, 690);
  EXPECT_EQ(impl::AVPageViewGetPageNum(pageView), 1);
  qs::host::DeliverPointerPress(pageView, 500, 8 + 842 + 20, 500, 8 + 842 + 20);
  EXPECT_EQ(impl::AVPageViewGetPageNum(pageView), 2);
  // Device points still round-trip on the page shown.
  for (AVDevCoord x : {0, 333, 999}) {
    for (AVDevCoord y : {0, 350, 699}) {
      ASFixedPoint page{};
      impl::AVPageViewDevicePointToPage(pageView, x, y, &page);
      const Point back = Device(ToDouble(page.h), ToDouble(page.v));
      EXPECT_EQ(back, (Point{x, y}));
    }
  }
}

TEST_F(ContinuousView, ZoomsFitTheWidthOrThePageAndKeepThePlaceShown) {
  // Fit width: the widest page across the window less its margins, at 1 and 2 pixels a point.
  EXPECT_NEAR(ToDouble(qs::host::PageViewFitZoom(pageView, false)), 984.0 / 760, 1e-4);
  qs::host::SetPageViewResolution(pageView, 2);
  EXPECT_NEAR(ToDouble(qs::host::PageViewFitZoom(pageView, false)), 984.0 / 1520, 1e-4);
  // Fit page: page 1 whole in 984 x 684.
  EXPECT_NEAR(ToDouble(qs::host::PageViewFitZoom(pageView, true)), 684.0 / 1600, 1e-4);
  // At 100 per cent a point is two pixels on this screen.
  using Point = std::pair<AVDevCoord, AVDevCoord>;
  EXPECT_EQ(Device(10, 820).first - Device(610, 820).first, -1200);

  // Zooming keeps the page shown and the place of it at the window's top.
  qs::host::SetPageViewResolution(pageView, 1);
  impl::AVPageViewGoTo(pageView, 1);
  qs::host::ScrollPageView(pageView, 0, 816 + 100);  // 100 rows into page 2
  ASSERT_EQ(impl::AVPageViewGetPageNum(pageView), 1);
  impl::AVPageViewZoomTo(pageView, Fixed(2));
  EXPECT_EQ(impl::AVPageViewGetPageNum(pageView), 1);
  EXPECT_EQ(Scroll().second, 8 + 1600 + 8 + 200);
  EXPECT_EQ(Device(0, 842).second, -200);

  // A single-page view again shows the page from its corner, as before.
  qs::host::SetPageViewContinuous(pageView, false);
  impl::AVPageViewZoomTo(pageView, Fixed(1));
  EXPECT_EQ(Device(0, 842), (Point{0, 0}));
  EXPECT_EQ(ErrorOf([&] { qs::host::SetPageViewResolution(pageView, 0); }), kASErrBadParameter);
}

}  // namespace continuous_page_view_test
