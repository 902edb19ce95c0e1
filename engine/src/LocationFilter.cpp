/*
 * Tests a quad's box against Rect: full containment from minRatio 1.0, otherwise sufficient
 * overlap.
 */
#include <engine/LocationFilter.h>

#include <docmodel/FixedGeometry.h>

bool CLocationFilter::Covers(const ASFixedQuad& quad, double minRatio) const {
  ASFixedRect box;
  FixedQuadToRect(quad, box);
  if (minRatio >= 1.0) return FixedRectIsInside(box, Rect);
  return FixedRectOverlapRatio(box, Rect) >= minRatio;
}
