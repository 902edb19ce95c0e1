#pragma once
// The plug-in's side of the host function tables: one pointer and one version per table
// and the plug-in's extension identifier (set during the handshake), and a call wrapper for
// every host call, named as the host names it. Generated from HostTableList.h.

#include <host/HostTables.h>

#define QS_TABLE_GLOBALS(table, version)  \
  extern const table##HFT* g##table##HFT; \
  extern ASVersion g##table##Version;
QS_HOST_TABLE_LIST(QS_TABLE_GLOBALS)
#undef QS_TABLE_GLOBALS

// The identifier the host gave the plug-in's extension; the plug-in passes it back when it
// registers callbacks and acquires page content.
extern ExtensionID gExtensionID;

#define QS_CALL_WRAPPER(T, raises, ret, name, params, args) \
  inline ret name params { return g##T##HFT->name args; }
#define QS_TABLE_WRAPPERS(table, version) QS_CALLS_##table(QS_CALL_WRAPPER, table)
QS_HOST_TABLE_LIST(QS_TABLE_WRAPPERS)
#undef QS_TABLE_WRAPPERS
#undef QS_CALL_WRAPPER

// A typed host callback of a plug-in procedure.
template <typename Proc>
inline ASCallback ASCallbackCreateProto(ExtensionID extension, Proc proc) {
  return ASCallbackCreate(extension, reinterpret_cast<ASProc>(proc));
}
