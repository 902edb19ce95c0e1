#include <bookmarks/NamedDestinations.h>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/TextEncoding.h>
#include <host/HostError.h>

bool LookupNamedDestination(PDDoc doc, const CString& name, PDViewDest& dest) {
  try {
    PDNameTree tree = PDDocGetNameTree(doc, ASAtomFromString("Dests"));
    if (!PDNameTreeIsValid(tree)) return false;
    ASInt32 length = 0;
    const HostMemory<char> key(ConvertToPDFDocEncoding(name.c_str(), false, length));
    if (!key) return false;
    CosObj value = PDNameTreeGet(tree, key.get(), length);
    if (CosObjGetType(value) == CosNull) return false;
    return DestinationFromDestsValue(value, dest);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool DestinationFromDestsValue(CosObj value, PDViewDest& dest) {
  const CosType type = CosObjGetType(value);
  if (type == CosArray) {
    dest = PDViewDestFromCosObj(value);
    return true;
  }
  if (type == CosDict) {
    CosObj target = CosDictGet(value, ASAtomFromString("D"));
    if (CosObjGetType(target) == CosNull) return false;
    dest = PDViewDestFromCosObj(target);
    return true;
  }
  return false;
}
