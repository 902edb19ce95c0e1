// The plug-in module. Its code lives in the folder libraries linked into it; the module
// exports only PlugInMain (see exports.map).
#include <shell/PlugInMain.h>

// Keeps the entry point in the module whatever the linker decides about the archives.
[[maybe_unused]] static const auto kEntry = &PlugInMain;
