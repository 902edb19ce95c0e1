#include <testsupport/PlugInFixture.h>

#include <hostimpl/PlugInHost.h>
#include <shell/PlugInMain.h>

namespace qs::test {

void EnsurePlugInLoaded() {
  static qs::host::PlugInHost* host = [] {
    auto* plugInHost = new qs::host::PlugInHost;  // lives until the program ends
    const qs::host::PlugIn& plugIn = plugInHost->LoadInProcess("Quillshade (in process)", &PlugInMain);
    if (!plugIn.Loaded()) ADD_FAILURE() << "handshake failed: " << plugIn.error;
    plugInHost->InitPlugIns();
    return plugInHost;
  }();
  (void)host;
}

}  // namespace qs::test
