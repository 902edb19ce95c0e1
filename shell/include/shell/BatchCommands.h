#pragma once
// The nine batch commands: the plug-in's document passes offered to the host's batch
// sequences. Each keeps its parameters in the host command's "Params" cabinet in the stored
// form of the redaction settings, so a sequence carries its own settings. When a sequence
// runs, each document is lent to the command's pass; the command never closes it.
//
// The commands' options dialogs are not part of this build: the command line supplies the
// parameters, and ShowParamsDialog answers "not accepted" (the parameters stay as they are).

#include <engine/RedactingSettings.h>
#include <shell/BatchCommand.h>
#include <shell/BatchPasses.h>

class CAcrobatDoc;

// The shape the nine share: default parameters from a default settings record (in the
// application's default colours), every parameter cabinet accepted, an empty description, and
// a DoWork that reads the settings from the parameters and lends the document to the pass with
// the command's progress monitor.
//
// What the passes did is reported to the sequence once per document: the nine's commands that
// a sequence runs on a document add their counts up, and the first of them reports the sum as
// one note ("marks added 7; characters redacted 563; images redacted 0; annotations redacted
// 0; log: FILE.htm") when the host takes the document back from it (its Reset, after the last
// command). A document whose pass failed gets no sum: the failure says what the pass could not
// do instead.
class CBatchPassCommand : public CBatchCommand {
 public:
  CBatchPassCommand(const char* title);
  int InitDefaultParams() override;
  void DescribeParams(ASCab params, ASCab description) override;
  int ShowParamsDialog(ASCab* params) override;
  int DoWork(AVCommand cmd, PDDoc doc, ASCab params, ASProgressMonitor monitor) override;
  AVCommandStatus Cancel(AVCommand cmd, AVCommandStatus status) override;

 protected:
  // The pass on the document: true when it completed.
  virtual bool RunPass(CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab params,
                       CBatchPassCounts& counts) = 0;
};

#define QS_BATCH_COMMAND_CLASS(Class)                                               \
  class Class : public CBatchPassCommand {                                          \
   public:                                                                          \
    Class();                                                                        \
    static bool Register();                                                         \
    static void ReleaseInstance();                                                  \
                                                                                    \
   protected:                                                                       \
    bool RunPass(CRedactingSettings& settings, CAcrobatDoc& doc, ASConstCab params, \
                 CBatchPassCounts& counts) override;                                \
    QS_BATCH_COMMAND_EXTRA_##Class                                                  \
  };

#define QS_BATCH_COMMAND_EXTRA_CBatchRedactCommand
#define QS_BATCH_COMMAND_EXTRA_CBatchMarkupAllImagesCommand
#define QS_BATCH_COMMAND_EXTRA_CBatchMarkupAllTextCommand
#define QS_BATCH_COMMAND_EXTRA_CBatchMarkupFromDictionaryCommand
#define QS_BATCH_COMMAND_EXTRA_CBatchMarkupTextPatterns
#define QS_BATCH_COMMAND_EXTRA_CBatchRemoveAllAnnotsCommand
#define QS_BATCH_COMMAND_EXTRA_CBatchConvertToImageCommand
#define QS_BATCH_COMMAND_EXTRA_CBatchRemoveAllAttachments \
 public:                                                  \
  int ShowParamsDialog(ASCab* params) override;
#define QS_BATCH_COMMAND_EXTRA_CBatchMarkupByTemplateCommand \
 public:                                                     \
  bool ValidateParams(ASCab params) override;                \
  int DoWork(AVCommand cmd, PDDoc doc, ASCab params, ASProgressMonitor monitor) override;

QS_BATCH_COMMAND_CLASS(CBatchRedactCommand)
QS_BATCH_COMMAND_CLASS(CBatchMarkupAllImagesCommand)
QS_BATCH_COMMAND_CLASS(CBatchMarkupAllTextCommand)
QS_BATCH_COMMAND_CLASS(CBatchMarkupByTemplateCommand)
QS_BATCH_COMMAND_CLASS(CBatchMarkupFromDictionaryCommand)
QS_BATCH_COMMAND_CLASS(CBatchMarkupTextPatterns)
QS_BATCH_COMMAND_CLASS(CBatchRemoveAllAnnotsCommand)
QS_BATCH_COMMAND_CLASS(CBatchRemoveAllAttachments)
QS_BATCH_COMMAND_CLASS(CBatchConvertToImageCommand)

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
