// The other drawings of an image the redaction replaced (data/make_shared_image_pdf.py): one
// image drawn upright, turned a quarter, mirrored, clipped and under a crop box, of which a
// mark on the first page redacts the top left quarter. A drawing that shows none of it
// draws the redacted copy; one that shows some keeps the original, and the log warns of its
// page.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <engine/DocumentRedaction.h>
#include <engine/RedactingMarks.h>
#include <engine/RedactingSettings.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace shared_image_redaction_test {

using qs::test::Quote;
using qs::test::RunCommand;

class SharedImageRedactionTest : public qs::test::PlugInTest {
 protected:
  qs::test::TempFolder temp;
};

// The object each page's image is, as poppler's pdfimages lists them.
std::map<int, int> ImageObjects(const std::string& path) {
  int status = -1;
  std::istringstream lines(RunCommand("pdfimages -list " + Quote(path), status, false));
  std::map<int, int> objects;
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string field;
    int page = 0, object = 0;
    fields >> page;
    // num, type, width, height, color, comp, bpc, enc, interp, then the object.
    for (int k = 0; k < 9 && fields >> field; ++k) {
    }
    fields >> object;
    objects[page] = object;
  }
  return objects;
}

TEST_F(SharedImageRedactionTest, TurnedClippedAndCroppedDrawingsShowWhatWasRedactedOrNot) {
  CRedactingSettings settings;
  settings.SaveLogFile = false;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(std::string(QS_ENGINE_TEST_DATA "/shared-image.pdf"))));
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    const ASFixedRect quarter{ASFloatToFixed(100), ASFloatToFixed(600), ASFloatToFixed(150),
                              ASFloatToFixed(550)};
    ASSERT_TRUE(settings.AddMarkupAnnot(page.HostPage, GetSquareAtom(), u"b(6)", quarter));
  }
  EXPECT_TRUE(RedactDocument(settings, doc));
  EXPECT_EQ(settings.Log.ImagesRedacted, 1);
  ASSERT_EQ(settings.Log.GetWarnings().size(), 1u);
  EXPECT_EQ(settings.Log.GetWarnings()[0],
            "what was redacted of an image on page 1 shows without a mark on pages 3 and 4: there "
            "it stays unredacted, and the file keeps it");
  const std::string out = temp / "shared-image.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  doc.Close();
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  const std::map<int, int> objects = ImageObjects(out);
  ASSERT_EQ(objects.size(), 5u);
  // Pages 1, 2 and 5 draw the one redacted copy; 3 and 4 the original.
  EXPECT_EQ(objects.at(2), objects.at(1));
  EXPECT_EQ(objects.at(5), objects.at(1));
  EXPECT_EQ(objects.at(4), objects.at(3));
  EXPECT_NE(objects.at(3), objects.at(1));
}

}  // namespace shared_image_redaction_test
