#pragma once
// Bitmaps and icons by resource number, and the small icons of files. The plug-in's bitmaps
// and icons are the SVG pictures of resources/icons, one file a resource number, which the
// screen draws (platform/ImageResources.h). The desktop's own file icons are not offered: the
// small image list is the plug-in's icons, and a file's small icon there is the document
// picture for a PDF document and none for any other file.

#include <platform/Strings.h>
#include <platform/Window.h>

using HIMAGELIST = struct HIMAGELIST__*;

// The picture handle of the plug-in's bitmap of that number (a button's or menu item's icon,
// drawn by the screen only, never selected into a context); null when there is no picture.
HBITMAP LoadBitmapResource(int resourceId);
// The plug-in's icon of that number at size × size pixels (a static's STM_SETICON takes it);
// null when there is no such picture or the size is not from 1 to 256. Icons live as long as
// the process: nothing destroys them.
HICON LoadIconResource(int resourceId, int size);
// The index of the file's small icon in the small image list: the document picture's for a
// path whose name ends in ".pdf" (in any case), -1 for any other path (a caller then keeps
// its text-only path).
int GetSmallIconIndex(const CString& path);
// The small image list: each of the plug-in's icons (its numbered pictures, in the order of
// their numbers) at the small icon size, kSmallIconSize; one list for the process, never
// destroyed. Null only when no picture can be found.
HIMAGELIST GetSystemSmallImageList();
inline constexpr int kSmallIconSize = 16;

// What an image list holds: the number of its icons, their width and height, and the icon at
// an index (null outside the list; `flags` is unused). A null list holds nothing.
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);  // non-zero: given
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
