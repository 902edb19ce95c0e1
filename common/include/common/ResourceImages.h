#pragma once
// Bitmaps and icons by resource number, and the shell's file icons. The plug-in's bitmaps are
// the SVG pictures of resources/icons, one file a resource number, which the screen draws
// (platform/ImageResources.h); the desktop offers no system image list of file icons: those
// calls give their failure results, so a caller keeps its text-only path.

#include <platform/Strings.h>
#include <platform/Window.h>

using HIMAGELIST = struct HIMAGELIST__*;

// The picture handle of the plug-in's bitmap of that number (a button's or menu item's icon,
// drawn by the screen only, never selected into a context); null when there is no picture.
HBITMAP LoadBitmapResource(int resourceId);
// The plug-in's icon resource of that number at size × size: null, there are none.
HICON LoadIconResource(int resourceId, int size);
// The index of the file's small icon in the system image list: -1, there is no such list.
int GetSmallIconIndex(const CString& path);
// The system's small image list of file icons: null, there is none.
HIMAGELIST GetSystemSmallImageList();
