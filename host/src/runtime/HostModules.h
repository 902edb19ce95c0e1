#pragma once
// The host's loadable modules: what pulls in large libraries that only some commands need
// (page drawing, system-font subsetting, the JPEG 2000, JBIG2 and CCITT fax decoders) lives
// in shared modules of its own, loaded the first time it is used, so that a process that
// never uses it never maps those libraries. A module is found beside the host's binary or
// in its "../lib" (platform/Modules.h) and gives the host one table of plain functions
// whose first field is the table's size in the module's build. Nothing thrown crosses the
// boundary: a module reports a failure as a host error code and a text.

#include <string>

#include "runtime/HostImpl.h"

namespace qs::host {

// The address of `symbol` (the module's table function) in module `file`, loaded for the
// process's life; null when the module cannot be loaded or lacks it, with the reason
// (dlerror's text) in `error`.
void* ModuleSymbol(const char* file, const char* symbol, std::string& error);

// The table of module `file`, from its table function `symbol`, loaded once (thread-safe)
// and checked for the size of this build's `Table`; raises kASErrInternal "`what` cannot be
// loaded: <why>" when it cannot be had. `kind` names the module in that reason.
template <typename Table>
const Table& ModuleTable(const char* file, const char* symbol, const char* what, const char* kind) {
  static std::string error;
  static const Table* const table = [&]() -> const Table* {
    using TableProc = const Table* (*)();
    const auto entry = reinterpret_cast<TableProc>(ModuleSymbol(file, symbol, error));
    if (entry == nullptr) return nullptr;
    const Table* loaded = entry();
    if (loaded != nullptr && loaded->size == sizeof(Table)) return loaded;
    error = std::string(file) + ": not " + kind + " of this build";
    return nullptr;
  }();
  if (table == nullptr) Raise(kASErrInternal, std::string(what) + " cannot be loaded: " + error);
  return *table;
}

}  // namespace qs::host
