#pragma once
// Pictures by name: the toolbar and menu icons, dialog pictures and pointer shapes are SVG
// files in a folder beside libqsplatform ("icons", or "../share/quillshade/icons" from
// there), one file a picture named after its resource number or its name ("3037.svg",
// "hand.svg"). The build copies resources/icons there.
//
// A picture handle stands for such a file. It is an opaque token, not a device-context
// bitmap: only the screen's view draws it (by its file); passing it to a drawing call
// (SelectObject, GetObject, DeleteObject) is an error.

#include <string>
#include <vector>

#include <platform/Export.h>
#include <platform/Gdi.h>
#include <platform/Window.h>

namespace qs::platform {

// The absolute path of the picture's file, or empty when there is none. `name` is a plain
// name (letters, digits, '-' and '_'): anything else names no picture.
QS_PLATFORM_API std::string ImageFile(const std::string& name);
// The handle of the picture of that name, the same for the process's life; null when it
// has no file.
QS_PLATFORM_API HBITMAP ImageHandle(const std::string& name);
// The handle of the picture of that name drawn as a square icon of `size` pixels a side, the
// same for the process's life for each name and size; null when the picture has no file or
// the size is not from 1 to kLargestIconSize.
inline constexpr int kLargestIconSize = 256;
QS_PLATFORM_API HICON IconHandle(const std::string& name, int size);
// The file behind a handle ImageHandle or IconHandle gave; empty for any other pointer
// (which is compared, never read).
QS_PLATFORM_API std::string ImageFileOf(const void* handle);
// The side in pixels of an icon IconHandle gave; 0 for any other pointer (a bitmap's handle
// is drawn at the size of the place that shows it).
QS_PLATFORM_API int IconSizeOf(const void* handle);
// The names of every picture there is, sorted.
QS_PLATFORM_API std::vector<std::string> ImageNames();

}  // namespace qs::platform
