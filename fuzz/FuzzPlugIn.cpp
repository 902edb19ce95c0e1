#include "FuzzPlugIn.h"

#include <shell/PlugInMain.h>

#include "FuzzSupport.h"
#include "runtime/PlugInHost.h"

namespace qs::fuzz {

void EnsurePlugIn() {
  // The per-user folders are the temporary folder's before the plug-in reads them.
  TempFolder();
  static qs::host::PlugInHost host;
  static const bool loaded = [] {
    const qs::host::PlugIn& plugIn = host.LoadInProcess("Quillshade (in process)", &PlugInMain);
    host.InitPlugIns();
    return plugIn.initialized;
  }();
  if (!loaded) Broken("the plug-in's handshake or init failed: " + host.PlugIns().front()->error);
}

}  // namespace qs::fuzz
