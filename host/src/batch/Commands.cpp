// Command handlers, command objects and their cabinets, and the host's cursors.
#include "batch/Commands.h"

#include <algorithm>
#include <array>
#include <set>

#include "pd/PDImpl.h"
#include "runtime/PlugInHost.h"

struct AVCursorRec {
  ASInt32 id;
};

namespace qs::host::batch {
namespace {

struct Registry {
  std::vector<RegisteredHandler> handlers;
  std::vector<AVCommand> globals;  // owned: destroyed when the handlers terminate
  std::set<AVCommand> live;        // every command made and not yet destroyed
  bool terminated = false;
};

// Never destroyed: the host may quit (and terminate the handlers) at exit.
Registry& State() {
  static auto* registry = new Registry;
  return *registry;
}

// The host has no windows: cursors are records of the standard cursor numbers, and the
// current one is remembered so that a command can put back what it found.
AVCursorRec gArrow{0};
AVCursor gCurrentCursor = &gArrow;

}  // namespace

const std::vector<RegisteredHandler>& Handlers() { return State().handlers; }

AVCommandHandler FindHandler(ASAtom name) {
  for (const RegisteredHandler& entry : State().handlers)
    if (entry.name == name) return entry.handler;
  return BuiltInHandler(name);
}

AVCommandRec& Command(AVCommand cmd, const char* call) {
  if (cmd == nullptr || State().live.count(cmd) == 0)
    Raise(kASErrBadParameter, std::string(call) + ": not a command");
  return *cmd;
}

void CommandDelete::operator()(AVCommandRec* cmd) const noexcept { impl::AVCommandDestroy(cmd); }

void TerminateHandlers() {
  Registry& state = State();
  if (state.terminated) return;
  state.terminated = true;
  std::vector<AVCommand> globals;
  globals.swap(state.globals);
  for (AVCommand cmd : globals) impl::AVCommandDestroy(cmd);
  for (const RegisteredHandler& entry : state.handlers) {
    if (entry.handler->Terminate == nullptr) continue;
    try {
      entry.handler->Terminate(entry.handler);
    } catch (const HostError&) {
      // A handler that fails to let go at quit changes nothing the host can still do.
    }
  }
  state.handlers.clear();
}

ASCab CommandProps(AVCommand cmd) {
  cab::CabPtr props(impl::ASCabNew());
  impl::AVCommandGetProps(cmd, props.get());
  return props.release();
}

std::string CommandTextProp(AVCommand cmd, const char* key) {
  cab::CabPtr props(impl::ASCabNew());
  impl::ASCabPutNull(props.get(), key);
  impl::AVCommandGetProps(cmd, props.get());
  if (impl::ASCabGetType(props.get(), key) != kASValueText) return {};
  ASText text = impl::ASCabGetText(props.get(), key);
  return impl::ASTextGetEncoded(text, impl::ASScriptToHostEncoding(kASRomanScript));
}

}  // namespace qs::host::batch

namespace qs::host::impl {

using batch::Registry;
using batch::State;

// Registers the handler under the name, initialises it and lets it register its commands.
// An Initialize that answers false leaves the handler unregistered.
void AVAppRegisterCommandHandler(ASAtom name, AVCommandHandler handler) {
  if (handler == nullptr || handler->size < sizeof(ASSize_t))
    Raise(kASErrBadParameter, "AVAppRegisterCommandHandler: no handler record");
  AddQuitHook(&batch::TerminateHandlers);
  State().terminated = false;
  if (handler->Initialize != nullptr && !handler->Initialize(handler)) return;
  // A name registered again (a plug-in loaded anew) takes the newer handler.
  auto& handlers = State().handlers;
  handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                [&](const batch::RegisteredHandler& h) { return h.name == name; }),
                 handlers.end());
  handlers.push_back({name, handler});
  if (handler->RegisterCommands != nullptr) handler->RegisterCommands(name, handler);
}

AVCommand AVAppFindGlobalCommandByName(ASAtom name) {
  for (AVCommand cmd : State().globals)
    if (cmd->name == name) return cmd;
  return nullptr;
}

void AVAppRegisterGlobalCommand(AVCommand cmd) {
  batch::Command(cmd, "AVAppRegisterGlobalCommand");
  auto& globals = State().globals;
  if (std::find(globals.begin(), globals.end(), cmd) == globals.end()) globals.push_back(cmd);
}

