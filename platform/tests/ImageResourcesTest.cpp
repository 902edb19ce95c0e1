// Pictures are found by name in the icons folder beside libqsplatform; a name is never a path,
// and a picture handle is told apart from any other pointer without reading it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <platform/ImageResources.h>

namespace image_resources_test {

namespace fs = std::filesystem;

TEST(ImageResources, FindsEachPictureByItsNameAsAnSvgFile) {
  // Two names are digits only and one holds a hyphen, so the rule for a plain name must let both
  // through.
  for (const char* name : {"3037", "3035", "hand", "cursor-3009", "overflow"}) {
    SCOPED_TRACE(name);
    const std::string file = qs::platform::ImageFile(name);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(fs::path(file).is_absolute());
    EXPECT_EQ(fs::path(file).filename(), std::string(name) + ".svg");
    // A file that is missing or can't be read gives an empty text here, so the two searches below
    // also prove that the returned path can be opened.
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("viewBox=\"0 0 24 24\""), std::string::npos);
  }
}

TEST(ImageResources, ANameThatIsNoPlainNameOrHasNoFileNamesNoPicture) {
  // The names are rejected for different reasons: empty, unknown, carrying the extension, holding
  // a slash, or holding a blank or line break. "../icons/3037" matters most: joined unchecked to
  // the icons folder and ".svg", it would lead back to the real picture 3037.
  for (const char* name : {"", "no-such-picture", "3037.svg", "../icons/3037", "icons/3037",
                           "/etc/passwd", "30 37", "3037\n"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(qs::platform::ImageFile(name), "");
    EXPECT_EQ(qs::platform::ImageHandle(name), nullptr);
  }
}

TEST(ImageResources, AHandleStandsForItsFileAndNoOtherPointerDoes) {
  HBITMAP hand = qs::platform::ImageHandle("hand");
  ASSERT_NE(hand, nullptr);
  // Asking twice must give the same handle, so callers may compare handles to compare pictures.
  EXPECT_EQ(qs::platform::ImageHandle("hand"), hand);
  HBITMAP redact = qs::platform::ImageHandle("3037");
  EXPECT_NE(redact, hand);
  EXPECT_EQ(qs::platform::ImageFileOf(hand), qs::platform::ImageFile("hand"));
  EXPECT_EQ(qs::platform::ImageFileOf(redact), qs::platform::ImageFile("3037"));
  // The address of a local is a valid pointer that ImageHandle never gave out, so it must be
  // answered with an empty name, as null is.
  const int other = 0;
  EXPECT_EQ(qs::platform::ImageFileOf(&other), "");
  EXPECT_EQ(qs::platform::ImageFileOf(nullptr), "");
}

}  // namespace image_resources_test
