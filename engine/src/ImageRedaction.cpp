#include <engine/ImageRedaction.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <common/HostValues.h>
#include <docmodel/AcrobatElement.h>
#include <host/HostError.h>

namespace {

struct Point {
  double x, y;
};

// The inverse of a fixed matrix in doubles: the fixed inverse loses too much for images
// thousands of pixels wide.
bool Invert(const ASFixedMatrix& m, std::array<double, 6>& out) {
  const double a = FixedToDouble(m.a), b = FixedToDouble(m.b), c = FixedToDouble(m.c),
               d = FixedToDouble(m.d);
  const double h = FixedToDouble(m.h), v = FixedToDouble(m.v);
  const double det = a * d - b * c;
  if (!(std::fabs(det) > 1e-12)) return false;
  out = {d / det, -b / det, -c / det, a / det, (c * v - d * h) / det, (b * h - a * v) / det};
  return true;
}

// The area's corners in the pixel grid of a w × h image drawn through `matrix` (x to the
// right, y down from the top row), in order around the area.
bool AreaInPixels(const ASFixedRect& area, const ASFixedMatrix& matrix, double w, double h,
                  std::array<Point, 4>& quad) {
  std::array<double, 6> inv{};
  if (!Invert(matrix, inv)) return false;
  const double l = FixedToDouble(std::min(area.left, area.right));
  const double r = FixedToDouble(std::max(area.left, area.right));
  const double b = FixedToDouble(std::min(area.bottom, area.top));
  const double t = FixedToDouble(std::max(area.bottom, area.top));
  const Point corners[4] = {{l, b}, {r, b}, {r, t}, {l, t}};
  for (int k = 0; k < 4; ++k) {
    const double u = inv[0] * corners[k].x + inv[2] * corners[k].y + inv[4];
    const double v = inv[1] * corners[k].x + inv[3] * corners[k].y + inv[5];
    quad[k] = {u * w, (1.0 - v) * h};
  }
  return true;
}

// The quadrilateral (a parallelogram) against the pixel grid: which squares it shares more
// than an edge with. Separating axes: the grid's two and the parallelogram's two normals.
class PixelCover {
 public:
  explicit PixelCover(const std::array<Point, 4>& quad) : quad_(quad) {
    minX_ = maxX_ = quad[0].x;
    minY_ = maxY_ = quad[0].y;
    for (const Point& p : quad) {
      minX_ = std::min(minX_, p.x);
      maxX_ = std::max(maxX_, p.x);
      minY_ = std::min(minY_, p.y);
      maxY_ = std::max(maxY_, p.y);
    }
    for (int k = 0; k < 2; ++k) {
      const Point e{quad[k + 1].x - quad[k].x, quad[k + 1].y - quad[k].y};
      Axis& axis = axes_[k];
      axis.nx = -e.y;
      axis.ny = e.x;
      axis.lo = axis.hi = axis.nx * quad[0].x + axis.ny * quad[0].y;
      for (const Point& p : quad) {
        const double s = axis.nx * p.x + axis.ny * p.y;
        axis.lo = std::min(axis.lo, s);
        axis.hi = std::max(axis.hi, s);
      }
      axis.eps = 1e-9 * (std::fabs(axis.nx) + std::fabs(axis.ny));
    }
  }
  // The quadrilateral has no area (an area of zero width or height): it covers nothing.
  bool Empty() const { return axes_[0].hi - axes_[0].lo <= axes_[0].eps; }
  double MinX() const { return minX_; }
  double MaxX() const { return maxX_; }
  double MinY() const { return minY_; }
  double MaxY() const { return maxY_; }

  bool Meets(int x, int y) const {
    constexpr double kEps = 1e-9;
    if (!(x < maxX_ - kEps && x + 1 > minX_ + kEps && y < maxY_ - kEps && y + 1 > minY_ + kEps))
      return false;
    for (const Axis& a : axes_) {
      const double base = a.nx * x + a.ny * y;
      const double lo = base + std::min(0.0, a.nx) + std::min(0.0, a.ny);
      const double hi = base + std::max(0.0, a.nx) + std::max(0.0, a.ny);
      if (!(lo < a.hi - a.eps && hi > a.lo + a.eps)) return false;
    }
    return true;
  }

