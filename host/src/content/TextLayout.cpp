// The one layout routine of the content model.
#include "content/TextLayout.h"

namespace qs::host::content {

// Turns a text state, a character and two matrices into the glyph's matrix, box and displacement.
// The box is built in glyph space from metrics in thousandths, then mapped by the matrix. The
// displacement comes from GlyphAdvance, so callers that need it alone get the same value.
GlyphLayout LayoutGlyph(const TextState& ts, const FontChar& ch, const Matrix& tm,
                        const Matrix& ctm) {
  GlyphLayout out;
  const Font* font = ts.fontObject.get();
  const bool vertical = font != nullptr && font->IsVertical();
  const double size = ts.size;
  out.trm = Matrix{size * ts.hscale, 0, 0, size, 0, ts.rise}.Then(tm).Then(ctm);
  const double ascent = font != nullptr ? font->Ascent() / 1000.0 : 0.75;
  const double descent = font != nullptr ? font->Descent() / 1000.0 : -0.25;
  Rect local;
  if (!vertical) {
    local = Rect::Of(0, descent, ch.width / 1000.0, ascent);
  } else {
    // Subtracting the vertical origin puts that point of the glyph at the text position.
    const double vx = ch.vorigin.x / 1000.0, vy = ch.vorigin.y / 1000.0;
    local = Rect::Of(-vx, descent - vy, ch.width / 1000.0 - vx, ascent - vy);
  }
  out.advance = GlyphAdvance(ts, ch);
  out.glyph = local;
  out.box = out.trm.Apply(local);
  return out;
}

Point GlyphAdvance(const TextState& ts, const FontChar& ch) {
  const Font* font = ts.fontObject.get();
  const double spacing =
      ts.charSpace + (font != nullptr && font->IsSingleByteSpace(ch) ? ts.wordSpace : 0);
  if (font != nullptr && font->IsVertical())
    return Point{0, ch.vwidth / 1000.0 * ts.size + spacing};
  // Horizontal scaling covers the spacing too: width 500, size 12, spacing 1 and scale 0.5 give (6
  // + 1) * 0.5 = 3.5.
  return Point{(ch.width / 1000.0 * ts.size + spacing) * ts.hscale, 0};
}

// A positive number moves back against the advance: 200 at size 10, unscaled, gives -2.
Point AdjustmentAdvance(const TextState& ts, double adjust) {
  const Font* font = ts.fontObject.get();
  if (font != nullptr && font->IsVertical()) return Point{0, -adjust / 1000.0 * ts.size};
  return Point{-adjust / 1000.0 * ts.size * ts.hscale, 0};
}

}  // namespace qs::host::content
