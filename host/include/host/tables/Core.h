#pragma once
// The calls of the "Core" table, in record order (see host/HostTableList.h).

#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

// ---- Core: errors, atoms, callbacks, the extension manager ----
#define QS_CALLS_Core(X, T)                                                                   \
  X(T, RAISES, void, ASRaise, (ASErrorCode error), (error))                                   \
  X(T, NORAISE, ASErrorCode, ASGetExceptionErrorCode, (), ())                                 \
  X(T, RAISES, ASAtom, ASAtomFromString, (const char* text), (text))                          \
  X(T, NORAISE, ASBool, ASAtomExistsForString, (const char* text), (text))                    \
  X(T, RAISES, const char*, ASAtomGetString, (ASAtom atom), (atom))                           \
  X(T, RAISES, ASCallback, ASCallbackCreate, (ExtensionID extension, ASProc proc),            \
    (extension, proc))                                                                        \
  X(T, NORAISE, void, ASCallbackDestroy, (ASCallback callback), (callback))                   \
  X(T, NORAISE, HFT, ASExtensionMgrGetHFT, (ASAtom name, ASVersion version), (name, version)) \
  /* The host's configuration by key: "Product" its product name (const char*), "CanEdit"     \
     non-null when it can change documents; null for any other key. */                        \
  X(T, NORAISE, void*, ASGetConfiguration, (ASAtom key), (key))
