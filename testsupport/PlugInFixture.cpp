#include <testsupport/PlugInFixture.h>

#include <shell/PlugInMain.h>
#include "runtime/ExtensionManager.h"
#include "runtime/PlugInHost.h"

namespace qs::test {

void EnsurePlugInLoaded() {
  // Loaded once; the host quits (and the plug-in unloads) when the program ends.
  static qs::host::PlugInHost host;
  static const bool loaded = [] {
    const qs::host::PlugIn& plugIn = host.LoadInProcess("Quillshade (in process)", &PlugInMain);
    host.InitPlugIns();
    return plugIn.initialized;
  }();
  ASSERT_TRUE(loaded) << "the plug-in's handshake or init failed: "
                      << host.PlugIns().front()->error;
}

OwnPlugInHost::OwnPlugInHost() = default;
OwnPlugInHost::~OwnPlugInHost() { Quit(); }

bool OwnPlugInHost::Load(std::string& error) {
  Quit();
  // The plug-in's tables start empty, as in a freshly loaded module.
#define QS_CLEAR_TABLE(table, version) \
  g##table##HFT = nullptr;             \
  g##table##Version = 0;
  QS_HOST_TABLE_LIST(QS_CLEAR_TABLE)
#undef QS_CLEAR_TABLE
  host_ = std::make_unique<qs::host::PlugInHost>();
  const qs::host::PlugIn& plugIn = host_->LoadInProcess("Quillshade", &PlugInMain);
  host_->InitPlugIns();
  error = plugIn.error;
  return plugIn.initialized;
}

void OwnPlugInHost::Quit() {
  if (host_ == nullptr) return;
  host_.reset();
  qs::host::ExtensionManager::Instance().ResetTables();
}

}  // namespace qs::test
