#include "render/PageRender.h"

#include <cairo.h>
#include <poppler.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <platform/FontconfigExit.h>
#include <platform/GdiCairo.h>

#include "pd/PDImpl.h"
#include "runtime/ContentGeometry.h"
#include "runtime/HostImpl.h"

namespace qs::host::render {
namespace {

using content::FromFixed;

constexpr int kMaxTreeDepth = 64;

// A key of the page or, for the inheritable ones, of its nearest ancestor that has it.
QPDFObjectHandle Inherited(QPDFObjectHandle page, const std::string& key) {
  QPDFObjectHandle node = page;
  for (int depth = 0; depth < kMaxTreeDepth && node.isDictionary(); ++depth) {
    if (node.hasKey(key)) return node.getKey(key);
    node = node.getKey("/Parent");
  }
  return QPDFObjectHandle::newNull();
}

// `value` of another file as a value of `to`: indirect objects (with all they reach) by
// qpdf's foreign copy, direct containers rebuilt around them, scalars by their syntax.
QPDFObjectHandle CopyValue(QPDF& to, QPDFObjectHandle value, int depth = 0) {
  if (depth > kMaxTreeDepth) return QPDFObjectHandle::newNull();
  if (value.isIndirect()) return to.copyForeignObject(value);
  if (value.isArray()) {
    QPDFObjectHandle out = QPDFObjectHandle::newArray();
    for (QPDFObjectHandle item : value.aitems()) out.appendItem(CopyValue(to, item, depth + 1));
    return out;
  }
  if (value.isDictionary()) {
    QPDFObjectHandle out = QPDFObjectHandle::newDictionary();
    for (auto& [key, item] : value.ditems()) out.replaceKey(key, CopyValue(to, item, depth + 1));
    return out;
  }
  return QPDFObjectHandle::parse(value.unparse());
}

// The media box of a page as (left, bottom, right, top), normalised; Letter when missing.
void MediaBox(QPDFObjectHandle page, double box[4]) {
  QPDFObjectHandle media = Inherited(page, "/MediaBox");
  double v[4] = {0, 0, 612, 792};
  if (media.isArray() && media.getArrayNItems() == 4) {
    for (int k = 0; k < 4; ++k)
      if (media.getArrayItem(k).isNumber()) v[k] = media.getArrayItem(k).getNumericValue();
  }
  box[0] = std::min(v[0], v[2]);
  box[1] = std::min(v[1], v[3]);
  box[2] = std::max(v[0], v[2]);
  box[3] = std::max(v[1], v[3]);
}

struct GObjectUnref {
  void operator()(void* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};

}  // namespace

std::string PageRender::OnePagePdf(PDPage page) {
  PDPageRec& p = pd::Page(page, "PDPageDrawContentsToWindow");
  try {
    QPDF one;
    one.emptyPDF();
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    for (auto& [key, value] : p.dict.ditems()) {
      if (key == "/Parent" || key == "/Annots" || key == "/B" || key == "/StructParents" ||
          key == "/Thumb" || key == "/CropBox" || key == "/Rotate" || key == "/Metadata" ||
          key == "/PieceInfo" || key == "/AA" || key == "/Contents" || key == "/Resources")
        continue;
      dict.replaceKey(key, CopyValue(one, value));
    }
    for (const char* key : {"/Resources", "/MediaBox"}) {
      QPDFObjectHandle value = Inherited(p.dict, key);
      if (!value.isNull()) dict.replaceKey(key, CopyValue(one, value));
    }
    QPDFObjectHandle contents = p.dict.getKey("/Contents");
    if (contents.isStream() || contents.isArray())
      dict.replaceKey("/Contents", CopyValue(one, contents));
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    one.addPage(one.makeIndirectObject(dict), false);
    QPDFWriter writer(one);
    writer.setOutputMemory();
    // Streams go through as they are: no decoding, no compressing.
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setStaticID(true);
    writer.write();
    std::shared_ptr<Buffer> buffer(writer.getBuffer());
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (const HostError&) {
    throw;
  } catch (const std::exception& e) {
    RethrowIfFatal();
    Raise(kPDErrDamaged, std::string("the page cannot be drawn: ") + e.what());
  }
}

void PageRender::Draw(PDPage page, cairo_t* cr, const ASFixedMatrix& matrix,
                      const ASFixedRect* updateRect) {
  const double m[6] = {FromFixed(matrix.a), FromFixed(matrix.b), FromFixed(matrix.c),
                       FromFixed(matrix.d), FromFixed(matrix.h), FromFixed(matrix.v)};
  Draw(page, cr, m, updateRect);
}

void PageRender::Draw(PDPage page, cairo_t* cr, const double matrix[6],
                      const ASFixedRect* updateRect) {
  // fontconfig, which poppler and cairo load fonts through, is shut down at exit so that its
  // caches are not left behind. cairo's own static data stays: poppler keeps font faces in a
  // process-wide engine of its own, and resetting cairo under it fails cairo's checks.
  static const bool shutDownAtExit = [] {
    qs::platform::ReleaseBeforeFontconfigExit([] {});
    return true;
  }();
  (void)shutDownAtExit;
  const std::string pdf = OnePagePdf(page);
  double media[4];
  MediaBox(pd::Page(page, "PDPageDrawContentsToWindow").dict, media);

  GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
  GError* error = nullptr;
  std::unique_ptr<PopplerDocument, GObjectUnref> doc(
      poppler_document_new_from_bytes(bytes, nullptr, &error));
  g_bytes_unref(bytes);
  if (!doc) {
    const std::string why = error != nullptr ? error->message : "poppler refused it";
    if (error != nullptr) g_error_free(error);
    Raise(kPDErrDamaged, "the page cannot be drawn: " + why);
  }
  std::unique_ptr<PopplerPage, GObjectUnref> first(poppler_document_get_page(doc.get(), 0));
  if (!first) Raise(kPDErrDamaged, "the page cannot be drawn: poppler found no page");

  // poppler draws the media box with its top-left corner at the origin, y down:
  // (x, y) -> (x - left, top - y). The matrix after the inverse of that is `matrix`.
  const double a = matrix[0], b = matrix[1], c = matrix[2], d = matrix[3], h = matrix[4],
               v = matrix[5];
  cairo_save(cr);
  if (updateRect != nullptr) {
    cairo_matrix_t user;
    cairo_matrix_init(&user, a, b, c, d, h, v);
    cairo_save(cr);
    cairo_transform(cr, &user);
    const double l = FromFixed(updateRect->left), r = FromFixed(updateRect->right);
    const double t = FromFixed(updateRect->top), bt = FromFixed(updateRect->bottom);
    cairo_rectangle(cr, std::min(l, r), std::min(t, bt), std::abs(r - l), std::abs(t - bt));
    cairo_restore(cr);
    cairo_clip(cr);
  }
  cairo_matrix_t m;
  cairo_matrix_init(&m, a, b, -c, -d, a * media[0] + c * media[3] + h,
                    b * media[0] + d * media[3] + v);
  cairo_transform(cr, &m);
  poppler_page_render(first.get(), cr);
  cairo_restore(cr);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    Raise(cairo_status(cr) == CAIRO_STATUS_NO_MEMORY ? kASErrNoMemory : kASErrInternal,
          std::string("the page cannot be drawn: ") + cairo_status_to_string(cairo_status(cr)));
}

void PageRender::WritePng(PDPage page, double dpi, const std::string& path) {
  if (!(dpi > 0) || dpi > 4800) Raise(kASErrBadParameter, "the resolution is out of range");
  ASFixedRect crop{};
  impl::PDPageGetCropBox(page, &crop);
  const double x0 = FromFixed(std::min(crop.left, crop.right));
  const double x1 = FromFixed(std::max(crop.left, crop.right));
  const double y0 = FromFixed(std::min(crop.top, crop.bottom));
  const double y1 = FromFixed(std::max(crop.top, crop.bottom));
  const int rotate = ((impl::PDPageGetRotate(page) % 360) + 360) % 360;
  const double s = dpi / 72.0;
  const bool sideways = rotate == 90 || rotate == 270;
  const int width = static_cast<int>(std::ceil((sideways ? y1 - y0 : x1 - x0) * s - 1e-6));
  const int height = static_cast<int>(std::ceil((sideways ? x1 - x0 : y1 - y0) * s - 1e-6));
  // User space to pixels, the crop box's displayed top-left corner at the origin.
  double m[6];
  switch (rotate) {
    case 90:
      m[0] = 0, m[1] = s, m[2] = s, m[3] = 0, m[4] = -s * y0, m[5] = -s * x0;
      break;
    case 180:
      m[0] = -s, m[1] = 0, m[2] = 0, m[3] = s, m[4] = s * x1, m[5] = -s * y0;
      break;
    case 270:
      m[0] = 0, m[1] = -s, m[2] = -s, m[3] = 0, m[4] = s * y1, m[5] = s * x1;
      break;
    default:
      m[0] = s, m[1] = 0, m[2] = 0, m[3] = -s, m[4] = -s * x0, m[5] = s * y1;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(std::max(width, 1), std::max(height, 1), 1, 32, nullptr);
  if (dc == nullptr || bitmap == nullptr) {
    DeleteDC(dc);
    Raise(kASErrNoMemory,
          "no bitmap of " + std::to_string(width) + " by " + std::to_string(height) + " pixels");
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  auto release = [&] {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  };
  try {
    RECT all{0, 0, width, height};
    FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
    cairo_t* cr = platform::BeginCairoDrawing(dc);
    try {
      Draw(page, cr, m, nullptr);
    } catch (...) {
      platform::EndCairoDrawing(dc, cr);
      throw;
    }
    // Written beside the target, then renamed over it.
    const std::string temporary = path + ".part";
    const cairo_status_t status =
        cairo_surface_write_to_png(cairo_get_target(cr), temporary.c_str());
    platform::EndCairoDrawing(dc, cr);
    if (status != CAIRO_STATUS_SUCCESS || std::rename(temporary.c_str(), path.c_str()) != 0) {
      std::remove(temporary.c_str());
      Raise(kASErrFileWrite, path + ": " +
                                 (status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status)
                                                                 : "cannot rename"));
    }
  } catch (...) {
    release();
    throw;
  }
  release();
}

}  // namespace qs::host::render
