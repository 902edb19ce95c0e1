#include "GdiText.h"

#include <platform/FontconfigExit.h>

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <mutex>
#include <set>
#include <string>

namespace qs::gdi {
namespace {

std::mutex& TextLock() {
  static auto* lock = new std::mutex;  // outlives the exit handler
  return *lock;
}

// The module's own font map, whoever else (GTK) keeps a map of its own. It goes back at
// exit, with the faces and patterns it holds, before fontconfig shuts down.
PangoFontMap* gFontMap = nullptr;

void ReleaseFontMap() {
  std::lock_guard<std::mutex> hold(TextLock());
  if (gFontMap == nullptr) return;
  pango_fc_font_map_shutdown(PANGO_FC_FONT_MAP(gFontMap));
  g_object_unref(gFontMap);
  gFontMap = nullptr;
}

PangoFontMap* FontMap() {
  if (gFontMap == nullptr) {
    gFontMap = pango_cairo_font_map_new();
    qs::platform::ReleaseBeforeFontconfigExit(&ReleaseFontMap);
  }
  return gFontMap;
}

PangoFontDescription* Description(const TextFace& face, double size) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description,
                                    face.family.empty() ? "Sans" : face.family.c_str());
  pango_font_description_set_weight(description,
                                    face.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description,
                                   face.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
  return description;
}

// Pango sorts the faces of a set (for a description and a language) in a thread of its own,
// and the sort holds fontconfig's caches until it ends. Each set is waited for the first
// time it is used (by asking for its second face), so that no sort still goes on when
// fontconfig shuts down at exit.
void AwaitFallbacks(PangoContext* context, const PangoFontDescription* description,
                    PangoLanguage* language) {
  static auto* awaited = new std::set<std::string>;  // outlives the exit handlers
  char* name = pango_font_description_to_string(description);
  const std::string key =
      std::string(name) + "|" + (language != nullptr ? pango_language_to_string(language) : "");
  g_free(name);
  if (!awaited->insert(key).second) return;
  PangoFontset* fontset = pango_context_load_fontset(context, description, language);
  if (fontset == nullptr) return;
  int seen = 0;
  pango_fontset_foreach(
      fontset,
      [](PangoFontset*, PangoFont*, gpointer data) -> gboolean {
        return ++*static_cast<int*>(data) >= 2;
      },
      &seen);
  g_object_unref(fontset);
}

// Every set the layout's runs took their faces from.
void AwaitLayoutFallbacks(PangoContext* context, const PangoFontDescription* description,
                          PangoLayout* layout) {
  AwaitFallbacks(context, description, nullptr);
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter))
      AwaitFallbacks(context, description, run->item->analysis.language);
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
}

}  // namespace

TextBox LayOutText(cairo_t* cr, const TextFace& face, const std::string& utf8, bool draw) {
  std::lock_guard<std::mutex> hold(TextLock());
  PangoContext* context = pango_font_map_create_context(FontMap());
  pango_cairo_update_context(cr, context);
  double size = face.size > 0 ? face.size : 16;
  if (face.cellHeight) {
    // The em size whose ascent and descent together make the cell's height.
    PangoFontDescription* probe = Description(face, size);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, probe, nullptr);
    AwaitFallbacks(context, probe, nullptr);
    const double cell = static_cast<double>(pango_font_metrics_get_ascent(metrics) +
                                            pango_font_metrics_get_descent(metrics)) /
                        PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    pango_font_description_free(probe);
    if (cell > 0) size = size * size / cell;
  }
  PangoFontDescription* description = Description(face, size);
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, description);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  AwaitLayoutFallbacks(context, description, layout);
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  TextBox box{static_cast<double>(logical.width) / PANGO_SCALE,
              static_cast<double>(logical.height) / PANGO_SCALE};
  if (draw) pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  pango_font_description_free(description);
  g_object_unref(context);
  return box;
}

}  // namespace qs::gdi
