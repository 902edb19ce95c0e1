// Loads the Unicode module (see platform/UnicodeModule.h) beside libqsplatform.
#include <platform/UnicodeModule.h>

#include <dlfcn.h>

#include <algorithm>
#include <vector>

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

namespace {

// The levels the bidirectional algorithm gives the units of a paragraph; empty when the
// module cannot be loaded or the text is empty or too long.
std::vector<std::uint8_t> ParagraphLevels(std::u16string_view text) {
  std::string error;
  const UnicodeTable* unicode = LoadUnicodeModule(error);
  if (unicode == nullptr || text.empty() || text.size() >= 0x7FFFFFFF) return {};
  std::vector<std::uint8_t> levels(text.size());
  std::int32_t status = 0;
  unicode->bidiLevels(text.data(), static_cast<std::int32_t>(text.size()), levels.data(), &status);
  if (UnicodeFailed(status)) return {};
  return levels;
}

}  // namespace

bool IsRightToLeftParagraph(std::u16string_view text) {
  // Every unit of a right-to-left paragraph has a level of one or more (its left-to-right
  // runs two); a left-to-right paragraph with a strong character has one at level 0.
  const std::vector<std::uint8_t> levels = ParagraphLevels(text);
  return !levels.empty() && *std::min_element(levels.begin(), levels.end()) > 0;
}

std::u16string KeepParagraphDirection(std::u16string_view line, bool rightToLeft) {
  if (!rightToLeft || IsRightToLeftParagraph(line)) return std::u16string(line);
  const std::vector<std::uint8_t> levels = ParagraphLevels(line);
  if (std::none_of(levels.begin(), levels.end(), [](std::uint8_t l) { return (l & 1) != 0; }))
    return std::u16string(line);
  std::u16string out(line);
  out.insert(std::min(out.find_first_not_of(u' '), out.size()), 1, u'\u200F');
  return out;
}

}  // namespace qs::platform
