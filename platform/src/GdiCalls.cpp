// The device-context calls of platform/Gdi.h, forwarded to the device-context module
// (libqsgdi.so) loaded the first time one of them is made, so that a process that never
// draws never maps cairo and what it needs.
#include <dlfcn.h>

#include <platform/Modules.h>

#include "GdiTable.h"

namespace {

using qs::platform::GdiTable;

const GdiTable* LoadTable() {
  std::string error;
  void* module = qs::platform::LoadModuleBeside(reinterpret_cast<const void*>(&LoadTable),
                                                QS_GDI_MODULE_FILE, error);
  if (module == nullptr) return nullptr;
  // The module stays loaded for the process's life: its objects are handed out.
  const auto entry = reinterpret_cast<QsGdiModuleTableProc>(dlsym(module, QS_GDI_MODULE_ENTRY));
  const GdiTable* table = entry != nullptr ? entry() : nullptr;
  if (table == nullptr || table->size != sizeof(GdiTable)) return nullptr;
  return table;
}

const GdiTable* Table() {
  static const GdiTable* const table = LoadTable();  // once, thread-safe
  return table;
}

}  // namespace

#define QS_GDI_FORWARD(result, name, params, args, failure) \
  result name params {                                      \
    const GdiTable* table = Table();                        \
    if (table == nullptr) return failure;                   \
    return table->name args;                                \
  }
QS_GDI_CALLS(QS_GDI_FORWARD)
#undef QS_GDI_FORWARD
