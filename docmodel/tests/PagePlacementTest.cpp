// Pages placed onto pages as clipped forms (once, in a rectangle, in a grid with crop
// marks), the anchors turned with the source, Bates text from forms and annotations, lines
// of text and the removal of tagged containers; saved files checked with qpdf, pdftoppm and
// pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/PagePlacement.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"
#include "PageRender.h"

namespace page_placement_test {

using qs::test::Fixed;
using qs::test::Quote;
using qs::test::RunCommand;

// pagedraw.pdf (made by make_pagedraw_pdf.py): see the script.
std::string PageDrawPdf() { return std::string(QS_DOCMODEL_TEST_DATA) + "/pagedraw.pdf"; }

bool IsBlack(int r, int g, int b) { return r < 80 && g < 80 && b < 80; }

// Expects exactly one move and one line, six ASFixed values with the coordinates at 1, 2, 4 and 5,
// and answers "?" for any other length. Negative coordinates keep their sign, so a line ending at
// x = -4 reads "11,20--4,20".
std::string LineOf(PDEElement path) {
  ASFixed data[16] = {};
  const ASInt32 size = PDEPathGetData(path, data, sizeof data);
  if (size != 6 * static_cast<ASInt32>(sizeof(ASFixed))) return "?";
  char text[64];
  std::snprintf(text, sizeof text, "%g,%g-%g,%g", data[1] / 65536.0, data[2] / 65536.0,
                data[4] / 65536.0, data[5] / 65536.0);
  return text;
}

// Each test starts from a newly opened document. The helpers take a page index and acquire the
// page themselves, so they show the document's state and not that of a page object in the test.
class PagePlacementTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    qs::test::PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(PageDrawPdf())));
  }
  // The qpdf check runs on every saved file, so a test that renders its result also proves that
  // the file structure holds.
  std::string Save(const std::string& name) {
    const std::string path = temp / name;
    EXPECT_TRUE(doc.SaveAs(CString(path)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
    return path;
  }
  // The top-level elements of a page: a form as "form@h,v", a container as its tag.
  std::vector<std::string> Outline(int pageIndex) {
    CAcrobatPage page;
    EXPECT_TRUE(doc.AcquirePage(page, pageIndex));
    EXPECT_TRUE(page.AcquireContent());
    std::vector<std::string> out;
    for (ASInt32 i = 0; i < PDEContentGetNumElems(page.Content); ++i) {
      PDEElement e = PDEContentGetElem(page.Content, i);
      const ASInt32 type = PDEObjectGetType(e);
      if (type == kPDEForm) {
        // Just the offset of the matrix is printed. Scale and rotation do not show in the outline
        // and need a check on the rendered page.
        ASFixedMatrix m{};
        PDEElementGetMatrix(e, &m);
        char text[64];
        std::snprintf(text, sizeof text, "form@%g,%g", m.h / 65536.0, m.v / 65536.0);
        out.push_back(text);
      } else if (type == kPDEContainer) {
        out.push_back(ASAtomGetString(PDEContainerGetMCTag(e)));
      } else {
        // Other elements appear as their type number, so an unexpected one still shows up in the
        // comparison.
        out.push_back(std::to_string(type));
      }
    }
    page.ReleaseContent();
    return out;
  }
  std::vector<std::string> LastContainerLines(int pageIndex) {
    CAcrobatPage page;
    EXPECT_TRUE(doc.AcquirePage(page, pageIndex));
    EXPECT_TRUE(page.AcquireContent());
    PDEElement last = PDEContentGetElem(page.Content, PDEContentGetNumElems(page.Content) - 1);
    std::vector<std::string> lines;
    // Without a container at the end the list stays empty and the comparison fails, instead of
    // container calls being made on another kind of element.
    if (PDEObjectGetType(last) == kPDEContainer) {
      PDEContent inner = PDEContainerGetContent(last);
      for (ASInt32 i = 0; i < PDEContentGetNumElems(inner); ++i)
        lines.push_back(LineOf(PDEContentGetElem(inner, i)));
    }
    page.ReleaseContent();
    return lines;
  }
  // doc is declared after temp and therefore destroyed before it, so the document goes before the
  // folder with its saved files.
  qs::test::TempFolder temp;
  CAcrobatDoc doc{false};
};

// 2 rows and 3 columns of 200 x 100 cells, gaps 10, from (20, 20), with crop marks 15 long.
TEST_F(PagePlacementTest, GridCellsAndCropMarksStandWhereTheyShould) {
  // Over a 200-point cell the second scale adds 0.00002 points, about one ASFixed unit. Cells and
  // marks must come out the same as at scale 1, with no doubled or missing lines; %g prints six
  // digits and hides so small a difference.
  for (const double scale : {1.0, 1.0000001}) {
    SCOPED_TRACE(scale);
    // Page 3 must be blank again for each pass, otherwise the second outline would also list the
    // first pass's six forms and its marks.
    ASSERT_TRUE(doc.Open(CString(PageDrawPdf())));
    {
      CAcrobatPage source, target;
      ASSERT_TRUE(doc.AcquirePage(source, 0));
      // The crop box sets the cell size: right 200 and top 100 with left and bottom at 0 give 200
      // x 100.
      ASSERT_TRUE(source.SetCropBox(ASFixedRect{0, Fixed(100), Fixed(200), 0}));
      ASSERT_TRUE(doc.AcquirePage(target, 2));
      EXPECT_TRUE(target.PlacePageGrid(source, scale, 20, 20, 10, 10, 2, 3, true, 15));
    }
    // The cells run row by row from the bottom left. Columns step by 200 + 10, giving 20, 230 and
    // 440; rows step by 100 + 10, giving 20 and 130. The marks come last, in one container.
    EXPECT_EQ(Outline(2),
              (std::vector<std::string>{"form@20,20", "form@230,20", "form@440,20", "form@20,130",
                                        "form@230,130", "form@440,130", "CropMarks"}));
    std::vector<std::string> expected;
    // Both edges of each column get a mark above and below the whole grid, none in the gaps
    // between rows. The grid's top is 130 + 100 = 230; the mark starts 9 above it at 239 and is 15
    // long, ending at 254. Below, 20 - 9 = 11 runs down to -4.
    for (const int x : {20, 220, 230, 430, 440, 640}) {
      expected.push_back(std::to_string(x) + ",239-" + std::to_string(x) + ",254");
      expected.push_back(std::to_string(x) + ",11-" + std::to_string(x) + ",-4");
    }
    // The same for both edges of each row, left and right of the grid: from 11 to -4, and from 640
    // + 9 = 649 to 664. The right marks lie beyond the 612-point page, so they can be checked in
    // the element list but not in the render.
    for (const int y : {20, 120, 130, 230}) {
      expected.push_back("11," + std::to_string(y) + "--4," + std::to_string(y));
      expected.push_back("649," + std::to_string(y) + "-664," + std::to_string(y));
    }
    EXPECT_EQ(LastContainerLines(2), expected);
  }
  const std::string out = Save("grid.pdf");
  const qs::test::RenderedPage rendered = qs::test::RenderPage(out, 3);
  // The source's square (20..60) in the first and the fifth cell.
  EXPECT_TRUE(qs::test::PixelNear(rendered, 60, 60, 0, 0, 0));
  // The fifth cell starts at (230, 130), so its square covers 250 to 290 and 150 to 190, with this
  // point in the middle.
  EXPECT_TRUE(qs::test::PixelNear(rendered, 270, 170, 0, 0, 0));
  EXPECT_TRUE(qs::test::PixelNear(rendered, 30, 30, 255, 255, 255)) << "cell corner is blank";
  // "Alpha" (at 100 300 of the source) lies outside the crop box: clipped away in every cell.
  const qs::test::InkBox ink = qs::test::FindInk(rendered, IsBlack);
  // Unclipped, the text would stand at 20 + 300 = 320 or higher. The topmost ink allowed is the
  // end of the upper marks at 254.
  EXPECT_LE(ink.maxY, 255);
}

TEST_F(PagePlacementTest, AnchorsTurnWithTheSource) {
  struct Case {
    ASInt32 kind, rotation, expected;
  };
  // A turn of 90 sends the corner kinds round the cycle 2, 3, 5, 4 and back to 2, so 3 at 180
  // gives 4. Kinds 8 to 11 come out as corner kinds as well: 9 at 90 gives 5. Kinds 1 and 12 stay
  // as they are, and so does a kind turned by 0 or by 45, which is no quarter turn.
  const Case cases[] = {
      {3, 90, 5},   {3, 180, 4}, {3, 270, 2},  {9, 90, 5},  {4, 90, 2}, {10, 270, 5},
      {5, 90, 4},   {5, 180, 2}, {6, 90, 7},   {7, 270, 6}, {2, 90, 3}, {8, 180, 5},
      {11, 270, 4}, {1, 90, 1},  {12, 90, 12}, {3, 0, 3},   {3, 45, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AlignmentForRotation(c.kind, c.rotation), c.expected) << c.kind << "@" << c.rotation;
}

TEST_F(PagePlacementTest, PlacementInARectangleFitsCentresAndFrames) {
  {
    CAcrobatPage source, target;
    ASSERT_TRUE(doc.AcquirePage(source, 0));  // 300 x 400
    ASSERT_TRUE(doc.AcquirePage(target, 2));
    CImpositionPage placement;
    // The target is 150 wide and 200 high, the source 300 x 400, so both directions give a scale
    // of 0.5. The page fills the rectangle exactly and centring adds no offset: the form stands at
    // the corner (100, 300).
    placement.Target = ASFixedRect{Fixed(100), Fixed(500), Fixed(250), Fixed(300)};
    placement.Alignment = kAlignCentre;
    placement.Fit = true;
    placement.Frame = true;
    // The result does not tell whether the page was placed; the outline below does.
    EXPECT_FALSE(target.PlacePageInRect(source, placement)) << "always false";
  }
  EXPECT_EQ(Outline(2), (std::vector<std::string>{"form@100,300", "PageFrame"}));
  // The frame is four separate lines, running from the lower-left corner up, right, down and back.
  EXPECT_EQ(LastContainerLines(2),
            (std::vector<std::string>{"100,300-100,500", "100,500-250,500", "250,500-250,300",
                                      "250,300-100,300"}));
  const qs::test::RenderedPage rendered = qs::test::RenderPage(Save("inrect.pdf"), 3);
  // Half size: the square 20..60 lands on 110..130, 310..330.
  const qs::test::InkBox ink = qs::test::FindInk(rendered, IsBlack);
  EXPECT_TRUE(qs::test::PixelNear(rendered, 120, 320, 0, 0, 0));
  // This point tells half size from full size, at which the square would reach x = 160.
  EXPECT_TRUE(qs::test::PixelNear(rendered, 135, 320, 255, 255, 255));
  // The black frame is the outermost ink, so the ink box must match the target rectangle to within
  // a point.
  EXPECT_NEAR(ink.minX, 99, 1);
  EXPECT_NEAR(ink.maxX, 250, 1);
  EXPECT_NEAR(ink.minY, 299, 1);
  EXPECT_NEAR(ink.maxY, 500, 1);
}

TEST_F(PagePlacementTest, UnknownPlacementRotationKeepsTheIdentity) {
  {
    CAcrobatPage source, target;
    ASSERT_TRUE(doc.AcquirePage(source, 0));
    ASSERT_TRUE(doc.AcquirePage(target, 2));
    CImpositionPage placement;
    placement.Target = ASFixedRect{Fixed(100), Fixed(500), Fixed(250), Fixed(300)};
    // A rotation that is no multiple of 90 still places the form, but neither the offset of 33 nor
    // the target's corner reaches the matrix, hence "form@0,0".
    placement.Rotation = 45;
    placement.XOffset = Fixed(33);
    target.PlacePageInRect(source, placement);
  }
  EXPECT_EQ(Outline(2), (std::vector<std::string>{"form@0,0"}));
}

TEST_F(PagePlacementTest, FormsPlacedAtAMatrixAreClipped) {
  {
    CAcrobatPage source, target;
    ASSERT_TRUE(doc.AcquirePage(source, 0));
    ASSERT_TRUE(doc.AcquirePage(target, 2));
    const ASFixedMatrix moved = {fixedOne, 0, 0, fixedOne, Fixed(100), Fixed(100)};
    EXPECT_TRUE(target.PlacePageAsFormWithMatrix(source, moved));
    const ASFixedMatrix further = {fixedOne, 0, 0, fixedOne, Fixed(300), Fixed(100)};
    // The clip rectangle is given in the target page's coordinates, not the source's. The moved
    // square spans 320 to 360 and 120 to 160; the clip cuts it at x = 340 and y = 140.
    EXPECT_TRUE(target.PlacePageAsFormClipped(
        source, further, ASFixedRect{Fixed(300), Fixed(140), Fixed(340), Fixed(100)}));
    CAcrobatPage empty;
    EXPECT_FALSE(target.PlacePageAsForm(empty));
  }
  const std::string out = Save("matrix.pdf");
  const qs::test::RenderedPage rendered = qs::test::RenderPage(out, 3);
  const qs::test::InkBox whole =
      qs::test::FindInk(rendered, [](int r, int g, int b) { return IsBlack(r, g, b); });
  // The first copy sets the lower-left ink: the square's corner at 20 plus the shift of 100.
  EXPECT_EQ(whole.minX, 120);
  EXPECT_EQ(whole.minY, 120);
  // The second copy keeps only 320..340 of its square (320..360).
  EXPECT_TRUE(qs::test::PixelNear(rendered, 330, 130, 0, 0, 0));
  EXPECT_TRUE(qs::test::PixelNear(rendered, 350, 130, 255, 255, 255));
  // The first copy's "Alpha" (at 200 400) is drawn; the second's (at 400 400) is clipped.
  EXPECT_GT(whole.maxY, 400);
  // One pixel beyond the clip edge at 340 is allowed for. The second copy's text would start at
  // 400 and break this bound.
  EXPECT_LE(whole.maxX, 341);
}

TEST_F(PagePlacementTest, BatesTextPrefersTheFormOverTheAnnotation) {
  struct Case {
    int page;
    bool found;
    const char* text;
  };
  // The cases are a page with a Bates form, one whose text comes from an annotation, and the blank
  // page.
  for (const Case& c : {Case{3, true, "QS000123"}, Case{4, true, "AN000777"}, Case{2, false, ""}}) {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, c.page));
    // A preset value proves that the text is emptied when nothing is found, not left as it was.
    CString text = "stale";
    EXPECT_EQ(page.GetBatesNumberText(text), c.found) << c.page;
    EXPECT_EQ(text, c.text);
  }
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 3));
  ASSERT_TRUE(page.AcquireContent());
  EXPECT_TRUE(IsBatesForm(PDEContentGetElem(page.Content, 0)));
  page.ReleaseContent();
  CAcrobatPage plain;
  ASSERT_TRUE(doc.AcquirePage(plain, 0));
  ASSERT_TRUE(plain.AcquireContent());
  EXPECT_FALSE(IsBatesForm(PDEContentGetElem(plain.Content, 0)));
  // Null is a permitted argument and counts as no Bates form.
  EXPECT_FALSE(IsBatesForm(nullptr));
  plain.ReleaseContent();
}

