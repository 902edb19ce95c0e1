// Fixed things drawn into pages: margin covers, the crop-box cross, crop marks, another
// page's content, a JPEG image and lines of Unicode text, read back through the host and
// checked in the saved file with qpdf, pdftoppm, pdftotext and pdfimages.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"
#include "PageRender.h"

namespace page_drawing_test {

using qs::test::Fixed;
using qs::test::Quote;
using qs::test::RunCommand;

// pagedraw.pdf (made by make_pagedraw_pdf.py): see the script.
std::string PageDrawPdf() { return std::string(QS_DOCMODEL_TEST_DATA) + "/pagedraw.pdf"; }
// The JPEG files belong to the host's tests, so the path climbs out of this folder.
// weakly_canonical folds the ".." steps away and accepts a path that does not exist, so a missing
// fixture shows up where the file is read or inserted.
std::string JpegFixture(const std::string& name) {
  return std::filesystem::weakly_canonical(std::string(QS_DOCMODEL_TEST_DATA) +
                                           "/../../../host/tests/data/jpeg/" + name)
      .string();
}
// Binary mode keeps every byte as stored. A file that cannot be opened yields an empty string, not
// an error, so callers must check what they make of the data.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// All three channels must be dark, so a strong colour such as pure red is not counted, while the
// dark grey of a smoothed edge is.
bool IsBlack(int r, int g, int b) { return r < 80 && g < 80 && b < 80; }

// The segments of a path element as "x1,y1-x2,y2" for a move and a line (whole points).
std::string LineOf(PDEElement path) {
  // The size is passed and returned in bytes. A move and a line take six values, operator, x, y,
  // operator, x, y, so the points sit at indexes 1, 2, 4 and 5.
  ASFixed data[16] = {};
  const ASInt32 size = PDEPathGetData(path, data, sizeof data);
  // Any other length, such as that of a rectangle or a longer path, gives "?", which makes the
  // caller's comparison fail with a readable value.
  if (size != 6 * static_cast<ASInt32>(sizeof(ASFixed))) return "?";
  char text[64];
  // ASFixed holds 16 fraction bits, so dividing by 65536 gives points. With %g a whole number
  // prints without decimals: 792 * 65536 becomes "792".
  std::snprintf(text, sizeof text, "%g,%g-%g,%g", data[1] / 65536.0, data[2] / 65536.0,
                data[4] / 65536.0, data[5] / 65536.0);
  return text;
}

class PageDrawingTest : public qs::test::PlugInTest {
 protected:
  // The base fixture is set up before the document is opened. A fatal failure here makes gtest
  // skip the test body, so tests may rely on an open doc.
  void SetUp() override {
    qs::test::PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(PageDrawPdf())));
  }
  // Counts top-level elements: a container counts as one, whatever it holds. The page is acquired
  // anew on each call, so the number reflects what the document holds now and not a content object
  // kept by the test. EXPECT is used because ASSERT cannot return from a function with a result.
  int ElementCount(int pageIndex) {
    CAcrobatPage page;
    EXPECT_TRUE(doc.AcquirePage(page, pageIndex));
    EXPECT_TRUE(page.AcquireContent());
    const int n = PDEContentGetNumElems(page.Content);
    page.ReleaseContent();
    return n;
  }
  // Returns the path even when saving or the qpdf check fails. The failure is recorded and the
  // test goes on, so later render errors may only be follow-ups of it.
  std::string Save(const std::string& name) {
    const std::string path = temp / name;
    EXPECT_TRUE(doc.SaveAs(CString(path)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
    return path;
  }
  // Members are destroyed in reverse order, so doc goes before temp. Keep this order: the saved
  // files lie in that folder.
  qs::test::TempFolder temp;
  CAcrobatDoc doc{false};
};

TEST_F(PageDrawingTest, MarginCoversWhitenOnlyTheMarginsAsked) {
  // Counted first because the page already has content; the test is about the difference.
  const int before = ElementCount(0);
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    // The rectangle carries four margin widths, left, top, right, bottom, and not a box on the
    // page. Sides of zero add no element, hence two new elements and not four.
    EXPECT_TRUE(page.CoverMargins(ASFixedRect{0, Fixed(36), 0, Fixed(36)}));
  }
  EXPECT_EQ(ElementCount(0), before + 2) << "a box at the top and one at the bottom";
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 1));
    // 35 points reach past the right edge of the square at 30, so it must vanish whole.
    EXPECT_TRUE(page.CoverMargins(ASFixedRect{Fixed(35), 0, 0, 0}));
  }
  const std::string out = Save("margins.pdf");
  const qs::test::RenderedPage first = qs::test::RenderPage(out, 1);
  ASSERT_TRUE(first.Valid());
  // Positions are page points from the lower-left corner. The square spans 20 to 60 and the bottom
  // cover ends at 36, so y = 30 is white and y = 50 is still black.
  EXPECT_TRUE(qs::test::PixelNear(first, 40, 30, 255, 255, 255)) << "square under the bottom box";
  EXPECT_TRUE(qs::test::PixelNear(first, 40, 50, 0, 0, 0)) << "square above it";
  // Page 2 (500 x 300, turned by 90) lost the square at 10..30 under its 35-point left
  // margin: no black is left but the text.
  const qs::test::InkBox ink = qs::test::FindInk(qs::test::RenderPage(out, 2), IsBlack);
  // A lower bound proves that the page was rendered and its text survived. The upper bound tells
  // text from square: at one pixel per point the 20 x 20 square alone would give 400 black pixels.
  EXPECT_GT(ink.count, 0);
  EXPECT_LT(ink.count, 200) << "only the text remains";
  // The margins are non-zero, so the false result comes from the missing page and not from having
  // nothing to cover.
  CAcrobatPage empty;
  EXPECT_FALSE(empty.CoverMargins(ASFixedRect{1, 1, 1, 1}));
}

