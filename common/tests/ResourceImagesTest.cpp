// The plug-in's icons by resource number and the small image list of file icons, answered
// from the plug-in's own pictures (resources/icons). What the icon files draw at the size an
// icon has is checked apart from the product, by gdk-pixbuf's own loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <common/ResourceImages.h>
#include <platform/ImageResources.h>
#include <testsupport/TestFiles.h>

namespace resource_images_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;

// The numbers of the pictures in the checkout's icons folder, sorted.
std::vector<int> NumberedPictures() {
  std::vector<int> numbers;
  for (const auto& entry :
       fs::directory_iterator(std::string(QS_SOURCE_DIR) + "/resources/icons")) {
    const std::string stem = entry.path().stem().string();
    if (entry.path().extension() == ".svg" && !stem.empty() &&
        stem.find_first_not_of("0123456789") == std::string::npos)
      numbers.push_back(std::stoi(stem));
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// The width and height of the PNG file gdk-pixbuf draws of `picture` at `size`; 0 x 0 when
// it could not.
std::pair<std::uint32_t, std::uint32_t> DrawnSize(const std::string& picture, int size,
                                                  const qs::test::TempFolder& temp) {
  const std::string png = temp / ("drawn-" + std::to_string(size) + ".png");
  int status = -1;
  RunCommand(
      "gdk-pixbuf-thumbnailer -s " + std::to_string(size) + " " + Quote(picture) + " " + Quote(png),
      status);
  const std::string bytes = qs::test::Slurp(png);
  if (status != 0 || bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  const auto word = [&](size_t at) {
    std::uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

TEST(ResourceImages, AnIconOfAKnownNumberLoadsAtTheSizeAsked) {
  int status = -1;
  RunCommand("command -v gdk-pixbuf-thumbnailer", status);
  const bool canDraw = status == 0;
  qs::test::TempFolder temp;
  for (const int number : {3037, 3076}) {
    for (const int size : {16, 32, 48}) {
      SCOPED_TRACE(std::to_string(number) + " at " + std::to_string(size));
      HICON icon = LoadIconResource(number, size);
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(LoadIconResource(number, size), icon);
      EXPECT_EQ(qs::platform::IconSizeOf(icon), size);
      const std::string file = qs::platform::ImageFileOf(icon);
      EXPECT_EQ(fs::path(file).filename(), std::to_string(number) + ".svg");
      if (canDraw) {
        const auto side = static_cast<std::uint32_t>(size);
        EXPECT_EQ(DrawnSize(file, size, temp), std::make_pair(side, side));
      }
    }
  }
  // An icon is not the bitmap of its number, nor the icon of another size.
  EXPECT_NE(static_cast<void*>(LoadIconResource(3037, 16)),
            static_cast<void*>(LoadBitmapResource(3037)));
  EXPECT_NE(LoadIconResource(3037, 16), LoadIconResource(3037, 32));
  EXPECT_EQ(qs::platform::IconSizeOf(LoadBitmapResource(3037)), 0);
}

TEST(ResourceImages, AnUnknownNumberOrASizeOutOfRangeGivesNoIcon) {
  const struct {
    int number;
    int size;
  } cases[] = {{0, 16}, {-3037, 16}, {3038, 16}, {999999, 16}, {3037, 0}, {3037, -16}, {3037, 257}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " at " + std::to_string(c.size));
    EXPECT_EQ(LoadIconResource(c.number, c.size), nullptr);
  }
  EXPECT_NE(LoadIconResource(3037, 256), nullptr);
}

TEST(ResourceImages, TheSmallImageListHoldsTheIconsAndAPdfFileHasTheDocumentsIcon) {
  HIMAGELIST list = GetSystemSmallImageList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(GetSystemSmallImageList(), list);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(ImageList_GetIconSize(list, &width, &height));
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 16);
  // Every numbered picture, in the order of the numbers, at the small size.
  const std::vector<int> numbers = NumberedPictures();
  ASSERT_EQ(ImageList_GetImageCount(list), static_cast<int>(numbers.size()));
  for (size_t i = 0; i < numbers.size(); ++i) {
    HICON icon = ImageList_GetIcon(list, static_cast<int>(i), 0);
    EXPECT_EQ(icon, LoadIconResource(numbers[i], 16)) << i;
  }
  EXPECT_EQ(ImageList_GetIcon(list, -1, 0), nullptr);
  EXPECT_EQ(ImageList_GetIcon(list, ImageList_GetImageCount(list), 0), nullptr);
  EXPECT_EQ(ImageList_GetImageCount(nullptr), 0);
  EXPECT_FALSE(ImageList_GetIconSize(nullptr, &width, &height));

  const struct {
    const char* path;
    bool pdf;
  } paths[] = {{"/home/me/claims/claim.pdf", true},
               {"C:\\Claims\\CLAIM.PDF", true},
               {"notes.Pdf", true},
               {"/home/me/claims/notes.txt", false},
               {"/home/me/claims/", false},
               {"pdf", false},
               {"", false}};
  for (const auto& p : paths) {
    SCOPED_TRACE(p.path);
    const int index = GetSmallIconIndex(p.path);
    if (!p.pdf) {
      EXPECT_EQ(index, -1);
      continue;
    }
    ASSERT_GE(index, 0);
    ASSERT_LT(index, ImageList_GetImageCount(list));
    EXPECT_EQ(fs::path(qs::platform::ImageFileOf(ImageList_GetIcon(list, index, 0))).filename(),
              "3076.svg");
  }
}

}  // namespace resource_images_test
