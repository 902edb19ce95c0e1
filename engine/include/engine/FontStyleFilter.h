#pragma once
// The optional font test of a text search: a font name that must occur in the font's name,
// a font size with a tolerance, or both. A filter with neither test accepts everything.

#include <platform/Strings.h>

class CFontStyleFilter {
 public:
  // An empty font name, then the defaults.
  CFontStyleFilter();
  ~CFontStyleFilter();

  // Both tests off, size 10.0, tolerance 0.5, the font name emptied.
  void SetDefaults();

  bool MatchFontName;
  bool MatchFontSize;
  CString FontName;
  double FontSize;           // points
  double FontSizeTolerance;  // points; below 0.001 counts as 0.001
};
