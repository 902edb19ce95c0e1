/*
 * Takes plug-ins from a file or a linked-in entry point through handshake, three start-up phases
 * and unload, with one record per plug-in whose flags tell how far it came. A start-up step runs
 * only for plug-ins that passed the step before, so a failed one stays listed with its error while
 * the others go on. Plug-in procedures are called through one wrapper that turns exceptions into a
 * false result and a text. Loading comes before the phases; quitting, which the destructor also
 * does, unloads the plug-ins and closes their modules.
 */
#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "runtime/ExtensionManager.h"
#include "runtime/HostImpl.h"
#include "runtime/PlugInHost.h"

namespace qs::host {
namespace {

// Declared ahead because InitPlugIns uses them before their definitions.
std::vector<QuitHook>& InitializedHooks();
void RunHooks(const std::vector<QuitHook>& hooks);

// Calls a plug-in procedure; a host error or any exception escaping it counts as false.
bool CallPlugIn(PlugIn& plugIn, const char* what, const std::function<ASBool()>& call) {
  try {
    return call() != 0;
  } catch (const HostError& e) {
    char text[256];
    impl::ASGetErrorString(e.Code(), text, sizeof text);
    plugIn.error = std::string(what) + " raised: " + text;
  } catch (const std::exception& e) {
    plugIn.error = std::string(what) + " failed: " + e.what();
  } catch (...) {
    plugIn.error = std::string(what) + " failed";
  }
  return false;
}

// The caller must name the type the procedure really has, since the cast checks nothing.
template <typename Proc>
Proc As(ASCallback callback) {
  return reinterpret_cast<Proc>(callback);
}

}  // namespace

PlugInHost::~PlugInHost() { Quit(); }

void PlugInHost::LoadFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    Raise(kASErrFileNotFound, "plug-in folder \"" + folder + "\" does not exist");
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == kPlugInExtension) files.push_back(entry.path().string());
  if (ec) Raise(kASErrFileRead, "plug-in folder \"" + folder + "\": " + ec.message());
  if (files.empty()) Raise(kASErrFileNotFound, "no plug-in (*.api) in \"" + folder + "\"");
  // Directory order is unspecified; sorting fixes the load order, and with it the order within
  // each later phase.
  std::sort(files.begin(), files.end());
  // A file that fails to load keeps the reason in its own record, and the rest are still tried.
  for (const std::string& file : files) LoadFile(file);
}

PlugIn& PlugInHost::LoadFile(const std::string& path) {
  auto owned = std::make_unique<PlugIn>();
  PlugIn& plugIn = *owned;
  // Listed before anything can fail, so a failed plug-in stays visible with its error. The list
  // holds pointers, so the returned reference survives the list's growth.
  plugIns_.push_back(std::move(owned));
  plugIn.path = path;

  dlerror();
  // RTLD_NOW makes an unresolved symbol fail here rather than in a later call; RTLD_LOCAL keeps
  // one plug-in's symbols from being used to resolve another's.
  plugIn.module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (plugIn.module == nullptr) {
    const char* why = dlerror();
    plugIn.error = "cannot load: " + std::string(why != nullptr ? why : "unknown reason");
    return plugIn;
  }
  auto plugInMain = reinterpret_cast<PlugInMainProc>(dlsym(plugIn.module, kPlugInMainSymbol));
  if (plugInMain == nullptr) {
    // The module stays open with its handle in the record until Quit closes it.
    plugIn.error = std::string("not a plug-in: it has no ") + kPlugInMainSymbol;
    return plugIn;
  }
  Handshake(plugIn, plugInMain);
  return plugIn;
}

PlugIn& PlugInHost::LoadInProcess(const std::string& name, PlugInMainProc plugInMain,
                                  void* module) {
  auto owned = std::make_unique<PlugIn>();
  PlugIn& plugIn = *owned;
  plugIns_.push_back(std::move(owned));
  plugIn.path = name;
  Handshake(plugIn, plugInMain);
  plugIn.module = nullptr;
  (void)module;
  return plugIn;
}

