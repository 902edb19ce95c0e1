#pragma once
// Geometry of the page content model, in double precision: matrices in the PDF order
// [a b c d e f] mapping (x, y) to (a·x + c·y + e, b·x + d·y + f), points and rectangles.
// The fixed-point forms of the host tables convert at the call boundary only.

#include <algorithm>
#include <cmath>

#include <host/HostTypes.h>

namespace qs::host::content {

struct Point {
  double x = 0;
  double y = 0;
};

// A rectangle with left <= right and bottom <= top once normalised; an empty rectangle has
// `valid` false (the union of nothing).
struct Rect {
  double left = 0;
  double bottom = 0;
  double right = 0;
  double top = 0;
  bool valid = false;

  static Rect Of(double l, double b, double r, double t) {
    return Rect{std::min(l, r), std::min(b, t), std::max(l, r), std::max(b, t), true};
  }
  void Add(Point p) {
    if (!valid) {
      *this = Rect{p.x, p.y, p.x, p.y, true};
      return;
    }
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    bottom = std::min(bottom, p.y);
    top = std::max(top, p.y);
  }
  void Add(const Rect& r) {
    if (!r.valid) return;
    Add(Point{r.left, r.bottom});
    Add(Point{r.right, r.top});
  }
  bool Intersects(const Rect& r) const {
    return valid && r.valid && left <= r.right && r.left <= right && bottom <= r.top &&
           r.bottom <= top;
  }
  bool Contains(Point p) const {
    return valid && p.x >= left && p.x <= right && p.y >= bottom && p.y <= top;
  }
};

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static Matrix Translate(double x, double y) { return Matrix{1, 0, 0, 1, x, y}; }
  static Matrix Scale(double x, double y) { return Matrix{x, 0, 0, y, 0, 0}; }

  // This matrix applied first, then `then`: (this × then) in PDF's row-vector order.
  Matrix Then(const Matrix& m) const {
    return Matrix{a * m.a + b * m.c, a * m.b + b * m.d,       c * m.a + d * m.c,
                  c * m.b + d * m.d, e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f};
  }
  Point Apply(Point p) const { return Point{a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // The distance vector mapped without the translation.
  Point ApplyVector(Point p) const { return Point{a * p.x + c * p.y, b * p.x + d * p.y}; }
  double Determinant() const { return a * d - b * c; }
  bool Invertible() const { return std::fabs(Determinant()) > 1e-12; }
  // The inverse; the identity when the matrix is singular (callers test Invertible first
  // where that matters).
  Matrix Inverse() const {
    const double det = Determinant();
    if (std::fabs(det) <= 1e-12) return Matrix{};
    return Matrix{
        d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
  }
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
  bool operator==(const Matrix& m) const {
    return a == m.a && b == m.b && c == m.c && d == m.d && e == m.e && f == m.f;
  }
  bool operator!=(const Matrix& m) const { return !(*this == m); }
  // The bounding box of a rectangle's four corners mapped through the matrix.
  Rect Apply(const Rect& r) const {
    Rect out;
    if (!r.valid) return out;
    out.Add(Apply(Point{r.left, r.bottom}));
    out.Add(Apply(Point{r.right, r.bottom}));
    out.Add(Apply(Point{r.left, r.top}));
    out.Add(Apply(Point{r.right, r.top}));
    return out;
  }
};

// Fixed-point conversions of the host's records (16.16, rounded, clamped).
ASFixed ToFixed(double value);
inline double FromFixed(ASFixed value) { return static_cast<double>(value) / 65536.0; }
ASFixedMatrix ToFixed(const Matrix& m);
Matrix FromFixed(const ASFixedMatrix& m);
ASFixedRect ToFixed(const Rect& r);
Rect FromFixed(const ASFixedRect& r);

}  // namespace qs::host::content
