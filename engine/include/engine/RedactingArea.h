#pragma once
// Redaction areas: the rectangles of a page, in its user space, whose content the redaction
// removes, each with the exemption code printed on it. The redaction pass builds them from
// the page's redaction marks; the pattern markup in direct mode builds them from matches.
//
// Every rectangle an area holds is normalised (left <= right, bottom <= top), so a mark
// stored with its corners swapped covers what it shows.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <host/HostCalls.h>
#include <platform/Strings.h>

class CAcrobatPage;
class CRedactingSettings;

class CRedactingArea {
 public:
  CRedactingArea() = default;

  // Adds one use (something under the area was redacted) and returns the new count.
  ASUns32 AddUse() { return ++UseCount; }
  // Records that something under the area could not be redacted: its mark stays, and the
  // pass answers false.
  ASUns32 AddFailure() { return ++FailCount; }

  ASFixedRect Rect{};
  CString Code;
  ASUns32 UseCount = 0;
  ASUns32 FailCount = 0;
  // The index of the mark on its page that the area came from, -1 for none; only the first
  // area of a mark carries it, so a mark is deleted once.
  ASInt32 AnnotIndex = -1;
  // The mark itself (the null annotation for none), so it can be deleted whatever other
  // annotations were removed before it.
  PDAnnot Annot{};
  // The area marks the words that describe a figure (a marked-content sequence that draws
  // no glyphs) over the figure's box: it removes those descriptions from the sequences
  // whose box it meets, and nothing that is drawn.
  bool DescribesFigure = false;
};

// The entry (true) of a mark over the words that describe a figure.
inline constexpr const char* kFigureDescriptionMarkKey = "Quillshade-FigureDescription";

// True when the mark carries kFigureDescriptionMarkKey: it removes descriptions only, so it
// refuses no other mark inside it.
bool MarksFigureDescription(PDAnnot annot);

// The rectangle with its edges in order: left <= right, bottom <= top.
ASFixedRect NormalizedRect(const ASFixedRect& rect);

// Finds, among many rectangles of a page, those that may meet a box, without looking at every
// one: each rectangle (normalised when filed) is filed under the square cells of 16 points it
// touches, edges included; one that spans very many cells is kept in a list that every look-up
// gets. A look-up answers the numbers of the rectangles filed under the cells the box touches,
// once each and in ascending order: every rectangle that meets the box, edges included, is
// among them (others may be too, so the caller still applies its own rule). A box that spans
// more cells than there are rectangles gets them all.
class CRectGrid {
 public:
  // Files the rectangle under the next number (0 for the first, then 1, ...).
  void Add(const ASFixedRect& rect);
  void Clear();
  std::size_t Size() const { return m_count; }
  // Replaces `out` with the numbers of the rectangles that may meet the box.
  void Candidates(const ASFixedRect& box, std::vector<std::uint32_t>& out) const;
  // A grid of the areas' rectangles, numbered as the areas are.
  static CRectGrid OfAreas(const std::vector<CRedactingArea>& areas);

 private:
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_cells;
  std::vector<std::uint32_t> m_wide;  // rectangles filed under no cell: they span too many
  std::size_t m_count = 0;
};

// The rectangles a redaction mark covers: a square its Rect; a highlight, strike-out or
// underline the bounding box of each quadrilateral of its QuadPoints (eight numbers each, a
// remainder ignored), or its Rect when it has no QuadPoints. False for other subtypes. A
// host error reading the mark is raised: a mark that can't be read is not "no area".
bool CollectRedactingAreas(const CRedactingSettings& settings, PDAnnot annot,
                           std::vector<ASFixedRect>& rects);

// The exemption code of a mark: its Contents up to the first CR LF that isn't at the very
// start, trimmed of white space; empty without Contents.
CString GetRedactingAnnotCode(PDAnnot annot);

// Appends the areas of the page's marks (last annotation first) to `areas` and logs one
// line per area; `pageNumber` is 1-based, for the log. Marks without a code yield nothing
// when codes are required. Answers the number of areas appended.
int CollectPageRedactingAreas(CRedactingSettings& settings, CAcrobatPage& page, int pageNumber,
                              std::vector<CRedactingArea>& areas);
