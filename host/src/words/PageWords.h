#pragma once
// The words of one page, found in the characters the content model extracts: glyphs struck
// twice read once, each baseline's glyphs in order of position, split at blanks, at gaps
// wider than a tenth of the font size past the spacing the line keeps between its letters
// (measured from where the advance with its character and word spacing puts the next glyph,
// along the baseline in text space; letters spaced apart in part of a line joined), between
// table cells drawn by separate show operations or clipped each to its box, at a change of
// line or of writing direction (a line that turns a little from glyph to glyph
// or word to word, on an arc or a curled page, goes on); diacritics drawn over or under a letter
// composed with it; ligatures expanded into their letters; right-to-left script in the order
// it is read. docs/word-finder.md gives the rules.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <host/WordTypes.h>

#include "content/TextExtractor.h"

// A text style: the font's name (as its /BaseFont says, subset prefix included) and the
// size the characters are drawn at in user space.
struct PDStyleRec {
  std::string fontName;
  double size = 0;
};

struct PDWordRec {
  // Corners in user space, in the word's reading direction: bottom left, bottom right,
  // top right, top left (the baseline runs from the first to the second).
  struct Quad {
    qs::host::content::Point corner[4];
  };
  struct Position {
    int textOffset = 0;  // in UTF-16 units of `text`
    int textLength = 1;  // UTF-16 units of its character (1 inside a multi-unit one)
    int step = 1;        // positions the character spans
    PDWordCharFlags flags = 0;
    Quad quad;
    const PDStyleRec* style = nullptr;
  };
  std::u16string text;
  std::vector<Position> positions;  // at most 255
  Quad quad;                        // covers every position
  qs::host::content::Rect box;      // the quad's bounding box
  PDWordAttr attr = 0;
  int direction = 0;  // index of its writing direction, in order of first use on the page
  // Where it lies along its line, in its direction's frame (along a line that bends, as
  // the line is read straight).
  double along0 = 0, along1 = 0;
  // The extracted characters it is made of (indexes into ExtractedText::chars).
  std::vector<int> chars;
};

namespace qs::host::words {

struct PageWords {
  std::deque<PDWordRec> words;  // in the order asked for
  std::deque<PDStyleRec> styles;
  // Forms, and tiling patterns' cells, that nest deeper than the content model reads: the
  // text they show is not among the words.
  bool formsTooDeep = false;
  bool patternsTooDeep = false;
};

// The positions a word may hold: callers count them in 8 bits.
constexpr size_t kMaxPositions = 255;

// The words of the characters `text` (the whole page's), in content reading order or, with
// pdWordFinderXYSort, sorted by position.
PageWords FindWords(const content::ExtractedText& text, PDWordFinderFlags flags);
// The same words of the page content `content`, read as its characters are extracted (no
// list of them is kept); raises as ExtractText does. `read`, when given, is called once the
// characters are read and before the words are built: the caller may let go of the content
// there, so that the content and the words are never held at once.
PageWords FindWords(PDEContentRec& content, PDWordFinderFlags flags,
                    const std::function<void()>& read = {});

}  // namespace qs::host::words
