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

std::u16string NormalizedText(UnicodeForm form, std::u16string_view text) {
  std::string error;
  const UnicodeTable* unicode = LoadUnicodeModule(error);
  if (unicode == nullptr || text.empty()) return std::u16string(text);
  std::u16string out(text.size() * 4 + 8, u'\0');
  std::int32_t status = 0;
  std::int32_t n = unicode->normalize(form, text.data(), static_cast<std::int32_t>(text.size()),
                                      out.data(), static_cast<std::int32_t>(out.size()), &status);
  if (status == kUnicodeBufferOverflow && n > 0) {
    out.assign(static_cast<size_t>(n), u'\0');
    status = 0;
    n = unicode->normalize(form, text.data(), static_cast<std::int32_t>(text.size()), out.data(),
                           static_cast<std::int32_t>(out.size()), &status);
  }
  if (UnicodeFailed(status) || n < 0) return std::u16string(text);
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace qs::platform
