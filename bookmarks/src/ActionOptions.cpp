/*
 * Stores the fit-change options as four keyed entries and reads them back, either directly in a
 * cabinet or in a nested one under a caller's key. The nested forms check their arguments and
 * leave the entries to Save and Load, so keys must match in those two. The zoom is held as fixed
 * point and stored as a double: 0x10000 becomes 1.0.
 */
#include <bookmarks/ActionOptions.h>

#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostValues.h>
#include <host/HostError.h>

bool CActionOptions::Save(ASCab cab) const {
  if (cab == nullptr) return false;
  try {
    ASCabPutInt(cab, "ZoomFit", ZoomFit);
    if (!CabPutRect("CustomRect", cab, CustomRect)) return false;
    ASCabPutDouble(cab, "CustomZoom", FixedToDouble(CustomZoom));
    ASCabPutBool(cab, "ProcessNamedDest", ProcessNamedDest);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CActionOptions::SaveToCabinet(ASCab parent, const char* key) const {
  if (parent == nullptr || key == nullptr) return false;
  try {
    CabinetOwner cab(ASCabNew());
    if (!Save(cab.get())) return false;
    ASCabPutCab(parent, key, cab.get());  // the parent takes the cabinet over
    // Without the release the owner would also destroy the cabinet the parent now holds.
    cab.release();
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CActionOptions::Load(ASConstCab cab) {
  if (cab == nullptr) return false;
  try {
    // Filled separately and assigned last, so an error midway leaves this object unchanged.
    CActionOptions loaded;
    loaded.ZoomFit = ASCabGetInt(cab, "ZoomFit", kInheritZoom);
    CabGetRect("CustomRect", cab, loaded.CustomRect);
    loaded.CustomZoom = ASFloatToFixed(ASCabGetDouble(cab, "CustomZoom", 0.0));
    loaded.ProcessNamedDest = ASCabGetBool(cab, "ProcessNamedDest", true) != 0;
    *this = loaded;
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CActionOptions::LoadFromCabinet(ASConstCab parent, const char* key) {
  if (parent == nullptr || key == nullptr) return false;
  try {
    // A value of another type under the key is refused before being read as a cabinet.
    if (ASCabGetType(parent, key) != kASValueCabinet) return false;
    return Load(ASCabGetCab(parent, key));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}
