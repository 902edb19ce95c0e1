/*
 * Runs a batch command for the host: keeps its parameters, answers questions about its properties,
 * shows its dialog and wraps DoWork with cursor handling and error reporting. State lives in
 * cabinets on the AVCommand: SetParams stores "Params" and clears the "ParamsDesc" that GetProps
 * caches, while Work and SetFailureReason share "CommandState", which Cancel drops. InitHandler
 * has to come before RegisterHandler. Host errors become a status or are swallowed, except those
 * IsOutOfMemoryOrCancel picks out, which go on to the caller.
 */
#include <shell/BatchCommand.h>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <common/StringTable.h>

namespace {

// The text of a host error raised in the work: its detail when it has one.
CString ErrorMessage(const HostError& e) {
  if (!e.Detail().empty()) return e.Detail();
  char text[256] = {};
  // The buffer starts zeroed, so a code for which nothing is written gives an empty string.
  ASGetErrorString(e.Code(), text, sizeof text);
  return text;
}

constexpr const char* kStateKey = "CommandState";
constexpr const char* kFailureReasonKey = "FailureReason";

// Puts the saved cursor back and forgets it.
void RestoreCursor(std::map<AVCommand, AVCursor>& saved, AVCommand cmd) {
  auto found = saved.find(cmd);
  // Having no entry is normal: Work saves a cursor only for a ready command with a document
  // window, and Cancel may come after Work has already restored it.
  if (found == saved.end()) return;
  AVSysSetCursor(found->second);
  saved.erase(found);
}

}  // namespace

CBatchCommand::CBatchCommand() = default;

CBatchCommand::~CBatchCommand() { CBatchCommand::Release(); }

void CBatchCommand::Release() {
  // What the host gave is given back through its tables; a plug-in whose tables are gone
  // (a failed later handshake in the same process) can only forget it.
  if (m_DefaultParams != nullptr) {
    if (gASExtraHFT != nullptr) ASCabDestroy(m_DefaultParams);
    // Nulling each pointer lets the destructor run after Terminate without giving anything back
    // twice.
    m_DefaultParams = nullptr;
  }
  if (m_pHandler != nullptr) {
    if (gAcroSupportHFT != nullptr) ASfree(m_pHandler);
    m_pHandler = nullptr;
  }
}

ASBool CBatchCommand::Terminate() {
  Release();
  return true;
}

ASCab CBatchCommand::MergeParams(ASCab cab) {
  // Values already in the cabinet win. With defaults {A=0, B=2}, a cabinet {A=1} becomes {A=1,
  // B=2}. The caller's cabinet itself is changed and returned, not a copy.
  if (m_DefaultParams != nullptr) ASCabMunge(cab, m_DefaultParams, kASMungeCopyMissing);
  return cab;
}

void CBatchCommand::InitHandler() {
  m_DefaultParams = nullptr;
  SetName("KRVN:NoName");
  m_pHandler = static_cast<AVCommandHandler>(ASmalloc(sizeof(AVCommandHandlerRec)));
  // ASRaise does not return, so the record is filled in only when the allocation succeeded.
  if (m_pHandler == nullptr) ASRaise(kASErrNoMemory);
  *m_pHandler = AVCommandHandlerRec{};
  m_pHandler->size = sizeof(AVCommandHandlerRec);
}

void CBatchCommand::SetName(const char* name) { m_CommandName = ASAtomFromString(name); }

bool CBatchCommand::RegisterHandler() {
  if (m_pHandler == nullptr) return false;
  AVAppRegisterCommandHandler(m_CommandName, m_pHandler);
  return true;
}

void CBatchCommand::RegisterCommands(ASAtom /*name*/) {
  try {
    // Looking the name up first keeps a repeated call from registering a second global command.
    if (AVAppFindGlobalCommandByName(m_CommandName) != nullptr) return;
    if (AVCommand cmd = AVCommandNew(m_CommandName)) AVAppRegisterGlobalCommand(cmd);
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
  }
}

void CBatchCommand::ResetParams(AVCommand cmd) {
  CabinetOwner empty;
  try {
    empty.reset(ASCabNew());
    AVCommandSetParams(cmd, empty.get());
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
  }
}

AVCommandStatus CBatchCommand::SetParams(AVCommand cmd, ASCab params) {
  try {
    // The defaults are merged into a duplicate, so the caller's cabinet stays as it was.
    // Validation comes before the merge and so sees only what was passed in.
    CabinetOwner copy(ASCabDup(params));
    if (!ValidateParams(copy.get())) return kAVCommandInError;
    MergeParams(copy.get());
    AVCommandPutCab(cmd, "Params", copy.release());
    // The cached description belongs to the old parameters; without this GetProps would go on
    // answering with it.
    AVCommandPutCab(cmd, "ParamsDesc", nullptr);
    return kAVCommandReady;
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
    return kAVCommandInError;
  }
}

void CBatchCommand::GetParams(AVCommand cmd, ASCab params) {
  try {
    ASCabMakeEmpty(params);
    ASCab stored = AVCommandGetCab(cmd, "Params", true);
    ASCabMunge(params, stored, kASMungeCopy);
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
    try {
      // A copy that broke off halfway must not pass for a full set of parameters.
      ASCabMakeEmpty(params);
    } catch (const HostError&) {
    }
  }
}

