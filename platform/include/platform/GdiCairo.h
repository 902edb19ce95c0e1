#pragma once
// The host's way into a device context: a cairo context drawing on the selected bitmap,
// clipped to the context's clip. For the host's renderer only (the plug-in never sees
// cairo): these are defined in the device-context module (libqsgdi.so), which a binary that
// includes this header links.

#include <platform/Export.h>
#include <platform/Gdi.h>

using cairo_t = struct _cairo;

namespace qs::platform {

// A new cairo context on the bitmap selected into `dc` (device pixels, the clip applied),
// or null when the context has no bitmap. Give it back with EndCairoDrawing, which brings
// the bitmap's bits up to date and destroys the cairo context.
QS_PLATFORM_API cairo_t* BeginCairoDrawing(HDC dc);
QS_PLATFORM_API void EndCairoDrawing(HDC dc, cairo_t* cr);

}  // namespace qs::platform
