// Fixed-point conversions of the content model's geometry.
#include "runtime/ContentGeometry.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qs::host::content {

ASFixed ToFixed(double value) {
  const double scaled = value * 65536.0;
  if (std::isnan(scaled)) return 0;
  if (scaled >= static_cast<double>(std::numeric_limits<ASFixed>::max()))
    return std::numeric_limits<ASFixed>::max();
  if (scaled <= static_cast<double>(std::numeric_limits<ASFixed>::min()))
    return std::numeric_limits<ASFixed>::min();
  // std::llround without the library call (this is done for every coordinate a page's text
  // hands out): to the nearest whole number, halves away from zero. The fraction of a
  // number within the fixed range is exact.
  auto whole = static_cast<std::int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole);
  if (fraction >= 0.5)
    ++whole;
  else if (fraction <= -0.5)
    --whole;
  return static_cast<ASFixed>(whole);
}

ASFixedMatrix ToFixed(const Matrix& m) {
  return ASFixedMatrix{ToFixed(m.a), ToFixed(m.b), ToFixed(m.c),
                       ToFixed(m.d), ToFixed(m.e), ToFixed(m.f)};
}

Matrix FromFixed(const ASFixedMatrix& m) {
  return Matrix{FromFixed(m.a), FromFixed(m.b), FromFixed(m.c),
                FromFixed(m.d), FromFixed(m.h), FromFixed(m.v)};
}

ASFixedRect ToFixed(const Rect& r) {
  if (!r.valid) return ASFixedRect{0, 0, 0, 0};
  return ASFixedRect{ToFixed(r.left), ToFixed(r.top), ToFixed(r.right), ToFixed(r.bottom)};
}

Rect FromFixed(const ASFixedRect& r) {
  return Rect::Of(FromFixed(r.left), FromFixed(r.bottom), FromFixed(r.right), FromFixed(r.top));
}

}  // namespace qs::host::content
