// Moving, scaling and turning annotations: rectangles and quadrilaterals, and the
// appearance drawn again where the annotation now lies.
#include <gtest/gtest.h>

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <docmodel/PageAnnots.h>

#include "DocTestSupport.h"
#include "PageRender.h"

namespace annot_transforms_test {

using qs::test::Fixed;

// Puts annotations through a move, a scale and a quarter turn, then reads back the quadrilaterals
// and rectangle, and in the last test the pixels of the saved page. The steps on the highlight
// build on one another, so each expected list starts from the numbers the step before it left. The
// rendering test closes its page before saving and draws the written file, so it sees the stored
// appearance and not only the changed entries.
std::vector<ASFixed> F(std::initializer_list<double> values) {
  std::vector<ASFixed> out;
  for (double v : values) out.push_back(Fixed(v));
  return out;
}

class AnnotTransformsTest : public qs::test::PlugInTest {};

TEST_F(AnnotTransformsTest, MovesScalesAndTurnsRectanglesAndQuadrilaterals) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(std::string(QS_DOCMODEL_TEST_DATA) + "/annots.pdf")));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  CColorValue yellow;
  yellow.SetRGB(1, 1, 0);
  ASSERT_TRUE(page.AddHighlightAnnot(
      yellow, ASFixedRect{Fixed(100), Fixed(300), Fixed(200), Fixed(290)}, u"", u"", u""));
  std::vector<ASFixed> quad;
  ASSERT_TRUE(page.MoveAnnot(0, 10, -5));
  ASSERT_TRUE(GetAnnotQuadPoints(page.GetAnnot(0), quad));
  EXPECT_EQ(quad, F({110, 295, 210, 295, 110, 285, 210, 285}));
  ASFixedRect rect{};
  PDAnnotGetRect(page.GetAnnot(0), &rect);
  EXPECT_EQ(rect.left, Fixed(110));
  EXPECT_EQ(rect.top, Fixed(295));

  // Scaling works from the origin of user space, not from the annotation's own corner, so the
  // highlight changes place as well as size: x 110 becomes 220 and y 295 becomes 147.5.
  ASSERT_TRUE(page.ScaleAnnot(0, 2, 0.5));
  ASSERT_TRUE(GetAnnotQuadPoints(page.GetAnnot(0), quad));
  EXPECT_EQ(quad, F({220, 147.5, 420, 147.5, 220, 142.5, 420, 142.5}));

  // The matrix sends (x, y) to (-y, x), so the first point (220, 147.5) lands on (-147.5, 220).
  ASFixedMatrix turn{0, Fixed(1), Fixed(-1), 0, 0, 0};  // 90 degrees
  ASSERT_TRUE(page.TransformAnnot(0, turn));
  ASSERT_TRUE(GetAnnotQuadPoints(page.GetAnnot(0), quad));
  EXPECT_EQ(quad, F({-147.5, 220, -147.5, 420, -142.5, 220, -142.5, 420}));
  // The quadrilateral keeps its point order through the turn, but the rectangle must still have
  // left below right and bottom below top.
  PDAnnotGetRect(page.GetAnnot(0), &rect);
  EXPECT_EQ(rect.left, Fixed(-147.5));
  EXPECT_EQ(rect.right, Fixed(-142.5));
  EXPECT_EQ(rect.bottom, Fixed(220));
  EXPECT_EQ(rect.top, Fixed(420));

  // A square without quadrilaterals only moves; an index past the end changes nothing.
  CAcrobatPage removal;
  ASSERT_TRUE(doc.AcquirePage(removal, 4));
  ASSERT_TRUE(removal.MoveAnnot(2, 1, 1));
  PDAnnotGetRect(removal.GetAnnot(2), &rect);
  EXPECT_EQ(rect.left, Fixed(101));
  EXPECT_FALSE(removal.MoveAnnot(99, 1, 1));
}

// A moved highlight is drawn where it now lies.
TEST_F(AnnotTransformsTest, MovedHighlightRendersAtItsNewPlace) {
  qs::test::TempFolder temp;
  const std::string out = temp / "moved.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(std::string(QS_DOCMODEL_TEST_DATA) + "/annots.pdf")));
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 7));
    ASSERT_TRUE(page.MoveAnnots(200, 200));
    page.Close();
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  const qs::test::RenderedPage image = qs::test::RenderPage(out, 8);
  ASSERT_TRUE(image.Valid());
  // The highlight 50 50 150 100 now covers 250 250 350 300, and this is its centre.
  EXPECT_TRUE(qs::test::PixelNear(image, 300, 275, 255, 255, 0));  // the highlight, moved
  EXPECT_TRUE(qs::test::PixelNear(image, 100, 75, 0, 0, 255));     // the blue rectangle, bare
}

}  // namespace annot_transforms_test
