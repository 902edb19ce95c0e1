// Page boxes and orientation; copying a page's content and annotations from another page;
// moving, scaling and turning a page's content with its clips, forms, patterns and
// annotations, checked with pdftoppm.
#include <gtest/gtest.h>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentTransforms.h>
#include <docmodel/FixedGeometry.h>

#include "DocTestSupport.h"
#include "PageRender.h"

namespace content_transforms_test {

using qs::test::Fixed;

std::string Data(const char* name) { return std::string(QS_DOCMODEL_TEST_DATA) + "/" + name; }

ASFixedRect R(double l, double t, double r, double b) {
  return ASFixedRect{Fixed(l), Fixed(t), Fixed(r), Fixed(b)};
}

::testing::AssertionResult SameRect(const ASFixedRect& got, const ASFixedRect& want) {
  const auto near = [](ASFixed a, ASFixed b) { return std::abs(a - b) <= 2; };
  if (near(got.left, want.left) && near(got.top, want.top) && near(got.right, want.right) &&
      near(got.bottom, want.bottom))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rect " << got.left / 65536.0 << " " << got.top / 65536.0
                                       << " " << got.right / 65536.0 << " " << got.bottom / 65536.0;
}

class ContentTransformsTest : public qs::test::PlugInTest {};

TEST_F(ContentTransformsTest, BoxesOrientationAndViewPoints) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("annots.pdf"))));
  CAcrobatPage none;
  ASFixedRect box{};
  EXPECT_FALSE(none.GetArtBox(box));
  EXPECT_FALSE(none.SetAllBoxes(R(0, 10, 10, 0)));
  EXPECT_FALSE(none.IsLandscape());

  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  EXPECT_FALSE(page.GetTrimBox(box));
  ASSERT_TRUE(page.SetAllBoxes(R(10, 290, 210, 20)));
  ASFixedRect media{}, crop{}, trim{}, art{}, bleed{};
  ASSERT_TRUE(page.GetMediaBox(media) && page.GetCropBox(crop));
  ASSERT_TRUE(page.GetTrimBox(trim) && page.GetArtBox(art) && page.GetBleedBox(bleed));
  for (const ASFixedRect& b : {media, crop, trim, art, bleed})
    EXPECT_TRUE(SameRect(b, R(10, 290, 210, 20)));

  ASSERT_TRUE(page.SetDuration(Fixed(2.5)));
  EXPECT_EQ(page.GetDuration(), Fixed(2.5));
  EXPECT_FALSE(page.HasTransition());

  // Portrait, landscape and square crop boxes at each rotation.
  struct Case {
    ASFixedRect crop;
    int rotation;
    bool landscape;
  };
  const Case cases[] = {{R(0, 400, 300, 0), 0, false},  {R(0, 400, 300, 0), 90, true},
                        {R(0, 400, 300, 0), 270, true}, {R(0, 300, 400, 0), 0, true},
                        {R(0, 300, 400, 0), 180, true}, {R(0, 300, 400, 0), 90, false},
                        {R(0, 300, 300, 0), 0, false},  {R(0, 300, 300, 0), 180, false},
                        {R(0, 300, 300, 0), 270, true}};
  for (const Case& c : cases) {
    page.SetCropBox(c.crop);
    page.SetRotation(c.rotation);
    EXPECT_EQ(page.IsLandscape(), c.landscape) << c.rotation;
  }

  // A user point against the crop box 10 290 210 20 at each rotation.
  page.SetCropBox(R(10, 290, 210, 20));
  struct ViewCase {
    int rotation;
    double h, v;
  };
  const ViewCase views[] = {{0, 40, 230}, {90, 40, 40}, {180, 160, 40}, {270, 230, 160}};
  for (const ViewCase& c : views) {
    page.SetRotation(c.rotation);
    ASFixedPoint view{};
    ASSERT_TRUE(page.UserPointToViewPoint(ASFixedPoint{Fixed(50), Fixed(60)}, view));
    EXPECT_EQ(view.h, Fixed(c.h)) << c.rotation;
    EXPECT_EQ(view.v, Fixed(c.v)) << c.rotation;
  }
}

