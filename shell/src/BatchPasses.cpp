// The batch commands' way to the document passes. A pass that is not in this build raises
// a host error that names it, so a sequence that asks for it fails and writes nothing.
#include <shell/BatchPasses.h>

#include <host/HostError.h>

namespace {

[[noreturn]] void NotBuilt(const char* pass) {
  throw HostError(kASErrUnsupported, CString(pass) + " is not built yet");
}

}  // namespace

bool BatchRedactDocument(CRedactingSettings&, CAcrobatDoc&, CBatchPassCounts&) {
  NotBuilt("RedactDocument");
}

bool BatchMarkupDictionaryWords(CRedactingSettings&, CAcrobatDoc&, bool, bool, CBatchPassCounts&) {
  NotBuilt("MarkupDictionaryWords");
}

bool BatchMarkupAllText(CRedactingSettings&, CAcrobatDoc&, CBatchPassCounts&) {
  NotBuilt("MarkupAllText");
}

bool BatchMarkupTextPatterns(CRedactingSettings&, CAcrobatDoc&, CBatchPassCounts&) {
  NotBuilt("MarkupTextPatterns");
}

bool BatchRemoveAnnotations(CRedactingSettings&, CAcrobatDoc&, CBatchPassCounts&) {
  NotBuilt("RemoveAnnotations");
}

bool BatchRemoveFileAttachments(CRedactingSettings&, CAcrobatDoc&, CBatchPassCounts&) {
  NotBuilt("RemoveFileAttachments");
}

bool BatchConvertContentToImage(CRedactingSettings&, CAcrobatDoc&, CBatchPassCounts&) {
  NotBuilt("ConvertContentToImage");
}

bool BatchReadMarkupTemplateInfo(const CString&) { NotBuilt("ReadMarkupTemplateInfo"); }

bool BatchApplyMarkupTemplate(CRedactingSettings&, CAcrobatDoc&, const CString&,
                              CBatchPassCounts&) {
  NotBuilt("ApplyMarkupTemplate");
}
