// The batch commands' way to the document passes. A pass that is not in this build raises
// a host error that names it, so a sequence that asks for it fails and writes nothing.
#include <shell/BatchPasses.h>

#include <docmodel/AcrobatDoc.h>
#include <engine/ContentConversion.h>
#include <engine/DocumentRedaction.h>
#include <engine/MarkupAllText.h>
#include <engine/MarkupDictionaryWords.h>
#include <engine/MarkupTextPatterns.h>
#include <engine/RedactingLog.h>
#include <host/HostError.h>

namespace {

[[noreturn]] void NotBuilt(const char* pass) {
  throw HostError(kASErrUnsupported, CString(pass) + " is not built yet");
}

// The pass's counts for the run's summary, and the HTML log it appended to (beside the
// document the pass read, when it wrote one).
bool Counted(bool result, CRedactingSettings& settings, CAcrobatDoc& doc,
             CBatchPassCounts& counts) {
  const CRedactingLog& log = settings.Log;
  counts.MarksAdded += log.AnnotationsAdded;
  counts.CharactersRedacted += log.CharactersRedacted;
  counts.ImagesRedacted += log.ImagesRedacted;
  counts.AnnotationsRedacted += log.FormFieldsDeleted + log.AnnotationsDeleted;
  if (settings.SaveLogFile) {
    CString path;
    doc.GetFilePath(path);
    if (!path.empty()) counts.LogFile = CRedactingLog::LogPathFor(path);
  }
  return result;
}

}  // namespace

bool BatchRedactDocument(CRedactingSettings& settings, CAcrobatDoc& doc, CBatchPassCounts& counts) {
  return Counted(RedactDocument(settings, doc), settings, doc, counts);
}

bool BatchMarkupDictionaryWords(CRedactingSettings& settings, CAcrobatDoc& doc, bool text,
                                bool images, CBatchPassCounts& counts) {
  return Counted(MarkupDictionaryWords(settings, doc, text, images), settings, doc, counts);
}

bool BatchMarkupAllText(CRedactingSettings& settings, CAcrobatDoc& doc, CBatchPassCounts& counts) {
  return Counted(MarkupAllText(settings, doc), settings, doc, counts);
}

bool BatchMarkupTextPatterns(CRedactingSettings& settings, CAcrobatDoc& doc,
                             CBatchPassCounts& counts) {
  return Counted(MarkupTextPatterns(settings, doc), settings, doc, counts);
}

bool BatchRemoveAnnotations(CRedactingSettings&, CAcrobatDoc&, CBatchPassCounts&) {
  NotBuilt("RemoveAnnotations");
}

bool BatchRemoveFileAttachments(CRedactingSettings&, CAcrobatDoc&, CBatchPassCounts&) {
  NotBuilt("RemoveFileAttachments");
}

bool BatchConvertContentToImage(CRedactingSettings& settings, CAcrobatDoc& doc,
                                CBatchPassCounts& counts) {
  return Counted(ConvertContentToImage(settings, doc), settings, doc, counts);
}

bool BatchReadMarkupTemplateInfo(const CString&) { NotBuilt("ReadMarkupTemplateInfo"); }

bool BatchApplyMarkupTemplate(CRedactingSettings&, CAcrobatDoc&, const CString&,
                              CBatchPassCounts&) {
  NotBuilt("ApplyMarkupTemplate");
}
