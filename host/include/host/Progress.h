#pragma once
// Progress monitors and cancel tests: procedures of the caller of a long operation. The
// operation reports its progress through the monitor's procedures, each optional (null when
// the caller does not offer it), passing every one the client data the caller gave with the
// monitor; it asks the cancel test, when there is one, whether to stop.

#include <host/HostTypes.h>

struct ASProgressMonitorRec {
  ASSize_t size;  // sizeof(ASProgressMonitorRec)
  void (*beginOperation)(void* clientData);
  void (*endOperation)(void* clientData);
  void (*setDuration)(ASInt32 duration, void* clientData);
  void (*setCurrValue)(ASInt32 value, void* clientData);
  ASInt32 (*getDuration)(void* clientData);
  ASInt32 (*getCurrValue)(void* clientData);
  void (*setText)(ASText text, void* clientData);
};
using ASProgressMonitor = ASProgressMonitorRec*;

// Answers non-zero when the operation is to stop.
using ASCancelProc = ASBool (*)(void* clientData);
