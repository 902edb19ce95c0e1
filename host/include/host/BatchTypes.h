#pragma once
// The host's batch framework as the plug-ins see it: commands, their handlers and statuses.
//
// A plug-in registers a command handler under a name (AVAppRegisterCommandHandler): a record
// of procedures that the host calls when a command of that name is made, given parameters,
// asked for its properties and run on a document. Each use of a command in a sequence is a
// host command object (AVCommand) with its own cabinets by key ("Params", ...); the handler
// keeps nothing per command. A sequence runs its commands in order on each document, which
// is opened once, handed to every command's Work and saved once, whole, to its output.

#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

using AVCommand = struct AVCommandRec*;
using AVCursor = struct AVCursorRec*;

// What a handler's procedures answer and what AVCommandGetStatus reports.
using AVCommandStatus = ASInt32;
enum : AVCommandStatus {
  kAVCommandReady = 0,     // made, parameters set, not yet run (or reset)
  kAVCommandWorking = 1,   // Work is not finished: the host calls it again
  kAVCommandDone = 2,      // Work finished on the document
  kAVCommandCanceled = 3,  // the user cancelled (a dialog or the run)
  kAVCommandInError = 4,   // rejected parameters, or Work failed: the document is not saved
};

// Report kinds of a command's report procedure.
using ASReportType = ASInt32;
enum : ASReportType { kASReportNote = 0, kASReportWarning = 1, kASReportError = 2 };

// A command's report procedure: `message` (may be null) says what happened; an error with
// no message is described by the text of its code. `clientData` is the command.
using AVCommandReportProc = void (*)(ASReportType type, ASErrorCode error, ASConstText message,
                                     ASConstText replacement1, ASConstText replacement2,
                                     void* clientData);

using AVCommandHandler = struct AVCommandHandlerRec*;

// The procedures of a command handler; every one may be null (the host then does the
// plain thing: keeps parameters as given, has no dialog, and so on). `size` is
// sizeof(AVCommandHandlerRec).
struct AVCommandHandlerRec {
  ASSize_t size;
  // Once, when the handler is registered; false refuses the registration.
  ASBool (*Initialize)(AVCommandHandler handler);
  // Once, when the host quits.
  void (*Terminate)(AVCommandHandler handler);
  // After Initialize: the handler may make and register global commands of its name.
  void (*RegisterCommands)(ASAtom name, AVCommandHandler handler);
  // A new command of the handler's name was made.
  void (*Created)(AVCommand cmd);
  // The command is being destroyed.
  void (*Destroy)(AVCommand cmd);
  // Takes a copy of the parameters (the caller keeps `params`).
  AVCommandStatus (*SetParams)(AVCommand cmd, ASCab params);
  // Fills `params` (the caller's) with the command's parameters.
  void (*GetParams)(AVCommand cmd, ASCab params);
  // Fills `props` with the properties it holds the keys of, or all of them when it is empty.
  void (*GetProps)(AVCommand cmd, ASCab props);
  AVCommandStatus (*ShowDialog)(AVCommand cmd);
  // Works on the command's document (AVCommandGetPDDoc).
  AVCommandStatus (*Work)(AVCommand cmd);
  AVCommandStatus (*Cancel)(AVCommand cmd);
  AVCommandStatus (*Reset)(AVCommand cmd);
  // Before and after a sequence and each of its files; this host calls none of them.
  ASBool (*PreflightSequence)(ASAtom name);
  ASBool (*PreflightFile)(ASAtom name, PDDoc doc);
  ASBool (*PostflightFile)(ASAtom name, PDDoc doc);
  ASBool (*PostflightSequence)(ASAtom name);
};

// The host's standard cursor shown while a command works.
constexpr ASInt32 kAVBusyCursor = 1112;
