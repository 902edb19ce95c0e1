// Fixed-point geometry: the overlap rule, rectangle tests, rotated page mapping, the fitting
// matrices and the plane-geometry helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <docmodel/FixedGeometry.h>
#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>

namespace fixed_geometry_test {

// Feeds literal rectangles, points and matrices to the fixed-point geometry functions and compares
// the results with values worked out by hand. F and R turn points into 16.16 fixed values, 65536
// units to the point, and D turns them back. Comparisons are exact where the inputs are whole
// points and allow a tolerance where matrix arithmetic rounds. Rectangles are given as left, top,
// right, bottom with y up, so top is the larger value, except for the device-space target of the
// fit test. Several tests fill an output beforehand to show whether a refused call leaves it alone
// or resets it.
constexpr ASFixed F(double points) { return static_cast<ASFixed>(points * 65536.0); }
ASFixedRect R(double left, double top, double right, double bottom) {
  return ASFixedRect{F(left), F(top), F(right), F(bottom)};
}
double D(ASFixed value) { return value / 65536.0; }

class FixedGeometryTest : public qs::test::PlugInTest {};

// The ratio is the shared area divided by the smaller of the two areas. In the last case the
// rectangles share 5 x 5 = 25, and the smaller one has 10 x 10 = 100, which gives 0.25; dividing
// by the larger area of 300 would not. A line has no area, so it counts as 1 when it crosses the
// rectangle, though only 10 of its 25 points lie inside, and as 0 when it misses.
TEST_F(FixedGeometryTest, OverlapRatioCases) {
  struct Case {
    const char* what;
    ASFixedRect a, b;
    double ratio;
  } cases[] = {
      {"shared edge", R(0, 10, 10, 0), R(10, 10, 20, 0), 0.0},
      {"apart", R(0, 10, 10, 0), R(20, 10, 30, 0), 0.0},
      {"half covered", R(0, 10, 10, 0), R(5, 10, 15, 0), 0.5},
      {"square inside larger", R(0, 10, 10, 0), R(0, 20, 10, 0), 1.0},
      {"line across", R(-5, 5, 20, 5), R(0, 10, 10, 0), 1.0},
      {"line outside", R(-5, 15, 20, 15), R(0, 10, 10, 0), 0.0},
      {"quarter of the larger", R(0, 10, 10, 0), R(5, 20, 25, 5), 0.25},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(FixedRectOverlapRatio(c.a, c.b), c.ratio, 1e-9) << c.what;
    EXPECT_NEAR(FixedRectOverlapRatio(c.b, c.a), c.ratio, 1e-9) << c.what << " (swapped)";
  }
  // Touching counts as intersecting, although the same pair has an overlap ratio of 0 above.
  EXPECT_TRUE(FixedRectsIntersect(R(0, 10, 10, 0), R(10, 10, 20, 0)));
}

TEST_F(FixedGeometryTest, IntersectionUnionAndContainment) {
  ASFixedRect out{};
  // The inner edge wins on each side: left max(0, 5) = 5, top min(10, 20) = 10, right min(10, 25)
  // = 10, bottom max(0, 5) = 5.
  ASSERT_TRUE(FixedRectIntersection(R(0, 10, 10, 0), R(5, 20, 25, 5), out));
  EXPECT_EQ(out.left, F(5));
  EXPECT_EQ(out.top, F(10));
  EXPECT_EQ(out.right, F(10));
  EXPECT_EQ(out.bottom, F(5));
  const ASFixedRect before{1, 2, 3, 4};
  out = before;
  EXPECT_FALSE(FixedRectIntersection(R(0, 10, 10, 0), R(11, 10, 20, 0), out));
  EXPECT_EQ(out.left, 1);  // untouched

  ASFixedRect a = R(0, 10, 10, 0);
  FixedRectUnion(a, R(-5, 3, 4, -2), a);  // the output may be an input
  EXPECT_EQ(a.left, F(-5));
  EXPECT_EQ(a.top, F(10));
  EXPECT_EQ(a.right, F(10));
  EXPECT_EQ(a.bottom, F(-2));

  // Edges belong to the rectangle, for rectangles and points alike, so a rectangle lies inside
  // itself.
  EXPECT_TRUE(FixedRectIsInside(R(0, 10, 10, 0), R(0, 10, 10, 0)));
  EXPECT_FALSE(FixedRectIsInside(R(0, 11, 10, 0), R(0, 10, 10, 0)));
  EXPECT_TRUE(FixedPointInRect(F(10), F(0), R(0, 10, 10, 0)));
  EXPECT_FALSE(FixedPointInRect(F(10.01), F(0), R(0, 10, 10, 0)));
}

TEST_F(FixedGeometryTest, UndefinedEmptyAndGaps) {
  ASFixedRect r = R(0, 10, 10, 0);
  EXPECT_TRUE(FixedRectIsDefined(r));
  FixedRectSetUndefined(r);
  EXPECT_FALSE(FixedRectIsDefined(r));
  r = R(0, 10, 10, 0);
  // One edge holding the largest 32-bit value is enough to make the whole rectangle undefined.
  r.right = 0x7FFFFFFF;
  EXPECT_FALSE(FixedRectIsDefined(r));
  EXPECT_TRUE(FixedRectIsEmpty(R(3, 10, 3, 0)));

  // Overlapping horizontally but far apart vertically: no horizontal gap.
  EXPECT_EQ(FixedRectHorizontalGap(R(0, 10, 10, 0), R(5, 500, 15, 400)), 0.0);
  // The gap runs from the top of the lower rectangle to the bottom of the upper one: 400 - 10 =
  // 390.
  EXPECT_DOUBLE_EQ(FixedRectVerticalGap(R(0, 10, 10, 0), R(5, 500, 15, 400)), 390.0);
  EXPECT_DOUBLE_EQ(FixedRectHorizontalGap(R(20, 10, 30, 0), R(0, 10, 10, 0)), 10.0);
  // The gaps are 13 - 10 = 3 across and 14 - 10 = 4 up, so the distance is the hypotenuse, 5. The
  // second rectangle is a flat line, which is allowed here.
  EXPECT_DOUBLE_EQ(FixedRectDistance(R(0, 10, 10, 0), R(13, 14, 20, 14)), 5.0);
}

TEST_F(FixedGeometryTest, SplitTransposeAndCenter) {
  ASFixedRect first{}, second{};
  FixedRectSplitInHalves(R(0, 10, 10, 0), first, second);  // square: left and right
  EXPECT_EQ(first.right, F(5));
  EXPECT_EQ(second.left, F(5));
  EXPECT_EQ(first.top, F(10));
  FixedRectSplitInHalves(R(0, 30, 10, 10), first, second);  // tall: lower and upper
  EXPECT_EQ(first.bottom, F(10));
  EXPECT_EQ(first.top, F(20));
  EXPECT_EQ(second.bottom, F(20));
  EXPECT_EQ(second.top, F(30));

  ASFixedRect tall = R(0, 30, 10, 0);
  // The sides are exchanged in place: 10 wide and 30 high becomes 30 wide, with the left edge
  // kept. The landscape checks below use this new shape, which a quarter turn shows as portrait;
  // 45 is no right angle and answers false.
  FixedRectMakeWide(tall);
  EXPECT_TRUE(FixedRectIsWider(tall));
  EXPECT_EQ(tall.left, F(0));
  EXPECT_EQ(tall.right, F(30));
  EXPECT_TRUE(FixedRectIsLandscapeForRotation(0, tall));
  EXPECT_FALSE(FixedRectIsLandscapeForRotation(90, tall));
  EXPECT_FALSE(FixedRectIsLandscapeForRotation(45, tall));

  ASFixed x = 0, y = 0;
  FixedRectCenter(R(-3, 7, 5, 1), x, y);
  EXPECT_EQ(x, F(1));
  EXPECT_EQ(y, F(4));
}

TEST_F(FixedGeometryTest, RotatedPageMappingRoundTrips) {
  EXPECT_TRUE(CheckRotationMapping());
  // A page box of 600 x 800; a rectangle near the top-left corner of the unrotated page.
  const ASFixedRect page = R(0, 800, 600, 0);
  const ASFixedRect rect = R(10, 790, 110, 740);
  // For 90 degrees, view x is the page's y and view y is 600 - x: x from 10 to 110 becomes 590
  // down to 490. For 180, both are subtracted, from 600 and 800. For 270, view x is 800 - y, so
  // 790 and 740 become 10 and 60, and view y is the page's x.
  struct Case {
    int rotation;
    ASFixedRect view;  // (left, top) and (right, bottom) corners in the rotated view
  } cases[] = {
      {0, R(10, 790, 110, 740)},
      {90, R(740, 590, 790, 490)},
      {180, R(490, 60, 590, 10)},
      {270, R(10, 110, 60, 10)},
  };
  for (const Case& c : cases) {
    ASFixedRect view{}, back{};
    MapRectToRotatedPage(rect, page, c.rotation, view);
    EXPECT_EQ(view.left, c.view.left) << c.rotation;
    EXPECT_EQ(view.top, c.view.top) << c.rotation;
    EXPECT_EQ(view.right, c.view.right) << c.rotation;
    EXPECT_EQ(view.bottom, c.view.bottom) << c.rotation;
    MapRectFromRotatedPage(view, page, c.rotation, back);
    EXPECT_TRUE(FixedRectSameSize(back, rect, 0.01)) << c.rotation;
  }
  // An angle that is not a right angle leaves the output as it was, whereas MatrixToFitRect resets
  // its matrix.
  ASFixedRect untouched{1, 2, 3, 4};
  MapRectToRotatedPage(rect, page, 45, untouched);
  EXPECT_EQ(untouched.left, 1);
}

TEST_F(FixedGeometryTest, MatrixRotation) {
  ASFixedMatrix m{};
  FixedMatrixIdentity(m);
  // Whole turns, zero included, answer false and leave the matrix unchanged.
  EXPECT_FALSE(FixedMatrixRotate(m, 0));
  EXPECT_FALSE(FixedMatrixRotate(m, -360));
  EXPECT_EQ(m.a, fixedOne);
  ASSERT_TRUE(FixedMatrixRotate(m, 90));
  // The entries are cos, sin, -sin, cos, so a positive angle turns counterclockwise with y up: (1,
  // 0) goes to (0, 1).
  EXPECT_NEAR(D(m.a), 0.0, 1e-4);
  EXPECT_NEAR(D(m.b), 1.0, 1e-4);
  EXPECT_NEAR(D(m.c), -1.0, 1e-4);
  EXPECT_NEAR(D(m.d), 0.0, 1e-4);

  // Rotation about (100, 50) keeps that point in place.
  ASFixedMatrix about{};
  // The centre is given in plain points, not fixed values. A coefficient that is off by one unit
  // of 1/65536 shifts a coordinate of 100 by about 0.0015, hence the wider tolerance below.
  MakeRotationMatrix(about, 30, 100, 50);
  ASFixedPoint p{}, out{};
  p = ASFixedPoint{F(100), F(50)};
  TransformFixedPoint(p, out, about);
  EXPECT_NEAR(D(out.h), 100.0, 1e-2);
  EXPECT_NEAR(D(out.v), 50.0, 1e-2);
}

// The fit matrix maps the source page into the device-space target for each right-angle
// rotation: the transformed source lies in the target and touches it on two opposite sides.
TEST_F(FixedGeometryTest, FitMatricesForRightAngles) {
  const ASFixedRect source = R(0, 792, 612, 0);    // portrait page, y up
  const ASFixedRect target = R(10, 20, 410, 520);  // device space: top <= bottom
  for (int rotation : {0, 90, 180, 270}) {
    ASFixedMatrix m{};
    ASSERT_TRUE(MatrixToFitRect(target, source, rotation, m)) << rotation;
    ASFixedRect mapped{};
    TransformFixedRect(source, mapped, m);
    double xmin, xmax, ymin, ymax;
    // Taking minimum and maximum keeps the checks independent of which edge is called top once y
    // has been flipped.
    FixedRectGetExtents(mapped, xmin, xmax, ymin, ymax);
    EXPECT_GE(xmin, 10 - 0.05) << rotation;
    EXPECT_LE(xmax, 410 + 0.05) << rotation;
    EXPECT_GE(ymin, 20 - 0.05) << rotation;
    EXPECT_LE(ymax, 520 + 0.05) << rotation;
    const bool quarter = rotation == 90 || rotation == 270;
    // The page's long side fills the target's limiting side.
    const double scale =
        quarter ? std::min(400.0 / 792.0, 500.0 / 612.0) : std::min(400.0 / 612.0, 500.0 / 792.0);
    // Upright, the height limits: the scale is 500/792, giving about 386.4 x 500. On its side, the
    // width limits: 400/792 gives 400 x 309.1.
    EXPECT_NEAR(xmax - xmin, (quarter ? 792 : 612) * scale, 0.1) << rotation;
    EXPECT_NEAR(ymax - ymin, (quarter ? 612 : 792) * scale, 0.1) << rotation;
    // Page top (y up) lands at the view's top, turned by the rotation.
    ASFixedPoint topLeft{F(0), F(792)}, mappedTopLeft{};
    TransformFixedPoint(topLeft, mappedTopLeft, m);
    const double tx = D(mappedTopLeft.h), ty = D(mappedTopLeft.v);
    // In device space ymin is the upper edge, so the page's top left corner moves clockwise
    // through the view's corners as the rotation grows.
    switch (rotation) {
      case 0:
        EXPECT_NEAR(tx, xmin, 0.1);
        EXPECT_NEAR(ty, ymin, 0.1);
        break;
      case 90:
        EXPECT_NEAR(tx, xmax, 0.1);
        EXPECT_NEAR(ty, ymin, 0.1);
        break;
      case 180:
        EXPECT_NEAR(tx, xmax, 0.1);
        EXPECT_NEAR(ty, ymax, 0.1);
        break;
      case 270:
        EXPECT_NEAR(tx, xmin, 0.1);
        EXPECT_NEAR(ty, ymax, 0.1);
        break;
    }
  }
  // A refused angle still writes the output: the filler values are replaced by the identity, so
  // the caller is not left with old entries.
  ASFixedMatrix m{1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(MatrixToFitRect(target, source, 45, m));
  EXPECT_EQ(m.a, fixedOne);
  EXPECT_EQ(m.b, 0);
  EXPECT_EQ(m.h, 0);
}

TEST_F(FixedGeometryTest, PointTriplesAndPlaneGeometry) {
  // Points related by a scale of 2 mirrored in y and shifted by (5, 100).
  const double p[12] = {0, 0, 5, 100, 10, 0, 25, 100, 0, 10, 5, 80};
  ASFixedMatrix m{};
  // Each source point is followed by its image: (0, 0) to (5, 100), (10, 0) to (25, 100), (0, 10)
  // to (5, 80). So a = (25 - 5) / 10 = 2, d = (80 - 100) / 10 = -2, and the image of the origin is
  // the shift.
  ASSERT_TRUE(MatrixFromPointTriples(p, m, true));
  EXPECT_NEAR(D(m.a), 2.0, 1e-4);
  EXPECT_NEAR(D(m.d), -2.0, 1e-4);
  EXPECT_NEAR(D(m.h), 5.0, 1e-3);
  EXPECT_NEAR(D(m.v), 100.0, 1e-3);
  const double same[12] = {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0};
  // Three equal source points span no triangle, so they do not determine a matrix.
  EXPECT_FALSE(MatrixFromPointTriples(same, m, false));

  const CDoublePoint a{0, 0}, b{10, 0};
  // Beyond the end of the segment the nearest point is the end b itself, not the foot on the
  // extended line, which would give 4. A segment of zero length, two lines below, is measured as a
  // point.
  EXPECT_DOUBLE_EQ(PointToSegmentDistance({15, 4}, a, b), std::hypot(5.0, 4.0));
  EXPECT_DOUBLE_EQ(PointToSegmentDistance({5, 3}, a, b), 3.0);
  EXPECT_DOUBLE_EQ(PointToSegmentDistance({3, 4}, a, a), 5.0);
  CDoublePoint out{};
  // The offset is 2 points whatever the length of a -> b, here 10.
  OffsetPointNormalToLine(a, b, {5, 0}, out, 2.0);
  EXPECT_DOUBLE_EQ(out.x, 5.0);
  EXPECT_DOUBLE_EQ(out.y, -2.0);  // to the right of the direction a -> b
}

TEST_F(FixedGeometryTest, WholePointsClampToTheFixedRange) {
  EXPECT_EQ(PointsToFixed(3), 0x30000);
  EXPECT_EQ(PointsToFixed(-2), static_cast<ASFixed>(0xFFFE0000u));
  // 40000 * 65536 does not fit in 32 signed bits, whose range is -32768 to just under 32768
  // points. The value stops at the limit instead of wrapping round to the other sign.
  EXPECT_EQ(PointsToFixed(40000), 0x7FFFFFFF);
  EXPECT_EQ(PointsToFixed(-40000), static_cast<ASFixed>(0x80000000u));
}

}  // namespace fixed_geometry_test
