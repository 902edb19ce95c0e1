// Calls that the table list declares but whose implementation is not written yet. Every call
// of the list must be defined in the host: registration takes the address of each, so a call
// that is neither built nor listed here is a link error, never a surprise at run time.
//
// An entry repeats the call's result, name and parameters from its table's list and raises
// kASErrUnsupported naming the call, for example
//   QS_UNBUILT(void, PDDocFrobnicate, (PDDoc doc))
// Remove the entry when the call is built (the duplicate definition will say so).
#include "runtime/HostImpl.h"

#define QS_UNBUILT(ret, name, params) \
  ret name params { ::qs::host::Raise(kASErrUnsupported, #name " is not built yet"); }

namespace qs::host::impl {

// None at present.

}  // namespace qs::host::impl
