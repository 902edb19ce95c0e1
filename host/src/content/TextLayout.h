#pragma once
// The one layout routine: each glyph's text rendering matrix, displacement and box. Every
// consumer (the element tree, the extractor behind character boxes and the word finder,
// the writer) places glyphs through it and never recomputes a box of its own.

#include "content/GraphicsState.h"

namespace qs::host::content {

struct GlyphLayout {
  Matrix trm;     // [Tfs·Th 0 0 Tfs 0 Ts] × Tm × CTM: glyph space (size 1) to user space
  Rect box;       // the glyph's box in user space
  Rect glyph;     // the same box in glyph space, before `trm`
  Point advance;  // the displacement to the next glyph (tx, ty), unscaled text space
};

// Lays out one character at text matrix `tm` under `ctm` with text state `ts`. The box
// spans the displacement horizontally (the vertical font's width centred on its vertical
// origin) and the font's descent to its ascent vertically, raised by Ts.
GlyphLayout LayoutGlyph(const TextState& ts, const FontChar& ch, const Matrix& tm,
                        const Matrix& ctm);

// LayoutGlyph's advance alone, for what places glyphs without their boxes.
Point GlyphAdvance(const TextState& ts, const FontChar& ch);

// The displacement of a TJ number (thousandths of text space) in unscaled text space.
Point AdjustmentAdvance(const TextState& ts, double adjust);

}  // namespace qs::host::content
