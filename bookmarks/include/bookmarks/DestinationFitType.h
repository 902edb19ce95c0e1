#pragma once
// Changing the fit type of an action's destination so that the new view shows, where it
// can, the same part of the page: the numbers the new fit type needs come from the old
// destination and from the target page's crop box and rotation ("GoTo"), or from the
// Letter paper size ("GoToR", "GoToE", whose pages are not at hand).

#include <host/HostCalls.h>
#include <host/NavTypes.h>

// For a "GoTo", "GoToR" or "GoToE" action with a valid destination (a "GoTo" resolved in
// the document). Without `adapt` only the new fit's own rules apply ("Fit"/"FitB" leave
// every coordinate undefined, every fit but "XYZ" leaves the zoom undefined, else the
// rectangle is the given one); with it, the numbers follow the old fit, the page box and
// the rotation. "GoTo": `newDest` is a new destination array to the old page (nothing in
// the document refers to it yet); the answer is its validity. "GoToR"/"GoToE": the action's
// "D" is rewritten in place. An unknown fit name or an invalid old destination changes
// nothing. Undefined coordinates are written as null objects. Host errors give false.
bool ChangeDestinationFitType(PDDoc doc, PDAction action, ASAtom newFit, const ASFixedRect& rect,
                              bool adapt, ASFixed& zoom, PDViewDest& newDest);

// Removes elements from the end until the array has the length.
void TruncateCosArray(CosObj array, ASInt32 length);