 private:
  struct Axis {
    double nx = 0, ny = 0, lo = 0, hi = 0, eps = 0;
  };
  std::array<Point, 4> quad_;
  std::array<Axis, 2> axes_{};
  double minX_, maxX_, minY_, maxY_;
};

// Whether the area shares more than an edge with the image's unit square on the page.
bool AreaMeetsImage(const ASFixedRect& area, const ASFixedMatrix& matrix) {
  std::array<Point, 4> quad{};
  if (!AreaInPixels(area, matrix, 1.0, 1.0, quad)) return false;
  const PixelCover cover(quad);
  return !cover.Empty() && cover.Meets(0, 0);
}

// The depths a sample can have.
bool ValidDepth(ASInt32 bitsPerComponent) {
  return bitsPerComponent == 1 || bitsPerComponent == 2 || bitsPerComponent == 4 ||
         bitsPerComponent == 8 || bitsPerComponent == 16;
}

// How an image's decoded samples lie, as its attributes describe them.
struct SampleLayout {
  ASInt32 bitsPerPixel = 0;
  ASInt32 bytesPerRow = 0;
};

// The layout the attributes describe, reckoned in 64 bits from the document's numbers and
// checked against the `length` bytes of samples the image has: false when they don't add
// up (a depth no image has, a size the samples don't fill exactly), and then the samples
// can't be told apart into pixels.
bool LayoutOf(const PDEImageAttrs& attrs, ASInt32 length, SampleLayout& out) {
  if (!ValidDepth(attrs.bitsPerComponent) || attrs.width < 1 || attrs.height < 1 || length < 1)
    return false;
  const int64_t bitsPerPixel =
      static_cast<int64_t>(attrs.bitsPerComponent) * std::max<ASInt32>(1, attrs.components);
  if (bitsPerPixel > INT32_MAX) return false;
  // Each factor is below 2^31 (the row no longer than the samples), so no product overflows.
  const int64_t bytesPerRow = (bitsPerPixel * attrs.width + 7) / 8;
  if (bytesPerRow > length || bytesPerRow * attrs.height != length) return false;
  out.bitsPerPixel = static_cast<ASInt32>(bitsPerPixel);
  out.bytesPerRow = static_cast<ASInt32>(bytesPerRow);
  return true;
}

// Samples that do not fill the size and depth their image says: which, and by how much.
[[noreturn]] void RaiseSamplesUnfit(const char* which, const PDEImageAttrs& attrs, ASInt32 length) {
  throw HostError(kPDErrDamaged, "the samples of " + std::string(which) + " (" +
                                     std::to_string(length) + " bytes) do not fit its size of " +
                                     std::to_string(attrs.width) + " x " +
                                     std::to_string(attrs.height) + " pixels of " +
                                     std::to_string(std::max<ASInt32>(1, attrs.components)) +
                                     (attrs.components > 1 ? " components of " : " component of ") +
                                     std::to_string(attrs.bitsPerComponent) + " bits");
}

[[noreturn]] void RaiseAreaUnmapped(const char* which) {
  throw HostError(kASErrUnsupported,
                  "the area could not be mapped onto the pixels of " + std::string(which));
}

void WriteBits(ASUns8* buffer, size_t bit, int count, unsigned value) {
  for (int k = count - 1; k >= 0; --k, ++bit) {
    const ASUns8 mask = static_cast<ASUns8>(0x80u >> (bit % 8));
    if (((value >> k) & 1u) != 0)
      buffer[bit / 8] |= mask;
    else
      buffer[bit / 8] &= static_cast<ASUns8>(~mask);
  }
}

// RAII for a new image element not yet in any content.
struct ImageRef {
  PDEImage image = nullptr;
  ~ImageRef() {
    if (image != nullptr) PDERelease(image);
  }
};

// A mask's decoded samples with the areas filled by `fill`, as a new image XObject; null
// when no pixel of the mask lies under an area.
PDEImage FilledMask(PDEImage mask, const std::vector<CImageFill>& fills, bool paintedValue) {
  PDEImageAttrs attrs{};
  PDEImageGetAttrs(mask, &attrs, sizeof attrs);
  // A soft mask is made opaque and a stencil mask painted under the area: either way the
  // whole area looks alike, and the image's own fill shows there. An inverting /Decode
  // swaps which sample value that is.
  const bool inverted =
      (attrs.flags & kPDEImageHaveDecode) != 0 && attrs.decode[0] > attrs.decode[1];
  const bool ones = paintedValue != inverted;
  const ASInt32 length = PDEImageGetDataLen(mask);
  SampleLayout layout;
  if (!LayoutOf(attrs, length, layout)) RaiseSamplesUnfit("a mask", attrs, length);
  std::vector<ASUns8> samples(static_cast<size_t>(length));
  PDEImageGetData(mask, 0, samples.data());
  ASInt32 total = 0;
  for (const auto& [area, matrix] : fills) {
    ASInt32 filled = 0;
    if (!FillImageArea(attrs, samples.data(), length, layout.bytesPerRow, layout.bitsPerPixel, area,
                       matrix, ones ? 0xFF : 0x00, &filled))
      RaiseAreaUnmapped("a mask");
    total += filled;
  }
  if (total == 0) return nullptr;
  return PDEImageCreateFromImage(mask, samples.data(), length);
}

// The record of `image`, an image XObject, replaced by `made` with `fills` filled.
CRedactedImageCopy RedactedCopy(PDEImage image, PDEImage made, const std::vector<CImageFill>& fills,
                                CAcrobatPage& page) {
  CRedactedImageCopy copy;
  copy.Original = PDEImageGetCosObj(image);
  copy.Copy = PDEImageGetCosObj(made);
  copy.Fills = fills;
  copy.Page = page.GetPageNumber();
  // A pixel of the image or of a mask, whichever is larger: what was filled reaches that
  // far beyond the areas.
  for (PDEImage part : {made, PDEImageGetSMask(made), PDEImageGetExplicitMask(made)}) {
    if (part == nullptr) continue;
    PDEImageAttrs attrs{};
    PDEImageGetAttrs(part, &attrs, sizeof attrs);
    if (attrs.width > 0) copy.PixelWidth = std::max(copy.PixelWidth, 1.0 / attrs.width);
    if (attrs.height > 0) copy.PixelHeight = std::max(copy.PixelHeight, 1.0 / attrs.height);
  }
  return copy;
}

}  // namespace

