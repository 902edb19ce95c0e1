// The render module (see render/RenderModule.h): a one-page PDF file drawn by poppler
// (glib, over cairo) on a device context's bitmap.
#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <host/HostError.h>
#include <platform/GdiCairo.h>

#include "render/RenderModule.h"

namespace {

using qs::host::render::PngSink;
using qs::host::render::RenderOutcome;
using qs::host::render::RenderTable;
using qs::host::render::TextSink;

struct GObjectUnref {
  void operator()(void* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};

void Fail(RenderOutcome* outcome, ASErrorCode error, const std::string& message) {
  outcome->error = error;
  std::snprintf(outcome->message, sizeof outcome->message, "%s", message.c_str());
}

// poppler sets up its process-wide parameters (its font tables, Unicode maps and the fonts
// found on the system) when a document opens while none is open, and tears them down when the
// last one closes: every page drawn or read, each from a document of its own, built them
// afresh, a sixth of the time of a page's text. One small document held for the process
// keeps them. It is never released: poppler deletes its parameters with its own static data
// at exit, and a release from an exit handler registered before poppler was loaded would
// come after that.
PopplerDocument* g_keptDocument = nullptr;

std::string MinimalPdf() {
  const char* const objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  int number = 1;
  for (const char* object : objects) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(number++) + " 0 obj\n" + object + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 4\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

void KeepPopplerParameters() {
  static std::once_flag once;
  std::call_once(once, [] {
    static const std::string minimal = MinimalPdf();
    GBytes* bytes = g_bytes_new_static(minimal.data(), minimal.size());
    g_keptDocument = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
    g_bytes_unref(bytes);
  });
}

// The first page of the file `pdf` as poppler opens it, with the document that holds it;
// none (with the outcome set, `what` leading its message) when poppler refuses the file.
struct OpenedPage {
  std::unique_ptr<PopplerDocument, GObjectUnref> doc;
  std::unique_ptr<PopplerPage, GObjectUnref> page;
};
OpenedPage OpenFirstPage(const char* pdf, std::size_t size, const char* what,
                         RenderOutcome* outcome) {
  KeepPopplerParameters();
  OpenedPage opened;
  GBytes* bytes = g_bytes_new(pdf, size);
  GError* error = nullptr;
  opened.doc.reset(poppler_document_new_from_bytes(bytes, nullptr, &error));
  g_bytes_unref(bytes);
  if (!opened.doc) {
    const std::string why = error != nullptr ? error->message : "poppler refused it";
    if (error != nullptr) g_error_free(error);
    Fail(outcome, kPDErrDamaged, std::string(what) + why);
    return opened;
  }
  opened.page.reset(poppler_document_get_page(opened.doc.get(), 0));
  if (!opened.page) Fail(outcome, kPDErrDamaged, std::string(what) + "poppler found no page");
  return opened;
}

// Draws on `cr`; false (with the outcome set) on failure.
bool DrawOn(cairo_t* cr, const char* pdf, std::size_t size, const double media[4],
            const double matrix[6], const double* clip, RenderOutcome* outcome) {
  const OpenedPage opened = OpenFirstPage(pdf, size, "the page cannot be drawn: ", outcome);
  if (!opened.page) return false;
  PopplerPage* first = opened.page.get();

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
  poppler_page_render(first, cr);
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

void Text(const char* pdf, std::size_t size, const TextSink* sink, RenderOutcome* outcome) {
  *outcome = RenderOutcome{};
  try {
    const OpenedPage opened = OpenFirstPage(pdf, size, "the page's text cannot be read: ", outcome);
    if (!opened.page) return;
    std::unique_ptr<char, decltype(&g_free)> text(poppler_page_get_text(opened.page.get()),
                                                  &g_free);
    PopplerRectangle* rects = nullptr;
    guint count = 0;
    // The text as poppler gives it, without the marks it sets around right-to-left runs
    // (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), which have no box.
    std::string utf8;
    for (const char* p = text ? text.get() : ""; *p != '\0'; p = g_utf8_next_char(p)) {
      const gunichar c = g_utf8_get_char(p);
      if (c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
          (c >= 0x2066 && c <= 0x2069))
        continue;
      utf8.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    }
    // One rectangle for each character of the text; none when the page has no text.
    if (!utf8.empty() && !poppler_page_get_text_layout(opened.page.get(), &rects, &count)) {
      Fail(outcome, kPDErrDamaged, "the page's text cannot be read: poppler gave no layout");
      return;
    }
    std::unique_ptr<PopplerRectangle, decltype(&g_free)> owned(rects, &g_free);
    const auto characters = static_cast<std::size_t>(g_utf8_strlen(utf8.data(), -1));
    if (!utf8.empty() && characters != count) {
      Fail(outcome, kASErrInternal,
           "the page's text cannot be read: poppler gave " + std::to_string(count) + " boxes for " +
               std::to_string(characters) + " characters");
      return;
    }
    std::vector<double> boxes;
    boxes.reserve(static_cast<std::size_t>(count) * 4);
    for (guint i = 0; i < count; ++i) {
      boxes.push_back(rects[i].x1);
      boxes.push_back(rects[i].y1);
      boxes.push_back(rects[i].x2);
      boxes.push_back(rects[i].y2);
    }
    if (!sink->take(sink->data, utf8.data(), utf8.size(), boxes.data(), count))
      Fail(outcome, kASErrNoMemory, "the page's text cannot be kept");
  } catch (const std::bad_alloc&) {
    Fail(outcome, kASErrNoMemory, "the page's text cannot be read: out of memory");
  } catch (const std::exception& e) {
    Fail(outcome, kASErrInternal, std::string("the page's text cannot be read: ") + e.what());
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const RenderTable* QsRenderModuleTable() {
  static const RenderTable table{sizeof(RenderTable), &Draw, &Text};
  return &table;
}
