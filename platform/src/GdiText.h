#pragma once
// Text of the device-context module laid out with Pango: the face the context's font names
// (found through fontconfig, so "Helvetica" is its metric-compatible face), other faces for
// the characters it lacks (CJK, Arabic, Hebrew...), shaping by HarfBuzz and the paragraph's
// own direction (bidi), so that right-to-left text reads right to left. Measuring and drawing
// lay the text out the same way, so what is measured is what is drawn. One line: line breaks
// in the text do not start new lines.
#include <cairo.h>

#include <string>

namespace qs::gdi {

struct TextFace {
  std::string family;  // a fontconfig family name
  bool bold = false;
  bool italic = false;
  // In device pixels: the em size, or the height of the text's cell when `cellHeight`.
  double size = 16;
  bool cellHeight = false;
};

struct TextBox {
  double width = 0;   // the advance of the whole text
  double height = 0;  // the line's height (from the faces used)
};

// Lays the text out for `cr` (its font options and transformation) and, when `draw`, shows
// it in the current source with the line's top-left corner at the current point. The box
// is in the units of `cr`.
TextBox LayOutText(cairo_t* cr, const TextFace& face, const std::string& utf8, bool draw);

}  // namespace qs::gdi
