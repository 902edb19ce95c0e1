#include <testsupport/PlugInFixture.h>

#include <shell/PlugInMain.h>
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

}  // namespace qs::test
