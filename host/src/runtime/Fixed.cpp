// 16.16 fixed-point arithmetic and matrices. Products and quotients are computed in double
// and rounded to the nearest fixed number, clamped to the fixed range.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

double ToDouble(ASFixed f) { return static_cast<double>(f) / 65536.0; }

ASFixed FromScaled(double scaled) {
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

ASFixed FromDouble(double value) { return FromScaled(value * 65536.0); }

}  // namespace

namespace impl {

ASReal ASFixedToFloat(ASFixed value) { return static_cast<ASReal>(value) / 65536.0f; }

ASFixed ASFloatToFixed(double value) { return FromDouble(value); }

ASFixed ASFixedMul(ASFixed a, ASFixed b) {
  return FromScaled(static_cast<double>(a) * static_cast<double>(b) / 65536.0);
}

ASFixed ASFixedDiv(ASFixed a, ASFixed b) {
  if (b == 0) return a >= 0 ? fixedPositiveInfinity : fixedNegativeInfinity;
  return FromScaled(static_cast<double>(a) * 65536.0 / static_cast<double>(b));
}

// The result maps a point as m2 first and m1 after it: result(p) = m1(m2(p)).
void ASFixedMatrixConcat(ASFixedMatrix* result, const ASFixedMatrix* m1, const ASFixedMatrix* m2) {
  const double a1 = ToDouble(m1->a), b1 = ToDouble(m1->b), c1 = ToDouble(m1->c);
  const double d1 = ToDouble(m1->d), h1 = ToDouble(m1->h), v1 = ToDouble(m1->v);
  const double a2 = ToDouble(m2->a), b2 = ToDouble(m2->b), c2 = ToDouble(m2->c);
  const double d2 = ToDouble(m2->d), h2 = ToDouble(m2->h), v2 = ToDouble(m2->v);
  const ASFixedMatrix out = {
      FromDouble(a2 * a1 + b2 * c1),      FromDouble(a2 * b1 + b2 * d1),
      FromDouble(c2 * a1 + d2 * c1),      FromDouble(c2 * b1 + d2 * d1),
      FromDouble(h2 * a1 + v2 * c1 + h1), FromDouble(h2 * b1 + v2 * d1 + v1),
  };
  *result = out;
}

ASBool ASFixedMatrixInvert(ASFixedMatrix* result, const ASFixedMatrix* m) {
  const double a = ToDouble(m->a), b = ToDouble(m->b), c = ToDouble(m->c);
  const double d = ToDouble(m->d), h = ToDouble(m->h), v = ToDouble(m->v);
  const double det = a * d - b * c;
  if (std::fabs(det) < 1e-12) return false;
  const ASFixedMatrix out = {
      FromDouble(d / det),
      FromDouble(-b / det),
      FromDouble(-c / det),
      FromDouble(a / det),
      FromDouble((c * v - d * h) / det),
      FromDouble((b * h - a * v) / det),
  };
  *result = out;
  return true;
}

void ASFixedMatrixTransform(ASFixedPoint* result, const ASFixedMatrix* m, const ASFixedPoint* p) {
  const double x = ToDouble(p->h), y = ToDouble(p->v);
  const ASFixedPoint out = {
      FromDouble(ToDouble(m->a) * x + ToDouble(m->c) * y + ToDouble(m->h)),
      FromDouble(ToDouble(m->b) * x + ToDouble(m->d) * y + ToDouble(m->v)),
  };
  *result = out;
}

// The bounding box of the transformed corners, in normal form (right ≥ left, top ≥ bottom).
void ASFixedMatrixTransformRect(ASFixedRect* result, const ASFixedMatrix* m, const ASFixedRect* r) {
  const ASFixedPoint corners[4] = {
      {r->left, r->top}, {r->right, r->top}, {r->left, r->bottom}, {r->right, r->bottom}};
  ASFixedRect out = {fixedPositiveInfinity, fixedNegativeInfinity, fixedNegativeInfinity,
                     fixedPositiveInfinity};
  for (const ASFixedPoint& corner : corners) {
    ASFixedPoint p;
    ASFixedMatrixTransform(&p, m, &corner);
    out.left = std::min(out.left, p.h);
    out.right = std::max(out.right, p.h);
    out.top = std::max(out.top, p.v);
    out.bottom = std::min(out.bottom, p.v);
  }
  *result = out;
}

}  // namespace impl
}  // namespace qs::host
