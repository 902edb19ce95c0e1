#pragma once
// Page rendering through poppler (glib, over cairo). The page is drawn from a one-page PDF
// that holds only that page's objects as the document holds them now (edits included) and
// no annotations, so drawing a page costs what the page costs, not the whole document.

#include <string>

#include <host/HostTypes.h>
#include <host/PDTypes.h>

using cairo_t = struct _cairo;

namespace qs::host::render {

class PageRender {
 public:
  // A PDF file in memory with the page alone: its content, resources and boxes (inherited
  // ones made its own), the crop box set to the media box, no rotation, no annotations.
  static std::string OnePagePdf(PDPage page);

  // Draws the page's content on `cr` with `matrix` mapping user space to cairo's space,
  // over what is there; `updateRect` (user space), when given, narrows the drawing.
  static void Draw(PDPage page, cairo_t* cr, const ASFixedMatrix& matrix,
                   const ASFixedRect* updateRect);
  // The same with the matrix (a, b, c, d, h, v) in floating point.
  static void Draw(PDPage page, cairo_t* cr, const double matrix[6], const ASFixedRect* updateRect);

  // The page's crop box, rotated as the page shows, at `dpi` in a white 24-bit PNG file
  // (the size pdftoppm gives it: each side rounded up to whole pixels).
  static void WritePng(PDPage page, double dpi, const std::string& path);
};

}  // namespace qs::host::render
