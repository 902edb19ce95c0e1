// A plug-in for the tests of qshost's batch command: it registers one batch command, "Stamp
// Subject", that appends "[stamped]" to each document's subject and reports a note, so the
// command line's runs, outputs and summaries can be checked without the redaction passes.
#include <cstring>
#include <string>

#include <host/HostCalls.h>

namespace {

ExtensionID gProbeExtension = nullptr;
AVCommandHandlerRec gHandler{};

AVCommandStatus StampWork(AVCommand cmd) {
  PDDoc doc = AVCommandGetPDDoc(cmd);
  if (doc == nullptr) return kAVCommandInError;
  char buffer[512] = {};
  const ASInt32 n = PDDocGetInfo(doc, "Subject", buffer, sizeof buffer - 1);
  std::string subject(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  subject += "[stamped]";
  PDDocSetInfo(doc, "Subject", subject.c_str(), static_cast<ASInt32>(subject.size()));
  if (AVCommandReportProc report = AVCommandGetReportProc(cmd)) {
    const std::string note = "pages " + std::to_string(PDDocGetNumPages(doc));
    ASText text = ASTextFromEncoded(note.c_str(), ASScriptToHostEncoding(kASRomanScript));
    report(kASReportNote, 0, text, nullptr, nullptr, cmd);
    ASTextDestroy(text);
  }
  return kAVCommandDone;
}

void StampProps(AVCommand, ASCab props) {
  const bool all = ASCabNumEntries(props) == 0;
  if (all || ASCabKnown(props, "Title"))
    ASCabPutText(props, "Title",
                 ASTextFromEncoded("Stamp Subject", ASScriptToHostEncoding(kASRomanScript)));
}

template <auto& Table>
void Import(const char* name, ASVersion version) {
  Table = reinterpret_cast<std::remove_reference_t<decltype(Table)>>(
      ASExtensionMgrGetHFT(ASAtomFromString(name), version));
}

ASBool ProbeInit() {
  gHandler.size = sizeof gHandler;
  gHandler.Work =
      reinterpret_cast<decltype(gHandler.Work)>(ASCallbackCreateProto(gProbeExtension, &StampWork));
  gHandler.GetProps = reinterpret_cast<decltype(gHandler.GetProps)>(
      ASCallbackCreateProto(gProbeExtension, &StampProps));
  AVAppRegisterCommandHandler(ASAtomFromString("QS_Probe_StampCommand"), &gHandler);
  return true;
}

ASBool ProbeHandshake(ASUns32, PIHandshakeData* data) {
  data->extensionName = ASAtomFromString("QS:BatchProbe");
  data->initCallback = ASCallbackCreateProto(gProbeExtension, &ProbeInit);
  return true;
}

ASBool ProbeSetup(ASUns32, PISetupData* data) {
  gProbeExtension = data->extensionID;
  gCoreHFT = data->coreHFT;
  Import<gAcroViewHFT>("AcroView", 0x60000);
  Import<gPDModelHFT>("PDModel", 0x60000);
  Import<gASExtraHFT>("ASExtra", 0x60000);
  data->handshakeCallback = ASCallbackCreateProto(gProbeExtension, &ProbeHandshake);
  return gAcroViewHFT != nullptr && gPDModelHFT != nullptr && gASExtraHFT != nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ASBool PlugInMain(ASUns32,
                                                                    ASUns32* handshakeVersion,
                                                                    PISetupProc* setupProc, void*) {
  *handshakeVersion = kHandshakeV0200;
  *setupProc = &ProbeSetup;
  return true;
}
