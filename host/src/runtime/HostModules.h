#pragma once
// The host's loadable modules: what pulls in large libraries that only some commands need
// (page drawing, system-font subsetting, the JPEG 2000, JBIG2 and CCITT fax decoders) lives
// in shared modules of its own, loaded the first time it is used, so that a process that
// never uses it never maps those libraries. A module is found beside the host's binary or
// in its "../lib" (platform/Modules.h) and gives the host one table of plain functions
// whose first field is the table's size in the module's build. Nothing thrown crosses the
// boundary: a module reports a failure as a host error code and a text.

#include <string>

namespace qs::host {

// The address of `symbol` (the module's table function) in module `file`, loaded for the
// process's life; null when the module cannot be loaded or lacks it, with the reason
// (dlerror's text) in `error`.
void* ModuleSymbol(const char* file, const char* symbol, std::string& error);

}  // namespace qs::host
