// The host's batch commands run on the document ("JavaScript", "Summarize",
// "ReduceFileSize"), their inputs, and document scripts run directly through the host's
// forms extension.
#include <cstdint>
#include <cstdio>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/DocCommands.h>

#include <common/Filename.h>
#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <common/StringTable.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

using qs::platform::Utf8ToUtf16;

constexpr CAcrobatDoc::CommandStatus kFailed = kAVCommandInError;

// Destroys the host command it holds (AVCommandDestroy raises nothing).
class CommandOwner {
 public:
  // Takes over the command, which may be null; callers test get() before use.
  explicit CommandOwner(AVCommand cmd) : m_cmd(cmd) {}
  ~CommandOwner() {
    if (m_cmd != nullptr) AVCommandDestroy(m_cmd);
  }
  // A copy would destroy the same command a second time.
  CommandOwner(const CommandOwner&) = delete;
  CommandOwner& operator=(const CommandOwner&) = delete;
  AVCommand get() const { return m_cmd; }

 private:
  AVCommand m_cmd;
};

// A run on the document object: the host's message of a failure goes to its messages.
CAcrobatDoc::CommandStatus RunCommand(CAcrobatDoc& doc, const char* name, const HostCommandRun& how,
                                      const HostCommandParams& fill) {
  if (doc.HostDoc == nullptr) return kFailed;
  CString path;
  // A document made in memory has no file yet: its inputs carry no name.
  if (!how.documentOnly && PDDocGetFile(doc.HostDoc) != nullptr) doc.GetFilePath(path);
  CString error;
  const CAcrobatDoc::CommandStatus status =
      RunHostCommand(name, doc.HostDoc, path, how, fill, error);
  // Only a raised host error fills this text. A command that merely returns a bad status, or
  // cannot be created, leaves no message, so callers have to look at the status as well.
  if (!error.empty()) doc.AddMessage(error);
  return status;
}

CAcrobatDoc::CommandStatus RunScriptCommand(CAcrobatDoc& doc, ASText script) {
  // Owned from the first line, so the text is destroyed even if the command cannot be created and
  // the function below never runs.
  HostTextOwner owned(script);
  return RunCommand(doc, "JavaScript", {}, [&](AVCommand, ASCab params) {
    ASCabPutText(params, "ScriptCode", owned.get());
    // Given up only after the put has succeeded, because from then on the cabinet owns the text.
    // Releasing earlier would leak it if the put raised, and not releasing would destroy it twice.
    // The script name follows the same order.
    owned.release();
    HostTextOwner name(ASTextNew());
    ASCabPutText(params, "ScriptName", name.get());
    name.release();
  });
}

}  // namespace

// Describes the source file to a command: its base name, both as a raw string and as host text,
// its extension and the open document. The document is passed as a plain pointer and stays with
// the caller. An empty path, as for a document made in memory, is accepted.
CAcrobatDoc::CommandStatus SetCommandFileInputs(AVCommand cmd, PDDoc doc, const CString& path) {
  try {
    const CString base = GetFileBaseNameA(path);
    const CString extension = GetFileExtensionA(path);
    CabinetOwner inputs(ASCabNew());
    CabPutRawString(inputs.get(), "BaseFileName", base);
    CabPutRawString(inputs.get(), "OrigExtension", extension);
    HostTextOwner baseText(MakeHostText(base));
    ASCabPutText(inputs.get(), "BaseFileNameASText", baseText.get());
    baseText.release();
    ASCabPutPointer(inputs.get(), "PDDoc", "PDDoc", doc);
    return static_cast<CAcrobatDoc::CommandStatus>(AVCommandSetInputs(cmd, inputs.get()));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return kFailed;
  }
}

// Sets configuration, parameters and inputs, in that order, then shows the dialog if wanted and
// executes. The owners free the command and its cabinets on every way out. The error text is set
// only from a host error; a null document or an unknown command gives the failed status with no
// text.
CAcrobatDoc::CommandStatus RunHostCommand(const char* name, PDDoc doc, const CString& path,
                                          const HostCommandRun& how, const HostCommandParams& fill,
                                          CString& error) {
  error.clear();
  if (doc == nullptr) return kFailed;
  try {
    CommandOwner cmd(AVCommandNew(ASAtomFromString(name)));
    if (cmd.get() == nullptr) return kFailed;
    {
      CabinetOwner config(ASCabNew());
      // Reads the present settings first so that the put below changes UIPolicy alone; without
      // this the cabinet holds nothing else.
      if (how.keepConfig) AVCommandGetConfig(cmd.get(), config.get());
      ASCabPutInt(config.get(), "UIPolicy", 3);
      AVCommandSetConfig(cmd.get(), config.get());
    }
    CabinetOwner params(ASCabNew());
    // The callback also gets the command, so it can load the current parameters before changing
    // some of them, as SummarizeComments does.
    fill(cmd.get(), params.get());
    AVCommandSetParams(cmd.get(), params.get());
    if (how.documentOnly) {
      CabinetOwner input(ASCabNew());
      ASCabPutPointer(input.get(), "PDDoc", "PDDoc", doc);
      AVCommandSetInputs(cmd.get(), input.get());
    } else {
      SetCommandFileInputs(cmd.get(), doc, path);
    }
    if (how.showDialog) {
      const AVCommandStatus answer = AVCommandShowDialog(cmd.get());
      // Any answer but ready, such as a cancelled dialog, becomes the result and the command is
      // not executed.
      if (answer != kAVCommandReady) return static_cast<CAcrobatDoc::CommandStatus>(answer);
    }
    return static_cast<CAcrobatDoc::CommandStatus>(AVCommandExecute(cmd.get()));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    error = e.what();
    return kFailed;
  }
}

