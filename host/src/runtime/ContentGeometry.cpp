// Fixed-point conversions of the content model's geometry.
#include "runtime/ContentGeometry.h"

#include <limits>

namespace qs::host::content {

ASFixed ToFixed(double value) {
  const double scaled = value * 65536.0;
  if (std::isnan(scaled)) return 0;
  if (scaled >= static_cast<double>(std::numeric_limits<ASFixed>::max()))
    return std::numeric_limits<ASFixed>::max();
  if (scaled <= static_cast<double>(std::numeric_limits<ASFixed>::min()))
    return std::numeric_limits<ASFixed>::min();
  return static_cast<ASFixed>(std::llround(scaled));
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
