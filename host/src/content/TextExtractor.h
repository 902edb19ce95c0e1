#pragma once
// Text extraction from the element tree: every character the content shows, forms entered,
// in content order, with its Unicode text and its box in the user space of the content the
// walk started from (the page's). Each character names the element, run and glyph it
// comes from, so a word found in the extracted text maps to the very glyphs that editing
// the element removes; the boxes are the layout routine's, the same the element calls and
// the word finder use.

#include <string>
#include <vector>

#include "content/PDEImpl.h"

namespace qs::host::content {

// A rectangle of a clipping path (a parallelogram once its matrices are applied), in the space
// the walk started in: a corner and the two sides from it.
struct ClipRect {
  Point corner, side1, side2;
};

// Where the clip a character is drawn under can be told: the rectangles among the steps of
// its clipping path, in the content that draws it and around it (a form's box and the clip
// it is drawn under, a pattern's cell and the clip of what paints with it). What it shows
// lies inside every one of them. Steps of other shapes (curves, polygons, glyph outlines)
// are not among them: the clip has no edge this record can tell there.
struct ClipArea {
  std::vector<ClipRect> rects;
};

struct ExtractedChar {
  std::u16string text;  // empty when the font cannot say
  Rect box;             // in the space the walk started in
  Matrix trm;           // the text rendering matrix in that space
  Rect glyphBox;        // the box in glyph space: `trm` maps its corners to the page
  Point advance;        // its displacement to the next glyph, spacing included, in that space
  bool estimated = false;
  // Its font maps its code to no character (ToUnicode's `<>`): `text` is empty and it is
  // no unknown character; and such a character's glyph draws nothing (a space).
  bool noCharacter = false;
  bool drawsNothing = false;
  int render = 0;  // the text render mode (3 and 7 draw nothing)
  // Where it comes from: the text element (borrowed from the content walked, valid while
  // that content is), the run, the glyph in the run, and the element-wide character index
  // the PDEText calls take.
  PDETextRec* element = nullptr;
  int run = 0;
  int glyph = 0;
  int index = 0;
  // The clip it is drawn under: an index into the clip areas of the extraction
  // (ExtractedText::clips, in the order ExtractedTextSink::Clip gives them); -1 when no
  // step of its clipping path is a rectangle. Characters drawn under one clipping path,
  // at one place, share an index; the same rectangle drawn again may have another.
  int clip = -1;
  // From the user space of the element's own content (a form's, for text in a form) to
  // the space the walk started in.
  Matrix toStart;
};

// A marked-content sequence with a replacement text (/ActualText: what readers copy and
// extractors print in place of the characters it draws, chars[first] to chars[end - 1]),
// an expansion (/E) or an alternate description (/Alt), which screen readers speak in their
// place; the texts it has, in that order, joined by blanks. Sequences inside one that has
// such a text are part of it and not listed: their texts join its own.
struct ReplacementSpan {
  std::u16string text;
  size_t first = 0;
  size_t end = 0;
};

// A marked-content sequence that draws no glyphs (a figure: an image, paths, a form without
// text) and has a replacement text, an expansion or an alternate description: the texts,
// as a ReplacementSpan holds them, the box of what it draws (in the space the walk started
// in), and where it stands in the content: after chars[at - 1].
struct DescribedFigure {
  std::u16string text;
  Rect box;
  size_t at = 0;
};

struct ExtractedText {
  std::vector<ExtractedChar> chars;
  std::vector<ReplacementSpan> replacements;  // in content order, none overlapping
  std::vector<DescribedFigure> figures;       // in content order
  std::vector<ClipArea> clips;                // the clips the characters name
  // Forms not entered; for each font, how many characters have no known Unicode value.
  std::vector<std::string> warnings;
  // The contents of the tiling patterns' cells whose text was read where they are painted
  // (their characters' elements): held while the characters are.
  std::vector<Ref<PDEContentRec>> cells;
};

// The characters of the content's own text (not of its forms), to size a list once.
size_t CountChars(const PDEContentRec& content);

// What the walk of ExtractText finds, in content order, as it finds it: each character
// (its index in that order is the count of characters before it), each replacement span after
// its characters, each figure where it stands, each clip area before the first character
// drawn under it, the warnings, and the contents of the patterns' cells whose characters
// were given (held while the characters are used).
class ExtractedTextSink {
 public:
  virtual ~ExtractedTextSink() = default;
  virtual void Char(ExtractedChar&& ch) = 0;
  virtual void Replacement(ReplacementSpan&& span) = 0;
  virtual void Figure(DescribedFigure&& figure) = 0;
  virtual void Clip(ClipArea&& area) = 0;
  virtual void Warning(std::string&& warning) = 0;
  virtual void Cell(Ref<PDEContentRec>&& cell) = 0;
  // The characters between these two come from the content of a form (`pattern` false) or
  // of a tiling pattern's cell, named `name` in the resources of the content that draws it.
  virtual void EnterForm(const std::string& /*name*/, bool /*pattern*/) {}
  virtual void LeaveForm() {}
  // A form (`pattern` false) or a tiling pattern's cell nests deeper than
  // ContentInterpreter::kMaxFormDepth: it was not read, and no text it shows was given.
  virtual void TooDeep(bool /*pattern*/) {}
};

// The walk of ExtractText, reported to `sink` instead of kept: a reader of the characters
// that needs each only once (the word finder) holds none of them.
void ExtractText(PDEContentRec& content, ExtractedTextSink& sink);

// The characters of `content` and of everything inside it: containers, groups and forms,
// whose content is read on first use (an unreadable form raises), and the text of the cells
// of the tiling patterns that paths and text paint with, where they paint (an unreadable
// cell raises too). A form that draws itself
// or nests deeper than ContentInterpreter::kMaxFormDepth is not entered, as when drawing.
ExtractedText ExtractText(PDEContentRec& content);

// Where a tiling pattern's cell shows when `element` paints with `pattern`: for each cell
// that meets the box the element paints (at most `max`, one at least), the matrix from the
// cell's space to the space `toStart` maps the element's user space to. Empty when the
// pattern's box, matrix or the element's box can't be used.
std::vector<Matrix> CellPlacements(PDEElementRec& element, QPDFObjectHandle pattern,
                                   const Matrix& toStart, int max);

}  // namespace qs::host::content
