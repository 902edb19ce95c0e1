// Weak stand-ins for the host calls that the table list declares but that no source of
// the host defines yet: each raises kASErrUnsupported naming the call. A real definition
// anywhere in the host takes precedence (the host is linked as object files).
#include <hostimpl/HostImpl.h>

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace qs::host::impl {

#define QS_UNBUILT(T, raises, ret, name, params, args) \
  __attribute__((weak)) ret name params { Raise(kASErrUnsupported, #name " is not available"); }
#define QS_UNBUILT_TABLE(table, version) QS_CALLS_##table(QS_UNBUILT, table)
QS_HOST_TABLE_LIST(QS_UNBUILT_TABLE)
#undef QS_UNBUILT_TABLE
#undef QS_UNBUILT

}  // namespace qs::host::impl
