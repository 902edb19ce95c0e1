/*
 * Finds a function in a loadable module and returns its address, or null with the reason as text.
 */
#include "runtime/HostModules.h"

#include <dlfcn.h>

#include <platform/Modules.h>

namespace qs::host {

void* ModuleSymbol(const char* file, const char* symbol, std::string& error) {
  void* module =
      qs::platform::LoadModuleBeside(reinterpret_cast<const void*>(&ModuleSymbol), file, error);
  if (module == nullptr) return nullptr;
  // Drops any older error, so the text read after a failed lookup belongs to this one.
  dlerror();
  void* address = dlsym(module, symbol);
  if (address == nullptr) {
    const char* why = dlerror();
    error = why != nullptr ? why : std::string(file) + ": " + symbol + " is missing";
  }
  return address;
}

}  // namespace qs::host
