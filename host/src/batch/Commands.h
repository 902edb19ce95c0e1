#pragma once
// The host's batch framework: registered command handlers, command objects with their
// cabinets, and what a running sequence hands each command (its document, progress monitor,
// cancel test and report procedure).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "as/Cabinet.h"
#include "runtime/HostImpl.h"

struct AVCommandRec {
  ASAtom name = ASAtomNull;
  AVCommandHandler handler = nullptr;  // the handler registered under `name` when made
  AVCommandStatus status = kAVCommandReady;
  std::map<std::string, qs::host::cab::CabPtr> cabs;  // "Params", "ParamsDesc", ...
  // Set by the sequence while it runs the command on a document.
  PDDoc doc = nullptr;
  AVDoc view = nullptr;
  ASProgressMonitor monitor = nullptr;
  ASCancelProc cancel = nullptr;
  void* cancelData = nullptr;
  AVCommandReportProc report = nullptr;
};

namespace qs::host::batch {

// The handlers in the order they were registered (each name once).
struct RegisteredHandler {
  ASAtom name;
  AVCommandHandler handler;
};
const std::vector<RegisteredHandler>& Handlers();
AVCommandHandler FindHandler(ASAtom name);
// The host's own commands ("JavaScript", "Summarize", "ReduceFileSize", "BatesCmd",
// "WaterBackCmd"), found when no plug-in registered a handler of the name; null otherwise.
AVCommandHandler BuiltInHandler(ASAtom name);

// The command behind a handle; raises for null and for one not made by AVCommandNew.
AVCommandRec& Command(AVCommand cmd, const char* call);

// Owns a command made with AVCommandNew and destroys it.
struct CommandDelete {
  void operator()(AVCommandRec* cmd) const noexcept;
};
using CommandPtr = std::unique_ptr<AVCommandRec, CommandDelete>;

// Terminates every handler (once) and destroys the global commands; the host does it when
// it quits, before the plug-ins are unloaded.
void TerminateHandlers();

// The number a cursor was asked for by (AVSysGetStandardCursor); 0 for the arrow and null.
ASInt32 CursorNumber(AVCursor cursor);

// The properties of a command: GetProps with an empty cabinet. The caller owns the result.
ASCab CommandProps(AVCommand cmd);
// A text property of a command ("Title", "GenericTitle"); empty when it has none.
std::string CommandTextProp(AVCommand cmd, const char* key);

}  // namespace qs::host::batch
