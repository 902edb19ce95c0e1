// A minimal plug-in for qshost's tests: it checks that host errors cross the boundary between
// the host and a plug-in module both ways. Its init catches an error the host raises and
// answers whether it saw the right code; its unload raises an error for the host to catch.
#include <host/HostCalls.h>

namespace probe_plug_in_test {

ASBool ProbeInit() {
  try {
    ASAtomGetString(0xFFF0);  // no such atom: the host raises
  } catch (const HostError& e) {
    return e.Code() == kASErrBadParameter && ASGetExceptionErrorCode() == kASErrBadParameter;
  }
  return false;
}

ASBool ProbeUnload() {
  ASRaise(kASErrGeneral);
  return true;
}

ExtensionID gProbeExtension = nullptr;

ASBool ProbeHandshake(ASUns32, PIHandshakeData* data) {
  data->extensionName = ASAtomFromString("QS:Probe");
  data->initCallback = ASCallbackCreateProto(gProbeExtension, &ProbeInit);
  data->unloadCallback = ASCallbackCreateProto(gProbeExtension, &ProbeUnload);
  return true;
}

ASBool ProbeSetup(ASUns32, PISetupData* data) {
  gProbeExtension = data->extensionID;
  gCoreHFT = data->coreHFT;
  data->handshakeCallback = ASCallbackCreateProto(gProbeExtension, &ProbeHandshake);
  return true;
}

extern "C" __attribute__((visibility("default"))) ASBool PlugInMain(ASUns32,
                                                                    ASUns32* handshakeVersion,
                                                                    PISetupProc* setupProc, void*) {
  *handshakeVersion = kHandshakeV0200;
  *setupProc = &ProbeSetup;
  return true;
}

}  // namespace probe_plug_in_test