TEST_F(PagePlacementTest, ContainersAreRemovedByTheirExactTag) {
  // This page object stays in use through the whole test while Outline acquires the same page
  // separately, so each removal must reach the document and not just this object.
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 5));
  // An empty tag is refused with false. A tag that matches nothing, as in the next call, gives
  // true: the result does not say that something was removed.
  EXPECT_FALSE(page.RemoveContainersByTag(""));
  EXPECT_EQ(Outline(5), (std::vector<std::string>{"Artifact", "Other", "artifact"}));
  EXPECT_TRUE(page.RemoveContainersByTag("ARTIFACT"));
  EXPECT_EQ(Outline(5), (std::vector<std::string>{"Artifact", "Other", "artifact"}));
  EXPECT_TRUE(page.RemoveContainersByTag("Artifact"));
  // The comparison is case-sensitive, and just the top level of the page is searched: an
  // "Artifact" inside "Other" is kept.
  EXPECT_EQ(Outline(5), (std::vector<std::string>{"Other", "artifact"})) << "nested one stays";
  const qs::test::RenderedPage rendered = qs::test::RenderPage(Save("removed.pdf"), 6);
  // The three points lie in the three containers' squares; the first turns white, the others must
  // still be painted.
  EXPECT_TRUE(qs::test::PixelNear(rendered, 20, 20, 255, 255, 255));
  EXPECT_TRUE(qs::test::PixelNear(rendered, 60, 20, 0, 0, 0));
  EXPECT_TRUE(qs::test::PixelNear(rendered, 100, 20, 0, 0, 0));
}

