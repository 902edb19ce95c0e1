// The batch commands' way to the document passes.
#include <shell/BatchPasses.h>

#include <algorithm>

#include <docmodel/AcrobatDoc.h>
#include <engine/ContentConversion.h>
#include <engine/DocumentCleanup.h>
#include <engine/DocumentRedaction.h>
#include <engine/MarkupAllText.h>
#include <engine/MarkupDictionaryWords.h>
#include <engine/MarkupTemplate.h>
#include <engine/MarkupTextPatterns.h>
#include <engine/RedactingLog.h>

namespace {

// The pass's counts for the run's summary, and the HTML log it appended to (beside the
// document the pass read, when it wrote one) or why it could not.
bool Counted(bool result, CRedactingSettings& settings, CBatchPassCounts& counts) {
  const CRedactingLog& log = settings.Log;
  // The log counts each mark as two annotations, as the application's own summaries say
  // ("each redacting area consists of two annotations"); an image's mark is counted among
  // the images marked up.
  counts.MarksAdded += log.AnnotationsAdded / 2 + log.ImagesHighlighted;
  counts.CharactersRedacted += log.CharactersRedacted;
  counts.ImagesRedacted += log.ImagesRedacted;
  counts.AnnotationsRedacted += log.FormFieldsDeleted + log.AnnotationsDeleted;
  for (const CString& warning : log.GetWarnings())
    if (std::find(counts.Warnings.begin(), counts.Warnings.end(), warning) == counts.Warnings.end())
      counts.Warnings.push_back(warning);
  // The log the pass wrote, or why it could not; nothing when it tried none.
  if (!log.ReportFile().empty()) {
    counts.LogFile = log.ReportFile();
    counts.LogProblem.clear();
  } else if (!log.ReportProblem().empty()) {
    counts.LogFile.clear();
    counts.LogProblem = log.ReportProblem();
  }
  return result;
}

}  // namespace

bool BatchRedactDocument(CRedactingSettings& settings, CAcrobatDoc& doc, CBatchPassCounts& counts) {
  return Counted(RedactDocument(settings, doc), settings, counts);
}

bool BatchMarkupDictionaryWords(CRedactingSettings& settings, CAcrobatDoc& doc, bool text,
                                bool images, CBatchPassCounts& counts) {
  return Counted(MarkupDictionaryWords(settings, doc, text, images), settings, counts);
}

bool BatchMarkupAllText(CRedactingSettings& settings, CAcrobatDoc& doc, CBatchPassCounts& counts) {
  return Counted(MarkupAllText(settings, doc), settings, counts);
}

bool BatchMarkupTextPatterns(CRedactingSettings& settings, CAcrobatDoc& doc,
                             CBatchPassCounts& counts) {
  return Counted(MarkupTextPatterns(settings, doc), settings, counts);
}

bool BatchRemoveAnnotations(CRedactingSettings& settings, CAcrobatDoc& doc,
                            CBatchPassCounts& counts) {
  return Counted(RemoveAnnotations(settings, doc), settings, counts);
}

bool BatchRemoveFileAttachments(CRedactingSettings& settings, CAcrobatDoc& doc,
                                CBatchPassCounts& counts) {
  return Counted(RemoveFileAttachments(settings, doc), settings, counts);
}

bool BatchConvertContentToImage(CRedactingSettings& settings, CAcrobatDoc& doc,
                                CBatchPassCounts& counts) {
  return Counted(ConvertContentToImage(settings, doc), settings, counts);
}

bool BatchReadMarkupTemplateInfo(const CString& templatePath, CString& problem) {
  CMarkupTemplateInfo info;
  return ReadMarkupTemplateInfo(info, templatePath, problem);
}

// The template's own repeat, as its header gives it, places its pages.
bool BatchApplyMarkupTemplate(CRedactingSettings& settings, CAcrobatDoc& doc,
                              const CString& templatePath, CBatchPassCounts& counts) {
  CMarkupTemplateInfo info;
  CString problem;
  if (!ReadMarkupTemplateInfo(info, templatePath, problem)) {
    settings.LogFailure(problem);
    return false;
  }
  info.Path = templatePath;
  int marks = 0, pages = 0, templatePages = 0;
  const bool result = ApplyMarkupTemplate(settings, doc, info, marks, pages, templatePages);
  counts.MarksAdded += marks;
  return Counted(result, settings, counts);
}