void CBatchCommand::GetProps(AVCommand cmd, ASCab props) {
  try {
    // An empty cabinet asks for every property, a filled one only for the keys it holds. This is
    // settled once, before the first put, because after that the cabinet is no longer empty.
    const bool all = ASCabNumEntries(props) == 0;
    const auto wanted = [&](const char* key) { return all || ASCabKnown(props, key); };
    const auto putText = [&](const char* key, const CString& value) {
      HostTextOwner text(MakeHostText(value));
      ASCabPutText(props, key, text.release());
    };
    if (wanted("GroupTitle")) putText("GroupTitle", m_Props.groupTitle);
    if (wanted("CanBatch")) ASCabPutBool(props, "CanBatch", m_Props.canBatch);
    if (wanted("CanDescribeParams"))
      ASCabPutBool(props, "CanDescribeParams", m_Props.canDescribeParams);
    if (wanted("CanShowDialog")) ASCabPutBool(props, "CanShowDialog", m_Props.canShowDialog);
    if (wanted("GenericTitle")) putText("GenericTitle", m_Props.genericTitle);
    if (wanted("ScreenName")) putText("ScreenName", m_Props.genericTitle);
    if (wanted("Title")) putText("Title", m_Props.title);
    if (wanted("ParamsDesc")) {
      if (ASCab cached = AVCommandGetCab(cmd, "ParamsDesc", false)) {
        ASCabPutCab(props, "ParamsDesc", ASCabDup(cached));
      } else {
        CabinetOwner params(ASCabNew());
        CabinetOwner description(ASCabNew());
        AVCommandGetParams(cmd, params.get());
        DescribeParams(params.get(), description.get());
        // The command's cache and the caller's cabinet each get their own description, since each
        // destroys what it holds.
        AVCommandPutCab(cmd, "ParamsDesc", ASCabDup(description.get()));
        ASCabPutCab(props, "ParamsDesc", description.release());
      }
    }
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
  }
}

AVCommandStatus CBatchCommand::PostDialog(AVCommand cmd) {
  CabinetOwner params(ASCabNew());
  try {
    AVCommandGetParams(cmd, params.get());
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
  }
  ASCab shown = params.get();
  const int answer = ShowParamsDialog(&shown);
  // The dialog may hand back another cabinet through the pointer. Ownership is taken before the
  // answer is checked, so a replacement is freed on cancel too.
  if (shown != params.get()) params.reset(shown);
  if (answer != 1) return kAVCommandCanceled;
  try {
    AVCommandSetParams(cmd, params.get());
    return kAVCommandReady;
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
    return kAVCommandInError;
  }
}

void CBatchCommand::ReportToSequence(AVCommand cmd, ASReportType type, ASErrorCode error,
                                     const CString& message) {
  AVCommandReportProc report = AVCommandGetReportProc(cmd);
  if (report == nullptr) return;
  // The text stays owned here and is freed after the report procedure returns; an empty message is
  // passed as null.
  HostTextOwner text(message.empty() ? nullptr : MakeHostText(message));
  report(type, error, text.get(), nullptr, nullptr, cmd);
}

void CBatchCommand::SetFailureReason(AVCommand cmd, const CString& reason) {
  // Has to be called during DoWork: Work clears the reason before that call and reads it after a
  // failed one.
  CabPutString(kFailureReasonKey, AVCommandGetCab(cmd, kStateKey, true), reason.c_str());
}

AVCommandStatus CBatchCommand::Work(AVCommand cmd) {
  ASCab params = nullptr;
  PDDoc doc = nullptr;
  ASProgressMonitor monitor = nullptr;
  try {
    params = AVCommandGetCab(cmd, "Params", false);
    doc = AVCommandGetPDDoc(cmd);
    monitor = AVCommandGetProgressMonitor(cmd);
    const ASCab state = AVCommandGetCab(cmd, kStateKey, true);
    // A reason left by an earlier run would otherwise be reported for a later failure that sets
    // none.
    if (ASCabKnown(state, kFailureReasonKey)) ASCabRemove(state, kFailureReasonKey);
    if (doc == nullptr) return kAVCommandInError;
    if (AVCommandGetStatus(cmd) == kAVCommandReady && AVCommandGetAVDoc(cmd) != nullptr) {
      m_SavedCursors[cmd] = AVSysGetCursor();
      AVSysSetCursor(AVSysGetStandardCursor(kAVBusyCursor));
    }
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
    return kAVCommandInError;
  }

  AVCommandStatus answer = kAVCommandDone;
  try {
    if (DoWork(cmd, doc, params, monitor) != 1) {
      CString reason;
      // String 3072 stands in when DoWork failed without giving a reason.
      CabGetString(reason, kFailureReasonKey, AVCommandGetCab(cmd, kStateKey, true),
                   LoadStringResource(3072).c_str());
      ReportToSequence(cmd, kASReportError, kASErrGeneral, reason);
      answer = kAVCommandInError;
    }
  } catch (const HostError& e) {
    // Restored before the rethrow, so the busy cursor does not outlast a cancelled command.
    RestoreCursor(m_SavedCursors, cmd);
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
    try {
      ReportToSequence(cmd, kASReportError, e.Code(), ErrorMessage(e));
    } catch (const HostError&) {
    }
    return kAVCommandInError;
  }
  RestoreCursor(m_SavedCursors, cmd);
  return answer;
}

AVCommandStatus CBatchCommand::Cancel(AVCommand cmd, AVCommandStatus status) {
  try {
    // Looked up without creating it: the state cabinet exists once Work has begun, so a command
    // that never ran does not end a progress operation.
    if (AVCommandGetCab(cmd, kStateKey, false) != nullptr) {
      if (ASProgressMonitor monitor = AVCommandGetProgressMonitor(cmd)) {
        if (monitor->endOperation != nullptr) monitor->endOperation(cmd);
      }
    }
    RestoreCursor(m_SavedCursors, cmd);
    AVCommandPutCab(cmd, kStateKey, nullptr);
    return status;
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
    return kAVCommandInError;
  }
}

bool CBatchCommand::ValidateParams(ASCab /*params*/) { return true; }
