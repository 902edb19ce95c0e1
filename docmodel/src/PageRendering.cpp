// Page rendering and image elements (see docmodel/PageRendering.h and CAcrobatPage).
#include <docmodel/PageRendering.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <docmodel/FixedGeometry.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

// A pixel count as a fixed number, saturated.
ASFixed IntToFixed(int v) {
  if (v < -32767) return static_cast<ASFixed>(0x80000000u);
  if (v > 32767) return 0x7FFFFFFF;
  return static_cast<ASFixed>(v * 65536);
}

// A fixed coordinate to the nearest pixel.
int FixedToPixel(ASFixed f) { return static_cast<int>((static_cast<int64_t>(f) + 0x8000) >> 16); }

double ToFloat(ASFixed f) { return static_cast<double>(ASFixedToFloat(f)); }
ASFixed FromFloat(double d) { return ASFloatToFixed(static_cast<ASReal>(d)); }

// A memory context with a bitmap selected, released together.
struct SelectedBitmap {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  ~SelectedBitmap() {
    if (dc != nullptr && old != nullptr) SelectObject(dc, old);
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (dc != nullptr) DeleteDC(dc);
  }
  bool Select(HBITMAP b, int width, int height) {
    bitmap = b;
    if (dc == nullptr || bitmap == nullptr) return false;
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
    return old != nullptr;
  }
};

// The area drawn at the rotation into a top-down 24-bit section whose rows are the
// columns raised to a multiple of 32; the samples in RGB order, row after row.
bool RenderRgb(CAcrobatPage& page, const ASFixedRect& area, double dpi, int rotation, double width,
               double height, int& rowLength, int& rows, std::vector<ASUns8>& samples) {
  const int columns = static_cast<int>(std::lround(dpi * width / 72.0));
  rows = static_cast<int>(std::lround(height * dpi / 72.0));
  if (columns < 1 || rows < 1) return false;
  rowLength = (columns + 31) / 32 * 32;
  HDC screen = GetDC(nullptr);
  SelectedBitmap s;
  s.dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), rowLength, -rows, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  if (!s.Select(CreateDIBSection(s.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), rowLength, rows))
    return false;
  const ASFixedRect device{0, 0, IntToFixed(rowLength), IntToFixed(rows)};
  page.DrawAreaToDCWithRotation(s.dc, area, device, rotation);
  const size_t stride = (static_cast<size_t>(rowLength) * 3 + 3) / 4 * 4;
  samples.resize(static_cast<size_t>(rowLength) * 3 * static_cast<size_t>(rows));
  const auto* in = static_cast<const ASUns8*>(bits);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < rowLength; ++x) {
      const ASUns8* p = in + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
      ASUns8* q = samples.data() + (static_cast<size_t>(y) * rowLength + x) * 3;
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
    }
  return true;
}

PDEImage RgbImage(const std::vector<ASUns8>& samples, int rowLength, int rows,
                  const ASFixedMatrix& matrix) {
  PDEImageAttrs attrs{};
  attrs.width = rowLength;
  attrs.height = rows;
  attrs.bitsPerComponent = 8;
  attrs.components = 3;
  attrs.decode[1] = attrs.decode[3] = attrs.decode[5] = 0x10000;
  PDEFilterArray filters{};
  filters.numFilters = 1;
  filters.spec[0].name = ASAtomFromString("FlateDecode");
  PDEColorSpace space = PDEColorSpaceCreateFromName(ASAtomFromString("DeviceRGB"));
  PDEImage image = nullptr;
  try {
    image = PDEImageCreate(&attrs, sizeof attrs, &matrix, 0, space, nullptr, &filters, nullptr,
                           samples.data(), static_cast<ASUns32>(samples.size()));
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) {
      PDERelease(space);
      throw;
    }
    image = nullptr;
  }
  PDERelease(space);
  return image;
}

