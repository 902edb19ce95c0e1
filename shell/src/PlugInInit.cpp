// Init and unload: the host calls init once after the handshake and unload once at quit.
#include <common/HostAlerts.h>
#include <common/PageRangeSelection.h>
#include <doctoolkit/InsertPosition.h>
#include <platform/Unicode.h>
#include <shell/BatchCommands.h>
#include <shell/PlugInMain.h>
#include <shell/Preferences.h>
#include <shell/QuillshadeApp.h>

ASBool OnPluginInit() {
  // The common page-range code reads page expressions through the document toolkit.
  SetPageExpressionResolver(&ParseHostDocInsertPosition);
  // The paths, the per-user files and the patterns; what is missing is said at once. A
  // program that links the plug-in's code in (a test program) has no plug-in file and no
  // shipped files beside it: it lays out nothing.
  // The nine batch commands, offered to the host's batch sequences.
  RegisterBatchCommands();
  const CString module = PlugInModulePath();
  if (!IsPlugInFile(module)) return true;
  theApp.InitInstance(module);
  if (!theApp.GetStartupProblems().empty()) {
    CString text;
    for (const CString& problem : theApp.GetStartupProblems()) text += problem + "\n";
    ShowHostNoteW(qs::platform::Utf8ToUtf16(text));
  }
  LoadLastSettings();
  return true;
}

ASBool OnPluginUnload() {
  SetPageExpressionResolver(nullptr);
  SaveLastSettings();
  ReleaseCurrentSettings();
  theApp.ExitInstance();
  return true;
}