TEST_F(PageDrawingTest, CropBoxCrossJoinsTheCorners) {
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 2));
    EXPECT_TRUE(page.DrawCropBoxCross());
  }
  // The page starts blank, so both elements are the cross. This is an ASSERT because elements 0
  // and 1 are fetched below.
  ASSERT_EQ(ElementCount(2), 2);
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 2));
    ASSERT_TRUE(page.AcquireContent());
    // The order of the strokes and their direction are fixed too: both start at the top edge,
    // first from the left corner, then from the right.
    EXPECT_EQ(LineOf(PDEContentGetElem(page.Content, 0)), "0,792-612,0");
    EXPECT_EQ(LineOf(PDEContentGetElem(page.Content, 1)), "612,792-0,0");
    page.ReleaseContent();
  }
  // A thin slanted line renders mostly as grey, which IsBlack would miss. A grey of 180 sums to
  // 540 and counts here, since the limit is 600 out of 765.
  const qs::test::InkBox ink =
      qs::test::FindInk(qs::test::RenderPage(Save("cross.pdf"), 3),
                        [](int r, int g, int b) { return r + g + b < 600; });
  EXPECT_LE(ink.minX, 1);
  EXPECT_GE(ink.maxX, 610);
  EXPECT_LE(ink.minY, 1);
  EXPECT_GE(ink.maxY, 790);
  CAcrobatPage empty;
  EXPECT_FALSE(empty.DrawCropBoxCross());
}

TEST_F(PageDrawingTest, CropMarksDrawTheChosenLinesInAContainer) {
  // Left 100, top 300, right 200, bottom 200: the top value is the larger one, as y grows upwards.
  const ASFixedRect rect{Fixed(100), Fixed(300), Fixed(200), Fixed(200)};
  struct Case {
    // The flags come in pairs, horizontal mark then vertical mark, for the corners bottom-left,
    // top-left, top-right and bottom-right. The lines are drawn in the same order.
    std::array<ASUns8, 8> marks;
    std::vector<std::string> lines;
  };
  // With a gap of 5 and a length of 20, the first mark starts at 100 - 5 = 95 and ends at 95 - 20
  // = 75. The two cases together cover all eight flags.
  const Case cases[] = {
      {{1, 1, 0, 0, 0, 0, 0, 0}, {"95,200-75,200", "100,195-100,175"}},
      {{0, 0, 1, 1, 1, 1, 1, 1},
       {"95,300-75,300", "100,305-100,325", "205,300-225,300", "200,305-200,325", "205,200-225,200",
        "200,195-200,175"}},
  };
  // Both cases draw on the same page without reopening the document, so the page ends up with two
  // containers.
  for (const Case& c : cases) {
    {
      CAcrobatPage page;
      ASSERT_TRUE(doc.AcquirePage(page, 2));
      EXPECT_TRUE(page.DrawCropMarks(rect, Fixed(5), Fixed(20), c.marks));
    }
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 2));
    ASSERT_TRUE(page.AcquireContent());
    // The newest container is the last element; the first case's container still stands before it
    // in the second pass.
    PDEElement container = PDEContentGetElem(page.Content, PDEContentGetNumElems(page.Content) - 1);
    ASSERT_EQ(PDEObjectGetType(container), kPDEContainer);
    EXPECT_STREQ(ASAtomGetString(PDEContainerGetMCTag(container)), "CropMarks");
    PDEContent inner = PDEContainerGetContent(container);
    std::vector<std::string> lines;
    for (ASInt32 i = 0; i < PDEContentGetNumElems(inner); ++i)
      lines.push_back(LineOf(PDEContentGetElem(inner, i)));
    EXPECT_EQ(lines, c.lines);
    page.ReleaseContent();
  }
  const qs::test::RenderedPage rendered = qs::test::RenderPage(Save("marks.pdf"), 3);
  // The one-point mark along y = 200 darkens the pixel row above or below it.
  EXPECT_LT(std::min(rendered.Channel(85, 199.5, 0), rendered.Channel(85, 200.5, 0)), 128)
      << "bottom-left mark";
  EXPECT_TRUE(qs::test::PixelNear(rendered, 150, 250, 255, 255, 255)) << "inside stays blank";
}

