// The table calls of the script family: document scripts and the annotation summary.
#include <string>

#include "runtime/HostImpl.h"
#include "script/AnnotSummary.h"
#include "script/DocumentScript.h"

namespace qs::host::impl {
namespace {

// A null text means the caller wants no result: the string is dropped, but the script or summary
// that made it has already run, as arguments are evaluated before this call.
void SetText(ASText text, const std::string& utf8) {
  if (text != nullptr)
    ASTextSetUnicode(text, reinterpret_cast<const ASUTF16Val*>(utf8.c_str()), kUTF8);
}

}  // namespace

void AFExecuteThisScript(PDDoc doc, const char* script, ASText result) {
  PDDocRec& d = pd::Doc(doc, "AFExecuteThisScript");
  if (script == nullptr) Raise(kASErrBadParameter, "AFExecuteThisScript: no script");
  SetText(result, script::RunDocumentScript(d, script));
}

void AVDocSummarizeAnnots(PDDoc doc, const char* outputPath, ASInt32 startPage, ASInt32 endPage,
                          ASText writtenPath) {
  PDDocRec& d = pd::Doc(doc, "AVDocSummarizeAnnots");
  // A null outputPath goes on as an empty string, and the page range goes on as given.
  SetText(writtenPath,
          script::WriteAnnotSummary(d, outputPath ? outputPath : "", startPage, endPage));
}

}  // namespace qs::host::impl