// A new command of the name; the handler registered under it (if any) hears of it.
AVCommand AVCommandNew(ASAtom name) {
  auto* cmd = new AVCommandRec;
  cmd->name = name;
  cmd->handler = batch::FindHandler(name);
  State().live.insert(cmd);
  batch::CommandPtr owner(cmd);
  if (cmd->handler != nullptr && cmd->handler->Created != nullptr) cmd->handler->Created(cmd);
  return owner.release();
}

void AVCommandDestroy(AVCommand cmd) {
  Registry& state = State();
  if (cmd == nullptr || state.live.count(cmd) == 0) return;
  if (cmd->handler != nullptr && cmd->handler->Destroy != nullptr) {
    try {
      cmd->handler->Destroy(cmd);
    } catch (const HostError&) {
      // The command goes all the same.
    }
  }
  state.live.erase(cmd);
  auto& globals = state.globals;
  globals.erase(std::remove(globals.begin(), globals.end(), cmd), globals.end());
  delete cmd;
}

ASAtom AVCommandGetName(AVCommand cmd) { return batch::Command(cmd, "AVCommandGetName").name; }

AVCommandStatus AVCommandGetStatus(AVCommand cmd) {
  return batch::Command(cmd, "AVCommandGetStatus").status;
}

// The command's cabinet of that key; it stays the command's. Without `create` a missing
// cabinet gives null.
ASCab AVCommandGetCab(AVCommand cmd, const char* key, ASBool create) {
  AVCommandRec& command = batch::Command(cmd, "AVCommandGetCab");
  if (key == nullptr) Raise(kASErrBadParameter, "AVCommandGetCab: no key");
  auto found = command.cabs.find(key);
  if (found != command.cabs.end()) return found->second.get();
  if (!create) return nullptr;
  return command.cabs.emplace(key, cab::CabPtr(ASCabNew())).first->second.get();
}

// The command takes the cabinet (a cabinet held by another is refused); null removes the key.
void AVCommandPutCab(AVCommand cmd, const char* key, ASCab cab) {
  AVCommandRec& command = batch::Command(cmd, "AVCommandPutCab");
  if (key == nullptr) Raise(kASErrBadParameter, "AVCommandPutCab: no key");
  if (cab == nullptr) {
    command.cabs.erase(key);
    return;
  }
  if (cab->parent != nullptr)
    Raise(kASErrBadParameter, "AVCommandPutCab: the cabinet belongs to another");
  auto found = command.cabs.find(key);
  if (found != command.cabs.end() && found->second.get() == cab) return;
  command.cabs[key] = cab::CabPtr(cab);
}

AVCommandStatus AVCommandSetParams(AVCommand cmd, ASCab params) {
  AVCommandRec& command = batch::Command(cmd, "AVCommandSetParams");
  if (params == nullptr) Raise(kASErrBadParameter, "AVCommandSetParams: no parameters");
  if (command.handler != nullptr && command.handler->SetParams != nullptr)
    return command.handler->SetParams(cmd, params);
  AVCommandPutCab(cmd, "Params", ASCabDup(params));
  return kAVCommandReady;
}

void AVCommandGetParams(AVCommand cmd, ASCab params) {
  AVCommandRec& command = batch::Command(cmd, "AVCommandGetParams");
  if (params == nullptr) Raise(kASErrBadParameter, "AVCommandGetParams: no cabinet");
  if (command.handler != nullptr && command.handler->GetParams != nullptr) {
    command.handler->GetParams(cmd, params);
    return;
  }
  ASCabMakeEmpty(params);
  if (ASCab stored = AVCommandGetCab(cmd, "Params", false))
    ASCabMunge(params, stored, kASMungeCopy);
}

void AVCommandGetProps(AVCommand cmd, ASCab props) {
  AVCommandRec& command = batch::Command(cmd, "AVCommandGetProps");
  if (props == nullptr) Raise(kASErrBadParameter, "AVCommandGetProps: no cabinet");
  if (command.handler != nullptr && command.handler->GetProps != nullptr)
    command.handler->GetProps(cmd, props);
}

PDDoc AVCommandGetPDDoc(AVCommand cmd) { return batch::Command(cmd, "AVCommandGetPDDoc").doc; }

AVDoc AVCommandGetAVDoc(AVCommand cmd) { return batch::Command(cmd, "AVCommandGetAVDoc").view; }

// The monitor's procedures get the command as their client data.
ASProgressMonitor AVCommandGetProgressMonitor(AVCommand cmd) {
  return batch::Command(cmd, "AVCommandGetProgressMonitor").monitor;
}

ASCancelProc AVCommandGetCancelProc(AVCommand cmd, void** clientData) {
  AVCommandRec& command = batch::Command(cmd, "AVCommandGetCancelProc");
  if (clientData != nullptr) *clientData = command.cancelData;
  return command.cancel;
}