PDEImage RenderArea(CAcrobatPage& page, const ASFixedRect& area, const ASFixedRect& target,
                    double dpi, bool centre, int rotation) {
  if (page.HostPage == nullptr) return nullptr;
  double width = ToFloat(FixedRectWidth(area)), height = ToFloat(FixedRectHeight(area));
  if (rotation == 90 || rotation == 270) std::swap(width, height);
  if (width < 1.0 || height < 1.0) return nullptr;
  int rowLength = 0, rows = 0;
  std::vector<ASUns8> samples;
  if (!RenderRgb(page, area, dpi, rotation, width, height, rowLength, rows, samples))
    return nullptr;
  const double tw = ToFloat(FixedRectWidth(target)), th = ToFloat(FixedRectHeight(target));
  const double s = std::min(tw / width, th / height);
  const double dx = centre ? (tw - s * width) * 0.5 : 0, dy = centre ? (th - s * height) * 0.5 : 0;
  const ASFixedMatrix matrix{FromFloat(s * rowLength * 72.0 / dpi),
                             0,
                             0,
                             FromFloat(s * height),
                             FromFloat(ToFloat(target.left) + dx),
                             FromFloat(ToFloat(target.bottom) + dy)};
  return RgbImage(samples, rowLength, rows, matrix);
}

}  // namespace

// Drawn in full colour: a bitmap compatible with a fresh memory context would be one bit
// deep and lose every grey and colour of the page.
PDEImage RenderPageAreaToImage(CAcrobatPage& page, void* /*window*/, const ASFixedRect& area,
                               double dpi) {
  return RenderArea(page, area, area, dpi, false, 0);
}

PDEImage RenderPageAreaToColorImage(CAcrobatPage& page, const ASFixedRect& area,
                                    const ASFixedRect& target, double dpi, bool centre) {
  if (page.HostPage == nullptr) return nullptr;
  return RenderArea(page, area, target, dpi, centre, page.GetRotation());
}

bool InsertImageWithNewSamples(CAcrobatPage& /*page*/, PDEContent content, ASInt32 index,
                               PDEImage oldImage, const ASUns8* samples, ASInt32 length) {
  PDEImageAttrs attrs{};
  PDEImageGetAttrs(oldImage, &attrs, sizeof attrs);
  if (attrs.bitsPerComponent < 1) return false;
  try {
    // The host's copy keeps the old image's dictionary (colour space, soft mask, decode,
    // intent), matrix, graphics state and clip.
    PDEImage image = PDEImageCreateFromImage(oldImage, samples, length);
    try {
      PDEContentAddElem(content, index, image);
    } catch (...) {
      PDERelease(image);
      throw;
    }
    PDERelease(image);
    return true;
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
    return false;
  }
}

bool CAcrobatPage::AppendImageWithNewSamples(PDEImage oldImage, const ASUns8* samples,
                                             ASInt32 length) {
  if (!AcquireContent()) return false;
  const bool added =
      InsertImageWithNewSamples(*this, Content, 0x7FFFFFFE, oldImage, samples, length);
  if (added) ContentChanged = true;
  return added;
}

bool CAcrobatPage::DrawAreaToDC(HDC dc, const ASFixedRect& area, const ASFixedRect& device) {
  if (HostPage == nullptr) return false;
  const double aw = ToFloat(FixedRectWidth(area)), ah = ToFloat(FixedRectHeight(area));
  const double dw = ToFloat(FixedRectWidth(device)), dh = ToFloat(FixedRectHeight(device));
  const double s = std::min(dw / std::max(1.0, aw), dh / std::max(1.0, ah));
  const ASFixedMatrix m{
      FromFloat(s),
      0,
      0,
      FromFloat(-s),
      FromFloat(ToFloat(device.left) - s * ToFloat(area.left)),
      FromFloat(ToFloat(device.top) - ToFloat(device.bottom) + s * ToFloat(area.bottom))};
  PDPageDrawContentsToWindowEx(HostPage, nullptr, dc, false, &m, 0, &area, nullptr, nullptr);
  return true;
}

bool CAcrobatPage::DrawAreaToDCWithRotation(HDC dc, const ASFixedRect& area,
                                            const ASFixedRect& device, int rotation) {
  if (HostPage == nullptr) return false;
  ASFixedMatrix m{};
  MatrixToFitRect(device, area, rotation, m);
  PDPageDrawContentsToWindowEx(HostPage, nullptr, dc, false, &m, 0, &area, nullptr, nullptr);
  return true;
}

