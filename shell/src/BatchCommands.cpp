#include <shell/BatchCommands.h>

#include <map>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <common/StringTable.h>
#include <docmodel/AcrobatDoc.h>

namespace {

constexpr const char* kGroupTitle = "Quillshade Plug-in";

// The summary line of a document's passes.
CString CountsText(const CBatchPassCounts& counts) {
  CString text = "marks added " + std::to_string(counts.MarksAdded) + "; characters redacted " +
                 std::to_string(counts.CharactersRedacted) + "; images redacted " +
                 std::to_string(counts.ImagesRedacted) + "; annotations redacted " +
                 std::to_string(counts.AnnotationsRedacted);
  if (!counts.LogFile.empty()) {
    text += "; log: " + counts.LogFile;
  } else if (!counts.LogProblem.empty()) {
    text += "; warning: the log could not be written (" + counts.LogProblem + ")";
  }
  return text;
}

// "Operation did not complete successfully."
CString NotCompleted() { return LoadStringResource(3072); }

// Why a pass failed, for the sequence: the first things it could not do (each says its
// page), and how many more the log holds.
CString FailureText(const CRedactingLog& log, const CString& logFile) {
  constexpr size_t kShown = 3;
  CString text = NotCompleted();
  const CStringArray& failures = log.GetFailures();
  for (size_t i = 0; i < failures.size() && i < kShown; ++i) text += " " + failures[i];
  if (failures.size() > kShown) {
    text += " (" + std::to_string(failures.size() - kShown) + " more";
    text += logFile.empty() ? CString(")") : " in the log " + logFile + ")";
  }
  return text;
}

// ---- One summary per document ----

// What the commands of the run on one document did so far. `first` is the command that
// started the run's tally: it reports the sum at its Reset.
struct DocumentTally {
  AVCommand first = nullptr;
  CBatchPassCounts counts;
  bool failed = false;
};

std::map<PDDoc, DocumentTally>& Tallies() {
  static std::map<PDDoc, DocumentTally> tallies;
  return tallies;
}

// True while the command holds the document (the host takes it back after the run; a
// command that is gone holds nothing).
bool Holds(AVCommand cmd, PDDoc doc) {
  try {
    return AVCommandGetPDDoc(cmd) == doc;
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
    return false;
  }
}

// Adds what a command's pass did to the tally of the run on the document. A tally is of the
// running sequence while the command that started it still holds the document; a command
// works once in a run, so its own tally found again is an earlier run's.
void AddToTally(AVCommand cmd, PDDoc doc, const CBatchPassCounts& counts, bool done) {
  DocumentTally& tally = Tallies()[doc];
  if (tally.first == nullptr || tally.first == cmd || !Holds(tally.first, doc))
    tally = DocumentTally{cmd, {}, false};
  CBatchPassCounts& sum = tally.counts;
  sum.MarksAdded += counts.MarksAdded;
  sum.CharactersRedacted += counts.CharactersRedacted;
  sum.ImagesRedacted += counts.ImagesRedacted;
  sum.AnnotationsRedacted += counts.AnnotationsRedacted;
  // The last pass that wrote the log, or tried to, tells where it is.
  if (!counts.LogFile.empty() || !counts.LogProblem.empty()) {
    sum.LogFile = counts.LogFile;
    sum.LogProblem = counts.LogProblem;
  }
  tally.failed = tally.failed || !done;
}

// A batch command's record starts as the application's settings do, in their default colours
// (a record that starts black draws its codes black on black boxes).
void StartSettings(CRedactingSettings& settings) { settings.SetDefaultColors(); }

// Reads the settings from the parameters: a missing key takes its default, and a script that
// the parameters switch on is not armed (a sequence's parameters come from files that travel).
void ReadSettings(CRedactingSettings& settings, ASConstCab params) {
  StartSettings(settings);
  if (params != nullptr) settings.LoadFromCab(params);
}

}  // namespace

CBatchPassTable& BatchPassTable() {
  static CBatchPassTable table;
  return table;
}

CBatchPassCommand::CBatchPassCommand(const char* title) {
  m_Props.title = title;
  m_Props.genericTitle = title;
  m_Props.groupTitle = kGroupTitle;
}

int CBatchPassCommand::InitDefaultParams() {
  if (m_DefaultParams != nullptr) {
    ASCabMakeEmpty(m_DefaultParams);
  } else {
    m_DefaultParams = ASCabNew();
  }
  CRedactingSettings defaults;
  StartSettings(defaults);
  defaults.SaveToCab(m_DefaultParams);
  return 1;
}

void CBatchPassCommand::DescribeParams(ASCab /*params*/, ASCab /*description*/) {}

int CBatchPassCommand::ShowParamsDialog(ASCab* /*params*/) { return 0; }

