#pragma once
// The host's PDF object layer ("Cos"): documents of objects, and object values.

#include <host/HostTypes.h>

// A document of PDF objects; it lives as long as the PDF document (PDDoc) that owns it.
using CosDoc = struct CosDocRec*;

// A PDF object: an 8-byte value that names one object of one document, direct objects
// included. Two values name the same object exactly when they are equal, so two reads of
// the same entry compare equal. The zero value is the null object. The two words are the
// host's; callers copy and compare them and look at nothing else.
struct CosObj {
  ASUns32 docWord;
  ASUns32 objWord;
};
constexpr bool operator==(CosObj a, CosObj b) {
  return a.docWord == b.docWord && a.objWord == b.objWord;
}
constexpr bool operator!=(CosObj a, CosObj b) { return !(a == b); }

// Object types (CosObjGetType).
using CosType = ASInt32;
enum : CosType {
  CosNull = 0,
  CosInteger = 1,
  CosReal = 2,
  CosFixed = 2,  // reals are read as 16.16 fixed numbers with CosFixedValue
  CosBoolean = 3,
  CosName = 4,
  CosString = 5,
  CosDict = 6,
  CosArray = 7,
  CosStream = 8,
};

// How CosStreamOpenStm reads a stream's data.
using CosStreamOpenMode = ASInt32;
enum : CosStreamOpenMode {
  cosOpenRaw = 0,         // the data as stored (decrypted), filters not applied
  cosOpenUnfiltered = 1,  // the same as cosOpenRaw
  cosOpenFiltered = 2,    // the data with every filter of the stream decoded
};

// Called once per entry by CosObjEnum and the tree enumerations: a dictionary gives each
// key (a name object) with its value, an array each element with the null object. Return
// false to stop.
using CosObjEnumProc = ASBool (*)(CosObj obj, CosObj value, void* clientData);
