#pragma once
// The lines of a page's text, as the page-text assembly reads them, and which of their line
// ends fall inside a block of running text (a paragraph of a letter, a justified or CSS
// column, a man page): where the next line goes on with the same text, so that a value
// wrapped at a blank ("Affleck & Offerman" / "LLP", "(718)" / "555-0153") reads as one.
//
// It is told from the words' quadrilaterals alone. A line end continues onto the next line
// when all of these hold:
//   - both lines are plain runs of text: their words in one direction, on one baseline, in
//     order along it, with no gap wider than twice their height (a table's row read along
//     its cells, or text set at tab stops, is not), none describes a figure, and the line
//     holds no leader (an entry of a table of contents, a form's line);
//   - the next line lies on the next baseline of the same block: the same direction, the same
//     size (heights within a factor of 1.15), under the line (overlapping it along the line),
//     starting at the same left edge (within half its height) or, after a paragraph's first
//     line set in by up to six heights, at the edge that line was set in from;
//   - the step between the two baselines is the page's line spacing for text of that size:
//     no more than 1.15 times the smallest step between two such lines of the page (the
//     rows of a table, with their cells' padding, and paragraphs set apart by space are
//     further apart than the lines of a paragraph);
//   - the line before wrapped: the next line's first word would not have fitted on it. The
//     block's right edge is the furthest any line of it reaches (a block here: the lines that
//     follow one another as above, also across the space between paragraphs), and it must
//     be one that two of its lines reach (within one and a half heights), at least twelve
//     heights from the block's left edge: a block of lines of uneven length (an address, a
//     list) or a narrow one (a table's cell) gives no edge its lines wrapped at.
// Rows of a table and columns side by side never join: the one are too far apart or read
// along their cells, the other lie beside each other, not under. A value broken inside
// itself (hyphenated, or at a column's end) is not put back together.

#include <cstddef>
#include <vector>

#include <host/HostCalls.h>

class CRunningTextLines {
 public:
  // Forgets every line.
  void Clear();
  // The next word of the line being read: its quadrilateral (bottom left, bottom right, top
  // right, top left in its reading direction); `apart` for a word that never joins (a
  // figure's description).
  void AddWord(const ASFixedQuad& quad, bool apart);
  // Ends the line being read; `lineEnd` is the page-text unit that ends it; `apart` for a
  // line that never joins (one that holds a leader).
  void EndLine(size_t lineEnd, bool apart);
  // The line ends (their page-text units, ascending) after which the next line continues the
  // same block of running text. Words after the last line end are no line.
  void FindContinuedLineEnds(std::vector<size_t>& lineEnds) const;

 private:
  struct Line {
    size_t FirstWord = 0;
    size_t EndWord = 0;  // one past the last
    size_t LineEnd = 0;
    bool Apart = false;
  };
  std::vector<ASFixedQuad> m_words;
  std::vector<Line> m_lines;
  size_t m_lineStart = 0;  // the first word of the line being read
  bool m_lineApart = false;
};
