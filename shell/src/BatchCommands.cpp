#include <shell/BatchCommands.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <map>
#include <utility>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <common/StringTable.h>
#include <dialogs/DlgMarkupSettings.h>
#include <dialogs/DlgMarkupTextPattern.h>
#include <dialogs/DlgRemoveAnnotations.h>
#include <dialogs/PageRangeBlock.h>
#include <docmodel/AcrobatDoc.h>
#include <platform/Unicode.h>

#include "CommandSupport.h"

namespace {

constexpr const char* kGroupTitle = "Quillshade Plug-in";

// The summary line of a document's passes.
CString CountsText(const CBatchPassCounts& counts) {
  CString text = "marks added " + std::to_string(counts.MarksAdded) +
                 "; marks taken from the file " + std::to_string(counts.MarksTakenFromFile) +
                 "; characters redacted " + std::to_string(counts.CharactersRedacted) +
                 "; images redacted " + std::to_string(counts.ImagesRedacted) +
                 "; annotations redacted " + std::to_string(counts.AnnotationsRedacted);
  if (!counts.LogFile.empty()) {
    text += "; log: " + counts.LogFile;
  } else if (!counts.LogProblem.empty()) {
    text += "; warning: the log could not be written (" + counts.LogProblem + ")";
  }
  return text;
}

// The warnings a summary shows, one note each; those beyond are counted in one more note.
constexpr size_t kWarningsShown = 20;
CStringArray WarningNotes(const CBatchPassCounts& counts) {
  CStringArray notes;
  const CStringArray& warnings = counts.Warnings;
  for (size_t i = 0; i < warnings.size() && i < kWarningsShown; ++i) notes.push_back(warnings[i]);
  if (warnings.size() > kWarningsShown) {
    CString more = std::to_string(warnings.size() - kWarningsShown) + " more warnings";
    more += counts.LogFile.empty() ? CString(" (write the log to see them: SaveLogFile=true)")
                                   : " in the log " + counts.LogFile;
    notes.push_back(more);
  }
  return notes;
}

// "Operation did not complete successfully."
CString NotCompleted() { return LoadStringResource(3072); }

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
  sum.MarksTakenFromFile += counts.MarksTakenFromFile;
  for (const CString& warning : counts.Warnings)
    if (std::find(sum.Warnings.begin(), sum.Warnings.end(), warning) == sum.Warnings.end())
      sum.Warnings.push_back(warning);
  sum.CharactersRedacted += counts.CharactersRedacted;
  sum.ImagesRedacted += counts.ImagesRedacted;
  sum.AnnotationsRedacted += counts.AnnotationsRedacted;
  for (const CString& warning : counts.Warnings)
    if (std::find(sum.Warnings.begin(), sum.Warnings.end(), warning) == sum.Warnings.end())
      sum.Warnings.push_back(warning);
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
  settings.SetUnarmedScriptsSource(
      "the batch sequence's parameters (a settings file or --set in qshost batch)");
}

}  // namespace

CBatchPassTable& BatchPassTable() {
  static CBatchPassTable table;
  return table;
}

CBatchPassCommand::CBatchPassCommand(const CBatchCommandDescription& description)
    : m_description(description) {
  m_Props.title = description.Title;
  m_Props.genericTitle = description.Title;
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

bool CBatchPassCommand::ValidateParams(ASCab params) {
  if (m_description.Parameters != BatchParameters::SettingsAndTemplate)
    return CBatchCommand::ValidateParams(params);
  CString path;
  CabGetString(path, kTemplatePathKey, params, "");
  return !path.empty();
}

void CBatchPassCommand::DescribeParams(ASCab /*params*/, ASCab /*description*/) {}

int CBatchPassCommand::ShowParamsDialog(ASCab* params) {
  if (m_description.ShowOptions == nullptr) return 1;
  if (params == nullptr || *params == nullptr) return 0;
  // The dialog works on a record of its own; the parameters change only when it is accepted.
  CRedactingSettings settings;
  ReadSettings(settings, *params);
  if (!m_description.ShowOptions(settings, *params)) return 0;
  settings.SaveToCab(*params);
  return 1;
}

int CBatchPassCommand::DoWork(AVCommand cmd, PDDoc doc, ASCab params, ASProgressMonitor monitor) {
  if (m_description.Parameters == BatchParameters::SettingsAndTemplate) {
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
  }
  CRedactingSettings settings;
  ReadSettings(settings, params);
  CAcrobatDoc document(doc, false);
  document.SetProgressMonitor(monitor, cmd);
  settings.SetProgressMonitor(monitor, cmd);
  CBatchPassCounts counts;
  bool done = false;
  try {
    done = m_description.RunPass(settings, document, params, counts);
  } catch (const HostError&) {
    AddToTally(cmd, doc, counts, false);
    throw;
  }
  AddToTally(cmd, doc, counts, done);
  if (done) return 1;
  SetFailureReason(cmd, PassFailureText(settings.Log, counts.LogFile));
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
          (cancelled == nullptr || !cancelled(cancelData))) {
        ReportToSequence(cmd, kASReportNote, 0, CountsText(tally.counts));
        for (const CString& warning : WarningNotes(tally.counts))
          ReportToSequence(cmd, kASReportWarning, 0, warning);
      }
    }
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
  }
  return CBatchCommand::Cancel(cmd, status);
}

// ---- The nine ----

