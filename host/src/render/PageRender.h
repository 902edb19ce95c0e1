#pragma once
// Page rendering through poppler (glib, over cairo), in the render module loaded on the
// first drawing (render/RenderModule.h). The page is drawn from a one-page PDF that holds
// only that page's objects as the document holds them now (edits included) and no
// annotations, so drawing a page costs what the page costs, not the whole document. A page
// as a viewer shows it has its annotations drawn over the content from a second one-page PDF
// that holds their appearances alone.

#include <string>
#include <vector>

#include <host/HostTypes.h>
#include <host/PDTypes.h>
#include <platform/Gdi.h>

#include "render/RenderModule.h"

namespace qs::host::render {

class PageRender {
 public:
  // A PDF file in memory with the page alone: what its content draws with (its content
  // streams, the kinds of resources content names, inherited ones made its own, and its
  // transparency group) on its media box; no crop box, rotation or annotations, and none of
  // the page's other keys, so nothing of the page tree comes along. Raises kPDErrDamaged
  // when the page's objects cannot be read. `forText`: a copy that is only read for its text
  // (ReadText), whose images keep their dictionaries but not their samples, which text
  // extraction never reads.
  static std::string OnePagePdf(PDPage page, bool forText = false);

  // A PDF file in memory of one page the size of the page's media box whose content draws
  // the page's annotations as viewers show them, in the order of /Annots: each one's normal
  // appearance (/AP /N, a form, or of a dictionary of forms the one /AS names), its /BBox
  // turned by its /Matrix and fitted onto /Rect. Annotations that are hidden (the Hidden or
  // NoView flag), pop-ups, and those without an appearance, or with a /Rect or /BBox that
  // encloses nothing, are left out. An appearance the host still owes an annotation is drawn
  // first. The forms come with their data as stored and the keys they draw with alone.
  // Empty when nothing is drawn. Raises kPDErrDamaged when the page's objects cannot be read.
  // `forText` as for OnePagePdf.
  static std::string AppearancesPdf(PDPage page, bool forText = false);

  // Draws the page as a viewer shows it, over what is there: its content, then its
  // annotations (AppearancesPdf), with `matrix` (a, b, c, d, h, v) mapping user space to
  // device pixels and both narrowed to `clip` (a rectangle of user space: left, top, right,
  // bottom), within the context's clip. Raises as Draw does.
  static void DrawAsShown(PDPage page, HDC dc, const double matrix[6], const double clip[4]);

  // Draws the page's content on the bitmap selected into `dc` with `matrix` mapping user
  // space to device pixels, over what is there, within the context's clip; `updateRect`
  // (user space), when given, narrows the drawing. Raises kASErrBadParameter when the
  // context has no bitmap, and a host error with the loader's reason when the render module
  // cannot be loaded.
  static void Draw(PDPage page, HDC dc, const ASFixedMatrix& matrix, const ASFixedRect* updateRect);

  // The page's crop box, rotated as the page shows, at `dpi` in a white 24-bit PNG file
  // (the size pdftoppm gives it: each side rounded up to whole pixels), written whole or not
  // at all as an OutputFile (as/OutputFile.h): a regular file replaced, a pipe or a device
  // written in place, a folder or a link to a regular file refused (kASErrFileWrite).
  static void WritePng(PDPage page, double dpi, const std::string& path);

  // The page's text as poppler's text extraction reads it, an independent reading of the same
  // content (what pdftotext reads, in its order): UTF-16 units, each with the box of the
  // character it belongs to in user space (left, bottom, right, top). With `appearances`, the
  // text of the page's annotation appearances (AppearancesPdf) instead of its content.
  // Raises as Draw does, and kPDErrDamaged when poppler cannot read the page.
  struct ReaderText {
    std::u16string text;
    std::vector<ASFixedRect> boxes;  // one for each unit of `text`
  };
  static ReaderText ReadText(PDPage page, bool appearances);
  // Starts reading the page's text as ReadText does, in a thread of its own, so that the
  // caller may do other work meanwhile; the next ReadText of the same page takes that
  // reading when the copy it reads is still the page as it is (else it reads anew). One
  // reading ahead at most is pending: an earlier one is waited for and dropped. The copy is
  // made here, on the caller's thread; only the extraction runs in the other.
  static void ReadTextAhead(PDPage page, bool appearances);
  // How many pages ReadText handed the text extraction since the start
  // (HostRendererTextReads).
  static std::uint64_t& TextReads();

  // Prints the page on the open page of a printer context (platform/GdiPrint.h): its crop
  // box, rotated as the page shows, fitted to the paper (never larger than its own size) and
  // centred. Raises as Draw does.
  static void PrintPage(PDPage page, HDC dc);

 private:
  // User space to pixels at `scale` pixels per point, the crop box's displayed top-left
  // corner at the origin; `width` and `height` get the displayed crop box in points.
  static void DisplayMatrix(PDPage page, double scale, double matrix[6], double& width,
                            double& height);
  // Draws through the render module (loading it the first time; raises when it cannot be
  // loaded) and gives its outcome; with `png`, the bitmap is then encoded into it. `pdf` is
  // the one-page PDF drawn: OnePagePdf(page) when null.
  static RenderOutcome Render(PDPage page, HDC dc, const double matrix[6], const double* clip,
                              const PngSink* png, const std::string* pdf = nullptr);
};

}  // namespace qs::host::render
