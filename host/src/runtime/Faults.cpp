// Fault injection: a test arms one failure at a named point of the host.
#include <host/HostError.h>
#include <host/HostTestHooks.h>

#include <new>

#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

struct ArmedFault {
  bool armed = false;
  HostFault fault = HostFault::StreamRead;
  ASErrorCode error = kASErrNone;
  int skip = 0;
};

ArmedFault& Armed() {
  static ArmedFault armed;
  return armed;
}

}  // namespace

void InjectHostFault(HostFault fault, ASErrorCode error, int skip) {
  Armed() = ArmedFault{true, fault, error, skip};
}

void ClearHostFault() { Armed() = ArmedFault{}; }

void FaultPoint(HostFault fault) {
  ArmedFault& armed = Armed();
  if (!armed.armed || armed.fault != fault) return;
  if (armed.skip-- > 0) return;
  const ASErrorCode error = armed.error;
  armed = ArmedFault{};
  if (error == kASErrNoMemory) throw std::bad_alloc();
  Raise(error, "injected fault");
}

}  // namespace qs::host