CAcrobatDoc::CommandStatus CAcrobatDoc::RunJavaScriptCommand(const CStringW& script) {
  // Tested before the host text is made, so nothing is built for a run that has no document.
  if (HostDoc == nullptr) return kFailed;
  return RunScriptCommand(*this, MakeHostTextW(script));
}

CAcrobatDoc::CommandStatus CAcrobatDoc::RunJavaScriptCommand(const char* script) {
  if (HostDoc == nullptr) return kFailed;
  const auto value = reinterpret_cast<std::uintptr_t>(script);
  // A pointer with a value from 1 to 65535 is taken as a string resource number, not an address:
  // the value 1200 loads string 1200. Such a value must never be read as text. Null is not in the
  // range and runs an empty script.
  if (value >= 1 && value <= 65535)
    return RunJavaScriptCommand(Utf8ToUtf16(LoadStringResource(static_cast<std::uint32_t>(value))));
  return RunScriptCommand(*this, MakeHostText(script != nullptr ? script : ""));
}

CAcrobatDoc::CommandStatus CAcrobatDoc::SummarizeComments(const CStringW& outputPath,
                                                          bool showDialog, int startPage,
                                                          int endPage) {
  HostCommandRun how;
  how.keepConfig = true;
  how.documentOnly = true;
  how.showDialog = showDialog;
  return RunCommand(*this, "Summarize", how, [&](AVCommand cmd, ASCab params) {
    // Starts from the command's current parameters, so entries not named below keep their values,
    // OutputPath among them when no path is given.
    AVCommandGetParams(cmd, params);
    if (!outputPath.empty()) {
      ASPathName path =
          ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"),
                                  qs::platform::Utf16ToUtf8(outputPath).c_str(), nullptr);
      // The path object stays owned by this function: it is released after the put, or here before
      // the error travels on to RunHostCommand.
      try {
        ASCabPutPathName(params, "OutputPath", nullptr, path);
      } catch (...) {
        ASFileSysReleasePath(nullptr, path);
        throw;
      }
      ASFileSysReleasePath(nullptr, path);
    }
    ASCabPutBool(params, "SaveInOriginalDir", true);
    ASCabPutBool(params, "NoDoc", true);
    ASCabPutInt(params, "SortBy", 1);
    ASCabPutInt(params, "FontSize", 2);
    // The page numbers go to the host as given, with no check of range or order.
    ASCabPutInt(params, "StartPage", startPage);
    ASCabPutInt(params, "EndPage", endPage);
    ASCabPutBool(params, "TwoUp", false);
    ASCabPutBool(params, "UseSeqNum", false);
    ASCabPutBool(params, "IncludeAll", true);
    ASCabPutBool(params, "Print", false);
    ASCabPutBool(params, "IncludeEmptyPages", false);
  });
}

CAcrobatDoc::CommandStatus CAcrobatDoc::ReduceFileSize() {
  return RunCommand(*this, "ReduceFileSize", {},
                    [](AVCommand, ASCab params) { ASCabPutInt(params, "RFSCompatibility", 0); });
}

// Runs the script without a command and drops its result. True means that the host raised no
// error; a raised one is added to the document's messages unless it is fatal.
bool CAcrobatDoc::ExecuteScript(const char* script) {
  if (script == nullptr || HostDoc == nullptr) return false;
  try {
    AFExecuteThisScript(HostDoc, script, nullptr);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    AddMessage(CString(e.what()));
    return false;
  }
}

bool CAcrobatDoc::ExecuteScriptW(const CStringW& script, CStringW& result) {
  result.clear();
  if (HostDoc == nullptr) return false;
  try {
    // Receives the script's result. It is created inside the try block so that a failure here is
    // reported like one of the script, with result left empty.
    HostTextOwner text(ASTextNew());
    AFExecuteThisScript(HostDoc, qs::platform::Utf16ToUtf8(script).c_str(), text.get());
    result = HostTextToWide(text.get());
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    AddMessage(CString(e.what()));
    return false;
  }
}

bool CAcrobatDoc::SyncAnnotScan() { return ExecuteScript("this.syncAnnotScan();"); }

bool CAcrobatDoc::FlattenPagesByScript(int first, int last) {
  if (HostDoc == nullptr) return false;
  try {
    // A document without a form returns true at once, and neither the permission request nor the
    // script is run.
    if (!IsPDDocAcroForm(HostDoc)) return true;
    // Zero means granted; any other answer ends the call with false and no message.
    if (RequestFormPermission(PDPermReqOprModify) != 0) return false;
    // With 32-bit numbers the longest text is 18 + 11 + 1 + 11 + 2 = 43 characters and a
    // terminator, which fits.
    char script[64];
    std::snprintf(script, sizeof script, "this.flattenPages(%d,%d);", first, last);
    AFExecuteThisScript(HostDoc, script, nullptr);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    AddMessage(CString(e.what()));
    return false;
  }
}

// Pages count from 0 and the last is included, so five pages give flattenPages(0,4).
bool CAcrobatDoc::FlattenAllPagesByScript() { return FlattenPagesByScript(0, GetPageCount() - 1); }