int CBatchPassCommand::DoWork(AVCommand cmd, PDDoc doc, ASCab params, ASProgressMonitor monitor) {
  CRedactingSettings settings;
  ReadSettings(settings, params);
  CAcrobatDoc document(doc, false);
  document.SetProgressMonitor(monitor, cmd);
  settings.SetProgressMonitor(monitor, cmd);
  CBatchPassCounts counts;
  bool done = false;
  try {
    done = RunPass(settings, document, params, counts);
  } catch (const HostError&) {
    AddToTally(cmd, doc, counts, false);
    throw;
  }
  AddToTally(cmd, doc, counts, done);
  if (done) return 1;
  SetFailureReason(cmd, FailureText(settings.Log, counts.LogFile));
  return 0;
}

AVCommandStatus CBatchPassCommand::Cancel(AVCommand cmd, AVCommandStatus status) {
  // The run on the command's document is over: the command that started its tally reports
  // the sum, unless the run was cancelled or a pass failed (the document is not saved then).
  try {
    const PDDoc doc = AVCommandGetPDDoc(cmd);
    auto found = Tallies().find(doc);
    if (doc != nullptr && found != Tallies().end() && found->second.first == cmd) {
      const DocumentTally tally = found->second;
      Tallies().erase(found);
      void* cancelData = nullptr;
      const ASCancelProc cancelled = AVCommandGetCancelProc(cmd, &cancelData);
      if (status == kAVCommandReady && !tally.failed &&
          (cancelled == nullptr || !cancelled(cancelData)))
        ReportToSequence(cmd, kASReportNote, 0, CountsText(tally.counts));
    }
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
  }
  return CBatchCommand::Cancel(cmd, status);
}

// ---- The nine ----

