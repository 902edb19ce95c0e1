#pragma once
// The plug-in's entry and its answers to the host handshake.

#include <host/HostCalls.h>

// Set once during the handshake, read-only afterwards (the extension identifier, which the
// other folders use too, is kept beside the table pointers in host/HostCalls.h).
extern void* gHostMainWindow;  // the host's main window (null: the host has no windows)
extern void* gPlugInInstance;  // the plug-in's module handle

// The handshake version the plug-in speaks (2.0).
constexpr ASUns32 kPlugInHandshakeVersion = 0x20000;
// The extension name under which the plug-in registers.
constexpr const char* kExtensionName = "KRVN:Quillshade";

extern "C" __attribute__((visibility("default"))) ASBool PlugInMain(ASUns32 appHandshakeVersion,
                                                                    ASUns32* handshakeVersion,
                                                                    PISetupProc* setupProc,
                                                                    void* windowsData);

ASBool ImportHostTables(ASUns32 handshakeVersion, PISetupData* setupData);
bool ImportHostTable(const char* name, ASVersion minimumVersion, ASVersion* version, HFT* table);
ASBool OnHandshake(ASUns32 handshakeVersion, PIHandshakeData* handshakeData);
ASAtom GetExtensionNameAtom();
ASBool OnExportHFTs();
ASBool OnImportReplaceAndRegister();

// Init and unload.
ASBool OnPluginInit();
ASBool OnPluginUnload();
