#pragma once
// A page-area filter of a text search: a rectangle in page space and whether a match must
// lie inside it (true) or outside it (false). A list of them is an area filter; an empty
// list lets every character through.

#include <vector>

#include <host/HostTypes.h>

class CLocationFilter {
 public:
  CLocationFilter() = default;
  CLocationFilter(bool wantInside, const ASFixedRect& rect) : WantInside(wantInside), Rect(rect) {}

  // Whether the area holds a character's quadrilateral: with minRatio 1.0 or more, its
  // bounding rectangle lies wholly inside the area (edges inclusive); below that, the
  // overlap ratio of the two rectangles (FixedRectOverlapRatio) is at least minRatio.
  bool Covers(const ASFixedQuad& quad, double minRatio) const;

  bool WantInside = true;
  ASFixedRect Rect{};  // left, top, right, bottom; top the larger value
};

// An area filter: the areas in the order they are tried.
using CLocationFilterArray = std::vector<CLocationFilter>;
