/*
 * Builds the Cos arrays that describe explicit PDF destinations. Both public builders go through
 * FillDestination and differ only in element 0: a page object for the own document, a page number
 * for another one. Nothing is caught here, so callers need a guard.
 */
#include "DestinationArrays.h"

#include <common/HostOwners.h>
#include <common/HostValues.h>

namespace {

CosObj Coordinate(CosDoc doc, ASFixed value) {
  return value == kUndefinedCoordinate ? CosNewNull() : CosNewFixed(doc, false, value);
}

CosObj FillDestination(CosDoc doc, CosObj pageElement, ASAtom fit, const ASFixedRect& rect,
                       ASFixed zoom) {
  // Six is the length of the longest form, FitR: page, name and four sides.
  CosObj array = CosNewArray(doc, false, 6);
  CosArrayPut(array, 0, pageElement);
  CosArrayPut(array, 1, CosNewName(doc, false, fit));
  const auto put = [&](ASTArraySize index, CosObj value) { CosArrayPut(array, index, value); };
  if (fit == Atom("XYZ")) {
    put(2, Coordinate(doc, rect.left));
    put(3, Coordinate(doc, rect.top));
    put(4, CosNewFixed(doc, false, zoom == kUndefinedCoordinate ? 0 : zoom));
  } else if (fit == Atom("FitH") || fit == Atom("FitBH")) {
    put(2, Coordinate(doc, rect.top));
  } else if (fit == Atom("FitV") || fit == Atom("FitBV")) {
    put(2, Coordinate(doc, rect.left));
  } else if (fit == Atom("FitR")) {
    put(2, Coordinate(doc, rect.left));
    put(3, Coordinate(doc, rect.bottom));
    put(4, Coordinate(doc, rect.right));
    put(5, Coordinate(doc, rect.top));
  }
  return array;
}

}  // namespace

bool IsKnownFitType(ASAtom fit) {
  for (const char* name : {"XYZ", "Fit", "FitB", "FitH", "FitBH", "FitV", "FitBV", "FitR"})
    if (fit == Atom(name)) return true;
  return false;
}

PDViewDest NewDestinationArray(PDDoc doc, ASInt32 page, ASAtom fit, const ASFixedRect& rect,
                               ASFixed zoom) {
  // Keeps the page acquired until its Cos object is in the array, and releases it even if a call
  // raises.
  const PageOwner owner(PDDocAcquirePage(doc, page));
  const CosObj array =
      FillDestination(PDDocGetCosDoc(doc), PDPageGetCosObj(owner.get()), fit, rect, zoom);
  return PDViewDestFromCosObj(array);
}

CosObj NewRemoteDestinationArray(CosDoc doc, ASInt32 page, ASAtom fit, const ASFixedRect& rect,
                                 ASFixed zoom) {
  return FillDestination(doc, CosNewInteger(doc, false, page), fit, rect, zoom);
}
