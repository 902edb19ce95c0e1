#pragma once
// Bitmaps and icons by resource number, and the shell's file icons. The plug-in carries no
// image resources (its texts and dialogs are its only resources, see resources/), and the
// desktop offers no system image list of file icons: these calls give their failure results,
// so a caller keeps its text-only path.

#include <platform/Strings.h>
#include <platform/Window.h>

using HIMAGELIST = struct HIMAGELIST__*;

// The plug-in's bitmap resource of that number at its own size: null, there are none.
HBITMAP LoadBitmapResource(int resourceId);
// The plug-in's icon resource of that number at size × size: null, there are none.
HICON LoadIconResource(int resourceId, int size);
// The index of the file's small icon in the system image list: -1, there is no such list.
int GetSmallIconIndex(const CString& path);
// The system's small image list of file icons: null, there is none.
HIMAGELIST GetSystemSmallImageList();
