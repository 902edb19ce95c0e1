#pragma once
// Pointer shapes from the system's pictures (platform/ImageResources.h).

#include <gtk/gtk.h>

namespace qs::gtkview {

// The cursor for `spec`: the absolute path of an SVG picture (its middle the hot spot), or a
// CSS cursor name ("default", "crosshair", "wait"...). Kept for the process; null for an
// empty or null spec (the parent's cursor) and for a picture that cannot be read.
GdkCursor* CursorFor(const char* spec);

}  // namespace qs::gtkview
