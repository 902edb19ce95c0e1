#pragma once
// Host batch commands run on one document, and the inputs a command is given for it.

#include <functional>

#include <host/HostCalls.h>
#include <platform/Strings.h>

#include <docmodel/AcrobatDoc.h>

// Gives the command the document and its file: "BaseFileName" and "OrigExtension" (narrow
// strings of the path's file name without its extension, and that extension),
// "BaseFileNameASText" and "PDDoc". The host's status of taking them; 4 when it raised.
CAcrobatDoc::CommandStatus SetCommandFileInputs(AVCommand cmd, PDDoc doc, const CString& path);

// How a host command is run: from the command's current configuration or an empty one (either
// way with "UIPolicy" 3, no user interface); with only "PDDoc" as its input or with the file
// inputs above; after the command's own dialog, run only when that answers ready.
struct HostCommandRun {
  bool keepConfig = false;
  bool documentOnly = false;
  bool showDialog = false;
};
// Fills the parameter cabinet of the command (which it may read from first).
using HostCommandParams = std::function<void(AVCommand cmd, ASCab params)>;

// Runs the host command of the name on the document: made, configured, given its parameters
// and inputs, run, destroyed. Its status; 4 when the host does not know the name or raised,
// with the host's message in `error` (emptied first).
CAcrobatDoc::CommandStatus RunHostCommand(const char* name, PDDoc doc, const CString& path,
                                          const HostCommandRun& how, const HostCommandParams& fill,
                                          CString& error);