bool CAcrobatPage::RenderAreaToScreenBitmap(const ASFixedRect& area, double dpi, HBITMAP& bitmap) {
  bitmap = nullptr;
  if (HostPage == nullptr) return false;
  const double width = ToFloat(FixedRectWidth(area)), height = ToFloat(FixedRectHeight(area));
  if (std::lround(width) < 1 || std::lround(height) < 1) return false;
  const int columns = static_cast<int>(std::lround(width * dpi / 72.0));
  const int rows = static_cast<int>(std::lround(height * dpi / 72.0));
  if (columns < 1 || rows < 1) return false;
  const ASFixedRect device{0, IntToFixed(rows), IntToFixed(columns), 0};
  HDC screen = GetDC(nullptr);
  SelectedBitmap s;
  s.dc = CreateCompatibleDC(screen);
  HBITMAP made = CreateCompatibleBitmap(screen, columns, rows);
  ReleaseDC(nullptr, screen);
  if (!s.Select(made, columns, rows)) return false;
  DrawAreaToDC(s.dc, area, device);
  // The caller owns the drawn bitmap.
  SelectObject(s.dc, s.old);
  s.old = nullptr;
  bitmap = std::exchange(s.bitmap, nullptr);
  return true;
}

namespace {

// The page's media box divided by the reduction into a 32-bit (or the given depth) bitmap,
// white, clipped to the transformed crop box; the clip's pixel bounds in `clip`.
bool RenderWork(CAcrobatPage& page, int reduction, int bitsPerPixel, SelectedBitmap& s, int& width,
                int& height, RECT& clip) {
  ASFixedRect media{}, crop{};
  page.GetMediaBox(media);
  page.GetCropBox(crop);
  const double mw = ToFloat(FixedRectWidth(media)), mh = ToFloat(FixedRectHeight(media));
  const int w = static_cast<int>(std::lround(mw)), h = static_cast<int>(std::lround(mh));
  reduction = std::max(1, reduction);
  width = std::max(1, w / reduction);
  height = std::max(1, h / reduction);
  HDC screen = GetDC(nullptr);
  s.dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!s.Select(CreateBitmap(width, height, 1, bitsPerPixel == 24 ? 24 : 32, nullptr), width,
                height))
    return false;
  const double sc = std::min((width + 1) / (mw + 1.0), (height + 1) / (mh + 1.0));
  const ASFixedMatrix m{FromFloat(sc), 0, 0, FromFloat(-sc), 0, IntToFixed(height)};
  ASFixedRect box{};
  TransformFixedRect(crop, box, m);
  clip.left = std::max(0, FixedToPixel(std::min(box.left, box.right)));
  clip.right = std::max(0, FixedToPixel(std::max(box.left, box.right)));
  clip.top = std::max(0, FixedToPixel(std::min(box.top, box.bottom)));
  clip.bottom = std::max(0, FixedToPixel(std::max(box.top, box.bottom)));
  IntersectClipRect(s.dc, clip.left, clip.top, clip.right, clip.bottom);
  PDPageDrawContentsToWindow(page.HostPage, nullptr, s.dc, false, &m, nullptr, nullptr, nullptr);
  return true;
}

}  // namespace

bool CAcrobatPage::RenderToBitmap(HBITMAP& bitmap, int reduction, int /*bitsPerPixel*/) {
  bitmap = nullptr;
  if (HostPage == nullptr) return false;
  SelectedBitmap s;
  int width = 0, height = 0;
  RECT clip{};
  if (!RenderWork(*this, reduction, 32, s, width, height, clip)) return true;
  // The caller owns the drawn bitmap.
  SelectObject(s.dc, s.old);
  s.old = nullptr;
  bitmap = std::exchange(s.bitmap, nullptr);
  return true;
}

bool CAcrobatPage::GetWhitePixelShare(double& share) {
  share = 1.0;
  if (HostPage == nullptr) return false;
  SelectedBitmap s;
  int width = 0, height = 0;
  RECT clip{};
  if (!RenderWork(*this, 8, 32, s, width, height, clip)) return false;
  SelectClipRgn(s.dc, nullptr);
  size_t dark = 0;
  for (int y = clip.top; y < std::min<int>(clip.bottom, height - 1); ++y)
    for (int x = clip.left; x < std::min<int>(clip.right, width - 1); ++x) {
      const COLORREF c = GetPixel(s.dc, x, y);
      // Every channel counts: yellow (no blue) is not white.
      if (255 - GetRValue(c) > 20 || 255 - GetGValue(c) > 20 || 255 - GetBValue(c) > 20) ++dark;
    }
  share = 1.0 - static_cast<double>(dark) / (static_cast<double>(width) * height);
  return true;
}

bool CAcrobatPage::IsBlankWithinTolerance(double tolerance) {
  double share = 1.0;
  if (!GetWhitePixelShare(share)) return false;
  return tolerance > std::fabs(1.0 - share) || tolerance > std::fabs(share);
}

