#pragma once
// Loads plug-ins and drives their handshake: PlugInMain, the set-up procedure and the
// handshake callback at load; export, import-and-register and init for all plug-ins, one
// phase after the other; unload at quit.

#include <memory>
#include <string>
#include <vector>

#include <host/HostTables.h>

namespace qs::host {

struct PlugIn {
  std::string path;        // the file, or the name given to an in-process plug-in
  void* module = nullptr;  // dlopen handle; null in process
  ExtensionRec* extension = nullptr;
  std::string error;  // why loading or the handshake failed; empty when it did not
  ASUns32 answeredHandshakeVersion = 0;
  bool setupSucceeded = false;
  bool handshakeSucceeded = false;
  bool exported = false;
  bool imported = false;
  bool initialized = false;
  bool unloaded = false;
  std::string extensionName;
  PIHandshakeData procedures{};

  bool Loaded() const { return handshakeSucceeded; }
};

// Work a family to the right of this one does when the host quits, before the plug-ins are
// unloaded (the batch framework terminates its command handlers). Installed once each.
using QuitHook = void (*)();
void AddQuitHook(QuitHook hook);
// Work a family to the right does once every plug-in's init ran (the viewer tells plug-ins
// that the application finished initialising), and once the plug-ins' unload procedures ran,
// before their modules are closed (the viewer forgets every procedure of theirs).
void AddInitializedHook(QuitHook hook);
void AddUnloadedHook(QuitHook hook);

class PlugInHost {
 public:
  PlugInHost() = default;
  ~PlugInHost();
  PlugInHost(const PlugInHost&) = delete;
  PlugInHost& operator=(const PlugInHost&) = delete;

  // The handshake version the host offers (2.0 by default).
  void SetHandshakeVersion(ASUns32 version) { handshakeVersion_ = version; }
  // The host's main window handed to the plug-ins at their handshake (null: the host has no
  // windows, as qshost).
  void SetMainWindow(void* window) { mainWindow_ = window; }

  // Loads every plug-in file (".api") of the folder in name order. Raises
  // kASErrFileNotFound when the folder does not exist or holds no plug-in.
  void LoadFolder(const std::string& folder);
  // Loads one plug-in file; a failure is recorded in the result's `error`.
  PlugIn& LoadFile(const std::string& path);
  // Runs the handshake of a plug-in linked into this program.
  PlugIn& LoadInProcess(const std::string& name, PlugInMainProc plugInMain, void* module = nullptr);

  // Export, import-and-register and init, phase by phase over the loaded plug-ins.
  void InitPlugIns();
  // Unload of every initialised plug-in, then the modules are closed. Runs at most once.
  void Quit();

  const std::vector<std::unique_ptr<PlugIn>>& PlugIns() const { return plugIns_; }

 private:
  void Handshake(PlugIn& plugIn, PlugInMainProc plugInMain);

  ASUns32 handshakeVersion_ = kHandshakeV0200;
  void* mainWindow_ = nullptr;
  std::vector<std::unique_ptr<PlugIn>> plugIns_;
  bool quit_ = false;
};

}  // namespace qs::host
