#include <common/ResourceImages.h>

#include <platform/ImageResources.h>

#include <string>

HBITMAP LoadBitmapResource(int resourceId) {
  return resourceId > 0 ? qs::platform::ImageHandle(std::to_string(resourceId)) : nullptr;
}

HICON LoadIconResource(int, int) { return nullptr; }

int GetSmallIconIndex(const CString&) { return -1; }

HIMAGELIST GetSystemSmallImageList() { return nullptr; }
