// Init and unload: the host calls init once after the handshake and unload once at quit.
#include <common/PageRangeSelection.h>
#include <doctoolkit/InsertPosition.h>
#include <shell/PlugInMain.h>

ASBool OnPluginInit() {
  // The common page-range code reads page expressions through the document toolkit.
  SetPageExpressionResolver(&ParseHostDocInsertPosition);
  return true;
}

ASBool OnPluginUnload() {
  SetPageExpressionResolver(nullptr);
  return true;
}
