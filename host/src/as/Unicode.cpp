/*
 * Loads the Unicode module's function table on demand and shares it with all callers.
 */
#include "as/Unicode.h"

#include <string>

#include "runtime/HostImpl.h"

namespace qs::host {

const platform::UnicodeTable& Unicode() {
  // Static like the table: a null result is kept, so later calls raise again with this first
  // reason.
  static std::string error;
  static const platform::UnicodeTable* const table = platform::LoadUnicodeModule(error);
  if (table == nullptr) Raise(kASErrInternal, "the Unicode module cannot be loaded: " + error);
  return *table;
}

}  // namespace qs::host
