/*
 * Builds, raises and sorts the host's error codes, so that other code can swallow ordinary
 * failures yet let cancellation and lack of memory through by calling RethrowIfFatal first in its
 * handler.
 */
#include <common/HostErrors.h>

#include <common/StringTable.h>
#include <host/HostCalls.h>
#include <resources/StringTable.h>

ASErrorCode ProcessingCanceledError() {
  return ASRegisterErrorString(1, LoadStringResource(kStrProcessingCanceled).c_str());
}

bool IsFatalHostError(ASErrorCode code) {
  if (IsOutOfMemoryOrCancel(code)) return true;
  // The class test comes first, so the cancel text is loaded and registered only for codes of the
  // registered class.
  return ASErrorClassOf(code) == kASErrClassRegistered && code == ProcessingCanceledError();
}

void RethrowIfFatal(const HostError& error) {
  if (IsFatalHostError(error.Code())) throw error;
}

void RaiseMalformed(const std::string& detail) { throw HostError(kASErrBadCabinet, detail); }

void RaiseIfCancelled() {
  void* data = nullptr;
  const ASCancelProc cancelled = AVAppGetCancelProc(&data);
  if (cancelled != nullptr && cancelled(data)) ASRaise(ProcessingCanceledError());
}

std::string HostErrorText(const HostError& error) {
  if (!error.Detail().empty()) return error.Detail();
  char text[256] = {};
  ASGetErrorString(error.Code(), text, sizeof text);
  return text;
}
