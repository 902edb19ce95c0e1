#include <shell/BatchCommands.h>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <docmodel/AcrobatDoc.h>

namespace {

constexpr const char* kGroupTitle = "Quillshade Plug-in";

// The summary line of a pass that completed.
CString CountsText(const CBatchPassCounts& counts) {
  CString text = "marks added " + std::to_string(counts.MarksAdded) + "; characters redacted " +
                 std::to_string(counts.CharactersRedacted) + "; images redacted " +
                 std::to_string(counts.ImagesRedacted) + "; annotations redacted " +
                 std::to_string(counts.AnnotationsRedacted);
  if (!counts.LogFile.empty()) text += "; log: " + counts.LogFile;
  return text;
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
  if (!RunPass(settings, document, params, counts)) return 0;
  ReportToSequence(cmd, kASReportNote, 0, CountsText(counts));
  return 1;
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
  if (!BatchPassTable().ReadMarkupTemplateInfo(path)) return 0;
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