PDEImage NewFilledImage(PDEImage image, const std::vector<CImageFill>& fills, ASUns8 fill) {
  PDEImageAttrs attrs{};
  PDEImageGetAttrs(image, &attrs, sizeof attrs);
  const ASInt32 length = PDEImageGetDataLen(image);
  // Samples that don't fill the size, depth and components the image says it has can't be
  // told apart into pixels: filling them would miss what lies under the area.
  SampleLayout layout;
  if (!LayoutOf(attrs, length, layout)) RaiseSamplesUnfit("the image", attrs, length);
  std::vector<ASUns8> samples(static_cast<size_t>(length));
  PDEImageGetData(image, 0, samples.data());
  for (const auto& [area, matrix] : fills)
    if (!FillImageArea(attrs, samples.data(), length, layout.bytesPerRow, layout.bitsPerPixel, area,
                       matrix, fill))
      RaiseAreaUnmapped("the image");

  ImageRef made;
  made.image = PDEImageCreateFromImage(image, samples.data(), length);
  // The new image's masks: the old image's soft and stencil masks (shared with it until
  // replaced here) or the soft mask its JPEG 2000 data carried.
  if (PDEImage soft = PDEImageGetSMask(made.image); soft != nullptr) {
    ImageRef filledMask;
    filledMask.image = FilledMask(soft, fills, true);
    if (filledMask.image != nullptr) PDEImageSetSMask(made.image, filledMask.image);
  }
  if (PDEImage stencil = PDEImageGetExplicitMask(made.image); stencil != nullptr) {
    ImageRef filledMask;
    filledMask.image = FilledMask(stencil, fills, false);
    if (filledMask.image != nullptr) PDEImageSetExplicitMask(made.image, filledMask.image);
  }
  PDEImage out = made.image;
  made.image = nullptr;
  return out;
}

bool InverseTransformRect(const ASFixedMatrix& matrix, const ASFixedRect& rect, ASFixedRect& out) {
  ASFixedMatrix inverse{};
  if (!ASFixedMatrixInvert(&inverse, &matrix)) return false;
  ASFixedMatrixTransformRect(&out, &inverse, &rect);
  return true;
}

