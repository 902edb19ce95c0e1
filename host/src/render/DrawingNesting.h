#pragma once
// What the renderer is handed nests no deeper than the host reads, and never into itself
// where the renderer would follow it without end. poppler draws a form inside a form a
// hundred deep, but a tiling pattern's cell inside a cell as deep as a file nests them
// (5,000 nested patterns take gigabytes), and a Type 3 glyph that shows text in its own
// font, directly or through forms, patterns or other Type 3 fonts, recurses in cairo until
// the stack overflows.

#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

namespace qs::host::render {

class DrawingNesting {
 public:
  // How deep forms, tiling patterns' cells and Type 3 glyphs are drawn inside one another:
  // as deep as the content model reads forms.
  static constexpr int kMaxDepth = 256;
  // The most ways (a form, pattern, font or glyph with the resources its names are looked up
  // in) the walk follows; a page that draws more fails.
  static constexpr size_t kMaxWays = 200'000;

  // The streams of the document that a one-page copy made for drawing hands the renderer as
  // drawing nothing, for a page whose content draws with `resources`. Every name the page's
  // resources hold counts as drawn by the page, and the content of each form, tiling pattern
  // and Type 3 glyph procedure is read for the names it draws (Do, scn and SCN, Tf, gs with
  // its /Font and soft mask), looked up as poppler does: in its own resources, then in those
  // of the forms around it up to the page; a pattern's cell and a glyph in their own alone.
  // - A glyph procedure from which its own font is drawn again is one of them, with a
  //   warning naming the glyph and the font.
  // - So is a form, cell or glyph drawn more than kMaxDepth deep, with one warning; what it
  //   draws is not read.
  // The warnings go to `warnings`, each starting with `page` ("page 1"). Raises
  // kPDErrDamaged when the page draws in more than kMaxWays ways, or content it draws
  // decodes past its limit ("`page`: content larger than 256 MB").
  static std::set<QPDFObjGen> Find(QPDFObjectHandle resources, const std::string& page,
                                   std::vector<std::string>& warnings);
};

}  // namespace qs::host::render
