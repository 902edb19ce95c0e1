/*
 * Does plane geometry on 16.16 fixed-point rectangles, points and matrices, going through double
 * wherever it scales, rotates or takes ratios. Rectangles are normally ordered with left <= right
 * and bottom <= top, y growing upwards; sizes are absolute, but the tests and unions compare edges
 * as they stand. Matrices act as x' = a·x + c·y + h and y' = b·x + d·y + v. The page mappings come
 * in pairs that undo each other, and the fitting code picks matching corners and hands them to the
 * point-pair solver. Nothing here keeps state between calls.
 */
#include <docmodel/FixedGeometry.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include <common/HostValues.h>
#include <host/HostCalls.h>

namespace {

// The smallest 32-bit value marks an edge that has no position; FixedRectIsDefined looks for it,
// so it cannot double as a real coordinate.
constexpr ASFixed kUndefinedEdge = static_cast<ASFixed>(0x80000000u);
// 2.0 in 16.16 form, the divisor Half needs because ASFixedDiv expects both operands in fixed
// point.
constexpr ASFixed kFixedTwo = 0x20000;
constexpr double kDegreesToRadians = 0.017453292519943295;

ASFixed ToFixed(double value) { return ASFloatToFixed(value); }

// Fixed additions and subtractions wrap as 32-bit integers.
ASFixed Add(ASFixed a, ASFixed b) {
  // Unsigned arithmetic makes the wrap well defined, where overflow of signed integers would be
  // undefined behaviour.
  return static_cast<ASFixed>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
ASFixed Sub(ASFixed a, ASFixed b) {
  return static_cast<ASFixed>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
// The result is a true distance only while the difference itself fits in a signed 32-bit value,
// that is, below 32768 units.
ASFixed AbsDiff(ASFixed a, ASFixed b) {
  ASFixed d = Sub(a, b);
  return d < 0 ? Sub(0, d) : d;
}
ASFixed Half(ASFixed value) { return ASFixedDiv(value, kFixedTwo); }

// Brings an angle into 0 to 360 by whole turns. Both ends are possible results: -90 becomes 270,
// while 720 stops at 360 and not at 0.
double NormaliseDegrees(double degrees) {
  while (degrees < 0.0) degrees += 360.0;
  while (degrees > 360.0) degrees -= 360.0;
  return degrees;
}

// Only the four exact values pass; 360 or -90 must be reduced by the caller first.
bool IsRightAngle(int rotation) {
  return rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270;
}

}  // namespace

// Smallest rectangle that holds both inputs. It is built in a local first, so out may be the same
// object as a or b.
void FixedRectUnion(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out) {
  const ASFixedRect r{std::min(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
  out = r;
}

// Comparisons include equality, so rectangles that merely share an edge or a corner count as
// intersecting.
bool FixedRectsIntersect(const ASFixedRect& a, const ASFixedRect& b) {
  return a.right >= b.left && b.right >= a.left && b.top >= a.bottom && a.top >= b.bottom;
}

// When the inputs are apart, out keeps its old value. Inputs that only touch succeed and give a
// rectangle of zero width or height.
bool FixedRectIntersection(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out) {
  if (!FixedRectsIntersect(a, b)) return false;
  const ASFixedRect r{std::max(a.left, b.left), std::min(a.top, b.top), std::min(a.right, b.right),
                      std::max(a.bottom, b.bottom)};
  out = r;
  return true;
}

// Shared area as a fraction of the smaller rectangle, because the larger of the two ratios is
// returned. A 2 by 2 rectangle lying inside a 10 by 10 one shares an area of 4, so the ratios are
// 0.04 and 1.0 and the result is 1.0.
double FixedRectOverlapRatio(const ASFixedRect& a, const ASFixedRect& b) {
  if (!FixedRectsIntersect(a, b)) return 0.0;
  double axmin, axmax, aymin, aymax, bxmin, bxmax, bymin, bymax;
  FixedRectGetExtents(a, axmin, axmax, aymin, aymax);
  FixedRectGetExtents(b, bxmin, bxmax, bymin, bymax);
  const double iw = std::min(axmax, bxmax) - std::max(axmin, bxmin);
  const double ih = std::min(aymax, bymax) - std::max(aymin, bymin);
  const double area = ih * iw;
  const double wA = FixedToDouble(FixedRectWidth(a));
  const double hA = FixedToDouble(FixedRectHeight(a));
  const double wB = FixedToDouble(FixedRectWidth(b));
  const double hB = FixedToDouble(FixedRectHeight(b));
  // A rectangle without width or height has no area to divide by; having passed the intersection
  // test, it counts as fully overlapped.
  if (wA < 1e-10 || hA < 1e-10 || wB < 1e-10 || hB < 1e-10) return 1.0;
  return std::max(area / (hA * wA), area / (hB * wB));
}

// Tests whether a lies within b. Shared edges are allowed, so a rectangle is inside itself.
bool FixedRectIsInside(const ASFixedRect& a, const ASFixedRect& b) {
  return b.right >= a.right && a.left >= b.left && b.top >= a.top && a.bottom >= b.bottom;
}

bool FixedPointInRect(ASFixed x, ASFixed y, const ASFixedRect& rect) {
  return rect.left <= x && x <= rect.right && rect.bottom <= y && y <= rect.top;
}

ASFixed FixedRectWidth(const ASFixedRect& rect) { return AbsDiff(rect.right, rect.left); }
ASFixed FixedRectHeight(const ASFixedRect& rect) { return AbsDiff(rect.top, rect.bottom); }

// Only equal edges make a rectangle empty. One with reversed edges is not empty, and its width and
// height still come out positive.
bool FixedRectIsEmpty(const ASFixedRect& rect) {
  return rect.left == rect.right || rect.top == rect.bottom;
}

// A single edge holding either marker is enough to make the whole rectangle undefined.
// PointsToFixed yields these same markers for values out of range.
bool FixedRectIsDefined(const ASFixedRect& rect) {
  for (ASFixed edge : {rect.left, rect.top, rect.right, rect.bottom}) {
    if (edge == fixedPositiveInfinity || edge == kUndefinedEdge) return false;
  }
  return true;
}

void FixedRectSetUndefined(ASFixedRect& rect) {
  rect = ASFixedRect{kUndefinedEdge, kUndefinedEdge, kUndefinedEdge, kUndefinedEdge};
}

void FixedRectClear(ASFixedRect& rect) { rect = ASFixedRect{0, 0, 0, 0}; }

void FixedQuadClear(ASFixedQuad& quad) { quad = ASFixedQuad{{0, 0}, {0, 0}, {0, 0}, {0, 0}}; }

// Takes the bounding box of the four corners, so the quad may be rotated or have its corners in
// any order; its slant is lost.
void FixedQuadToRect(const ASFixedQuad& quad, ASFixedRect& out) {
  const ASFixed hs[4] = {quad.tl.h, quad.tr.h, quad.bl.h, quad.br.h};
  const ASFixed vs[4] = {quad.tl.v, quad.tr.v, quad.bl.v, quad.br.v};
  out.left = *std::min_element(hs, hs + 4);
  out.right = *std::max_element(hs, hs + 4);
  out.bottom = *std::min_element(vs, vs + 4);
  out.top = *std::max_element(vs, vs + 4);
}

void FixedRectOffset(ASFixedRect& rect, ASFixed dx, ASFixed dy) {
  rect.left = Add(rect.left, dx);
  rect.right = Add(rect.right, dx);
  rect.top = Add(rect.top, dy);
  rect.bottom = Add(rect.bottom, dy);
}

// Positive amounts push each side outwards and negative ones pull it inwards. Nothing stops
// opposite sides from crossing when the shrink is larger than the rectangle.
void FixedRectInflate(ASFixedRect& rect, ASFixed dl, ASFixed dr, ASFixed dt, ASFixed db) {
  rect.left = Sub(rect.left, dl);
  rect.right = Add(rect.right, dr);
  rect.top = Add(rect.top, dt);
  rect.bottom = Sub(rect.bottom, db);
}

// Treats b as four separate offsets, one for each edge, and FixedRectSubtractEdges takes the same
// offsets away again. Both assign a complete rectangle at once, so out may be one of the inputs.
void FixedRectAddEdges(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out) {
  out = ASFixedRect{Add(a.left, b.left), Add(a.top, b.top), Add(a.right, b.right),
                    Add(a.bottom, b.bottom)};
}

void FixedRectSubtractEdges(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out) {
  out = ASFixedRect{Sub(a.left, b.left), Sub(a.top, b.top), Sub(a.right, b.right),
                    Sub(a.bottom, b.bottom)};
}

ASFixed ScaleFixed(ASFixed value, double factor) { return ToFixed(FixedToDouble(value) * factor); }

// Unlike Add, this stops at the ends of the range. The sum is formed in 64 bits because it must be
// exact before it is clamped.
ASFixed FixedAddSaturated(ASFixed a, ASFixed b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<ASFixed>(std::clamp<std::int64_t>(sum, std::numeric_limits<ASFixed>::min(),
                                                       std::numeric_limits<ASFixed>::max()));
}

// Scales about the coordinate origin, so the rectangle moves as well as changing size: edges 10
// and 20 scaled by 2 become 20 and 40. A negative factor reverses the order of the edges.
bool FixedRectScale(ASFixedRect& rect, double sx, double sy) {
  rect.left = ScaleFixed(rect.left, sx);
  rect.right = ScaleFixed(rect.right, sx);
  rect.top = ScaleFixed(rect.top, sy);
  rect.bottom = ScaleFixed(rect.bottom, sy);
  return true;
}

// Opposite edges are added before they are halved, so their sum has to stay within the fixed
// range, below 32768 units.
void FixedRectCenter(const ASFixedRect& rect, ASFixed& x, ASFixed& y) {
  x = Half(Add(rect.right, rect.left));
  y = Half(Add(rect.bottom, rect.top));
}

// Sorts each pair of edges, so callers get min <= max even from a rectangle with reversed edges.
void FixedRectGetExtents(const ASFixedRect& rect, double& xmin, double& xmax, double& ymin,
                         double& ymax) {
  xmin = FixedToDouble(std::min(rect.left, rect.right));
  xmax = FixedToDouble(std::max(rect.left, rect.right));
  ymin = FixedToDouble(std::min(rect.bottom, rect.top));
  ymax = FixedToDouble(std::max(rect.bottom, rect.top));
}

// Free space between the rectangles along x, whichever of them lies to the left. It is 0 when
// their spans touch or overlap: spans 0 to 10 and 14 to 20 give 4.
double FixedRectHorizontalGap(const ASFixedRect& a, const ASFixedRect& b) {
  ASFixed gap = 0;
  if (b.left >= a.right) {
    gap = Sub(b.left, a.right);
  } else if (a.left >= b.right) {
    gap = Sub(a.left, b.right);
  }
  return FixedToDouble(gap);
}

double FixedRectVerticalGap(const ASFixedRect& a, const ASFixedRect& b) {
  ASFixed gap = 0;
  if (b.bottom >= a.top) {
    gap = Sub(b.bottom, a.top);
  } else if (a.bottom >= b.top) {
    gap = Sub(a.bottom, b.top);
  }
  return FixedToDouble(gap);
}

// Shortest distance between the two rectangles. Gaps of 3 and 4 give 5, measured corner to corner;
// if one gap is 0, the other is the distance, and overlapping rectangles give 0.
double FixedRectDistance(const ASFixedRect& a, const ASFixedRect& b) {
  const double h = FixedRectHorizontalGap(a, b);
  const double v = FixedRectVerticalGap(a, b);
  return std::sqrt(h * h + v * v);
}

// Compares sizes only, in units and not raw fixed values; position plays no part.
bool FixedRectSameSize(const ASFixedRect& a, const ASFixedRect& b, double tolerance) {
  const double dw = std::fabs(FixedToDouble(FixedRectWidth(a)) - FixedToDouble(FixedRectWidth(b)));
  const double dh =
      std::fabs(FixedToDouble(FixedRectHeight(a)) - FixedToDouble(FixedRectHeight(b)));
  return dw <= tolerance && dh <= tolerance;
}

// Cuts across the longer side, so the halves stay as compact as possible. The first output is the
// lower or the left half, and both share the cutting edge. A square is cut into left and right.
void FixedRectSplitInHalves(const ASFixedRect& rect, ASFixedRect& first, ASFixedRect& second) {
  const ASFixedRect source = rect;  // the outputs may alias the input
  first = source;
  second = source;
  const ASFixed width = FixedRectWidth(source);
  const ASFixed height = FixedRectHeight(source);
  if (width < height) {
    // The middle is measured up from bottom, which relies on bottom <= top; the height is absolute
    // and would not reveal reversed edges.
    const ASFixed middle = Add(source.bottom, Half(height));
    first.top = middle;
    second.bottom = middle;
  } else {
    const ASFixed middle = Add(source.left, Half(width));
    first.right = middle;
    second.left = middle;
  }
}

// Strictly wider: squares and empty rectangles give false.
bool FixedRectIsWider(const ASFixedRect& rect) {
  if (FixedRectIsEmpty(rect)) return false;
  return FixedToDouble(FixedRectWidth(rect)) > FixedToDouble(FixedRectHeight(rect));
}

bool FixedRectIsLandscapeForRotation(int rotation, const ASFixedRect& rect) {
  switch (rotation) {
    case 0:
    case 180:
      return FixedRectIsWider(rect);
    case 90:
    case 270:
      // A quarter turn swaps width and height on screen. As this is a plain negation, squares and
      // empty rectangles count as landscape here, though not at 0 or 180.
      return !FixedRectIsWider(rect);
    default:
      return false;
  }
}

// Swaps the x and y axes, so the position changes along with the shape. Left 10, bottom 20, right
// 30, top 50 becomes left 20, bottom 10, right 50, top 30: 20 by 30 turns into 30 by 20.
void FixedRectTranspose(ASFixedRect& rect) {
  const ASFixedRect old = rect;
  rect.left = old.bottom;
  rect.bottom = old.left;
  rect.right = old.top;
  rect.top = old.right;
}

// Transposes only when the height is strictly greater, so a second call changes nothing and a
// square keeps its position.
void FixedRectMakeWide(ASFixedRect& rect) {
  if (FixedRectIsEmpty(rect)) return;
  if (FixedToDouble(FixedRectWidth(rect)) < FixedToDouble(FixedRectHeight(rect)))
    FixedRectTranspose(rect);
}

void FixedRectMakeTall(ASFixedRect& rect) {
  if (FixedRectIsEmpty(rect)) return;
  if (FixedToDouble(FixedRectWidth(rect)) > FixedToDouble(FixedRectHeight(rect)))
    FixedRectTranspose(rect);
}

// Makes the rectangle wide at 0 and 180 and tall at 90 and 270, so that it appears wide once the
// page is turned. Other rotations leave it alone.
void FixedRectOrientForRotation(int rotation, ASFixedRect& rect) {
  if (rotation == 0 || rotation == 180) FixedRectMakeWide(rect);
  if (rotation == 90 || rotation == 270) FixedRectMakeTall(rect);
}

void FixedRectOrientAgainstRotation(int rotation, ASFixedRect& rect) {
  if (rotation == 0 || rotation == 180) FixedRectMakeTall(rect);
  if (rotation == 90 || rotation == 270) FixedRectMakeWide(rect);
}

// Width and height are absolute and so stay the same, but the edge comparisons in the tests above
// see the reversed order. A second call restores the rectangle.
void FixedRectReverseEdges(ASFixedRect& rect) {
  if (FixedRectIsEmpty(rect)) return;
  std::swap(rect.left, rect.right);
  std::swap(rect.top, rect.bottom);
}

void SwapFixed(ASFixed& a, ASFixed& b) { std::swap(a, b); }

// Coordinates are taken relative to a page whose lower left corner is at 0, 0; only the size of
// pageBox is used, and it must be the size before rotation. At 90 on a page 80000 wide, the point
// (20, 800) becomes (800, 79980). A rotation other than the four cases leaves out untouched.
void MapPointToRotatedPage(ASFixed x, ASFixed y, const ASFixedRect& pageBox, int rotation,
                           ASFixedPoint& out) {
  const ASFixed w = FixedRectWidth(pageBox);
  const ASFixed h = FixedRectHeight(pageBox);
  switch (rotation) {
    case 0:
      out = ASFixedPoint{x, y};
      break;
    case 90:
      out = ASFixedPoint{y, Sub(w, x)};
      break;
    case 180:
      out = ASFixedPoint{Sub(w, x), Sub(h, y)};
      break;
    case 270:
      out = ASFixedPoint{Sub(h, y), x};
      break;
    default:
      break;
  }
}

// Inverse of MapPointToRotatedPage, given the same unrotated pageBox. At 90 with width 80000,
// (800, 79980) gives x = 80000 - 79980 = 20 and y = 800, the point started from.
void MapPointFromRotatedPage(ASFixed x, ASFixed y, const ASFixedRect& pageBox, int rotation,
                             ASFixedPoint& out) {
  const ASFixed w = FixedRectWidth(pageBox);
  const ASFixed h = FixedRectHeight(pageBox);
  switch (rotation) {
    case 0:
      out = ASFixedPoint{x, y};
      break;
    case 90:
      out = ASFixedPoint{Sub(w, y), x};
      break;
    case 180:
      out = ASFixedPoint{Sub(w, x), Sub(h, y)};
      break;
    case 270:
      out = ASFixedPoint{y, Sub(h, x)};
      break;
    default:
      break;
  }
}

// Maps two opposite corners, chosen for each rotation so that the first lands at the upper left
// and the second at the lower right. Without that choice the edges would come out reversed. Out is
// left alone for angles that are not right angles.
void MapRectToRotatedPage(const ASFixedRect& rect, const ASFixedRect& pageBox, int rotation,
                          ASFixedRect& out) {
  if (!IsRightAngle(rotation)) return;
  if (rotation == 0) {
    out = rect;
    return;
  }
  ASFixedPoint first{}, second{};
  switch (rotation) {
    case 90:
      // With left 20, top 1000, right 60, bottom 800 on a page 80000 wide, the corners become
      // (800, 79980) and (1000, 79940), so a box 40 by 200 turns into one 200 by 40.
      MapPointToRotatedPage(rect.left, rect.bottom, pageBox, rotation, first);
      MapPointToRotatedPage(rect.right, rect.top, pageBox, rotation, second);
      break;
    case 180:
      MapPointToRotatedPage(rect.right, rect.bottom, pageBox, rotation, first);
      MapPointToRotatedPage(rect.left, rect.top, pageBox, rotation, second);
      break;
    default:  // 270
      MapPointToRotatedPage(rect.right, rect.top, pageBox, rotation, first);
      MapPointToRotatedPage(rect.left, rect.bottom, pageBox, rotation, second);
      break;
  }
  out = ASFixedRect{first.h, first.v, second.h, second.v};
}

void MapRectFromRotatedPage(const ASFixedRect& rect, const ASFixedRect& pageBox, int rotation,
                            ASFixedRect& out) {
  if (!IsRightAngle(rotation)) return;
  if (rotation == 0) {
    out = rect;
    return;
  }
  ASFixedPoint first{}, second{};
  // Here the same two corners are mapped for each rotation, and the switch below sorts the results
  // into edges instead.
  MapPointFromRotatedPage(rect.left, rect.top, pageBox, rotation, first);
  MapPointFromRotatedPage(rect.right, rect.bottom, pageBox, rotation, second);
  ASFixedRect r{};
  switch (rotation) {
    case 90:  // first -> (left, bottom), second -> (right, top)
      r = ASFixedRect{first.h, second.v, second.h, first.v};
      break;
    case 180:  // first -> (right, bottom), second -> (left, top)
      r = ASFixedRect{second.h, second.v, first.h, first.v};
      break;
    default:  // 270: first -> (right, top), second -> (left, bottom)
      r = ASFixedRect{second.h, first.v, first.h, second.v};
      break;
  }
  out = r;
}

bool CheckRotationMapping() {
  const ASFixedRect pageBox{0, 100000, 80000, 0};
  const ASFixedRect sample{20, 1000, 60, 800};
  for (int rotation : {90, 0, 270, 180}) {
    ASFixedRect rotated{}, back{};
    MapRectToRotatedPage(sample, pageBox, rotation, rotated);
    MapRectFromRotatedPage(rotated, pageBox, rotation, back);
    if (!FixedRectSameSize(back, sample, 0.01)) return false;
  }
  return true;
}

bool FixedMatrixIdentity(ASFixedMatrix& matrix) {
  matrix = ASFixedMatrix{fixedOne, 0, 0, fixedOne, 0, 0};
  return true;
}

// Scales the output of the matrix, not its input: a, c and h feed x' and take sx, while b, d and v
// feed y' and take sy. An existing translation is therefore scaled too.
bool FixedMatrixScale(ASFixedMatrix& matrix, double sx, double sy) {
  matrix.a = ToFixed(FixedToDouble(matrix.a) * sx);
  matrix.c = ToFixed(FixedToDouble(matrix.c) * sx);
  matrix.h = ToFixed(FixedToDouble(matrix.h) * sx);
  matrix.b = ToFixed(FixedToDouble(matrix.b) * sy);
  matrix.d = ToFixed(FixedToDouble(matrix.d) * sy);
  matrix.v = ToFixed(FixedToDouble(matrix.v) * sy);
  return true;
}

bool FixedMatrixTranslate(ASFixedMatrix& matrix, double tx, double ty) {
  matrix.h = ToFixed(FixedToDouble(matrix.h) + tx);
  matrix.v = ToFixed(FixedToDouble(matrix.v) + ty);
  return true;
}

// Scaling comes first because it would otherwise multiply the correction. A point that the old
// matrix sends to px stays there: with px = 100 and sx = 2 it goes to 200, and the shift of 100·(1
// - 2) = -100 brings it back.
bool FixedMatrixScaleAbout(ASFixedMatrix& matrix, double sx, double sy, ASFixed px, ASFixed py) {
  FixedMatrixScale(matrix, sx, sy);
  FixedMatrixTranslate(matrix, FixedToDouble(px) * (1.0 - sx), FixedToDouble(py) * (1.0 - sy));
  return true;
}

// Puts a counterclockwise turn in front of the existing matrix: points are rotated about the
// origin first and then go through the old transform, which is why h and v stay unchanged.
bool FixedMatrixRotate(ASFixedMatrix& matrix, double degrees) {
  const double angle = NormaliseDegrees(degrees);
  // An angle of practically 0 returns false with the matrix untouched, so false here means that
  // nothing was rotated. 360 passes this test.
  if (angle < 0.0001) return false;
  const double s = std::sin(angle * kDegreesToRadians);
  const double c = std::cos(angle * kDegreesToRadians);
  const double a0 = FixedToDouble(matrix.a), b0 = FixedToDouble(matrix.b);
  const double c0 = FixedToDouble(matrix.c), d0 = FixedToDouble(matrix.d);
  matrix.a = ToFixed(s * c0 + c * a0);
  matrix.b = ToFixed(s * d0 + c * b0);
  matrix.c = ToFixed(c * c0 - s * a0);
  matrix.d = ToFixed(c * d0 - s * b0);
  return true;
}

// Replaces out with a clockwise turn about (x, y), the opposite direction to FixedMatrixRotate for
// the same positive angle. For 90 degrees about (10, 20), h is 10 - 20 = -10 and v is 20 + 10 =
// 30, and (10, 20) maps to (20 - 10, -10 + 30), itself.
bool MakeRotationMatrix(ASFixedMatrix& out, double degrees, double x, double y) {
  const double angle = NormaliseDegrees(degrees);
  const double s = std::sin(angle * kDegreesToRadians);
  const double c = std::cos(angle * kDegreesToRadians);
  out.a = ToFixed(c);
  out.b = ToFixed(-s);
  out.c = ToFixed(s);
  out.d = ToFixed(c);
  // The translation keeps (x, y) in place: x = c·x + s·y + h and y = −s·x + c·y + v.
  out.h = ToFixed(x - c * x - s * y);
  out.v = ToFixed(y + s * x - c * y);
  return true;
}

bool ConcatFixedMatrix(const ASFixedMatrix& first, const ASFixedMatrix& second,
                       ASFixedMatrix& out) {
  // The host writes into a local, so out may be the same object as either input.
  ASFixedMatrix result{};
  ASFixedMatrixConcat(&result, &first, &second);
  out = result;
  return true;
}

bool TransformFixedPoint(const ASFixedPoint& point, ASFixedPoint& out,
                         const ASFixedMatrix& matrix) {
  ASFixedPoint result{};
  ASFixedMatrixTransform(&result, &matrix, &point);
  out = result;
  return true;
}

bool TransformFixedRect(const ASFixedRect& rect, ASFixedRect& out, const ASFixedMatrix& matrix) {
  ASFixedRect result{};
  ASFixedMatrixTransformRect(&result, &matrix, &rect);
  out = result;
  return true;
}

// Builds a uniform scale that fits the whole source into target, turned by rotation. The tighter
// side sets the scale, and a source corner is pinned to the target's top left, leaving spare room
// at the right or bottom. The y axes of the two rectangles must run in opposite directions, as
// with a source whose top is smaller than its bottom, because the solver is asked for a mirrored
// matrix.
bool MatrixToFitRect(const ASFixedRect& target, const ASFixedRect& source, int rotation,
                     ASFixedMatrix& out) {
  const double w1 = FixedToDouble(FixedRectWidth(target)),
               h1 = FixedToDouble(FixedRectHeight(target));
  const double w2 = FixedToDouble(FixedRectWidth(source)),
               h2 = FixedToDouble(FixedRectHeight(source));
  const double sl = FixedToDouble(source.left), st = FixedToDouble(source.top);
  const double sr = FixedToDouble(source.right), sb = FixedToDouble(source.bottom);
  const double tl = FixedToDouble(target.left), tt = FixedToDouble(target.top);
  const double tr = FixedToDouble(target.right), tb = FixedToDouble(target.bottom);
  double p[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  auto pairs = [&p](double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                    double y3) {
    const double v[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
    std::copy(v, v + 8, p);
  };
  switch (rotation) {
    case 0:
      // The smaller ratio wins. A 50 by 50 source in a 200 by 100 target has ratios 4 and 2, so
      // the left edges are paired and the result is 100 by 100.
      if (w1 / w2 <= h1 / h2) {
        pairs(sl, st, tl, tt, sr, st, tr, tt);
      } else {
        pairs(sl, sb, tl, tb, sl, st, tl, tt);
      }
      break;
    case 90:
      // After a quarter turn the source width runs along the target height, so the ratios are
      // taken crosswise.
      if (h1 / w2 <= w1 / h2) {
        pairs(sl, sb, tl, tt, sr, sb, tl, tb);
      } else {
        pairs(sl, sb, tl, tt, sl, st, tr, tt);
      }
      break;
    case 180:
      if (w1 / w2 <= h1 / h2) {
        pairs(sr, sb, tl, tt, sl, sb, tr, tt);
      } else {
        pairs(sr, st, tl, tb, sr, sb, tl, tt);
      }
      break;
    case 270:
      if (h1 / w2 <= w1 / h2) {
        pairs(sr, st, tl, tt, sl, st, tl, tb);
      } else {
        pairs(sr, st, tl, tt, sr, sb, tr, tt);
      }
      break;
    default:
      break;
  }
  // For an unsupported rotation the points are all still 0, which makes the solver return false
  // and leave the identity in out.
  return MatrixFromPointPairs(p, out, true, rotation == 90 || rotation == 270);
}

// The array holds source point, target point, then the second source and target point. Both pairs
// are reduced to offsets from their midpoints; one ratio gives the scale, and the translation
// carries midpoint to midpoint. Source points (0, 0) and (20, 0) with targets (10, 50) and (50,
// 50) give s = -20 / -10 = 2 and h = 30 - 10·2 = 10.
bool MatrixFromPointPairs(const double points[8], ASFixedMatrix& out, bool mirror,
                          bool quarterTurn) {
  const double g = mirror ? -1.0 : 1.0;
  FixedMatrixIdentity(out);
  const double cx = (points[0] + points[4]) / 2.0, cy = (points[1] + points[5]) / 2.0;
  const double ex = (points[2] + points[6]) / 2.0, ey = (points[3] + points[7]) / 2.0;
  const double x0 = points[0] - cx, y0 = points[1] - cy;
  const double x1 = points[2] - ex, y1 = points[3] - ey;
  const double x2 = points[4] - cx, y2 = points[5] - cy;
  const double x3 = points[6] - ex, y3 = points[7] - ey;
  double s = 0.0, r = 0.0;
  if (!quarterTurn) {
    // The x offset is used whenever it is not 0, and y only for a vertical pair, so the pair
    // should lie along one axis.
    if (std::fabs(x0) > 1e-9) {
      s = x1 / x0;
    } else if (std::fabs(x2) > 1e-9) {
      s = x3 / x2;
    } else if (std::fabs(y0) < 1e-9 && std::fabs(y2) < 1e-9) {
      return false;
    } else if (std::fabs(y0) > 1e-9) {
      s = y1 / -y0;
    } else {
      s = y3 / -y2;
    }
  } else {
    // In a quarter turn source x drives target y and the other way round, so the ratios are
    // crossed and s stays 0.
    if (std::fabs(x0) > 1e-9) {
      r = y1 / x0;
    } else if (std::fabs(x2) > 1e-9) {
      r = y3 / x2;
    } else if (std::fabs(y0) < 1e-9 && std::fabs(y2) < 1e-9) {
      return false;
    } else if (std::fabs(y0) > 1e-9) {
      r = x1 / y0;
    } else {
      r = x3 / y2;
    }
  }
  out.a = ToFixed(s);
  out.b = ToFixed(r);
  out.c = ToFixed(-g * r);
  out.d = ToFixed(g * s);
  out.h = ToFixed(g * r * cy + (ex - cx * s));
  out.v = ToFixed(ey - g * s * cy - cx * r);
  return true;
}

// Each group of four values is a source x, y followed by its target x, y. The sums are taken about
// the two centroids, and the translation then sends the source centroid exactly to the target one.
// One pair of coefficients fills all four linear entries, so the matrix cannot shear or stretch
// the axes differently.
bool MatrixFromPointTriples(const double points[12], ASFixedMatrix& out, bool mirror) {
  const double g = mirror ? -1.0 : 1.0;
  FixedMatrixIdentity(out);
  double mx = 0, my = 0, mu = 0, mw = 0;
  for (int i = 0; i < 3; ++i) {
    mx += points[i * 4];
    my += points[i * 4 + 1];
    mu += points[i * 4 + 2];
    mw += points[i * 4 + 3];
  }
  mx /= 3.0;
  my /= 3.0;
  mu /= 3.0;
  mw /= 3.0;
  double d = 0, ux = 0, wy = 0, uy = 0, wx = 0;
  for (int i = 0; i < 3; ++i) {
    const double x = points[i * 4] - mx, y = points[i * 4 + 1] - my;
    const double u = points[i * 4 + 2] - mu, w = points[i * 4 + 3] - mw;
    d += x * x + y * y;
    ux += u * x;
    wy += w * y;
    uy += u * y;
    wx += w * x;
  }
  // The sum of squared distances from the centroid is this small only when the three source points
  // practically coincide; out then stays the identity.
  if (d < 1e-11) return false;
  const double f = (ux + g * wy) / d;
  const double gg = (uy - g * wx) / d;
  out.a = ToFixed(f);
  out.b = ToFixed(gg);
  out.c = ToFixed(-g * gg);
  out.d = ToFixed(g * f);
  out.h = ToFixed(g * gg * my + (mu - f * mx));
  out.v = ToFixed(mw - g * f * my - gg * mx);
  return true;
}

// Moves q to the right of the direction from p1 to p2, with y upwards; a negative distance moves
// it left. For a line from (0, 0) to (10, 0), q = (5, 5) and distance 3, the result is (5, 2). A
// line without length has no normal, so q is copied.
bool OffsetPointNormalToLine(const CDoublePoint& p1, const CDoublePoint& p2, const CDoublePoint& q,
                             CDoublePoint& out, double distance) {
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length <= 1e-9 || std::fabs(distance) < 1e-9) {
    out = q;
  } else {
    out = CDoublePoint{q.x + dy * distance / length, q.y - dx * distance / length};
  }
  return true;
}

double PointToSegmentDistance(const CDoublePoint& p, const CDoublePoint& a, const CDoublePoint& b) {
  const double abx = a.x - b.x, aby = a.y - b.y;
  const double e = (b.x - p.x) * abx + (b.y - p.y) * aby;
  const double f = (a.x - p.x) * abx + (a.y - p.y) * aby;
  const double toA = std::hypot(a.x - p.x, a.y - p.y);
  const double toB = std::hypot(b.x - p.x, b.y - p.y);
  // Both values are projections onto the segment direction. Equal signs put the foot of the
  // perpendicular outside the segment, so the nearer end counts. Coinciding ends give 0 for both
  // and leave here, before the division by length.
  if (e * f >= 0.0) return std::fabs(f) > std::fabs(e) ? toB : toA;
  const double length = std::hypot(abx, aby);
  // Twice the triangle's area divided by its base is the height. For a = (0, 0), b = (10, 0) and p
  // = (5, 3) that is 30 / 10 = 3.
  return std::fabs((b.y - p.y) * (a.x - p.x) - (b.x - p.x) * (a.y - p.y)) / length;
}

// The whole part of a fixed value has 16 bits, so larger counts become the markers that
// FixedRectIsDefined rejects. -32768 is included, since its fixed form is the undefined marker
// itself.
ASFixed PointsToFixed(long points) {
  if (points < -32767) return kUndefinedEdge;
  if (points > 32767) return fixedPositiveInfinity;
  return Int16ToFixed(static_cast<int>(points));
}
