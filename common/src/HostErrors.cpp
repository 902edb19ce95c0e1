#include <common/HostErrors.h>

#include <common/StringTable.h>
#include <host/HostCalls.h>
#include <resources/StringTable.h>

ASErrorCode ProcessingCanceledError() {
  return ASRegisterErrorString(1, LoadStringResource(kStrProcessingCanceled).c_str());
}

bool IsFatalHostError(ASErrorCode code) {
  if (code == kASErrNoMemory) return true;
  const ASErrorCode errorClass = ASErrorClassOf(code);
  if (errorClass == kASErrClassCancelled) return true;
  return errorClass == kASErrClassRegistered && code == ProcessingCanceledError();
}

void RethrowIfFatal(const HostError& error) {
  if (IsFatalHostError(error.Code())) throw error;
}
