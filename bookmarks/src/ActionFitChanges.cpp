// The fit changes of CAcrobatAction: a new view for an action's destination, driven
// directly or by a stored CActionOptions record, and the rewrite of a remote destination.
#include <string>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/ActionOptions.h>
#include <bookmarks/DestinationFitType.h>
#include <common/HostErrors.h>
#include <common/HostValues.h>
#include <host/HostError.h>

#include "DestinationArrays.h"

namespace {

bool IsNull(CosObj obj) { return CosObjGetType(obj) == CosNull; }

// The bytes that name a named destination: a name's text or a string's bytes; false for
// an explicit destination.
bool NamedDestinationBytes(CosObj dest, std::string& bytes) {
  const CosType type = CosObjGetType(dest);
  if (type == CosName) {
    bytes = ASAtomGetString(CosNameValue(dest));
    return true;
  }
  if (type != CosString) return false;
  ASTArraySize length = 0;
  const char* data = CosStringValue(dest, &length);
  bytes.assign(data != nullptr ? data : "", data != nullptr ? static_cast<size_t>(length) : 0);
  return true;
}

// A new "GoTo" action to the destination in the Cos document, carrying the old action's
// "Next" chain.
PDAction NewGoToAction(CosObj old, PDViewDest dest) {
  const CosDoc doc = CosObjGetDoc(old);
  const CosObj dict = CosNewDict(doc, true, 3);
  CosDictPut(dict, Atom("S"), CosNewName(doc, false, Atom("GoTo")));
  CosDictPut(dict, Atom("D"), PDViewDestGetCosObj(dest));
  if (CosDictKnown(old, Atom("Next")))
    CosDictPut(dict, Atom("Next"), CosDictGet(old, Atom("Next")));
  return PDActionFromCosObj(dict);
}

}  // namespace

bool CAcrobatAction::ChangeFitType(const char* fitName, const ASFixedRect& rect, ASFixed zoom,
                                   bool adapt, bool processNamedDest, bool& replaced) {
  replaced = false;
  if (fitName == nullptr) return false;
  try {
    const ASAtom fit = Atom(fitName);
    if (!IsKnownFitType(fit) || !IsValid()) return false;
    const ASAtom subtype = GetSubtype();
    const bool local = subtype == Atom("GoTo");
    if (!local && subtype != Atom("GoToR") && subtype != Atom("GoToE")) return false;
    const CosObj dict = PDActionGetCosObj(HostAction);
    std::string name;
    const bool named = NamedDestinationBytes(CosDictGet(dict, Atom("D")), name);
    if (named && !local) return false;

    // A named destination changes only where the tree holds it, and only when asked:
    // checked before anything is made.
    PDNameTree tree{0, 0};
    CosObj oldValue = CosNewNull();
    PDDoc doc = GetDocument();
    if (named) {
      if (!processNamedDest || doc == nullptr) return false;
      tree = PDDocGetNameTree(doc, Atom("Dests"));
      if (!PDNameTreeIsValid(tree)) return false;
      oldValue = PDNameTreeGet(tree, name.data(), static_cast<ASInt32>(name.size()));
      if (IsNull(oldValue)) return false;
    }

    ASFixed newZoom = zoom;
    PDViewDest made{0, 0};
    if (!ChangeDestinationFitType(doc, HostAction, fit, rect, adapt, newZoom, made)) return false;
    if (!local) return true;
    if (!named) {
      HostAction = NewGoToAction(dict, made);
      replaced = true;
      return true;
    }
    const CosObj madeObj = PDViewDestGetCosObj(made);
    if (IsNull(madeObj)) return false;
    if (CosObjGetType(oldValue) == CosDict) {
      // The entry's own dictionary keeps its other entries; only its destination changes.
      CosDictPut(oldValue, Atom("D"), madeObj);
    } else {
      const CosObj key = CosNewString(CosObjGetDoc(dict), false, name.data(),
                                      static_cast<ASTArraySize>(name.size()));
      PDNameTreePut(tree, key, madeObj);
    }
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CAcrobatAction::ApplyActionOptions(const CActionOptions& options, bool& replaced) {
  replaced = false;
  const char* fit = nullptr;
  ASFixed zoom = 0;
  bool adapt = true;
  switch (options.ZoomFit) {
    case CActionOptions::kInheritZoom:
      fit = "XYZ";
      break;
    case CActionOptions::kFitPage:
      fit = "Fit";
      break;
    case CActionOptions::kFitWidth:
      fit = "FitH";
      zoom = 0x10000;
      break;
    case CActionOptions::kFitVisible:
      fit = "FitBH";
      zoom = 0x10000;
      break;
    case CActionOptions::kActualSize:
      fit = "XYZ";
      zoom = 0x10000;
      break;
    case CActionOptions::kCustomZoom:
      fit = "XYZ";
      zoom = options.CustomZoom;
      adapt = false;
      break;
    case CActionOptions::kCustomRect:
      fit = "FitR";
      zoom = options.CustomZoom;
      adapt = false;
      break;
    default:
      return false;
  }
  return ChangeFitType(fit, options.CustomRect, zoom, adapt, options.ProcessNamedDest, replaced);
}

bool CAcrobatAction::ChangeRemoteFitType(const char* fitName, const ASFixedRect& rect, ASFixed zoom,
                                         bool keepRect) {
  if (fitName == nullptr) return false;
  try {
    // The fit is checked before the array is touched: a fit this rewrite cannot write
    // leaves the destination as it was.
    const ASAtom fit = Atom(fitName);
    if (!IsKnownFitType(fit) || fit == Atom("FitR")) return false;
    if (!IsValid() || GetSubtype() != Atom("GoToR")) return false;
    const PDViewDest dest = PDActionGetDest(HostAction);
    if (!PDViewDestIsValid(dest)) return false;
    const CosObj array = PDViewDestGetCosObj(dest);
    if (CosObjGetType(array) != CosArray) return false;
    ASInt32 page = -1;
    ASFixedRect oldRect{};
    PDViewDestGetAttr(dest, &page, nullptr, &oldRect, nullptr);
    const ASFixedRect& used = keepRect ? oldRect : rect;
    const CosDoc doc = CosObjGetDoc(array);
    const auto number = [&](ASFixed value) {
      return value == kUndefinedCoordinate ? CosNewNull() : CosNewFixed(doc, false, value);
    };
    CosArrayPut(array, 1, CosNewName(doc, false, fit));
    if (fit == Atom("XYZ")) {
      CosArrayPut(array, 2, number(used.left));
      CosArrayPut(array, 3, number(used.top));
      CosArrayPut(array, 4, CosNewFixed(doc, false, zoom == kUndefinedCoordinate ? 0 : zoom));
      TruncateCosArray(array, 5);
    } else if (fit == Atom("FitH") || fit == Atom("FitBH")) {
      CosArrayPut(array, 2, number(used.top));
      TruncateCosArray(array, 3);
    } else if (fit == Atom("FitV") || fit == Atom("FitBV")) {
      CosArrayPut(array, 2, number(used.left));
      TruncateCosArray(array, 3);
    } else {
      TruncateCosArray(array, 2);
    }
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}
