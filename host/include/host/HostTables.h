#pragma once
// The records of the host function tables, generated from HostTableList.h, and the
// records of the plug-in handshake.

#include <host/HostError.h>
#include <host/HostTableList.h>
#include <host/HostTypes.h>

// The head of every table record: its name and the version the host offers it at.
struct HFTHeader {
  const char* name;
  ASVersion version;
  ASUns32 callCount;
};

#define QS_HFT_FIELD(T, raises, ret, name, params, args) ret(*name) params;
#define QS_HFT_COUNT(T, raises, ret, name, params, args) +1
#define QS_HFT_RECORD(table, version)                                                          \
  struct table##HFT {                                                                          \
    HFTHeader header;                                                                          \
    QS_CALLS_##table(QS_HFT_FIELD, table)                                                      \
  };                                                                                           \
  constexpr ASUns32 k##table##CallCount = 0 QS_CALLS_##table(QS_HFT_COUNT, table);             \
  constexpr ASVersion k##table##DefaultVersion = version;                                      \
  static_assert(sizeof(table##HFT) == sizeof(HFTHeader) + k##table##CallCount * sizeof(void*), \
                "table record has padding or a field of the wrong size");
QS_HOST_TABLE_LIST(QS_HFT_RECORD)
#undef QS_HFT_RECORD
#undef QS_HFT_COUNT
#undef QS_HFT_FIELD

// ---- The plug-in handshake ----

// The handshake version this host speaks (2.0).
constexpr ASUns32 kHandshakeV0200 = 0x20000;

// What the host hands to PlugInMain about its platform: on Linux the host's main window
// (null: the host has no windows) and the plug-in's module handle (its dlopen handle).
struct PIWinData {
  void* mainWindow;
  void* module;
};

// Given to the set-up procedure; the plug-in fills in the handshake callback.
struct PISetupData {
  ASUns32 size;     // sizeof(PISetupData)
  ASUns32 version;  // the record's own version: kHandshakeV0200
  ExtensionID extensionID;
  const CoreHFT* coreHFT;
  ASCallback handshakeCallback;
};

// Given to the handshake callback; the plug-in fills in its name and its procedures.
struct PIHandshakeData {
  ASUns32 size;
  ASUns32 handshakeVersion;
  ASAtom extensionName;
  ASCallback exportHFTsCallback;
  ASCallback importReplaceAndRegisterCallback;
  ASCallback initCallback;
  ASCallback unloadCallback;
};

using PISetupProc = ASBool (*)(ASUns32 handshakeVersion, PISetupData* data);
using PIHandshakeProc = ASBool (*)(ASUns32 handshakeVersion, PIHandshakeData* data);
using PIExportHFTsProc = ASBool (*)();
using PIImportReplaceAndRegisterProc = ASBool (*)();
using PIInitProc = ASBool (*)();
using PIUnloadProc = ASBool (*)();
using PlugInMainProc = ASBool (*)(ASUns32 appHandshakeVersion, ASUns32* handshakeVersion,
                                  PISetupProc* setupProc, void* windowsData);

// The name of the one symbol a plug-in exports.
constexpr const char* kPlugInMainSymbol = "PlugInMain";
// The file-name extension of plug-ins in the plug-in folder.
constexpr const char* kPlugInExtension = ".api";
