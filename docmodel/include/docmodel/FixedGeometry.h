#pragma once
// Page geometry in the host's 16.16 fixed-point numbers: rectangles, quadrilaterals,
// matrices, the mapping between a page's unrotated space and its rotated view, and two
// functions of plane geometry over floating-point points.
//
// Rectangles are in page (user) space, y growing upwards (right >= left, top >= bottom),
// unless a function says otherwise. The edge value 0x80000000 marks an undefined edge.

#include <host/HostTypes.h>

// A point of plane geometry in floating point.
struct CDoublePoint {
  double x = 0.0;
  double y = 0.0;
};

// ---- Rectangles ----
void FixedRectUnion(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out);
bool FixedRectsIntersect(const ASFixedRect& a, const ASFixedRect& b);
bool FixedRectIntersection(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out);
// The larger of the shares of A and of B that the intersection covers (0.0 ... 1.0); a
// rectangle without width or height that meets the other counts as wholly covered.
double FixedRectOverlapRatio(const ASFixedRect& a, const ASFixedRect& b);
// True when A lies wholly inside B, edges included.
bool FixedRectIsInside(const ASFixedRect& a, const ASFixedRect& b);
bool FixedPointInRect(ASFixed x, ASFixed y, const ASFixedRect& rect);
ASFixed FixedRectWidth(const ASFixedRect& rect);
ASFixed FixedRectHeight(const ASFixedRect& rect);
bool FixedRectIsEmpty(const ASFixedRect& rect);
bool FixedRectIsDefined(const ASFixedRect& rect);
void FixedRectSetUndefined(ASFixedRect& rect);
void FixedRectClear(ASFixedRect& rect);
void FixedQuadClear(ASFixedQuad& quad);
void FixedQuadToRect(const ASFixedQuad& quad, ASFixedRect& out);
void FixedRectOffset(ASFixedRect& rect, ASFixed dx, ASFixed dy);
void FixedRectInflate(ASFixedRect& rect, ASFixed dl, ASFixed dr, ASFixed dt, ASFixed db);
void FixedRectAddEdges(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out);
void FixedRectSubtractEdges(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out);
bool FixedRectScale(ASFixedRect& rect, double sx, double sy);
ASFixed ScaleFixed(ASFixed value, double factor);
// a + b, held at the largest or smallest fixed value where the sum lies beyond them.
ASFixed FixedAddSaturated(ASFixed a, ASFixed b);
void FixedRectCenter(const ASFixedRect& rect, ASFixed& x, ASFixed& y);
void FixedRectGetExtents(const ASFixedRect& rect, double& xmin, double& xmax, double& ymin,
                         double& ymax);
double FixedRectHorizontalGap(const ASFixedRect& a, const ASFixedRect& b);
double FixedRectVerticalGap(const ASFixedRect& a, const ASFixedRect& b);
double FixedRectDistance(const ASFixedRect& a, const ASFixedRect& b);
bool FixedRectSameSize(const ASFixedRect& a, const ASFixedRect& b, double tolerance);
// Splits across the longer side: left and right halves, or lower (first) and upper halves
// when the rectangle is taller than wide.
void FixedRectSplitInHalves(const ASFixedRect& rect, ASFixedRect& first, ASFixedRect& second);
bool FixedRectIsWider(const ASFixedRect& rect);
bool FixedRectIsLandscapeForRotation(int rotation, const ASFixedRect& rect);
void FixedRectTranspose(ASFixedRect& rect);
void FixedRectMakeWide(ASFixedRect& rect);
void FixedRectMakeTall(ASFixedRect& rect);
void FixedRectOrientForRotation(int rotation, ASFixedRect& rect);
void FixedRectOrientAgainstRotation(int rotation, ASFixedRect& rect);
void FixedRectReverseEdges(ASFixedRect& rect);
void SwapFixed(ASFixed& a, ASFixed& b);

// ---- Rotated pages (rotation 0, 90, 180 or 270; any other leaves the output untouched) ----
void MapPointToRotatedPage(ASFixed x, ASFixed y, const ASFixedRect& pageBox, int rotation,
                           ASFixedPoint& out);
void MapPointFromRotatedPage(ASFixed x, ASFixed y, const ASFixedRect& pageBox, int rotation,
                             ASFixedPoint& out);
void MapRectToRotatedPage(const ASFixedRect& rect, const ASFixedRect& pageBox, int rotation,
                          ASFixedRect& out);
void MapRectFromRotatedPage(const ASFixedRect& rect, const ASFixedRect& pageBox, int rotation,
                            ASFixedRect& out);
// Self-check of the two mappings: a round trip keeps the size for every rotation.
bool CheckRotationMapping();

// ---- Matrices and points ----
bool FixedMatrixIdentity(ASFixedMatrix& matrix);
bool FixedMatrixScale(ASFixedMatrix& matrix, double sx, double sy);
bool FixedMatrixTranslate(ASFixedMatrix& matrix, double tx, double ty);
bool FixedMatrixScaleAbout(ASFixedMatrix& matrix, double sx, double sy, ASFixed px, ASFixed py);
// Applies a rotation by the angle before the matrix; false (matrix untouched) for a
// whole number of turns.
bool FixedMatrixRotate(ASFixedMatrix& matrix, double degrees);
// The rotation (c, −s, s, c) by the angle about the point (x, y), which stays in place.
bool MakeRotationMatrix(ASFixedMatrix& out, double degrees, double x, double y);
bool ConcatFixedMatrix(const ASFixedMatrix& first, const ASFixedMatrix& second, ASFixedMatrix& out);
bool TransformFixedPoint(const ASFixedPoint& point, ASFixedPoint& out, const ASFixedMatrix& matrix);
bool TransformFixedRect(const ASFixedRect& rect, ASFixedRect& out, const ASFixedMatrix& matrix);
// The matrix that fits the source (page space) uniformly into the target (device space,
// top <= bottom) at the page rotation; false (identity) for a rotation other than
// 0, 90, 180 and 270.
bool MatrixToFitRect(const ASFixedRect& target, const ASFixedRect& source, int rotation,
                     ASFixedMatrix& out);
// points: x0, y0, x1, y1, x2, y2, x3, y3 where (x0, y0) maps to (x1, y1) and (x2, y2) to (x3, y3).
bool MatrixFromPointPairs(const double points[8], ASFixedMatrix& out, bool mirror,
                          bool quarterTurn);
// points: three pairs (x, y) -> (u, w) as x0, y0, u0, w0, x1, ...; a least-squares fit.
bool MatrixFromPointTriples(const double points[12], ASFixedMatrix& out, bool mirror);
bool OffsetPointNormalToLine(const CDoublePoint& p1, const CDoublePoint& p2, const CDoublePoint& q,
                             CDoublePoint& out, double distance);
double PointToSegmentDistance(const CDoublePoint& p, const CDoublePoint& a, const CDoublePoint& b);

// A width or length in whole points as a fixed number, clamped to the fixed range.
ASFixed PointsToFixed(long points);