TEST_F(PagePlacementTest, TextLinesStepDownTwelvePoints) {
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 2));
    // The position belongs to the first line; the second goes 12 points lower, to 688.
    EXPECT_TRUE(page.AddTextLines(Fixed(72), Fixed(700), {"Narrow one", "Narrow two"}));
    EXPECT_TRUE(page.AddTextLinesW(Fixed(72), Fixed(600), {u"\u0396\u03AE\u03C4\u03B1 one"}));
  }
  const std::string out = Save("textlines.pdf");
  int status = 0;
  const std::string bbox =
      RunCommand("pdftotext -enc UTF-8 -f 3 -l 3 -bbox " + Quote(out) + " -", status, false);
  double y[2] = {-1, -1};
  size_t from = 0;
  // Both lines begin with the same word, so the search resumes just after the previous hit to find
  // the second one. The ASSERT stops the test before a missing hit is used as a position.
  for (int i = 0; i < 2; ++i) {
    const size_t at = bbox.find(">Narrow</word>", from);
    ASSERT_NE(at, std::string::npos) << bbox;
    double x0 = 0;
    std::sscanf(bbox.c_str() + bbox.rfind("<word", at), "<word xMin=\"%lf\" yMin=\"%lf\"", &x0,
                &y[i]);
    EXPECT_NEAR(x0, 72, 0.5);
    from = at + 1;
  }
  // pdftotext counts y from the top, so a step down the page is a positive difference.
  EXPECT_NEAR(y[1] - y[0], 12, 0.5);
  // The UTF-8 bytes of the four Greek letters passed as UTF-16 above, so the word can be extracted
  // again.
  EXPECT_NE(bbox.find("\xCE\x96\xCE\xAE\xCF\x84\xCE\xB1"), std::string::npos) << bbox;
}

}  // namespace page_placement_test
