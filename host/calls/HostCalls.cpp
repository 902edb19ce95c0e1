// The plug-in's table pointers and versions and its extension identifier; the handshake
// fills them in.
#include <host/HostCalls.h>

#define QS_TABLE_GLOBAL_DEFS(table, version) \
  const table##HFT* g##table##HFT = nullptr; \
  ASVersion g##table##Version = 0;
QS_HOST_TABLE_LIST(QS_TABLE_GLOBAL_DEFS)
#undef QS_TABLE_GLOBAL_DEFS

ExtensionID gExtensionID = nullptr;