namespace {

using Params = BatchParameters;

// The template path of the parameters.
CString TemplatePath(ASConstCab params) {
  CString path;
  return CabGetString(path, kTemplatePathKey, params, "");
}

// ---- Options dialogs, in batch form with no parent ----

template <std::uint32_t Title, std::uint32_t Description, bool ShowCode>
bool AskRange(CRedactingSettings& settings, ASCab) {
  return AskPageRange(settings, Title, Description, true, ShowCode);
}

template <typename Dialog>
bool AskDialog(CRedactingSettings& settings, ASCab) {
  Dialog dialog(nullptr);
  dialog.m_pSettings = &settings;
  dialog.m_bBatch = true;
  return dialog.DoModal() == IDOK;
}

// The template file: the chosen path goes into the parameters.
bool AskTemplate(CRedactingSettings&, ASCab params) {
  const CString current = TemplatePath(params);
  CFileDialog chooser(TRUE, "qmt", current.c_str(), 0,
                      "Quillshade Markup Template (*.qmt)|*.qmt; *.qmt|All Files (*.*)|*.*||",
                      nullptr, 0, TRUE);
  if (chooser.DoModal() != IDOK) return false;
  CabPutString(kTemplatePathKey, params, chooser.GetPathName().c_str());
  return true;
}

// The nine batch commands, in the order the plug-in's init registers them (the order the
// host lists them in): name, title, pass, parameters.
constexpr CBatchCommandDescription kBatchCommands[] = {
    {"KRVN_Quillshade_RedactDocumentCommand", "Redact Document",
     [](CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab, CBatchPassCounts& counts) {
       return BatchPassTable().RedactDocument(settings, doc, counts);
     },
     Params::Settings, (&AskRange<3064, 3065, false>)},
    {"KRVN_Quillshade_MarkupAllImagesCommand", "Mark Up All Images",
     [](CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab, CBatchPassCounts& counts) {
       return BatchPassTable().MarkupDictionaryWords(settings, doc, false, true, counts);
     },
     Params::Settings, (&AskRange<3068, 3069, true>)},
    {"KRVN_Quillshade_MarkupAllTextCommand", "Mark Up All Text",
     [](CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab, CBatchPassCounts& counts) {
       return BatchPassTable().MarkupAllText(settings, doc, counts);
     },
     Params::Settings, (&AskRange<3066, 3067, true>)},
    {"KRVN_Quillshade_MarkupFromDictionaryCommand", "Mark Up Text From Dictionary",
     [](CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab, CBatchPassCounts& counts) {
       return BatchPassTable().MarkupDictionaryWords(settings, doc, true, false, counts);
     },
     Params::Settings, &AskDialog<CDlgMarkupSettings>},
    {"KRVN_Quillshade_RemoveMarkupCommand", "Remove Annotations",
     [](CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab, CBatchPassCounts& counts) {
       return BatchPassTable().RemoveAnnotations(settings, doc, counts);
     },
     Params::Settings, &AskDialog<CDlgRemoveAnnotations>},
    {"KRVN_Quillshade_ConvertToImageCommand", "Convert Page Content To Image",
     [](CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab, CBatchPassCounts& counts) {
       return BatchPassTable().ConvertContentToImage(settings, doc, counts);
     },
     Params::Settings, (&AskRange<3070, 3071, false>)},
    {"KRVN_Quillshade_MarkupPatternsCommand", "Mark Up Text Patterns",
     [](CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab, CBatchPassCounts& counts) {
       return BatchPassTable().MarkupTextPatterns(settings, doc, counts);
     },
     Params::Settings, &AskDialog<CDlgMarkupTextPattern>},
    {"KRVN_Quillshade_MarkupWithTemplateCommand", "Mark Up Text With Template",
     [](CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab params,
        CBatchPassCounts& counts) {
       return BatchPassTable().ApplyMarkupTemplate(settings, doc, TemplatePath(params), counts);
     },
     Params::SettingsAndTemplate, &AskTemplate},
    {"KRVN_Quillshade_RemoveAllAttachments", "Remove All Attachments",
     [](CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab, CBatchPassCounts& counts) {
       return BatchPassTable().RemoveFileAttachments(settings, doc, counts);
     },
     Params::SettingsWithoutDialog, nullptr},
};
constexpr size_t kBatchCommandCount = std::size(kBatchCommands);

// The one instance of each command, shared by every host command of its name.
template <size_t... I>
std::array<CBatchPassCommand, sizeof...(I)> MakeInstances(std::index_sequence<I...>) {
  return {CBatchPassCommand(kBatchCommands[I])...};
}
std::array<CBatchPassCommand, kBatchCommandCount> gInstances =
    MakeInstances(std::make_index_sequence<kBatchCommandCount>());

template <size_t I>
CBatchCommand& Instance() {
  return gInstances[I];
}

// A command without options says so from its first command on.
template <size_t I>
void CreatedWithoutDialog(AVCommand cmd) {
  gInstances[I].ResetParams(cmd);
  gInstances[I].SetCanShowDialog(false);
}

template <size_t I>
bool Register() {
  using Callbacks = CBatchCallbacks<&Instance<I>>;
  CBatchPassCommand& command = gInstances[I];
  command.InitHandler();
  command.SetName(kBatchCommands[I].Name);
  if (kBatchCommands[I].Parameters == Params::SettingsWithoutDialog) {
    Callbacks::FillHandlerEntries(false, &CreatedWithoutDialog<I>);
  } else {
    Callbacks::FillHandlerEntries(true);
  }
  return command.RegisterHandler();
}

// Registers every command, in order, also after one was refused.
template <size_t... I>
bool RegisterAll(std::index_sequence<I...>) {
  bool all = true;
  ((all = Register<I>() && all), ...);
  return all;
}

}  // namespace

const CBatchCommandDescription* FindBatchCommand(const char* name) {
  for (const CBatchCommandDescription& description : kBatchCommands) {
    if (std::strcmp(description.Name, name) == 0) return &description;
  }
  return nullptr;
}

bool RegisterBatchCommands() { return RegisterAll(std::make_index_sequence<kBatchCommandCount>()); }
