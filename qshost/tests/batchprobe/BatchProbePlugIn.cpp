// A plug-in for the tests of qshost's batch command: it registers one batch command, "Stamp
// Subject", that appends "[stamped]" to each document's subject and reports a note, so the
// command line's runs, outputs and summaries can be checked without the redaction passes.
//
// With QS_PROBE_INTERRUPT set, the command works through 100 progress steps of 30 ms first,
// and on a document whose file name starts with "interrupt" it is interrupted at the start
// of its work, as the variable says:
//   self                  SIGINT to its own process
//   parent                SIGINT to its parent (a worker's, the command line's main process)
//   twice-while-writing   opens its output (QS_PROBE_OUTPUT_FOLDER/NAME) for writing through
//                         the host, then SIGINT twice to its own process
//   killed-while-writing  the same, then SIGKILL to its own process
// With QS_PROBE_FAULT set, the command fails on a document whose file name starts with
// "fault" as the variable says: "abort" ends the process (SIGABRT), "oom" runs out of memory
// (std::bad_alloc, as an allocation the system refuses).
// With QS_PROBE_FAIL_INIT set, the plug-in's init fails. With QS_PROBE_STAMP_PROCESS set, the
// stamp names the process that ran the command ("[stamped by 1234]").
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <host/HostCalls.h>

namespace batch_probe_plug_in_test {

ExtensionID gProbeExtension = nullptr;
AVCommandHandlerRec gHandler{};

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The file name of the document's file.
std::string FileName(PDDoc doc) {
  ASPathName path = ASFileAcquirePathName(PDDocGetFile(doc));
  char* text = ASFileSysDisplayStringFromPath(nullptr, path);
  ASFileSysReleasePath(nullptr, path);
  std::string name = text;
  ASfree(text);
  return name.substr(name.find_last_of('/') + 1);
}

// Opens the document's output for writing, as the host's save would, and leaves it open.
void StartWritingOutput(PDDoc doc) {
  const std::string output = Env("QS_PROBE_OUTPUT_FOLDER") + "/" + FileName(doc);
  ASPathName path =
      ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"), output.c_str(), nullptr);
  ASFile file = nullptr;
  ASFileSysOpenFile(nullptr, path, kASFileModeWrite | kASFileModeCreate, &file);
  ASFileSysReleasePath(nullptr, path);
}

void Interrupt(AVCommand cmd, PDDoc doc) {
  const std::string mode = Env("QS_PROBE_INTERRUPT");
  if (mode.empty()) return;
  if (FileName(doc).rfind("interrupt", 0) == 0) {
    if (mode == "self") {
      kill(getpid(), SIGINT);
    } else if (mode == "parent") {
      kill(getppid(), SIGINT);
    } else if (mode == "twice-while-writing" || mode == "killed-while-writing") {
      StartWritingOutput(doc);
      for (int i = 0; i < 2; ++i) kill(getpid(), mode[0] == 't' ? SIGINT : SIGKILL);
    }
  }
  ASProgressMonitor monitor = AVCommandGetProgressMonitor(cmd);
  for (int step = 1; step <= 100; ++step) {
    usleep(30000);
    if (monitor != nullptr && monitor->setCurrValue != nullptr) monitor->setCurrValue(step, cmd);
  }
}

void Fault(PDDoc doc) {
  const std::string mode = Env("QS_PROBE_FAULT");
  if (mode.empty() || FileName(doc).rfind("fault", 0) != 0) return;
  if (mode == "abort") std::abort();
  if (mode == "oom") throw std::bad_alloc();
}

AVCommandStatus StampWork(AVCommand cmd) {
  PDDoc doc = AVCommandGetPDDoc(cmd);
  if (doc == nullptr) return kAVCommandInError;
  Interrupt(cmd, doc);
  Fault(doc);
  char buffer[512] = {};
  const ASInt32 n = PDDocGetInfo(doc, "Subject", buffer, sizeof buffer - 1);
  std::string subject(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  subject += Env("QS_PROBE_STAMP_PROCESS").empty()
                 ? std::string("[stamped]")
                 : "[stamped by " + std::to_string(getpid()) + "]";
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
  if (!Env("QS_PROBE_FAIL_INIT").empty()) return false;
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
  Import<gAcroSupportHFT>("AcroSupport", 0x60000);
  data->handshakeCallback = ASCallbackCreateProto(gProbeExtension, &ProbeHandshake);
  return gAcroViewHFT != nullptr && gPDModelHFT != nullptr && gASExtraHFT != nullptr &&
         gAcroSupportHFT != nullptr;
}

extern "C" __attribute__((visibility("default"))) ASBool PlugInMain(ASUns32,
                                                                    ASUns32* handshakeVersion,
                                                                    PISetupProc* setupProc, void*) {
  *handshakeVersion = kHandshakeV0200;
  *setupProc = &ProbeSetup;
  return true;
}

}  // namespace batch_probe_plug_in_test
