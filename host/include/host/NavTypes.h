#pragma once
// Values of the host's viewer, navigation and forms services: view documents, view
// destinations and interactive-form fields.

#include <host/HostTypes.h>

// A document shown in a window of the host (a view document); it holds one reference on
// its PD document until it is closed.
using AVDoc = struct AVDocRec*;

// A destination of a link, bookmark or action: an 8-byte value naming the destination's
// PDF object (an explicit destination array, or a name or string of a named destination),
// like CosObj. The zero value names nothing and is not valid.
struct PDViewDest {
  ASUns32 docWord;
  ASUns32 objWord;
};
constexpr bool operator==(PDViewDest a, PDViewDest b) {
  return a.docWord == b.docWord && a.objWord == b.objWord;
}
constexpr bool operator!=(PDViewDest a, PDViewDest b) { return !(a == b); }

// A field of a document's interactive form: an 8-byte value naming the field's
// dictionary, like CosObj. The zero value is no field.
struct AFPDField {
  ASUns32 docWord;
  ASUns32 objWord;
};
constexpr bool operator==(AFPDField a, AFPDField b) {
  return a.docWord == b.docWord && a.objWord == b.objWord;
}
constexpr bool operator!=(AFPDField a, AFPDField b) { return !(a == b); }