// The report procedure takes the command as its client data.
AVCommandReportProc AVCommandGetReportProc(AVCommand cmd) {
  return batch::Command(cmd, "AVCommandGetReportProc").report;
}

// The configuration ("UIPolicy", ...) is kept as the command's "Config" cabinet; the keys
// given replace those of the same name.
AVCommandStatus AVCommandSetConfig(AVCommand cmd, ASCab config) {
  batch::Command(cmd, "AVCommandSetConfig");
  if (config == nullptr) Raise(kASErrBadParameter, "AVCommandSetConfig: no configuration");
  ASCabMunge(AVCommandGetCab(cmd, "Config", true), config, kASMungeCopy);
  return kAVCommandReady;
}

void AVCommandGetConfig(AVCommand cmd, ASCab config) {
  batch::Command(cmd, "AVCommandGetConfig");
  if (config == nullptr) Raise(kASErrBadParameter, "AVCommandGetConfig: no cabinet");
  ASCabMakeEmpty(config);
  if (ASCab stored = AVCommandGetCab(cmd, "Config", false))
    ASCabMunge(config, stored, kASMungeCopy);
}

// The inputs of a command run outside a sequence: "PDDoc" (a pointer of the type "PDDoc")
// is the document it works on; the other keys ("BaseFileName", ...) are kept for the command.
AVCommandStatus AVCommandSetInputs(AVCommand cmd, ASCab inputs) {
  AVCommandRec& command = batch::Command(cmd, "AVCommandSetInputs");
  if (inputs == nullptr) Raise(kASErrBadParameter, "AVCommandSetInputs: no inputs");
  auto* doc = static_cast<PDDoc>(ASCabGetPointer(inputs, "PDDoc", "PDDoc"));
  if (doc != nullptr) pd::Doc(doc, "AVCommandSetInputs");
  AVCommandPutCab(cmd, "Inputs", ASCabDup(inputs));
  command.doc = doc;
  return kAVCommandReady;
}

void AVCommandGetInputs(AVCommand cmd, ASCab inputs) {
  batch::Command(cmd, "AVCommandGetInputs");
  if (inputs == nullptr) Raise(kASErrBadParameter, "AVCommandGetInputs: no cabinet");
  ASCabMakeEmpty(inputs);
  if (ASCab stored = AVCommandGetCab(cmd, "Inputs", false))
    ASCabMunge(inputs, stored, kASMungeCopy);
}

// The handler's dialog; a command without one is ready at once.
AVCommandStatus AVCommandShowDialog(AVCommand cmd) {
  AVCommandRec& command = batch::Command(cmd, "AVCommandShowDialog");
  AVCommandStatus status = kAVCommandReady;
  if (command.handler != nullptr && command.handler->ShowDialog != nullptr)
    status = command.handler->ShowDialog(cmd);
  command.status = status;
  return status;
}

// Runs the command on the document of its inputs until it has finished. A command of a
// name nobody handles does nothing and is done; a failure of the command's work leaves it
// in error and reaches the caller as the host error it raised.
AVCommandStatus AVCommandExecute(AVCommand cmd) {
  AVCommandRec& command = batch::Command(cmd, "AVCommandExecute");
  if (command.doc == nullptr)
    Raise(kASErrBadParameter, "AVCommandExecute: the command was given no document");
  pd::Doc(command.doc, "AVCommandExecute");
  AVCommandStatus status = kAVCommandWorking;
  try {
    while (status == kAVCommandWorking) {
      status = command.handler != nullptr && command.handler->Work != nullptr
                   ? command.handler->Work(cmd)
                   : kAVCommandDone;
    }
  } catch (...) {
    command.status = kAVCommandInError;
    throw;
  }
  command.status = status;
  return status;
}

AVCursor AVSysGetCursor() { return batch::gCurrentCursor; }

void AVSysSetCursor(AVCursor cursor) {
  batch::gCurrentCursor = cursor != nullptr ? cursor : &batch::gArrow;
}

AVCursor AVSysGetStandardCursor(ASInt32 cursorID) {
  static std::map<ASInt32, AVCursorRec> cursors;
  if (cursorID == 0) return &batch::gArrow;
  auto [entry, added] = cursors.try_emplace(cursorID, AVCursorRec{cursorID});
  return &entry->second;
}

}  // namespace qs::host::impl

namespace qs::host::batch {

ASInt32 CursorNumber(AVCursor cursor) { return cursor != nullptr ? cursor->id : 0; }

}  // namespace qs::host::batch
