#pragma once
// Text colour in areas (text runs split at the area edges so that exactly the characters
// whose centres lie inside take the colour), the split of all text into one run per
// character, and small Cos helpers.

#include <vector>

#include <docmodel/AcrobatPage.h>
#include <docmodel/ColorValue.h>
#include <docmodel/ContentWalks.h>
#include <host/CosTypes.h>
#include <host/PDETypes.h>
#include <platform/Strings.h>

// The client of ColorRunsInAreasProc: user-space areas, the colour, the page whose
// ContentChanged flag is set, and the colour space the colour is set in.
struct CTextColorRequest {
  std::vector<ASFixedRect> Areas;
  CColorValue Color;
  CAcrobatPage* Page = nullptr;
  PDEColorSpace Space = nullptr;  // borrowed
};

// Splits the run where its characters (by the centres of their boxes through the matrix,
// edges inclusive) pass into or out of the area; true when the run, as it now is, lies
// inside the area.
bool SplitTextRunAtArea(PDEText text, int run, const ASFixedRect& area,
                        const ASFixedMatrix& matrix);
// Sets the run's fill and stroke colour to the colour in the given space.
void SetTextRunColor(PDEColorSpace space, PDEText text, int run, const CColorValue& color);

// Edit-walk visitor (client CTextColorRequest): splits and recolours the runs of a text
// element that touch an area; true when any run touched one.
bool ColorRunsInAreasProc(CElementLocation& location, PDEElement element, int type,
                          void* clientData);
// Edit-walk visitor: splits a text element at every character; true for a text element,
// false for any other element, which it leaves alone. A split the host refuses raises and
// stops the walk: a page left partly split must not pass for a split one.
bool SplitRunsIntoCharsProc(CElementLocation& location, PDEElement element, int type,
                            void* clientData);

// A direct Cos string with the string's bytes.
CosObj NewCosStringFromCString(CosDoc doc, const CString& text);
// A Cos dictionary enumeration procedure that reads a name's or a string's text and
// discards it; always goes on.
ASBool ReadCosTextValueProc(CosObj key, CosObj value, void* clientData);

// The quadrilateral of the character of a host word at a text offset (UTF-16 units): the
// first character position whose offset is that offset, or else the first past it, walking
// the positions by their lengths. False when there is none or the host gives no quad.
bool GetWordCharQuadAtOffset(PDWord word, int offset, ASFixedQuad& out);