TEST_F(PageDrawingTest, OverlaidPageContentIsMovedOntoThePage) {
  {
    CAcrobatPage source, target;
    ASSERT_TRUE(doc.AcquirePage(source, 0));
    ASSERT_TRUE(doc.AcquirePage(target, 2));
    // Page 3 is blank, so everything found on it later comes from this call. The offsets move the
    // source's square from 20..60 to 220..260 across and 320..360 up.
    EXPECT_TRUE(target.OverlayPageContent(source, Fixed(200), Fixed(300)));
    CAcrobatPage empty;
    // A source without a page is refused, and the count below would also reveal elements added by
    // this call.
    EXPECT_FALSE(target.OverlayPageContent(empty, 0, 0));
  }
  EXPECT_EQ(ElementCount(2), ElementCount(0));
  const std::string out = Save("overlay.pdf");
  const qs::test::RenderedPage rendered = qs::test::RenderPage(out, 3);
  const qs::test::InkBox square = qs::test::FindInk(rendered, IsBlack);
  EXPECT_TRUE(qs::test::PixelNear(rendered, 240, 340, 0, 0, 0));
  EXPECT_EQ(square.minX, 220);
  EXPECT_EQ(square.minY, 320);
  int status = 0;
  const std::string text =
      RunCommand("pdftotext -f 3 -l 3 -bbox " + Quote(out) + " -", status, false);
  // The text must arrive as real text, not just as pixels. Alpha starts at x = 100 on its own
  // page, so 300 after the move.
  EXPECT_NE(text.find(">Alpha<"), std::string::npos) << text;
  EXPECT_NE(text.find("xMin=\"300.000000\""), std::string::npos) << "Alpha moved by 200";
}

TEST_F(PageDrawingTest, JpegHeadersGiveSizeAndComponents) {
  struct Case {
    const char* file;
    int width, height, components;
  };
  // One file for each component count. Width and height differ in all of them, so swapped values
  // would be noticed.
  for (const Case& c :
       {Case{"gray.jpg", 41, 19, 1}, Case{"rgb.jpg", 53, 29, 3}, Case{"cmyk.jpg", 32, 16, 4}}) {
    SCOPED_TRACE(c.file);
    const std::string data = ReadFile(JpegFixture(c.file));
    JpegImageInfo info;
    ASSERT_TRUE(ReadJpegImageInfo(data, info));
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.components, c.components);
    EXPECT_EQ(info.bitsPerComponent, 8);
    EXPECT_FALSE(ReadJpegImageInfo(data.substr(0, 20), info)) << "cut before the frame";
  }
  JpegImageInfo info;
  EXPECT_FALSE(ReadJpegImageInfo("%PDF-1.7", info));
  EXPECT_FALSE(ReadJpegImageInfo("", info));
}

