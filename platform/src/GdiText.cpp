#include "GdiText.h"

#include <platform/FontconfigExit.h>

#include <pango/pangocairo.h>

#include <cmath>
#include <mutex>

namespace qs::gdi {
namespace {

std::mutex& TextLock() {
  static auto* lock = new std::mutex;  // outlives the exit handler
  return *lock;
}

// The module's own font map, whoever else (GTK) keeps a map of its own. Pango matches
// fonts in threads of its own, which may still hold fontconfig's caches at exit: once it
// is in use, fontconfig is left alone at exit (its caches stay reachable).
PangoFontMap* gFontMap = nullptr;

PangoFontMap* FontMap() {
  if (gFontMap == nullptr) {
    qs::platform::KeepFontconfigAtExit();
    gFontMap = pango_cairo_font_map_new();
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
