#pragma once
// The nine batch commands: the plug-in's document passes offered to the host's batch
// sequences. Each keeps its parameters in the host command's "Params" cabinet in the stored
// form of the redaction settings, so a sequence carries its own settings. When a sequence
// runs, each document is lent to the command's pass; the command never closes it.
//
// A command's options dialog (its ShowDialog entry, which a sequence editor with a user and
// qshost batch --configure call) works on a settings record read from the parameters and
// writes it back only when the user accepts it; a batch run never shows one and takes its
// parameters from the command line and the settings file.

#include <engine/RedactingSettings.h>
#include <shell/BatchCommand.h>
#include <shell/BatchPasses.h>

class CAcrobatDoc;

// What a batch command's parameters hold besides the redaction settings every one keeps.
enum class BatchParameters {
  Settings,  // the settings alone, with an options dialog entry
  // The settings and the template path (kTemplatePathKey), which the parameter check
  // requires; without one the work marks nothing. Each document's work first reads the
  // template's header, and a template it cannot read fails the document.
  SettingsAndTemplate,
  // The settings alone and no options to show: no dialog entry, and from its first command
  // on the command says it shows none (its dialog, when asked for, accepts at once).
  SettingsWithoutDialog,
};

// One batch command, as the host lists and runs it. The nine are a table of these in
// BatchCommands.cpp (kBatchCommands): adding a pass on the shell side is one entry there.
struct CBatchCommandDescription {
  const char* Name;   // the host command's name (qshost batch --command, --list)
  const char* Title;  // its title and generic title
  // The pass on one document: true when it completed.
  bool (*RunPass)(CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab params,
                  CBatchPassCounts& counts);
  BatchParameters Parameters;
  // The options dialog over the settings read from the parameters (which a template
  // command's dialog also writes its path into): true when the user accepted it. Null for a
  // command without options.
  bool (*ShowOptions)(CRedactingSettings& settings, ASCab params);
};

// The description of that name; null when no command has it.
const CBatchCommandDescription* FindBatchCommand(const char* name);

// The shape the nine share: default parameters from a default settings record (in the
// application's default colours), every parameter cabinet accepted (but a template command's
// without a template), an empty description, and a DoWork that reads the settings from the
// parameters and lends the document to the description's pass with the command's progress
// monitor.
//
// What the passes did is reported to the sequence once per document: the nine's commands that
// a sequence runs on a document add their counts up, and the first of them reports the sum as
// one note ("marks added 7; marks taken from the file 0; characters redacted 563; images
// redacted 0; annotations redacted 0; log: FILE.htm") when the host takes the document back
// from it (its Reset, after the last command), then each warning of the passes as a warning
// ("still in: outline title '...'"; the first 20, then how many more and where they are
// listed). A document whose pass failed gets no sum: the failure says what the pass could not
// do instead.
class CBatchPassCommand : public CBatchCommand {
 public:
  // The description stays with its owner (the table) for the command's life.
  explicit CBatchPassCommand(const CBatchCommandDescription& description);
  const CBatchCommandDescription& Description() const { return m_description; }

  int InitDefaultParams() override;
  bool ValidateParams(ASCab params) override;
  void DescribeParams(ASCab params, ASCab description) override;
  int ShowParamsDialog(ASCab* params) override;
  int DoWork(AVCommand cmd, PDDoc doc, ASCab params, ASProgressMonitor monitor) override;
  AVCommandStatus Cancel(AVCommand cmd, AVCommandStatus status) override;

 private:
  const CBatchCommandDescription& m_description;
};

// Registers the nine in the order of the plug-in's init; false when one was refused.
bool RegisterBatchCommands();

// The passes the commands call, replaceable by tests (null entries restore the built ones).
struct CBatchPassTable {
  decltype(&BatchRedactDocument) RedactDocument = &BatchRedactDocument;
  decltype(&BatchMarkupDictionaryWords) MarkupDictionaryWords = &BatchMarkupDictionaryWords;
  decltype(&BatchMarkupAllText) MarkupAllText = &BatchMarkupAllText;
  decltype(&BatchMarkupTextPatterns) MarkupTextPatterns = &BatchMarkupTextPatterns;
  decltype(&BatchRemoveAnnotations) RemoveAnnotations = &BatchRemoveAnnotations;
  decltype(&BatchRemoveFileAttachments) RemoveFileAttachments = &BatchRemoveFileAttachments;
  decltype(&BatchConvertContentToImage) ConvertContentToImage = &BatchConvertContentToImage;
  decltype(&BatchReadMarkupTemplateInfo) ReadMarkupTemplateInfo = &BatchReadMarkupTemplateInfo;
  decltype(&BatchApplyMarkupTemplate) ApplyMarkupTemplate = &BatchApplyMarkupTemplate;
};
CBatchPassTable& BatchPassTable();

// The key of the template command's template path.
constexpr const char* kTemplatePathKey = "_PathToTemplate";
