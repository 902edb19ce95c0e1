#pragma once
// Copies of objects from one Cos document into another, made afresh on every call.

#include <qpdf/QPDFObjectHandle.hh>

#include "cos/CosImpl.h"

namespace qs::host::cos {

// A new copy of `object` (an object of `from`) in `to`. Nothing of an earlier copy is
// reused: copying the same object twice gives two objects. The object itself is always
// copied (an indirect one becomes a new indirect object). With `copyIndirect` every
// indirect object it reaches is copied as well, once per call, so cycles close on the
// copies; without it, what the object names indirectly is left out of the copy (a
// dictionary entry goes, an array item becomes null). A node of the page tree is never
// copied: a reference to one becomes null, and one given at the top raises.
QPDFObjectHandle CopyAcross(CosDocRec& from, CosDocRec& to, QPDFObjectHandle object,
                            bool copyIndirect);

}  // namespace qs::host::cos
