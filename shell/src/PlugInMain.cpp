// The plug-in entry: answers the host handshake, imports the host function tables at their
// minimum versions and names the extension with its procedures.
#include <type_traits>

#include <shell/PlugInMain.h>

void* gHostMainWindow = nullptr;
void* gPlugInInstance = nullptr;

namespace {

// Versions a table is asked for when the host cannot answer direct requests, newest first.
constexpr ASVersion kFallbackVersions[] = {0x50001, 0x50000, 0x40005, 0x40000,
                                           0x20003, 0x20002, 0x20001};
// Marks that the direct request gave no table, so the fallback versions are tried; it is turned
// into 0 before ImportHostTable returns.
constexpr ASVersion kNoVersion = 0xFFFFFFFF;

// Binds one pair of globals at compile time, so every instantiation has the same plain signature
// and its address fits TableImport::store.
template <auto& TablePointer, auto& TableVersion>
void StoreTable(HFT table, ASVersion version) {
  TablePointer = reinterpret_cast<std::remove_reference_t<decltype(TablePointer)>>(table);
  TableVersion = version;
}

struct TableImport {
  const char* name;
  ASVersion minimumVersion;
  bool optional;
  void (*store)(HFT table, ASVersion version);
};

// Builds the table name and both globals from one token: QS_IMPORT(Cos, 0x60000) asks for "Cos"
// and stores into gCosHFT and gCosVersion.
#define QS_IMPORT(name, minimum) \
  TableImport { #name, minimum, false, &StoreTable < g##name##HFT, g##name##Version> }

// Every table the plug-in needs, in the order they are imported; none is optional.
const TableImport kTableImports[] = {
    QS_IMPORT(Core, 0x50000),
    QS_IMPORT(Cos, 0x60000),
    QS_IMPORT(PDModel, 0x60000),
    QS_IMPORT(PDFEditWrite, 0x60000),
    QS_IMPORT(PDFEditRead, 0x60000),
    QS_IMPORT(PDSysFont, 0x40000),
    QS_IMPORT(PagePDEContent, 0x60000),
    QS_IMPORT(AcroView, 0x60000),
    QS_IMPORT(PDSWrite, 0x60000),
    QS_IMPORT(PDSRead, 0x60000),
    QS_IMPORT(Win, 0x50000),
    QS_IMPORT(ASExtra, 0x60000),
    QS_IMPORT(PDMetadata, 0x60000),
};
#undef QS_IMPORT

}  // namespace

// Answers with the lower of the two handshake versions. A host older than the plug-in is thus
// offered its own version, which ImportHostTables then refuses because it accepts
// kPlugInHandshakeVersion alone.
extern "C" ASBool PlugInMain(ASUns32 appHandshakeVersion, ASUns32* handshakeVersion,
                             PISetupProc* setupProc, void* windowsData) {
  if (const auto* winData = static_cast<const PIWinData*>(windowsData)) {
    gHostMainWindow = winData->mainWindow;
    gPlugInInstance = winData->module;
  }
  *handshakeVersion =
      appHandshakeVersion < kPlugInHandshakeVersion ? appHandshakeVersion : kPlugInHandshakeVersion;
  *setupProc = &ImportHostTables;
  return true;
}

ASBool ImportHostTables(ASUns32 handshakeVersion, PISetupData* setupData) {
  if (handshakeVersion != kPlugInHandshakeVersion || setupData == nullptr ||
      setupData->version != kPlugInHandshakeVersion)
    return false;

  // The ID and the core table must be set first: the atom and extension calls below go through the
  // core table, and the callbacks are made for this ID.
  gExtensionID = setupData->extensionID;
  gCoreHFT = setupData->coreHFT;
  gCoreVersion = kPlugInHandshakeVersion;

  // A host with a current "AcroSupport" answers direct requests for any table.
  if (HFT acroSupport = ASExtensionMgrGetHFT(ASAtomFromString("AcroSupport"), 0x60000)) {
    StoreTable<gAcroSupportHFT, gAcroSupportVersion>(acroSupport, 0x60000);
    // Replaces the requested version by the table's real one, which ImportHostTable tests before
    // it makes direct requests.
    gAcroSupportVersion = HFTGetVersion(acroSupport);
  }

  ASVersion version = 0;
  HFT table = nullptr;
  // No fallback version reaches 0x80000, so only a direct request can meet this minimum; a host
  // that can't meet it is refused here.
  if (!ImportHostTable("AcroSupport", 0x80000, &version, &table)) return false;
  StoreTable<gAcroSupportHFT, gAcroSupportVersion>(table, version);

  for (const TableImport& entry : kTableImports) {
    const bool obtained = ImportHostTable(entry.name, entry.minimumVersion, &version, &table);
    // Stored before the check, so a failed import leaves a null table with version 0 in the
    // globals.
    entry.store(table, version);
    if (!obtained && !entry.optional) return false;
  }

  setupData->handshakeCallback = ASCallbackCreateProto(gExtensionID, &OnHandshake);
  return true;
}

bool ImportHostTable(const char* name, ASVersion minimumVersion, ASVersion* version, HFT* table) {
  const ASAtom atom = ASAtomFromString(name);
  ASVersion obtained = kNoVersion;
  HFT found = nullptr;

  if (gAcroSupportVersion >= 0x60000) {
    found = ASExtensionMgrGetHFT(atom, minimumVersion);
    if (found != nullptr) obtained = HFTGetVersion(found);
  }
  if (obtained == kNoVersion) {
    obtained = 0;
    for (ASVersion candidate : kFallbackVersions) {
      // The list runs downwards, so the first candidate below the minimum ends the search. For
      // 0x50000 the loop tries 0x50001 and 0x50000 and stops at 0x40005; for 0x60000 it tries
      // none, and the version stays 0, which means failure.
      if (candidate < minimumVersion) break;
      found = ASExtensionMgrGetHFT(atom, candidate);
      if (found != nullptr) {
        obtained = candidate;
        break;
      }
    }
  }
  *version = obtained;
  *table = found;
  return obtained != 0;
}

ASBool OnHandshake(ASUns32 handshakeVersion, PIHandshakeData* handshakeData) {
  if (handshakeVersion != kPlugInHandshakeVersion || handshakeData == nullptr) return false;
  handshakeData->extensionName = GetExtensionNameAtom();
  handshakeData->exportHFTsCallback = ASCallbackCreateProto(gExtensionID, &OnExportHFTs);
  handshakeData->importReplaceAndRegisterCallback =
      ASCallbackCreateProto(gExtensionID, &OnImportReplaceAndRegister);
  handshakeData->initCallback = ASCallbackCreateProto(gExtensionID, &OnPluginInit);
  handshakeData->unloadCallback = ASCallbackCreateProto(gExtensionID, &OnPluginUnload);
  return true;
}

ASAtom GetExtensionNameAtom() { return ASAtomFromString(kExtensionName); }

ASBool OnExportHFTs() { return true; }

ASBool OnImportReplaceAndRegister() {
  // "Forms" comes from another plug-in, and plug-ins export their tables in the phase before this
  // one, so it can't be asked for together with the host tables. Without it the version is 0 and
  // the result false.
  HFT forms = ASExtensionMgrGetHFT(ASAtomFromString("Forms"), 0x10002);
  StoreTable<gFormsHFT, gFormsVersion>(forms, forms != nullptr ? HFTGetVersion(forms) : 0);
  return forms != nullptr;
}
