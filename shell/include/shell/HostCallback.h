#pragma once
// Host callbacks of typed procedures: the host wants every procedure it is handed made into a
// callback of the plug-in's extension, and answers an untyped one; this gives it back with
// the procedure's own type, so no caller casts.

#include <host/HostCalls.h>

template <typename Proc>
Proc HostCallback(Proc proc) {
  return reinterpret_cast<Proc>(ASCallbackCreateProto(gExtensionID, proc));
}
