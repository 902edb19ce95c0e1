#include <common/ResourceImages.h>

HBITMAP LoadBitmapResource(int) { return nullptr; }

HICON LoadIconResource(int, int) { return nullptr; }

int GetSmallIconIndex(const CString&) { return -1; }

HIMAGELIST GetSystemSmallImageList() { return nullptr; }