TEST_F(PageDrawingTest, JpegImagesKeepTheirOwnSizeAndColourSpace) {
  // Each image gets a page of its own, so the page number in the pdfimages list tells which file
  // it came from.
  const char* files[] = {"gray.jpg", "rgb.jpg", "cmyk.jpg"};
  // One image on each of pages 1, 2 and 3.
  for (int i = 0; i < 3; ++i) {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, i));
    EXPECT_TRUE(page.InsertJpegImage(CString(JpegFixture(files[i])))) << files[i];
  }
  const int before = ElementCount(3);
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 3));
    // Two ways to fail: a file that is not there, and one that can be read but holds a PDF.
    // Neither may leave a partial element behind, which the count below checks.
    EXPECT_FALSE(page.InsertJpegImage(CString(std::string(temp / "missing.jpg"))));
    EXPECT_FALSE(page.InsertJpegImage(CString(PageDrawPdf()))) << "no JPEG";
  }
  EXPECT_EQ(ElementCount(3), before) << "nothing added";
  const std::string out = Save("jpegs.pdf");
  int status = 0;
  const std::string list = RunCommand("pdfimages -list " + Quote(out), status, false);
  ASSERT_EQ(status, 0);
  // page num type width height color comp bpc enc
  std::istringstream rows(list);
  std::string line;
  std::vector<std::string> images;
  // The listing starts with two heading lines. The column titles parse as nine fields but have
  // "type" in the third; the row of dashes is a single field and fails the extraction. Both are
  // skipped.
  while (std::getline(rows, line)) {
    std::istringstream fields(line);
    std::string pageNo, num, type, width, height, color, comp, bpc, enc;
    if (!(fields >> pageNo >> num >> type >> width >> height >> color >> comp >> bpc >> enc))
      continue;
    if (type != "image") continue;
    // Joins the fields to a form such as "1 41x19 gray 1 jpeg". The last field shows that the
    // image is stored as JPEG data and was not unpacked into raw samples.
    images.push_back(pageNo + " " + width + "x" + height + " " + color + " " + comp + " " + enc);
  }
  EXPECT_EQ(images, (std::vector<std::string>{"1 41x19 gray 1 jpeg", "2 53x29 rgb 3 jpeg",
                                              "3 32x16 cmyk 4 jpeg"}))
      << list;
  // Placed as a 100 x 100 point square with its lower-left corner at (270, 72).
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 1));
  ASSERT_TRUE(page.AcquireContent());
  // The new image is appended, so it is the last element and paints over the page's own content.
  PDEElement image = PDEContentGetElem(page.Content, PDEContentGetNumElems(page.Content) - 1);
  ASSERT_EQ(PDEObjectGetType(image), kPDEImage);
  ASFixedMatrix m{};
  PDEElementGetMatrix(image, &m);
  // A PDF image fills a unit square, so a and d are its size in points. Both are 100 although the
  // file has 53 x 29 pixels: the proportions are not kept.
  EXPECT_EQ(std::vector<ASFixed>({m.a, m.b, m.c, m.d, m.h, m.v}),
            std::vector<ASFixed>({Fixed(100), 0, 0, Fixed(100), Fixed(270), Fixed(72)}));
  page.ReleaseContent();
  // The CMYK image: its left half cyan, its right half without ink.
  const qs::test::RenderedPage third = qs::test::RenderPage(out, 3);
  // The image spans 270 to 370 across, so x = 295 lies in its left half and x = 345 in its right.
  // Cyan means low red and high blue. The blank half matters as well: with inverted ink values it
  // would come out dark.
  EXPECT_LT(third.Channel(295, 120, 0), 60) << third.Rgb(295, 120);
  EXPECT_GT(third.Channel(295, 120, 2), 200) << third.Rgb(295, 120);
  EXPECT_TRUE(qs::test::PixelNear(third, 345, 120, 255, 255, 255));
}

TEST_F(PageDrawingTest, UnicodeTextLinesStepDownBehindTheContent) {
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    EXPECT_TRUE(page.AddUnicodeTextLines(Fixed(20), Fixed(200),
                                         {u"Erste \u0396eile", u"", u"Dritte \u0416", u"Vierte"}));
  }
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    ASSERT_TRUE(page.AcquireContent());
    // Elements paint in order, so index 0 puts the text behind everything else.
    PDEElement first = PDEContentGetElem(page.Content, 0);
    ASSERT_EQ(PDEObjectGetType(first), kPDEText) << "behind the existing content";
    EXPECT_EQ(PDETextGetNumRuns(first), 3) << "the empty line adds no run";
    page.ReleaseContent();
  }
  const std::string out = Save("lines.pdf");
  int status = 0;
  const std::string bbox =
      RunCommand("pdftotext -enc UTF-8 -f 1 -l 1 -bbox " + Quote(out) + " -", status, false);
  // Finds the whole word by its closing tag, then goes back to the opening tag that holds its
  // position. A missing word gives -1, which the ASSERT_GT checks below turn into a failure that
  // prints the listing.
  const auto yMinOf = [&](const std::string& word) {
    const size_t at = bbox.find(">" + word + "</word>");
    if (at == std::string::npos) return -1.0;
    double x0 = 0, y0 = 0;
    std::sscanf(bbox.c_str() + bbox.rfind("<word", at), "<word xMin=\"%lf\" yMin=\"%lf\"", &x0,
                &y0);
    return y0;
  };
  const double erste = yMinOf("Erste"), dritte = yMinOf("Dritte"), vierte = yMinOf("Vierte");
  ASSERT_GT(erste, 0) << bbox;
  ASSERT_GT(dritte, 0) << bbox;
  ASSERT_GT(vierte, 0) << bbox;
  // pdftotext measures y from the top, so lower lines have larger values. The step is 14 points,
  // and two steps make 28.
  EXPECT_NEAR(dritte - erste, 28, 0.5) << "two lines down: the empty line keeps its place";
  EXPECT_NEAR(vierte - dritte, 14, 0.5);
  // These two bytes are U+0396 in UTF-8, the first letter of the second word.
  EXPECT_NE(bbox.find("\xCE\x96"), std::string::npos) << "Greek kept";
  EXPECT_NE(bbox.find(">Alpha<"), std::string::npos) << "the page's own text stays";
}

}  // namespace page_drawing_test
