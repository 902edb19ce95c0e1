#include <common/HostErrors.h>

#include <common/StringTable.h>
#include <host/HostCalls.h>
#include <resources/StringTable.h>

ASErrorCode ProcessingCanceledError() {
  return ASRegisterErrorString(1, LoadStringResource(kStrProcessingCanceled).c_str());
}

bool IsFatalHostError(ASErrorCode code) {
  if (IsOutOfMemoryOrCancel(code)) return true;
  return ASErrorClassOf(code) == kASErrClassRegistered && code == ProcessingCanceledError();
}

void RethrowIfFatal(const HostError& error) {
  if (IsFatalHostError(error.Code())) throw error;
}
