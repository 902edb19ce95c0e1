// The host's table records. Each entry of a record is a thunk that calls the host's
// implementation and turns any library exception into a host error, so nothing but host
// errors ever crosses into a plug-in.
#include "runtime/ExtensionManager.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace thunk {

#define QS_THUNK(T, raises, ret, name, params, args) \
  static ret name params {                           \
    try {                                            \
      return impl::name args;                        \
    } catch (...) {                                  \
      RaiseCurrentException();                       \
    }                                                \
  }
#define QS_THUNK_TABLE(table, version) QS_CALLS_##table(QS_THUNK, table)
QS_HOST_TABLE_LIST(QS_THUNK_TABLE)
#undef QS_THUNK_TABLE
#undef QS_THUNK

}  // namespace thunk

namespace {

#define QS_RECORD_FIELD(T, raises, ret, name, params, args) &thunk::name,
#define QS_RECORD_DEF(table, version)                                    \
  table##HFT g##table##Record = {{#table, version, k##table##CallCount}, \
                                 QS_CALLS_##table(QS_RECORD_FIELD, table)};
QS_HOST_TABLE_LIST(QS_RECORD_DEF)
#undef QS_RECORD_DEF
#undef QS_RECORD_FIELD

}  // namespace

void RegisterHostTables(ExtensionManager& manager) {
#define QS_REGISTER(table, version) manager.RegisterTable(&g##table##Record.header);
  QS_HOST_TABLE_LIST(QS_REGISTER)
#undef QS_REGISTER
}

}  // namespace qs::host
