// Loads the Unicode module (see platform/UnicodeModule.h) beside libqsplatform.
#include <platform/UnicodeModule.h>

#include <dlfcn.h>

#include <platform/Modules.h>

namespace qs::platform {
namespace {

struct Loaded {
  const UnicodeTable* table = nullptr;
  std::string error;
};

Loaded Load() {
  Loaded loaded;
  void* module = LoadModuleBeside(reinterpret_cast<const void*>(&LoadUnicodeModule),
                                  QS_UNICODE_MODULE_FILE, loaded.error);
  if (module == nullptr) return loaded;
  // The module stays loaded for the process's life: its converters are handed out.
  const auto entry =
      reinterpret_cast<QsUnicodeModuleTableProc>(dlsym(module, QS_UNICODE_MODULE_ENTRY));
  const UnicodeTable* table = entry != nullptr ? entry() : nullptr;
  if (table == nullptr || table->size != sizeof(UnicodeTable)) {
    loaded.error = QS_UNICODE_MODULE_FILE ": not a Unicode module of this build";
    return loaded;
  }
  loaded.table = table;
  return loaded;
}

}  // namespace

const UnicodeTable* LoadUnicodeModule(std::string& error) {
  static const Loaded loaded = Load();  // once, thread-safe
  if (loaded.table == nullptr) error = loaded.error;
  return loaded.table;
}

}  // namespace qs::platform