bool FillImageArea(const PDEImageAttrs& attrs, ASUns8* buffer, ASInt32 length, ASInt32 bytesPerRow,
                   ASInt32 bitsPerPixel, const ASFixedRect& area, const ASFixedMatrix& matrix,
                   ASUns8 fill, ASInt32* filled) {
  if (filled != nullptr) *filled = 0;
  const int w = attrs.width, h = attrs.height;
  const int bpc = attrs.bitsPerComponent;
  // Every bit of a covered pixel is written: whole components of a depth samples can have.
  if (!ValidDepth(bpc) || bitsPerPixel < bpc || bitsPerPixel % bpc != 0 || buffer == nullptr ||
      length < 1 || bytesPerRow < 1 || w < 1 || h < 1)
    return false;
  if (static_cast<int64_t>(bytesPerRow) * h > length ||
      (static_cast<int64_t>(bitsPerPixel) * w + 7) / 8 > bytesPerRow)
    return false;
  std::array<Point, 4> quad{};
  if (!AreaInPixels(area, matrix, w, h, quad)) return false;
  const PixelCover cover(quad);
  if (cover.Empty()) return true;
  const auto clampTo = [](double v, int hi) {
    return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(hi)));
  };
  const int x0 = std::max(0, clampTo(std::floor(cover.MinX()), w));
  const int x1 = std::min(w - 1, clampTo(std::ceil(cover.MaxX()), w));
  const int y0 = std::max(0, clampTo(std::floor(cover.MinY()), h));
  const int y1 = std::min(h - 1, clampTo(std::ceil(cover.MaxY()), h));
  // One component's value: the fill byte scaled to the component's depth.
  const unsigned value = bpc == 16  ? (static_cast<unsigned>(fill) << 8) | fill
                         : bpc == 8 ? fill
                                    : static_cast<unsigned>(fill) >> (8 - bpc);
  const int componentBits = bpc;
  const int components = bitsPerPixel / componentBits;
  ASInt32 count = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      if (!cover.Meets(x, y)) continue;
      const size_t bit = (static_cast<size_t>(bytesPerRow) * y) * 8 +
                         static_cast<size_t>(x) * static_cast<size_t>(bitsPerPixel);
      for (int c = 0; c < components; ++c)
        WriteBits(buffer, bit + static_cast<size_t>(c) * componentBits, componentBits, value);
      ++count;
    }
  if (filled != nullptr) *filled = count;
  return true;
}

bool RedactImageElement(CRedactingSettings& settings, CAcrobatPage& page,
                        CElementLocation& location, PDEImage image,
                        std::vector<CRedactingArea>& areas) {
  ASFixedMatrix own{};
  PDEElementGetMatrix(image, &own);
  ASFixedMatrix matrix{};
  ASFixedMatrixConcat(&matrix, &location.matrix, &own);
  ASFixedMatrix inverse{};
  const bool invertible = ASFixedMatrixInvert(&inverse, &matrix) != 0;

  std::vector<const CRedactingArea*> hits;
  std::vector<size_t> hitIndices;
  for (size_t k = 0; k < areas.size(); ++k) {
    const CRedactingArea& area = areas[k];
    if (settings.DoNotAllowRedactingWithoutExemptionCode && area.Code.empty()) continue;
    if (!invertible) {
      // A flattened image can't be mapped to its pixels: when its box meets an area the
      // question can't be answered, and that is never "not covered".
      if (CAcrobatElement(image).IntersectsRect(area.Rect, &location.matrix))
        throw HostError(kASErrUnsupported,
                        "the image is drawn flat (its matrix has no inverse), so the area "
                        "cannot be found among its pixels");
      continue;
    }
    if (!AreaMeetsImage(area.Rect, matrix)) continue;
    hits.push_back(&area);
    hitIndices.push_back(k);
  }
  if (hits.empty()) return false;

  std::vector<CImageFill> fills;
  for (const CRedactingArea* area : hits) fills.emplace_back(area->Rect, matrix);
  PDEImageAttrs attrs{};
  PDEImageGetAttrs(image, &attrs, sizeof attrs);
  ImageRef made;
  made.image = NewFilledImage(image, fills, static_cast<ASUns8>(settings.ImageFill));
  // Recorded before the old image leaves the content, which may release it.
  CRedactedImageCopy copy;
  const bool recorded = settings.RedactedImages != nullptr && PDEImageIsCosObj(image);
  if (recorded) copy = RedactedCopy(image, made.image, fills, page);
  PDEContentAddElem(location.content, location.index, made.image);
  PDEContentRemoveElem(location.content, location.index);
  if (recorded) settings.RedactedImages->push_back(std::move(copy));

  for (size_t k : hitIndices) areas[k].AddUse();
  ++settings.Log.ImagesRedacted;
  char line[96];
  std::snprintf(line, sizeof line, "Page %d, Image redacted (w: %d, h: %d pixels)",
                page.GetPageNumber() + 1, static_cast<int>(attrs.width),
                static_cast<int>(attrs.height));
  settings.LogLine(line);
  if (PDDoc doc = page.GetDocument(); doc != nullptr)
    PDDocSetFlags(doc, PDDocNeedsSave | PDDocRequiresFullSave);
  return true;
}