bool CAcrobatPage::IsBlank() { return IsBlankWithinTolerance(1e-9); }

bool CAcrobatPage::ComputeImageMoments(CPageImageMoments& out, int reduction, int bitsPerPixel) {
  out = CPageImageMoments{};
  if (HostPage == nullptr) return false;
  SelectedBitmap s;
  int width = 0, height = 0;
  RECT clip{};
  if (!RenderWork(*this, reduction, bitsPerPixel, s, width, height, clip)) return false;
  SelectClipRgn(s.dc, nullptr);
  const int x0 = clip.left, x1 = std::min<int>(clip.right, width - 1);
  const int y0 = clip.top, y1 = std::min<int>(clip.bottom, height - 1);
  const double spanX = std::max(1, x1 - x0), spanY = std::max(1, y1 - y0);
  double(&m)[4][4] = out.m;
  for (int row = y0; row < y1; ++row)
    for (int col = x0; col < x1; ++col) {
      const COLORREF c = GetPixel(s.dc, col, row);
      const double i = ((GetRValue(c) / 4) * 2 + GetGValue(c) / 2) / 255.0;
      const double x = (col - x0 + 1) / spanX, y = (row - y0 + 1) / spanY;
      m[0][0] += i;
      m[0][1] += i * y;
      m[0][2] += i * y * y;
      m[0][3] += i * y * y * y;
      m[1][0] += i * x;
      m[1][1] += i * x * y;
      m[1][2] += i * x * y * y;
      m[2][0] += i * x * x;
      m[2][1] += i * x * x * y;
      m[3][0] += i * x * x * x;
    }
  const double m00 = std::max(m[0][0], 1.0);
  for (auto& r : m)
    for (double& v : r) v /= m00;
  m[0][0] = 1;
  const double xb = m[1][0], yb = m[0][1];
  out.xBar = xb;
  out.yBar = yb;
  double(&mu)[4][4] = out.mu;
  mu[1][1] = m[1][1] - xb * m[0][1];
  mu[2][0] = m[2][0] - xb * m[1][0];
  mu[0][2] = m[0][2] - yb * m[0][1];
  mu[2][1] = m[2][1] - 2 * xb * m[1][1] - yb * m[2][0] + 2 * xb * xb * m[0][1];
  mu[1][2] = m[1][2] - 2 * yb * m[1][1] - xb * m[0][2] + 2 * yb * yb * m[1][0];
  mu[3][0] = m[3][0] - 3 * xb * m[2][0] + 2 * xb * xb * m[1][0];
  mu[0][3] = m[0][3] - 3 * yb * m[0][2] + 2 * yb * yb * m[0][1];
  for (int p = 0; p < 4; ++p)
    for (int q = 0; q < 4; ++q)
      if (p + q >= 2 && p + q <= 3) out.eta[p][q] = mu[p][q];
  const double n20 = mu[2][0], n02 = mu[0][2], n11 = mu[1][1];
  const double n30 = mu[3][0], n03 = mu[0][3], n21 = mu[2][1], n12 = mu[1][2];
  out.phi[0] = n20 + n02;
  out.phi[1] = (n20 - n02) * (n20 - n02) + 4 * n11 * n11;
  out.phi[2] = (n30 - 3 * n12) * (n30 - 3 * n12) + (3 * n21 - n03) * (3 * n21 - n03);
  out.phi[3] = (n30 + n12) * (n30 + n12) + (n21 + n03) * (n21 + n03);
  out.phi[4] =
      (n30 - 3 * n12) * (n30 + n12) * ((n30 + n12) * (n30 + n12) - 3 * (n21 + n03) * (n21 + n03)) +
      (3 * n21 - n03) * (n21 + n03) * (3 * (n30 + n12) * (n30 + n12) - (n21 + n03) * (n21 + n03));
  out.phi[5] = (n20 - n02) * ((n30 + n12) * (n30 + n12) - (n21 + n03) * (n21 + n03)) +
               4 * n11 * (n30 + n12) * (n21 + n03);
  return true;
}

bool CAcrobatPage::AppendElementAndNotify(PDEElement element) {
  try {
    if (!AcquireContent()) return false;
    PDEContentAddElem(Content, 0x7FFFFFFE, element);
    ContentChanged = true;
    return ReleaseContent();
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
    return false;
  }
}
