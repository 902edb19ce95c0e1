/*
 * Changes how the destination of a go-to action fits its page, converting the old coordinates to
 * those the new fit needs. ChangeDestinationFitType reads the old destination and the page's crop
 * box and rotation, AdaptNumbers works out rectangle and zoom, and the array builders write the
 * result. A local action is left as it is and the caller gets a new destination to set; a remote
 * one is changed in place.
 */
#include <bookmarks/DestinationFitType.h>

#include <bookmarks/PaperSizes.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostValues.h>
#include <host/HostError.h>

#include "DestinationArrays.h"

namespace {

constexpr ASFixed U = kUndefinedCoordinate;

// The fit types that take the same numbers.
enum class FitGroup { kWhole, kTop, kLeft, kXYZ, kRect, kOther };

// Fits of one group take the same numbers, so the tables below need one row for each pair of
// groups, not of names.
FitGroup GroupOf(ASAtom fit) {
  if (fit == Atom("Fit") || fit == Atom("FitB")) return FitGroup::kWhole;
  if (fit == Atom("FitH") || fit == Atom("FitBH")) return FitGroup::kTop;
  if (fit == Atom("FitV") || fit == Atom("FitBV")) return FitGroup::kLeft;
  if (fit == Atom("XYZ")) return FitGroup::kXYZ;
  if (fit == Atom("FitR")) return FitGroup::kRect;
  return FitGroup::kOther;
}

// The rectangle and zoom of the new fit. `box` is the page box (left, top, right, bottom)
// and `rotation` the page's turn in degrees; each row below lists the value for 0, 90, 180
// and 270 degrees. Any other turn leaves the given rectangle where the value depends on it.
void AdaptNumbers(FitGroup to, FitGroup from, const ASFixedRect& old, const ASFixedRect& box,
                  int rotation, bool adapt, ASFixedRect& rect, ASFixed& zoom) {
  // XYZ is the only fit with a zoom, so for the others the caller's zoom is reset, even when
  // `adapt` is off.
  if (to != FitGroup::kXYZ) zoom = U;
  if (to == FitGroup::kWhole) {
    rect = ASFixedRect{U, U, U, U};
    return;
  }
  // Without `adapt`, or from an unknown fit, the rectangle passed in by the caller stands.
  if (!adapt || from == FitGroup::kOther) return;
  const ASFixed L = box.left, T = box.top, R = box.right, B = box.bottom;
  const ASFixed oL = old.left, oT = old.top;
  const int turn = rotation == 0     ? 0
                   : rotation == 90  ? 1
                   : rotation == 180 ? 2
                   : rotation == 270 ? 3
                                     : -1;
  struct Four {
    ASFixed v[4];
  };
  // left, right, top, bottom of a "FitR" cell; left, top of an "XYZ" cell.
  struct Cell {
    ASFixed a, b, c, d;
  };
  switch (to) {
    case FitGroup::kTop: {
      if (from == FitGroup::kRect || from == FitGroup::kTop) {
        // The whole old rectangle can be taken over, since a top fit writes its top and ignores
        // the other sides.
        rect = old;
        return;
      }
      if (turn < 0) return;
      // Columns follow `turn`. From a whole-page fit at 90 degrees the new top is L, the left edge
      // of the box; from XYZ it is the old left.
      const Four top = from == FitGroup::kWhole ? Four{{T, L, B, R}}
                       : from == FitGroup::kXYZ ? Four{{oT, oL, oT, oL}}
                                                : Four{{T, R, B, L}};  // "FitV", "FitBV"
      rect = ASFixedRect{U, top.v[turn], U, U};
      return;
    }
    case FitGroup::kLeft: {
      if (from == FitGroup::kLeft || from == FitGroup::kRect) {
        rect = old;
        return;
      }
      if (turn < 0) return;
      const Four left = from == FitGroup::kXYZ ? Four{{oL, oT, oL, oT}}
                                               : Four{{L, B, R, T}};  // "Fit", "FitH" and kin
      rect = ASFixedRect{left.v[turn], U, U, U};
      return;
    }
    case FitGroup::kXYZ: {
      if (from == FitGroup::kRect || from == FitGroup::kXYZ) {
        rect = old;
        return;
      }
      if (turn < 0) return;
      // Only the first two numbers of a cell count here. A whole-page fit at 90 degrees gives {L,
      // B}, so the new view starts at the left and bottom edges of the box.
      const Cell whole[4] = {{L, T, 0, 0}, {L, B, 0, 0}, {R, B, 0, 0}, {R, T, 0, 0}};
      const Cell top[4] = {{L, oT, 0, 0}, {oT, B, 0, 0}, {R, oT, 0, 0}, {oT, T, 0, 0}};
      const Cell left[4] = {{oL, T, 0, 0}, {L, oL, 0, 0}, {oL, B, 0, 0}, {R, oL, 0, 0}};
      const Cell& c = from == FitGroup::kWhole ? whole[turn]
                      : from == FitGroup::kTop ? top[turn]
                                               : left[turn];
      rect = ASFixedRect{c.a, c.b, U, U};
      return;
    }
    case FitGroup::kRect: {
      if (from == FitGroup::kRect) {
        rect = old;
        return;
      }
      if (turn < 0) return;
      const Cell xyz[4] = {{oL, R, oT, B}, {oL, T, oT, R}, {oL, L, oT, T}, {oL, B, oT, L}};
      const Cell whole[4] = {{L, R, T, B}, {B, T, L, R}, {R, L, B, T}, {T, B, R, L}};
      const Cell top[4] = {{L, R, oT, B}, {B, T, oT, R}, {R, L, oT, T}, {T, B, oT, L}};
      const Cell left[4] = {{oL, R, T, B}, {oL, T, L, R}, {oL, L, B, T}, {oL, B, R, L}};
      const Cell& c = from == FitGroup::kXYZ     ? xyz[turn]
                      : from == FitGroup::kWhole ? whole[turn]
                      : from == FitGroup::kTop   ? top[turn]
                                                 : left[turn];
      // The cell order differs from that of the rectangle, so the middle two change places. Whole
      // page at 90 degrees is {B, T, L, R}, which becomes left B, top L, right T, bottom R.
      rect = ASFixedRect{c.a, c.c, c.b, c.d};  // left, top, right, bottom
      return;
    }
    default:
      return;
  }
}

}  // namespace