TEST_F(ContentTransformsTest, ContentBoxWithAndWithoutAnnotations) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("annots.pdf"))));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 7));
  ASFixedRect box = R(-1, -1, -1, -1);
  ASSERT_TRUE(page.GetContentBBox(box, false));
  EXPECT_TRUE(SameRect(box, R(50, 190, 150, 50)));
  CAcrobatPage empty;
  ASSERT_TRUE(doc.AcquirePage(empty, 0));
  box = R(-1, -1, -1, -1);
  EXPECT_FALSE(empty.GetContentBBox(box, true));
  EXPECT_EQ(box.left, Fixed(-1));  // untouched
  CAcrobatPage withAnnots;
  ASSERT_TRUE(doc.AcquirePage(withAnnots, 5));
  ASSERT_TRUE(withAnnots.GetContentBBox(box, true));
  EXPECT_TRUE(SameRect(box, R(150, 520, 380, 250)));
}

// The source area 100 400 300 200 of a page whose media box starts at 0 0 lands on a
// 200 x 200 page moved by (-100, -200): the red square and its annotation come along, the
// annotation at 350 500 380 520 does not; the crop margins follow with the flag.
TEST_F(ContentTransformsTest, CopiesContentsAndAnnotationsOfAnArea) {
  qs::test::TempFolder temp;
  const std::string out = temp / "copied.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(Data("annots.pdf"))));
    CAcrobatPage source, target;
    ASSERT_TRUE(doc.AcquirePage(source, 5));
    ASSERT_TRUE(doc.AcquirePage(target, 6));
    ASSERT_TRUE(target.CopyContentsAndAnnotsFrom(source, R(100, 400, 300, 200), true));
    ASSERT_EQ(target.GetAnnotCount(), 1);
    ASFixedRect rect{};
    PDAnnotGetRect(target.GetAnnot(0), &rect);
    EXPECT_TRUE(SameRect(rect, R(50, 100, 100, 50)));
    ASFixedRect crop{};
    ASSERT_TRUE(target.GetCropBox(crop));
    EXPECT_TRUE(SameRect(crop, R(10, 190, 190, 10)));
    EXPECT_EQ(source.GetAnnotCount(), 2);  // the source keeps its own

    // A plain copy of page 8's content onto page 1.
    CAcrobatPage plain, from;
    ASSERT_TRUE(doc.AcquirePage(plain, 0));
    ASSERT_TRUE(doc.AcquirePage(from, 7));
    ASSERT_TRUE(plain.CopyContentsFrom(from));
    source.Close();
    target.Close();
    plain.Close();
    from.Close();
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  int status = 0;
  qs::test::RunCommand("qpdf --check " + qs::test::Quote(out), status, false);
  EXPECT_EQ(status, 0);
  const qs::test::RenderedPage copied = qs::test::RenderPage(out, 7);
  ASSERT_TRUE(copied.Valid());
  // The crop box starts at 10 10: the square 50 50 100 100 shows at 40 40 of the image.
  EXPECT_TRUE(qs::test::PixelNear(copied, 65, 65, 255, 0, 0));
  EXPECT_TRUE(qs::test::PixelNear(copied, 120, 120, 255, 255, 255));
  const qs::test::RenderedPage plain = qs::test::RenderPage(out, 1);
  ASSERT_TRUE(plain.Valid());
  EXPECT_TRUE(qs::test::PixelNear(plain, 100, 75, 0, 0, 255));   // blue rectangle
  EXPECT_TRUE(qs::test::PixelNear(plain, 100, 170, 0, 255, 0));  // green, in its clip
}