#define QS_BATCH_INSTANCE(Class)                              \
  namespace {                                                 \
  Class g##Class;                                             \
  CBatchCommand& Class##Instance() { return g##Class; }       \
  using Class##Callbacks = CBatchCallbacks<&Class##Instance>; \
  }                                                           \
  void Class::ReleaseInstance() { g##Class.Release(); }

#define QS_BATCH_REGISTER(Class, name, withDialog)    \
  bool Class::Register() {                            \
    g##Class.InitHandler();                           \
    g##Class.SetName(name);                           \
    Class##Callbacks::FillHandlerEntries(withDialog); \
    return g##Class.RegisterHandler();                \
  }

CBatchRedactCommand::CBatchRedactCommand() : CBatchPassCommand("Redact Document") {}
QS_BATCH_INSTANCE(CBatchRedactCommand)
QS_BATCH_REGISTER(CBatchRedactCommand, "KRVN_Quillshade_RedactDocumentCommand", true)
bool CBatchRedactCommand::RunPass(CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab,
                                  CBatchPassCounts& counts) {
  return BatchPassTable().RedactDocument(settings, doc, counts);
}

CBatchMarkupAllImagesCommand::CBatchMarkupAllImagesCommand()
    : CBatchPassCommand("Mark Up All Images") {}
QS_BATCH_INSTANCE(CBatchMarkupAllImagesCommand)
QS_BATCH_REGISTER(CBatchMarkupAllImagesCommand, "KRVN_Quillshade_MarkupAllImagesCommand", true)
bool CBatchMarkupAllImagesCommand::RunPass(CRedactingSettings& settings, CAcrobatDoc& doc,
                                           ASConstCab, CBatchPassCounts& counts) {
  return BatchPassTable().MarkupDictionaryWords(settings, doc, false, true, counts);
}

CBatchMarkupAllTextCommand::CBatchMarkupAllTextCommand() : CBatchPassCommand("Mark Up All Text") {}
QS_BATCH_INSTANCE(CBatchMarkupAllTextCommand)
QS_BATCH_REGISTER(CBatchMarkupAllTextCommand, "KRVN_Quillshade_MarkupAllTextCommand", true)
bool CBatchMarkupAllTextCommand::RunPass(CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab,
                                         CBatchPassCounts& counts) {
  return BatchPassTable().MarkupAllText(settings, doc, counts);
}

CBatchMarkupFromDictionaryCommand::CBatchMarkupFromDictionaryCommand()
    : CBatchPassCommand("Mark Up Text From Dictionary") {}
QS_BATCH_INSTANCE(CBatchMarkupFromDictionaryCommand)
QS_BATCH_REGISTER(CBatchMarkupFromDictionaryCommand, "KRVN_Quillshade_MarkupFromDictionaryCommand",
                  true)
bool CBatchMarkupFromDictionaryCommand::RunPass(CRedactingSettings& settings, CAcrobatDoc& doc,
                                                ASConstCab, CBatchPassCounts& counts) {
  return BatchPassTable().MarkupDictionaryWords(settings, doc, true, false, counts);
}

CBatchRemoveAllAnnotsCommand::CBatchRemoveAllAnnotsCommand()
    : CBatchPassCommand("Remove Annotations") {}
QS_BATCH_INSTANCE(CBatchRemoveAllAnnotsCommand)
QS_BATCH_REGISTER(CBatchRemoveAllAnnotsCommand, "KRVN_Quillshade_RemoveMarkupCommand", true)
bool CBatchRemoveAllAnnotsCommand::RunPass(CRedactingSettings& settings, CAcrobatDoc& doc,
                                           ASConstCab, CBatchPassCounts& counts) {
  return BatchPassTable().RemoveAnnotations(settings, doc, counts);
}

CBatchConvertToImageCommand::CBatchConvertToImageCommand()
    : CBatchPassCommand("Convert Page Content To Image") {}
QS_BATCH_INSTANCE(CBatchConvertToImageCommand)
QS_BATCH_REGISTER(CBatchConvertToImageCommand, "KRVN_Quillshade_ConvertToImageCommand", true)
bool CBatchConvertToImageCommand::RunPass(CRedactingSettings& settings, CAcrobatDoc& doc,
                                          ASConstCab, CBatchPassCounts& counts) {
  return BatchPassTable().ConvertContentToImage(settings, doc, counts);
}

CBatchMarkupTextPatterns::CBatchMarkupTextPatterns() : CBatchPassCommand("Mark Up Text Patterns") {}
QS_BATCH_INSTANCE(CBatchMarkupTextPatterns)
QS_BATCH_REGISTER(CBatchMarkupTextPatterns, "KRVN_Quillshade_MarkupPatternsCommand", true)
bool CBatchMarkupTextPatterns::RunPass(CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab,
                                       CBatchPassCounts& counts) {
  return BatchPassTable().MarkupTextPatterns(settings, doc, counts);
}

// The template command: its parameters must name a template.
CBatchMarkupByTemplateCommand::CBatchMarkupByTemplateCommand()
    : CBatchPassCommand("Mark Up Text With Template") {}
QS_BATCH_INSTANCE(CBatchMarkupByTemplateCommand)
QS_BATCH_REGISTER(CBatchMarkupByTemplateCommand, "KRVN_Quillshade_MarkupWithTemplateCommand", true)

bool CBatchMarkupByTemplateCommand::ValidateParams(ASCab params) {
  CString path;
  CabGetString(path, kTemplatePathKey, params, "");
  return !path.empty();
}

int CBatchMarkupByTemplateCommand::DoWork(AVCommand cmd, PDDoc doc, ASCab params,
                                          ASProgressMonitor monitor) {
  CString path;
  if (params != nullptr) CabGetString(path, kTemplatePathKey, params, "");
  // Without a template there is nothing to mark: the document goes on unchanged.
  if (path.empty()) return 1;
  CString problem;
  if (!BatchPassTable().ReadMarkupTemplateInfo(path, problem)) {
    AddToTally(cmd, doc, {}, false);
    SetFailureReason(cmd, NotCompleted() + " " + problem);
    return 0;
  }
  return CBatchPassCommand::DoWork(cmd, doc, params, monitor);
}

bool CBatchMarkupByTemplateCommand::RunPass(CRedactingSettings& settings, CAcrobatDoc& doc,
                                            ASConstCab params, CBatchPassCounts& counts) {
  CString path;
  CabGetString(path, kTemplatePathKey, params, "");
  return BatchPassTable().ApplyMarkupTemplate(settings, doc, path, counts);
}

// The attachments command has no options: no dialog entry, and from its first command on it
// says it shows none.
CBatchRemoveAllAttachments::CBatchRemoveAllAttachments()
    : CBatchPassCommand("Remove All Attachments") {}
QS_BATCH_INSTANCE(CBatchRemoveAllAttachments)

namespace {
void RemoveAttachmentsCreated(AVCommand cmd) {
  gCBatchRemoveAllAttachments.ResetParams(cmd);
  gCBatchRemoveAllAttachments.SetCanShowDialog(false);
}
}  // namespace

bool CBatchRemoveAllAttachments::Register() {
  gCBatchRemoveAllAttachments.InitHandler();
  gCBatchRemoveAllAttachments.SetName("KRVN_Quillshade_RemoveAllAttachments");
  CBatchRemoveAllAttachmentsCallbacks::FillHandlerEntries(false, &RemoveAttachmentsCreated);
  return gCBatchRemoveAllAttachments.RegisterHandler();
}

int CBatchRemoveAllAttachments::ShowParamsDialog(ASCab* /*params*/) { return 1; }

bool CBatchRemoveAllAttachments::RunPass(CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab,
                                         CBatchPassCounts& counts) {
  return BatchPassTable().RemoveFileAttachments(settings, doc, counts);
}

bool RegisterBatchCommands() {
  bool all = true;
  for (bool (*reg)() :
       {&CBatchRedactCommand::Register, &CBatchMarkupAllImagesCommand::Register,
        &CBatchMarkupAllTextCommand::Register, &CBatchMarkupFromDictionaryCommand::Register,
        &CBatchRemoveAllAnnotsCommand::Register, &CBatchConvertToImageCommand::Register,
        &CBatchMarkupTextPatterns::Register, &CBatchMarkupByTemplateCommand::Register,
        &CBatchRemoveAllAttachments::Register}) {
    all = reg() && all;
  }
  return all;
}
