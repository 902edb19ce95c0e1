/*
 * Turns a path or a CSS name into a GDK cursor, looking first in a process-wide table keyed by the
 * spec string and filling that table on a miss.
 */
#include "GtkPictures.h"

#include <map>
#include <string>

namespace qs::gtkview {

GdkCursor* CursorFor(const char* spec) {
  if (spec == nullptr || spec[0] == '\0') return nullptr;
  static std::map<std::string, GdkCursor*> made;  // GTK keeps cursors until the end
  const auto found = made.find(spec);
  if (found != made.end()) return found->second;
  GdkCursor* cursor = nullptr;
  if (spec[0] == '/') {
    GError* error = nullptr;
    GdkTexture* texture = gdk_texture_new_from_filename(spec, &error);
    if (texture != nullptr) {
      // Where the picture cannot be shown the pointer is still a crosshair.
      GdkCursor* fallback = gdk_cursor_new_from_name("crosshair", nullptr);
      cursor = gdk_cursor_new_from_texture(texture, gdk_texture_get_width(texture) / 2,
                                           gdk_texture_get_height(texture) / 2, fallback);
      if (fallback != nullptr) g_object_unref(fallback);
      g_object_unref(texture);
    }
    if (error != nullptr) g_error_free(error);
  } else {
    cursor = gdk_cursor_new_from_name(spec, nullptr);
  }
  // A failed load is stored too, as null, so an unreadable picture is tried once and its spec
  // gives null from then on.
  made[spec] = cursor;
  return cursor;
}

}  // namespace qs::gtkview