// Scaled by one half: each placement of the form is scaled once (its content is not scaled
// again), the shared clip follows the two squares it clips, the annotation follows.
// Turned by 90 degrees about the page's centre: (x, y) goes to (400 - y, x).
TEST_F(ContentTransformsTest, ScaledAndTurnedContentRendersWhereExpected) {
  qs::test::TempFolder temp;
  const std::string scaled = temp / "scaled.pdf", turned = temp / "turned.pdf";
  ASFixedRect annotRect{};
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(Data("transforms.pdf"))));
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    CClipElementSet clips;
    EXPECT_EQ(page.CollectTopLevelClipElements(clips), 1);  // one step shared by two squares
    EXPECT_EQ(page.CollectClipElements(clips), 1);          // the form's own is not collected
    ASSERT_TRUE(page.ScaleContent(0.5, 0.5));
    ASSERT_TRUE(page.CommitContent());
    PDAnnotGetRect(page.GetAnnot(0), &annotRect);
    EXPECT_TRUE(SameRect(annotRect, R(150, 175, 175, 150)));
    page.Close();
    ASSERT_TRUE(doc.SaveAs(CString(scaled)));
  }
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(Data("transforms.pdf"))));
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    ASSERT_TRUE(page.RotateContent(90, 0));
    PDAnnotGetRect(page.GetAnnot(0), &annotRect);
    EXPECT_TRUE(SameRect(annotRect, R(50, 350, 100, 300)));
    page.Close();
    ASSERT_TRUE(doc.SaveAs(CString(turned)));
  }
  const qs::test::RenderedPage s = qs::test::RenderPage(scaled, 1);
  ASSERT_TRUE(s.Valid());
  EXPECT_TRUE(qs::test::PixelNear(s, 33, 33, 255, 0, 0));       // form at 25 25, 10 wide
  EXPECT_TRUE(qs::test::PixelNear(s, 58, 33, 255, 0, 0));       // its second placement
  EXPECT_TRUE(qs::test::PixelNear(s, 65, 65, 255, 255, 255));   // nothing left at 50 50
  EXPECT_TRUE(qs::test::PixelNear(s, 35, 135, 0, 0, 255));      // blue inside the moved clip
  EXPECT_TRUE(qs::test::PixelNear(s, 60, 135, 0, 255, 0));      // green
  EXPECT_TRUE(qs::test::PixelNear(s, 150, 50, 128, 128, 128));  // the shading pattern
  const qs::test::RenderedPage t = qs::test::RenderPage(turned, 1);
  ASSERT_TRUE(t.Valid());
  EXPECT_TRUE(qs::test::PixelNear(t, 340, 60, 255, 0, 0));       // form square centre 60 60
  EXPECT_TRUE(qs::test::PixelNear(t, 340, 110, 255, 0, 0));      // 110 60
  EXPECT_TRUE(qs::test::PixelNear(t, 130, 70, 0, 0, 255));       // blue centre 70 270
  EXPECT_TRUE(qs::test::PixelNear(t, 130, 120, 0, 255, 0));      // green centre 120 270
  EXPECT_TRUE(qs::test::PixelNear(t, 300, 300, 128, 128, 128));  // pattern centre 300 100
  EXPECT_TRUE(qs::test::PixelNear(t, 70, 270, 255, 255, 255));
}

// A translation moves the shading pattern's matrix, not the tiling pattern's (a stream);
// a turn below 0.0001 degrees changes nothing.
TEST_F(ContentTransformsTest, PatternMatricesAndTinyTurns) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("transforms.pdf"))));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  ASSERT_TRUE(page.RotateContent(0.00005, 0));
  ASFixedRect rect{};
  PDAnnotGetRect(page.GetAnnot(0), &rect);
  EXPECT_TRUE(SameRect(rect, R(300, 350, 350, 300)));
  ASSERT_TRUE(page.TranslateContent(Fixed(10), Fixed(-20), R(0, 0, 0, 0), false));
  PDAnnotGetRect(page.GetAnnot(0), &rect);
  EXPECT_TRUE(SameRect(rect, R(310, 330, 360, 280)));
  const CosObj resources =
      CosDictGet(PDPageGetCosObj(page.HostPage), ASAtomFromString("Resources"));
  const CosObj patterns = CosDictGet(resources, ASAtomFromString("Pattern"));
  const auto matrix = [&](const char* name) {
    const CosObj m =
        CosDictGet(CosDictGet(patterns, ASAtomFromString(name)), ASAtomFromString("Matrix"));
    std::vector<double> out;
    for (int i = 0; i < CosArrayLength(m); ++i)
      out.push_back(ASFixedToFloat(CosFixedValue(CosArrayGet(m, i))));
    return out;
  };
  EXPECT_EQ(matrix("P1"), (std::vector<double>{1, 0, 0, 1, 10, -20}));
  EXPECT_EQ(matrix("P2"), (std::vector<double>{1, 0, 0, 1, 5, 5}));
}

}  // namespace content_transforms_test