// Three exchanges in a row: PlugInMain hands back the set-up procedure, set-up hands back the
// handshake callback, and that one fills in the procedures for the later phases. A break in the
// chain leaves handshakeSucceeded false, which makes InitPlugIns pass the plug-in over.
void PlugInHost::Handshake(PlugIn& plugIn, PlugInMainProc plugInMain) {
  ExtensionManager& manager = ExtensionManager::Instance();
  plugIn.extension = manager.NewExtension(plugIn.path);
  // Set while the plug-in's code runs; each return below has to clear it again.
  manager.SetCurrentExtension(plugIn.extension);

  PIWinData winData{mainWindow_, plugIn.module};
  PISetupProc setup = nullptr;
  ASUns32 answered = 0;
  const bool mainAnswered = CallPlugIn(plugIn, "PlugInMain", [&] {
    return plugInMain(handshakeVersion_, &answered, &setup, &winData);
  });
  plugIn.answeredHandshakeVersion = answered;
  if (!mainAnswered || setup == nullptr) {
    // A reason already left by CallPlugIn says more than this general one, so it is kept.
    if (plugIn.error.empty()) plugIn.error = "PlugInMain refused the handshake";
    manager.SetCurrentExtension(nullptr);
    return;
  }

  PISetupData setupData{sizeof(PISetupData), kHandshakeV0200, plugIn.extension, manager.Core(),
                        nullptr};
  plugIn.setupSucceeded = CallPlugIn(plugIn, "set-up", [&] { return setup(answered, &setupData); });
  // A set-up that returns true but names no handshake callback counts as failed too.
  if (!plugIn.setupSucceeded || setupData.handshakeCallback == nullptr) {
    plugIn.setupSucceeded = false;
    if (plugIn.error.empty()) plugIn.error = "the set-up procedure failed";
    manager.SetCurrentExtension(nullptr);
    return;
  }

  PIHandshakeData& data = plugIn.procedures;
  // Procedures start out null, so one the plug-in leaves unset reads as nothing to do in that
  // phase.
  data = PIHandshakeData{
      sizeof(PIHandshakeData), answered, ASAtomNull, nullptr, nullptr, nullptr, nullptr};
  auto handshake = As<PIHandshakeProc>(setupData.handshakeCallback);
  plugIn.handshakeSucceeded =
      CallPlugIn(plugIn, "handshake", [&] { return handshake(answered, &data); });
  if (plugIn.handshakeSucceeded && data.extensionName != ASAtomNull)
    plugIn.extensionName = impl::ASAtomGetString(data.extensionName);
  if (!plugIn.handshakeSucceeded && plugIn.error.empty()) plugIn.error = "the handshake failed";
  manager.SetCurrentExtension(nullptr);
}

// Each phase ends for all plug-ins before the next begins, so exports are done before the first
// import. It reads the flag the phase before wrote: if export fails, exported is false, and
// imported and initialized stay false as well.
void PlugInHost::InitPlugIns() {
  ExtensionManager& manager = ExtensionManager::Instance();
  const auto phase = [&](const char* what, ASCallback PIHandshakeData::*procedure,
                         bool PlugIn::*ready, bool PlugIn::*done) {
    for (auto& plugIn : plugIns_) {
      if (!((*plugIn).*ready)) continue;
      ASCallback callback = plugIn->procedures.*procedure;
      manager.SetCurrentExtension(plugIn->extension);
      // A plug-in that names no procedure for a phase has nothing to do in it.
      (*plugIn).*done = callback == nullptr ||
                        CallPlugIn(*plugIn, what, [&] { return As<PIInitProc>(callback)(); });
      if (!((*plugIn).*done) && plugIn->error.empty())
        plugIn->error = std::string(what) + " failed";
      manager.SetCurrentExtension(nullptr);
    }
  };
  phase("export", &PIHandshakeData::exportHFTsCallback, &PlugIn::handshakeSucceeded,
        &PlugIn::exported);
  phase("import and register", &PIHandshakeData::importReplaceAndRegisterCallback,
        &PlugIn::exported, &PlugIn::imported);
  phase("init", &PIHandshakeData::initCallback, &PlugIn::imported, &PlugIn::initialized);
  // Runs even when some plug-ins failed on the way.
  RunHooks(InitializedHooks());
}

namespace {
// Never destroyed: a host that is itself a static object quits at exit, after statics made
// later than it are gone.
std::vector<QuitHook>& QuitHooks() {
  static auto* hooks = new std::vector<QuitHook>;
  return *hooks;
}
std::vector<QuitHook>& InitializedHooks() {
  static auto* hooks = new std::vector<QuitHook>;
  return *hooks;
}
std::vector<QuitHook>& UnloadedHooks() {
  static auto* hooks = new std::vector<QuitHook>;
  return *hooks;
}
void AddHook(std::vector<QuitHook>& hooks, QuitHook hook) {
  if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}
void RunHooks(const std::vector<QuitHook>& hooks) {
  // A hook may install another (a copy is walked).
  for (QuitHook hook : std::vector<QuitHook>(hooks)) hook();
}
}  // namespace

void AddQuitHook(QuitHook hook) { AddHook(QuitHooks(), hook); }
void AddInitializedHook(QuitHook hook) { AddHook(InitializedHooks(), hook); }
void AddUnloadedHook(QuitHook hook) { AddHook(UnloadedHooks(), hook); }

void PlugInHost::Quit() {
  if (quit_) return;
  // Set before any work, so a nested call, or the destructor after an explicit Quit, returns at
  // once.
  quit_ = true;
  for (QuitHook hook : QuitHooks()) hook();
  for (auto& plugIn : plugIns_) {
    // Only a plug-in whose init succeeded gets its unload call; the loop below still closes the
    // modules of the others.
    if (plugIn->initialized && plugIn->procedures.unloadCallback != nullptr)
      plugIn->unloaded = CallPlugIn(
          *plugIn, "unload", [&] { return As<PIUnloadProc>(plugIn->procedures.unloadCallback)(); });
  }
  // Must come before dlclose: the plug-ins' code is still mapped here, while afterwards a kept
  // pointer to one of their procedures would dangle.
  RunHooks(UnloadedHooks());
  for (auto& plugIn : plugIns_) {
    if (plugIn->module != nullptr) dlclose(plugIn->module);
    plugIn->module = nullptr;
    if (plugIn->extension != nullptr)
      ExtensionManager::Instance().DestroyExtension(plugIn->extension);
    plugIn->extension = nullptr;
  }
}

}  // namespace qs::host