// `zoom` goes in as the wish for XYZ and comes back undefined for other fits. After success with
// GoToR or GoToE `newDest` is still the null handle, because the action's own D entry was
// replaced; only for GoTo does it carry the result.
bool ChangeDestinationFitType(PDDoc doc, PDAction action, ASAtom newFit, const ASFixedRect& rect,
                              bool adapt, ASFixed& zoom, PDViewDest& newDest) {
  newDest = PDViewDest{0, 0};
  if (!IsKnownFitType(newFit)) return false;
  try {
    const ASAtom subtype = PDActionGetSubtype(action);
    const bool local = subtype == Atom("GoTo");
    if (!local && subtype != Atom("GoToR") && subtype != Atom("GoToE")) return false;
    PDViewDest old = PDActionGetDest(action);
    if (local) {
      if (doc == nullptr) return false;
      // A local destination may be a name, which has no page or coordinates until it is resolved
      // in the document.
      old = PDViewDestResolve(old, doc);
    }
    if (!PDViewDestIsValid(old)) return false;
    ASInt32 page = -1;
    ASAtom oldFit = ASAtomNull;
    ASFixedRect oldRect{U, U, U, U};
    ASFixed oldZoom = 0;
    PDViewDestGetAttr(old, &page, &oldFit, &oldRect, &oldZoom);

    ASFixedRect box{0, 0, 0, 0};
    int rotation = 0;
    if (!local) {
      // The target page lies in another document and isn't opened, so Letter size without rotation
      // takes its place.
      GetPaperSizeRect(kPaperSizeLetter, box);
    } else if (page >= 0) {
      const PageOwner target(PDDocAcquirePage(doc, page));
      PDPageGetCropBox(target.get(), &box);
      rotation = PDPageGetRotate(target.get());
    }
    ASFixedRect made = rect;
    AdaptNumbers(GroupOf(newFit), GroupOf(oldFit), oldRect, box, rotation, adapt, made, zoom);

    if (local) {
      newDest = NewDestinationArray(doc, page, newFit, made, zoom);
      return PDViewDestIsValid(newDest);
    }
    const CosObj dict = PDActionGetCosObj(action);
    CosDictPut(dict, Atom("D"),
               NewRemoteDestinationArray(CosObjGetDoc(dict), page, newFit, made, zoom));
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    newDest = PDViewDest{0, 0};
    return false;
  }
}

// Removes from the end, so the elements that stay keep their positions. A negative length empties
// the array, and one that is already short enough is left alone. Host errors reach the caller.
void TruncateCosArray(CosObj array, ASInt32 length) {
  if (length < 0) length = 0;
  for (ASInt32 n = CosArrayLength(array); n > length; --n) CosArrayRemoveNth(array, n - 1);
}
