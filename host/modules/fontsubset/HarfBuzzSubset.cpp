// The font subset module (see pdedit/FontSubsetModule.h): a face subset by HarfBuzz.
#include <hb-subset.h>
#include <hb.h>

#include <cstdio>

#include <host/HostError.h>

#include "pdedit/FontSubsetModule.h"

namespace {

using qs::host::content::FontSubsetOutcome;
using qs::host::content::FontSubsetTable;

void Fail(FontSubsetOutcome* outcome, ASErrorCode error, const char* format, const char* name) {
  outcome->error = error;
  std::snprintf(outcome->message, sizeof outcome->message, format, name);
}

void Subset(const char* font, std::size_t fontSize, unsigned index, const std::uint32_t* glyphs,
            std::size_t glyphCount, const std::uint32_t* codePoints, std::size_t codePointCount,
            const char* name, void (*take)(void* user, const char* bytes, std::size_t size),
            void* user, FontSubsetOutcome* outcome) {
  *outcome = FontSubsetOutcome{};
  hb_blob_t* blob = hb_blob_create(font, static_cast<unsigned>(fontSize), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, index);
  hb_blob_destroy(blob);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (input == nullptr) {
    hb_face_destroy(face);
    Fail(outcome, kASErrNoMemory, "the font subset cannot be made", name);
    return;
  }
  hb_set_t* glyphSet = hb_subset_input_glyph_set(input);
  hb_set_add(glyphSet, 0);
  for (std::size_t k = 0; k < glyphCount; ++k) hb_set_add(glyphSet, glyphs[k]);
  hb_set_t* unicodes = hb_subset_input_unicode_set(input);
  for (std::size_t k = 0; k < codePointCount; ++k) hb_set_add(unicodes, codePoints[k]);
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
  hb_face_t* subset = hb_subset_or_fail(face, input);
  hb_subset_input_destroy(input);
  hb_face_destroy(face);
  if (subset == nullptr) {
    Fail(outcome, kASErrUnsupported, "the face %s cannot be subset", name);
    return;
  }
  hb_blob_t* out = hb_face_reference_blob(subset);
  unsigned length = 0;
  const char* bytes = hb_blob_get_data(out, &length);
  take(user, bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
  hb_blob_destroy(out);
  hb_face_destroy(subset);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const FontSubsetTable* QsFontSubsetModuleTable() {
  static const FontSubsetTable table{sizeof(FontSubsetTable), &Subset};
  return &table;
}
