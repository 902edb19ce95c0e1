#pragma once
// Redaction marks: annotations of the subtypes "Highlight", "StrikeOut", "Underline" and
// "Square" placed over content that is to be redacted, their exemption code in the
// contents. CRedactingSettings::AddMarkupAnnot and AddMarkupToPages make them (defined in
// RedactingMarks.cpp); this header holds the test that recognises a mark, the context the
// markup passes hand to their callbacks, and the geometry the passes share.

#include <memory>
#include <utility>
#include <vector>

#include <engine/PageTextMatch.h>
#include <host/HostCalls.h>
#include <host/PDTypes.h>

class CRedactingSettings;

// The client data of the markup passes' callbacks, on the pass's stack.
struct MarkupCallbackContext {
  PDDoc Document = nullptr;
  CRedactingSettings* Settings = nullptr;
  ASAtom Subtype = ASAtomNull;  // the subtype of the marks this walk makes
  int Page = 0;                 // zero-based index of the page being processed
  bool ContentChanged = false;  // set by a content callback that changed the page content
  // The match handed to the callback was found by the second reader (SecondReader.h) alone.
  bool FoundBySecondReader = false;
};

// True when the annotation's subtype is one of the four mark subtypes (compared exactly:
// "square" is not a mark). The caller makes sure the annotation is valid.
bool IsRedactingMarkupAnnot(PDAnnot annot);
ASAtom GetSquareAtom();

// True when the rectangle (page space, either orientation) lies wholly inside one of the
// areas that the redaction pass would build from the page's existing marks: only marks of a
// subtype the settings redact, with their quadrilaterals (not their Rect), and without the
// marks it would pass over for lacking an exemption code.
bool IsInsideExistingRedactingArea(const CRedactingSettings& settings, PDPage page,
                                   const ASFixedRect& rect);

// While it lives, CRedactingSettings::AddMarkupAnnot refuses a mark inside an existing area
// (IsInsideExistingRedactingArea, with the same answer) by a record of each page's areas that
// it keeps, reading only the annotations added to the page since it last looked, instead of
// every annotation of the page for every mark. A markup pass holds one over its pages: while
// it runs, nothing but its own marks changes the pages' annotations. A page whose
// annotations were removed or moved meanwhile is read afresh; one whose annotations cannot be
// read is asked the slow way, which answers (or raises) as it always did. The record is of
// the page last asked about alone: a pass marks its pages one after another, and the
// record of a page left behind (a grid cell per 16 points of every mark) would otherwise stay
// until the pass ends; a page asked about again is read afresh.
class CMarkRefusalScope {
 public:
  explicit CMarkRefusalScope(CRedactingSettings& settings);
  ~CMarkRefusalScope();
  CMarkRefusalScope(const CMarkRefusalScope&) = delete;
  CMarkRefusalScope& operator=(const CMarkRefusalScope&) = delete;

  bool IsInsideExistingRedactingArea(PDPage page, const ASFixedRect& rect);

 private:
  struct PageAreas;
  CRedactingSettings& m_settings;
  CMarkRefusalScope* m_outer;
  std::pair<PDDoc, ASInt32> m_page{nullptr, -1};  // the page of m_areas
  std::unique_ptr<PageAreas> m_areas;
};

// A match's quadrilaterals, in order, parted by what they mark: `described` gets those of
// the characters of words that describe a figure (pdWordDescribesFigure; one for the
// characters of a figure, which all lie over its box), `drawn` the others.
void SplitDescribedQuads(const CPageTextMatch& match, std::vector<ASFixedQuad>& drawn,
                         std::vector<ASFixedQuad>& described);

// The quadrilaterals of one match's characters, in order, merged into one page-space
// rectangle per line. A quadrilateral joins the current rectangle when, measured across the
// line, their bottoms and their tops each differ by less than 2 points and, along it, either
// gap between them is less than 10 points. Lines are measured in the text's own direction,
// which each quadrilateral gives (bottom-left to bottom-right), taken to the nearest quarter
// turn since a mark is an upright rectangle: a line that runs up or down the page (rotated
// text, or upright text on a page turned by 90 or 270 degrees) is one rectangle, as an
// upright one is.
std::vector<ASFixedRect> MergeLineQuads(const std::vector<ASFixedQuad>& quads);
