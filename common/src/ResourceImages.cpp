/*
 * Looks up pictures by resource number and offers the small icons as one shared image list.
 * GetSystemSmallImageList builds the list on first use from the numeric picture names, and
 * GetSmallIconIndex finds a path's icon in it. That index is a position in the list, not a
 * resource number, and ImageList_GetIcon takes it back.
 */
#include <common/ResourceImages.h>

#include <platform/ImageResources.h>

#include <algorithm>
#include <string>
#include <vector>

struct HIMAGELIST__ {
  int size = 0;
  // Runs parallel to `numbers`: the same index means the same picture in both.
  std::vector<HICON> icons;
  std::vector<int> numbers;  // the resource number of each icon
};

namespace {

// The picture of a document, as the dialogs show it beside their text.
constexpr int kDocumentPicture = 3076;

// The resource number a picture's name is, or 0 when it is not a number.
int PictureNumber(const std::string& name) {
  // Nine digits at most keep std::stoi in range, since 999999999 still fits a 32-bit int.
  if (name.empty() || name.size() > 9 ||
      !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stoi(name);
}

HIMAGELIST__* MakeSmallImageList() {
  std::vector<int> numbers;
  for (const std::string& name : qs::platform::ImageNames())
    if (const int number = PictureNumber(name); number > 0) numbers.push_back(number);
  // Sorting makes the icon positions independent of the order in which the names are listed.
  std::sort(numbers.begin(), numbers.end());
  auto* list = new HIMAGELIST__;
  list->size = kSmallIconSize;
  for (const int number : numbers) {
    // A number without an icon is left out of both vectors, which keeps them aligned.
    if (HICON icon = LoadIconResource(number, kSmallIconSize)) {
      list->icons.push_back(icon);
      list->numbers.push_back(number);
    }
  }
  if (list->icons.empty()) {
    delete list;
    return nullptr;
  }
  return list;
}

bool EndsWithPdf(const CString& path) {
  static constexpr char kEnd[] = ".pdf";
  const size_t n = sizeof kEnd - 1;
  if (path.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    // Compares the last four characters, with ASCII capitals lowered, so "A.PDF" matches as well.
    const char c = path[path.size() - n + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kEnd[i]) return false;
  }
  return true;
}

}  // namespace

HBITMAP LoadBitmapResource(int resourceId) {
  return resourceId > 0 ? qs::platform::ImageHandle(std::to_string(resourceId)) : nullptr;
}

HICON LoadIconResource(int resourceId, int size) {
  return resourceId > 0 ? qs::platform::IconHandle(std::to_string(resourceId), size) : nullptr;
}

int GetSmallIconIndex(const CString& path) {
  HIMAGELIST list = GetSystemSmallImageList();
  if (list == nullptr || !EndsWithPdf(path)) return -1;
  const auto found = std::find(list->numbers.begin(), list->numbers.end(), kDocumentPicture);
  return found != list->numbers.end() ? static_cast<int>(found - list->numbers.begin()) : -1;
}

HIMAGELIST GetSystemSmallImageList() {
  // The static is initialised once, even with several threads calling. A null result is kept too,
  // so a list that came out empty is not built again.
  static HIMAGELIST__* const list = MakeSmallImageList();  // kept for the process
  return list;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  return list != nullptr ? static_cast<int>(list->icons.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height) {
  if (list == nullptr || width == nullptr || height == nullptr) return 0;
  *width = *height = list->size;
  return 1;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT /*flags*/) {
  if (list == nullptr || index < 0 || index >= ImageList_GetImageCount(list)) return nullptr;
  return list->icons[static_cast<size_t>(index)];
}
