#pragma once
// Subsetting system fonts for embedding, and shaping the right-to-left runs of new text in
// them, go through HarfBuzz, in a module of its own, libqsfontsubset.so
// (runtime/HostModules.h), loaded the first time a font is embedded or such a run drawn:
// a process that does neither never maps HarfBuzz and what it pulls in.

#include <cstddef>
#include <cstdint>

#include <host/HostTypes.h>

// A face opened for shaping by the module.
struct QsFontShaper;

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

  // A shaper over face `index` of the font program `font` (`fontSize` bytes, which must
  // outlive it); null when the face cannot be read or memory ran out.
  QsFontShaper* (*shaperOpen)(const char* font, std::size_t fontSize, unsigned index);
  void (*shaperClose)(QsFontShaper* shaper);
  // Shapes the `count` UTF-16 units of `text` from `start` (the `length` units around them
  // are their context, so letters join across the ends) as one run, right to left when
  // `rightToLeft`, with the font's default features. Writes up to `capacity` glyph ids and
  // their clusters (the index in `text` of the first unit of the characters each glyph
  // shows) in the order they are shown, left to right, and answers the number of glyphs
  // (more than `capacity`: call again with room for them); SIZE_MAX when shaping failed.
  std::size_t (*shape)(QsFontShaper* shaper, const char16_t* text, std::size_t length,
                       std::size_t start, std::size_t count, int rightToLeft, std::uint32_t* glyphs,
                       std::uint32_t* clusters, std::size_t capacity);
};

}  // namespace qs::host::content

#define QS_FONTSUBSET_MODULE_FILE "libqsfontsubset.so"
#define QS_FONTSUBSET_MODULE_ENTRY "QsFontSubsetModuleTable"
extern "C" using QsFontSubsetModuleTableProc = const qs::host::content::FontSubsetTable * (*)();
