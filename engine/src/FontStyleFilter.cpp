#include <engine/FontStyleFilter.h>

CFontStyleFilter::CFontStyleFilter()
    : MatchFontName(false), MatchFontSize(false), FontSize(10.0), FontSizeTolerance(0.5) {
  SetDefaults();
}

CFontStyleFilter::~CFontStyleFilter() = default;

void CFontStyleFilter::SetDefaults() {
  MatchFontName = false;
  MatchFontSize = false;
  FontSize = 10.0;
  FontSizeTolerance = 0.5;
  FontName.clear();
}
