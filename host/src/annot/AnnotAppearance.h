#pragma once
// Normal appearances (/AP /N) of the annotations the host knows how to draw, made from
// their entries so that a mark looks the same in every viewer.
//
// Drawn kinds: Highlight, Underline, StrikeOut, Squiggly (from /QuadPoints, else /Rect),
// Square, Circle, Ink, Line, Polygon, PolyLine, FreeText and Text. Pop-ups, links, widgets
// and every other kind are left as they are (a widget's look belongs to its field, a link
// and a pop-up need none).
//
// An annotation is drawn when it is created or changed through the host's annotation calls;
// the host remembers it and draws it again before the document is written, so an entry
// changed later through the Cos calls (/CA, /IT, /InkList, /QuadPoints) is shown too.
// Kinds whose drawing sets nothing but /AP and /AS (boxes, ellipses, text markup) are drawn
// when first needed instead (DrawLater): a job that marks thousands of words and removes the
// marks again draws none of them.

#include "pd/PDImpl.h"

namespace qs::host::annot {

// Draws the annotation's appearance when it is of a drawn kind, replacing /AP; false (and
// nothing changed) for any other kind and for an annotation without a usable /Rect.
bool DrawAppearance(PDDocRec& doc, QPDFObjectHandle annot);

// Has the annotation drawn when its appearance is first needed (a read of /AP or /AS, an
// enumeration or copy through the Cos calls, a save) when it is of a kind whose drawing
// changes no other entry; draws it now otherwise. False when it is of no drawn kind.
bool DrawLater(PDDocRec& doc, QPDFObjectHandle annot);

// True for the subtypes DrawAppearance draws.
bool IsDrawnKind(const std::string& subtype);

}  // namespace qs::host::annot
