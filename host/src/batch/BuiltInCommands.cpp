// The host's own batch commands: document scripts ("JavaScript"), the comment summary
// ("Summarize"), file size reduction ("ReduceFileSize"), Bates numbers in a header or footer
// ("BatesCmd") and text watermarks ("WaterBackCmd"). Each works on the document of its
// inputs with the parameters it was given; none has a dialog.
#include <string>

#include <platform/Unicode.h>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "as/Files.h"
#include "batch/Commands.h"
#include "batch/PageStamps.h"
#include "cos/CosImpl.h"
#include "pd/PDImpl.h"

namespace qs::host::batch {
namespace {

ASCab Params(AVCommand cmd) { return impl::AVCommandGetCab(cmd, "Params", false); }

// A text parameter as UTF-8; empty when missing. A narrow string is taken as it is.
std::string TextParam(ASConstCab params, const char* key) {
  if (params == nullptr) return {};
  switch (impl::ASCabGetType(params, key)) {
    case kASValueText:
      return platform::Utf16ToUtf8(impl::ASTextGetUnicode(impl::ASCabGetText(params, key)));
    case kASValueString:
      return impl::ASCabGetString(params, key);
    default:
      return {};
  }
}

AVCommandStatus RunScript(AVCommand cmd) {
  const std::string script = TextParam(Params(cmd), "ScriptCode");
  impl::AFExecuteThisScript(cmd->doc, script.c_str(), nullptr);
  return kAVCommandDone;
}

AVCommandStatus Summarize(AVCommand cmd) {
  ASConstCab params = Params(cmd);
  std::string output;
  ASInt32 first = -1, last = -1;
  if (params != nullptr) {
    if (impl::ASCabGetType(params, "OutputPath") == kASValueCabinet) {
      ASPathName path = impl::ASCabGetPathNameCopy(params, "OutputPath", nullptr);
      if (path != nullptr) output = path->path;
      impl::ASFileSysReleasePath(nullptr, path);
    } else {
      output = TextParam(params, "OutputPath");
    }
    first = impl::ASCabGetInt(params, "StartPage", -1);
    last = impl::ASCabGetInt(params, "EndPage", -1);
  }
  impl::AVDocSummarizeAnnots(cmd->doc, output.c_str(), first, last, nullptr);
  return kAVCommandDone;
}

// Drops the resources no page content uses and has the document written compactly.
AVCommandStatus ReduceFileSize(AVCommand cmd) {
  PDDocRec& doc = pd::Doc(cmd->doc, "ReduceFileSize");
  QPDFPageDocumentHelper(*doc.cos->qpdf).removeUnreferencedResources();
  doc.compact = true;
  cos::MarkChanged(*doc.cos);
  return kAVCommandDone;
}

AVCommandStatus Bates(AVCommand cmd) {
  StampBatesNumbers(pd::Doc(cmd->doc, "BatesCmd"), Params(cmd));
  return kAVCommandDone;
}

AVCommandStatus Watermark(AVCommand cmd) {
  ASConstCab params = Params(cmd);
  ASConstCab settings =
      params != nullptr && impl::ASCabGetType(params, "WaterBackCmd") == kASValueCabinet
          ? impl::ASCabGetCab(params, "WaterBackCmd")
          : params;
  StampWatermark(pd::Doc(cmd->doc, "WaterBackCmd"), settings);
  return kAVCommandDone;
}

AVCommandHandlerRec MakeHandler(AVCommandStatus (*work)(AVCommand)) {
  AVCommandHandlerRec handler{};
  handler.size = sizeof handler;
  handler.Work = work;
  return handler;
}

}  // namespace

AVCommandHandler BuiltInHandler(ASAtom name) {
  static AVCommandHandlerRec script = MakeHandler(&RunScript);
  static AVCommandHandlerRec summarize = MakeHandler(&Summarize);
  static AVCommandHandlerRec reduce = MakeHandler(&ReduceFileSize);
  static AVCommandHandlerRec bates = MakeHandler(&Bates);
  static AVCommandHandlerRec watermark = MakeHandler(&Watermark);
  const char* text = impl::ASAtomGetString(name);
  if (text == nullptr) return nullptr;
  const std::string n = text;
  if (n == "JavaScript") return &script;
  if (n == "Summarize") return &summarize;
  if (n == "ReduceFileSize") return &reduce;
  if (n == "BatesCmd") return &bates;
  if (n == "WaterBackCmd") return &watermark;
  return nullptr;
}

}  // namespace qs::host::batch
