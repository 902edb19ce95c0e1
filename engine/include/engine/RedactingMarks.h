#pragma once
// Redaction marks: annotations of the subtypes "Highlight", "StrikeOut", "Underline" and
// "Square" placed over content that is to be redacted, their exemption code in the
// contents. CRedactingSettings::AddMarkupAnnot and AddMarkupToPages make them (defined in
// RedactingMarks.cpp); this header holds the test that recognises a mark, the context the
// markup passes hand to their callbacks, and the geometry the passes share.

#include <vector>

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

// The rectangles of one match's character boxes, in order, merged into one rectangle per
// line: a rectangle joins the current one when their bottoms and their tops each differ by
// less than 2 points and either horizontal gap between them is less than 10 points.
// Works in whatever coordinates the rectangles are given.
std::vector<ASFixedRect> MergeLineRects(const std::vector<ASFixedRect>& rects);
