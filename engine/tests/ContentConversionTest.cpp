// Converting page content to images: a converted page holds one colour image of its crop
// box and no text; what lay outside the crop box is white; a page that can't be rendered
// keeps its content and the pass answers false; the document needs a full save.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentWalks.h>
#include <engine/ContentConversion.h>
#include <engine/RedactingSettings.h>
#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace content_conversion_test {

using qs::test::PassesQpdfCheck;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;

std::string PageText(const std::string& pdf, int page) {
  int status = 0;
  const std::string text = qs::test::PdftotextPage(pdf, page, status);
  EXPECT_EQ(status, 0);
  return text;
}

// The colour of one pixel of the page's media box rendered at 72 dpi (x, y from the
// bottom-left corner in points).
std::array<int, 3> MediaPixel(const std::string& pdf, int page, int x, int y, int height) {
  int status = 0;
  const std::string n = std::to_string(page);
  const std::string ppm = RunCommand(
      "pdftoppm -r 72 -hide-annotations -f " + n + " -l " + n + " -x " + std::to_string(x) +
          " -y " + std::to_string(height - 1 - y) + " -W 1 -H 1 " + Quote(pdf),
      status, false);
  EXPECT_EQ(status, 0);
  if (ppm.size() < 3) return {-1, -1, -1};
  const size_t at = ppm.size() - 3;
  return {static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
          static_cast<unsigned char>(ppm[at + 2])};
}

bool CountProc(CElementLocation&, PDEElement element, int type, void* data) {
  auto* types = static_cast<std::vector<int>*>(data);
  types->push_back(type);
  if (type == kPDEImage) {
    PDEImageAttrs attrs{};
    PDEImageGetAttrs(element, &attrs, sizeof attrs);
    types->push_back(attrs.components);
  }
  return true;
}

class ContentConversionTest : public qs::test::PlugInTest {};

TEST_F(ContentConversionTest, PagesBecomeOneColourImageOfTheirCropBox) {
  TempFolder folder;
  const std::string in = folder / "convert.pdf", out = folder / "converted.pdf";
  std::filesystem::copy_file(QS_ENGINE_TEST_DATA "/convert.pdf", in);
  // Before: the red box outside the crop box shows when the media box is rendered.
  EXPECT_EQ(MediaPixel(in, 1, 20, 20, 500), (std::array<int, 3>{255, 0, 0}));
  ASSERT_NE(PageText(in, 1).find("Hidden words"), std::string::npos);

  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(in)));
  CRedactingSettings settings;
  settings.PDF2ImageDPI = 150;
  // The third page's crop box is too narrow to render: the pass says so.
  EXPECT_FALSE(ConvertContentToImage(settings, doc));
  EXPECT_EQ(settings.Log.PagesProcessed, 3);
  const CStringArray& lines = settings.Log.GetLines();
  const auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const CString& l) { return l.find(text) != CString::npos; });
  };
  EXPECT_TRUE(has("Conversion resolution: 150 (dpi)"));
  EXPECT_TRUE(has("Page 1 : PDF Content has been converted to image."));
  EXPECT_TRUE(has("Page 2 : PDF Content has been converted to image."));
  EXPECT_FALSE(has("Page 3 : PDF Content has been converted to image."));
  EXPECT_TRUE(has("Page 3 : the page could not be rendered"));
  EXPECT_NE(PDDocGetFlags(doc.HostDoc) & PDDocRequiresFullSave, 0u);
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  EXPECT_TRUE(PassesQpdfCheck(out));

  CAcrobatDoc saved(false);
  ASSERT_TRUE(saved.Open(CString(out)));
  for (int i : {0, 1}) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    CAcrobatPage page;
    ASSERT_TRUE(saved.AcquirePage(page, i));
    std::vector<int> types;
    EnumPageElements(page, CountProc, &types);
    EXPECT_EQ(types, (std::vector<int>{kPDEImage, 3}));  // one image, in RGB
    EXPECT_EQ(PageText(out, i + 1).find_first_not_of(" \n\f"), std::string::npos);
  }
  {
    CAcrobatPage page;
    ASSERT_TRUE(saved.AcquirePage(page, 0));
    EXPECT_EQ(page.GetAnnotCount(), 1);
  }
  EXPECT_NE(PageText(out, 3).find("Third page text"), std::string::npos);
  // After: outside the crop box the page is white; inside, the blue box is still blue.
  EXPECT_EQ(MediaPixel(out, 1, 20, 20, 500), (std::array<int, 3>{255, 255, 255}));
  const std::array<int, 3> blue = MediaPixel(out, 1, 150, 320, 500);
  EXPECT_LT(blue[0], 40);
  EXPECT_LT(blue[1], 40);
  EXPECT_GT(blue[2], 215);
}

TEST_F(ContentConversionTest, ARangeOfRenderablePagesSucceeds) {
  TempFolder folder;
  const std::string in = folder / "convert.pdf";
  std::filesystem::copy_file(QS_ENGINE_TEST_DATA "/convert.pdf", in);
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(in)));
  CRedactingSettings settings;
  settings.PDF2ImageDPI = 72;
  settings.PageSelection = 2;
  settings.StartPage = 1;
  settings.LastPage = 1;
  EXPECT_TRUE(ConvertContentToImage(settings, doc));
  EXPECT_EQ(settings.Log.PagesProcessed, 1);
  // A range starting past the last page does nothing.
  settings.StartPage = 3;
  settings.LastPage = 5;
  EXPECT_FALSE(ConvertContentToImage(settings, doc));
}

}  // namespace content_conversion_test
