// Init and unload: the host calls init once after the handshake and unload once at quit.
#include <shell/PlugInMain.h>

ASBool OnPluginInit() { return true; }

ASBool OnPluginUnload() { return true; }
