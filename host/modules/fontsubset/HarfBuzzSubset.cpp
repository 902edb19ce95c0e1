// The font subset module (see pdedit/FontSubsetModule.h): a face subset by HarfBuzz, and
// runs of text shaped by it.
#include <hb-subset.h>
#include <hb.h>

#include <cstdint>
#include <cstdio>
#include <new>

#include <host/HostError.h>

#include "pdedit/FontSubsetModule.h"

namespace {

using qs::host::content::FontSubsetOutcome;
using qs::host::content::FontSubsetTable;

// Fills the outcome that the caller reads after a failed call. The message is cut to the size of
// its array. `format` may hold one %s at most; `name` is passed even for a text without one, where
// printf ignores it.
void Fail(FontSubsetOutcome* outcome, ASErrorCode error, const char* format, const char* name) {
  outcome->error = error;
  std::snprintf(outcome->message, sizeof outcome->message, format, name);
}

// On success `take` is called once, before the return, and the outcome stays as reset; on failure
// `take` is not called. The bytes it gets are freed right after, so it must copy what it keeps.
void Subset(const char* font, std::size_t fontSize, unsigned index, const std::uint32_t* glyphs,
            std::size_t glyphCount, const std::uint32_t* codePoints, std::size_t codePointCount,
            const char* name, void (*take)(void* user, const char* bytes, std::size_t size),
            void* user, FontSubsetOutcome* outcome) {
  *outcome = FontSubsetOutcome{};
  // A read-only blob points into `font` without copying it. The face holds its own reference, so
  // ours can be dropped as soon as the face is made.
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
  // Glyph 0 is .notdef, kept even when the caller does not list it.
  hb_set_add(glyphSet, 0);
  for (std::size_t k = 0; k < glyphCount; ++k) hb_set_add(glyphSet, glyphs[k]);
  hb_set_t* unicodes = hb_subset_input_unicode_set(input);
  for (std::size_t k = 0; k < codePointCount; ++k) hb_set_add(unicodes, codePoints[k]);
  // Glyphs keep their numbers: glyph 40 is still 40 in the subset, so text already written with
  // the font's glyph ids stays valid.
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
  // An empty result reaches `take` as an empty string of size 0, not as a null pointer.
  take(user, bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
  hb_blob_destroy(out);
  hb_face_destroy(subset);
}

}  // namespace

// Each shaping call rewrites the one buffer, so a shaper serves one call at a time.
struct QsFontShaper {
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  hb_buffer_t* buffer = nullptr;
};

namespace {

void CloseShaper(QsFontShaper* shaper) {
  if (shaper == nullptr) return;
  hb_buffer_destroy(shaper->buffer);
  hb_font_destroy(shaper->font);
  hb_face_destroy(shaper->face);
  delete shaper;
}

QsFontShaper* OpenShaper(const char* font, std::size_t fontSize, unsigned index) {
  auto* shaper = new (std::nothrow) QsFontShaper;
  if (shaper == nullptr) return nullptr;
  // Nothing is copied here either: `font` must stay in memory until CloseShaper.
  hb_blob_t* blob = hb_blob_create(font, static_cast<unsigned>(fontSize), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  shaper->face = hb_face_create(blob, index);
  hb_blob_destroy(blob);
  shaper->font = hb_font_create(shaper->face);
  shaper->buffer = hb_buffer_create();
  // HarfBuzz returns inert empty objects rather than null on failure, so bad font data shows up as
  // a face without glyphs.
  if (hb_face_get_glyph_count(shaper->face) == 0 ||
      !hb_buffer_allocation_successful(shaper->buffer)) {
    CloseShaper(shaper);
    return nullptr;
  }
  return shaper;
}

// Returns the number of glyphs, or SIZE_MAX on failure. When that number exceeds `capacity`,
// nothing is written, and the caller can call again with larger arrays.
std::size_t Shape(QsFontShaper* shaper, const char16_t* text, std::size_t length, std::size_t start,
                  std::size_t count, int rightToLeft, std::uint32_t* glyphs,
                  std::uint32_t* clusters, std::size_t capacity) {
  // Testing `start` first keeps `length - start` from wrapping: with length 10 and start 4, count
  // may be 6 at most. HarfBuzz takes the length as an int, hence the upper limit.
  if (shaper == nullptr || start > length || count > length - start || length > INT32_MAX)
    return SIZE_MAX;
  hb_buffer_t* buffer = shaper->buffer;
  hb_buffer_reset(buffer);
  hb_buffer_set_direction(buffer, rightToLeft != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  static_assert(sizeof(char16_t) == sizeof(uint16_t));
  // The whole text is passed so that letters next to the run still influence its joining. Clusters
  // therefore count from the start of `text`, not from `start`.
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text), static_cast<int>(length),
                      static_cast<unsigned>(start), static_cast<int>(count));
  // Fills in only what is unset, here script and language; the direction set above stays.
  hb_buffer_guess_segment_properties(buffer);
  // Each character keeps a cluster of its own where its glyph is its own (a mark apart from
  // its letter): only ligatures and decompositions share one.
  hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
  hb_shape(shaper->font, buffer, nullptr, 0);
  if (!hb_buffer_allocation_successful(buffer)) return SIZE_MAX;
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
  if (n <= capacity) {
    for (unsigned k = 0; k < n; ++k) {
      // After shaping, `codepoint` holds a glyph id and no longer a character.
      glyphs[k] = info[k].codepoint;
      clusters[k] = info[k].cluster;
    }
  }
  return n;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const FontSubsetTable* QsFontSubsetModuleTable() {
  static const FontSubsetTable table{sizeof(FontSubsetTable), &Subset, &OpenShaper, &CloseShaper,
                                     &Shape};
  return &table;
}
