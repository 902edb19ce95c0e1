// The render module (see render/RenderModule.h): a one-page PDF file drawn by poppler
// (glib, over cairo) on a device context's bitmap.
#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include <host/HostError.h>
#include <platform/GdiCairo.h>

#include "render/RenderModule.h"

namespace {

using qs::host::render::PngSink;
using qs::host::render::RenderOutcome;
using qs::host::render::RenderTable;

struct GObjectUnref {
  void operator()(void* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};

void Fail(RenderOutcome* outcome, ASErrorCode error, const std::string& message) {
  outcome->error = error;
  std::snprintf(outcome->message, sizeof outcome->message, "%s", message.c_str());
}

// Draws on `cr`; false (with the outcome set) on failure.
bool DrawOn(cairo_t* cr, const char* pdf, std::size_t size, const double media[4],
            const double matrix[6], const double* clip, RenderOutcome* outcome) {
  GBytes* bytes = g_bytes_new(pdf, size);
  GError* error = nullptr;
  std::unique_ptr<PopplerDocument, GObjectUnref> doc(
      poppler_document_new_from_bytes(bytes, nullptr, &error));
  g_bytes_unref(bytes);
  if (!doc) {
    const std::string why = error != nullptr ? error->message : "poppler refused it";
    if (error != nullptr) g_error_free(error);
    Fail(outcome, kPDErrDamaged, "the page cannot be drawn: " + why);
    return false;
  }
  std::unique_ptr<PopplerPage, GObjectUnref> first(poppler_document_get_page(doc.get(), 0));
  if (!first) {
    Fail(outcome, kPDErrDamaged, "the page cannot be drawn: poppler found no page");
    return false;
  }

  // poppler draws the media box with its top-left corner at the origin, y down:
  // (x, y) -> (x - left, top - y). The matrix after the inverse of that is `matrix`.
  const double a = matrix[0], b = matrix[1], c = matrix[2], d = matrix[3], h = matrix[4],
               v = matrix[5];
  cairo_save(cr);
  if (clip != nullptr) {
    cairo_matrix_t user;
    cairo_matrix_init(&user, a, b, c, d, h, v);
    cairo_save(cr);
    cairo_transform(cr, &user);
    const double l = clip[0], t = clip[1], r = clip[2], bt = clip[3];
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
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    Fail(outcome, cairo_status(cr) == CAIRO_STATUS_NO_MEMORY ? kASErrNoMemory : kASErrInternal,
         std::string("the page cannot be drawn: ") + cairo_status_to_string(cairo_status(cr)));
    return false;
  }
  return true;
}

cairo_status_t WritePng(void* closure, const unsigned char* data, unsigned int length) {
  const auto* png = static_cast<const PngSink*>(closure);
  return png->write(png->data, data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void Draw(HDC dc, const char* pdf, std::size_t size, const double media[4], const double matrix[6],
          const double* clip, const PngSink* png, RenderOutcome* outcome) {
  *outcome = RenderOutcome{};
  try {
    cairo_t* cr = qs::platform::BeginCairoDrawing(dc);
    if (cr == nullptr) {
      Fail(outcome, kASErrBadParameter,
           "PDPageDrawContentsToWindow: the device context has no bitmap");
      return;
    }
    if (DrawOn(cr, pdf, size, media, matrix, clip, outcome) && png != nullptr) {
      const cairo_status_t status = cairo_surface_write_to_png_stream(
          cairo_get_target(cr), WritePng, const_cast<PngSink*>(png));
      if (status != CAIRO_STATUS_SUCCESS)
        Fail(outcome, kASErrFileWrite, cairo_status_to_string(status));
    }
    qs::platform::EndCairoDrawing(dc, cr);
  } catch (const std::bad_alloc&) {
    Fail(outcome, kASErrNoMemory, "the page cannot be drawn: out of memory");
  } catch (const std::exception& e) {
    Fail(outcome, kASErrInternal, std::string("the page cannot be drawn: ") + e.what());
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const RenderTable* QsRenderModuleTable() {
  static const RenderTable table{sizeof(RenderTable), &Draw};
  return &table;
}
