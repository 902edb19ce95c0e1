#pragma once
// Subsetting system fonts for embedding goes through HarfBuzz, in a module of its own,
// libqsfontsubset.so (runtime/HostModules.h), loaded the first time a font is embedded:
// a process that embeds no system font never maps HarfBuzz and what it pulls in.

#include <cstddef>
#include <cstdint>

#include <host/HostTypes.h>

namespace qs::host::content {

struct FontSubsetOutcome {
  ASErrorCode error = 0;  // 0: made
  char message[512] = {};
};

struct FontSubsetTable {
  std::uint32_t size;  // sizeof(FontSubsetTable) of the module's build
  // Subsets face `index` of the font program `font` (`fontSize` bytes) to glyph 0, the
  // `glyphCount` glyph ids `glyphs` and the `codePointCount` Unicode code points
  // `codePoints`, keeping every glyph's id, and hands the subset's program to
  // `take(user, bytes, size)` once (the bytes live only during that call). `name` is the
  // face's name for messages. `take` must not throw.
  void (*subset)(const char* font, std::size_t fontSize, unsigned index,
                 const std::uint32_t* glyphs, std::size_t glyphCount,
                 const std::uint32_t* codePoints, std::size_t codePointCount, const char* name,
                 void (*take)(void* user, const char* bytes, std::size_t size), void* user,
                 FontSubsetOutcome* outcome);
};

}  // namespace qs::host::content

#define QS_FONTSUBSET_MODULE_FILE "libqsfontsubset.so"
#define QS_FONTSUBSET_MODULE_ENTRY "QsFontSubsetModuleTable"
extern "C" using QsFontSubsetModuleTableProc = const qs::host::content::FontSubsetTable * (*)();
