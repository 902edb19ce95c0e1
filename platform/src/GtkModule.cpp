// Loads the GTK view module (see platform/GtkModule.h) beside libqsplatform.
#include <platform/GtkModule.h>

#include <dlfcn.h>

#include <atomic>

#include <platform/FontconfigExit.h>
#include <platform/Modules.h>

namespace qs::platform {
namespace {

// Stays null until LoadGtkModule has succeeded, so LoadedGtkModule can report the module without
// causing a load.
std::atomic<const GtkViewTable*> gLoadedTable{nullptr};

struct Loaded {
  const GtkViewTable* table = nullptr;
  std::string error;
};

Loaded Load() {
  Loaded loaded;
  void* module = LoadModuleBeside(reinterpret_cast<const void*>(&LoadGtkModule), QS_GTK_MODULE_FILE,
                                  loaded.error);
  if (module == nullptr) return loaded;
  // GTK is never unloaded, and its fonts outlive the process's own clean-up.
  KeepFontconfigAtExit();
  const auto entry = reinterpret_cast<QsGtkModuleTableProc>(dlsym(module, QS_GTK_MODULE_ENTRY));
  const GtkViewTable* table = entry != nullptr ? entry() : nullptr;
  // The size the module reports must equal the size compiled in here; otherwise the two sides
  // would disagree about where the table's members lie.
  if (table == nullptr || table->size != sizeof(GtkViewTable)) {
    loaded.error = QS_GTK_MODULE_FILE ": not a GTK view module of this build";
    return loaded;
  }
  loaded.table = table;
  return loaded;
}

}  // namespace

const GtkViewTable* LoadGtkModule(std::string& error) {
  // Runs once, even when several threads call at the same moment. A failed load is not tried
  // again: later calls hand back the stored error.
  static const Loaded loaded = Load();
  if (loaded.table == nullptr) error = loaded.error;
  gLoadedTable = loaded.table;
  return loaded.table;
}

const GtkViewTable* LoadedGtkModule() { return gLoadedTable; }

}  // namespace qs::platform
