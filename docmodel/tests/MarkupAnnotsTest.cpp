// Markup annotations made by the page: entries read back through qpdf --json, appearances
// rendered by pdftoppm on pages of every rotation, the skip and shape rules, tooltip buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <docmodel/LinkProperties.h>
#include <docmodel/PageAnnots.h>

#include "DocTestSupport.h"
#include "PageRender.h"

namespace markup_annots_test {

using qs::test::Fixed;

std::string AnnotsPdf() { return std::string(QS_DOCMODEL_TEST_DATA) + "/annots.pdf"; }

// The lines of annot_entries.py for the file and keys.
std::vector<std::string> Entries(const std::string& pdf, const std::string& keys) {
  int status = 0;
  const std::string out = qs::test::RunCommand(
      "/usr/bin/python3 " +
          qs::test::Quote(std::string(QS_DOCMODEL_TEST_DATA) + "/annot_entries.py") + " " +
          qs::test::Quote(pdf) + " " + keys,
      status, false);
  EXPECT_EQ(status, 0) << out;
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

CColorValue Rgb(double r, double g, double b) {
  CColorValue c;
  c.SetRGB(r, g, b);
  return c;
}

ASFixedRect R(double l, double t, double r, double b) {
  return ASFixedRect{Fixed(l), Fixed(t), Fixed(r), Fixed(b)};
}

// The rendered pixel at a view point (from the top left corner of the rotated page).
std::string ViewRgb(const qs::test::RenderedPage& page, double x, double y) {
  return page.Rgb(x, page.height - 1 - y);
}

class MarkupAnnotsTest : public qs::test::PlugInTest {};

// Each kind on pages of rotation 0, 90, 180 and 270: the file passes qpdf, every mark has
// an appearance, the highlight's quadrilateral is in the order of the rotation, and each
// mark renders inside its rectangle (as the page shows it) and nowhere near it.
TEST_F(MarkupAnnotsTest, EveryKindOnEveryRotationRendersWhereItLies) {
  qs::test::TempFolder temp;
  const std::string out = temp / "marks.pdf";
  struct Mark {
    const char* kind;
    ASFixedRect rect;
  };
  const Mark marks[] = {{"Highlight", R(20, 380, 120, 360)}, {"StrikeOut", R(20, 340, 120, 320)},
                        {"Underline", R(20, 300, 120, 280)}, {"Square", R(150, 380, 250, 330)},
                        {"FreeText", R(150, 300, 280, 250)}, {"Text", R(20, 240, 44, 216)},
                        {"Circle", R(100, 240, 160, 180)},   {"Ink", R(180, 220, 260, 160)}};
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(AnnotsPdf())));
    for (int p = 0; p < 4; ++p) {
      CAcrobatPage page;
      ASSERT_TRUE(doc.AcquirePage(page, p));
      const CColorValue red = Rgb(1, 0, 0);
      for (const Mark& m : marks) {
        const std::string kind = m.kind;
        if (kind == "FreeText") {
          ASSERT_TRUE(page.AddFreeTextAnnot(u"Me", u"", u"WWWWWWWW WWWWWWWW", red, m.rect));
        } else if (kind == "Text") {
          page.AddTextAnnot(u"Me", u"Subject", u"Contents", red, m.rect);
        } else if (kind == "Circle") {
          ASSERT_TRUE(
              page.AddCircleAnnot(red, 30, ASFixedPoint{Fixed(130), Fixed(210)}, 0, Fixed(1)));
        } else if (kind == "Ink") {
          ASSERT_TRUE(page.AddInkAnnot(
              red, 12, {ASFixedPoint{Fixed(180), Fixed(190)}, ASFixedPoint{Fixed(260), Fixed(190)}},
              7, Fixed(1)));
        } else {
          ASSERT_TRUE(page.AddMarkupAnnotForRect(ASAtomFromString(m.kind), u"", u"", u"",
                                                 kind == "Highlight" ? Rgb(1, 1, 0) : red,
                                                 kind == "Square" ? 6 : 0, m.rect, false));
        }
      }
    }
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  const std::vector<std::string> entries = Entries(out, "/QuadPoints /Rotate");
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE(p);
    const bool quarter = p == 2 || p == 4;
    const int rotate = (p - 1) * 90;
    EXPECT_NE(std::find(entries.begin(), entries.end(),
                        std::to_string(p) + " /Highlight QuadPoints=" +
                            (quarter ? "120 380 120 360 20 380 20 360"
                                     : "20 380 120 380 20 360 120 360") +
                            " AP"),
              entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(),
                        std::to_string(p) + " /FreeText Rotate=" + std::to_string(rotate) + " AP"),
              entries.end());
  }
  for (const std::string& line : entries)
    if (line[0] <= '4') {
      EXPECT_NE(line.find(" AP"), std::string::npos) << line;
    }

  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(out)));
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, p));
    const qs::test::RenderedPage image = qs::test::RenderPage(out, p + 1);
    ASSERT_TRUE(image.Valid());
    // (user x, user y, colour inside) of each mark; the blank page is white elsewhere.
    struct Probe {
      double x, y;
      const char* rgb;
    } probes[] = {{70, 370, "255,255,0"},     // highlight: yellow
                  {70, 330, "255,0,0"},       // strike-out through the middle
                  {152, 355, "255,0,0"},      // the square's border
                  {200, 355, "255,255,255"},  // inside the square
                  {130, 238, "255,0,0"},      // the top of the circle
                  {220, 190, "255,0,0"},      // the ink stroke
                  {285, 20, "255,255,255"}};
    const auto expect = [&](double vx, double vy, const char* rgb, const std::string& what) {
      int want[3] = {0, 0, 0};
      std::sscanf(rgb, "%d,%d,%d", &want[0], &want[1], &want[2]);
      const int got[3] = {image.Channel(vx, image.height - 1 - vy, 0),
                          image.Channel(vx, image.height - 1 - vy, 1),
                          image.Channel(vx, image.height - 1 - vy, 2)};
      for (int c = 0; c < 3; ++c)  // anti-aliased edges of thin strokes count
        EXPECT_LE(std::abs(got[c] - want[c]), 100) << what << ": " << ViewRgb(image, vx, vy);
    };
    for (const Probe& probe : probes) {
      ASFixedRect view{};
      ASSERT_TRUE(page.UserRectToViewRect(R(probe.x, probe.y, probe.x, probe.y), view));
      expect(ASFixedToFloat(view.left), ASFixedToFloat(view.top), probe.rgb,
             std::to_string(probe.x) + "," + std::to_string(probe.y));
    }
    // Viewers keep a note upright, hanging from its top left corner as the page shows it.
    ASFixedRect corner{};
    ASSERT_TRUE(page.UserRectToViewRect(R(20, 240, 20, 240), corner));
    expect(ASFixedToFloat(corner.left) + 3, ASFixedToFloat(corner.top) + 3, "255,0,0", "note");
  }
}

// The rules of the common creator and the rectangle and quadrilateral creators.
TEST_F(MarkupAnnotsTest, EntriesFollowTheCreatorRules) {
  qs::test::TempFolder temp;
  const std::string out = temp / "rules.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(AnnotsPdf())));
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    const CColorValue blue = Rgb(0, 0, 1);
    const ASAtom highlight = ASAtomFromString("Highlight");
    ASSERT_TRUE(
        page.AddMarkupAnnotForRect(highlight, u"", u"", u"", blue, 0, R(100, 300, 200, 290), true));
    // Enclosed, edges included: skipped; another subtype is not.
    EXPECT_FALSE(page.AddMarkupAnnotForRect(highlight, u"A", u"", u"", blue, 0,
                                            R(100, 300, 150, 290), true));
    EXPECT_TRUE(page.AddMarkupAnnotForRect(ASAtomFromString("Square"), u"", u"Subject", u"", blue,
                                           2.5, R(100, 300, 150, 290), true));
    // Corners given the wrong way round: the final rectangle and "L" keep them.
    EXPECT_TRUE(page.AddMarkupAnnot(ASAtomFromString("Line"), u"Author", u"", u"Text", blue, 1,
                                    R(50, 10, 20, 40), {}));
    std::vector<ASFixed> six(6, Fixed(1)), ten(10, Fixed(1));
    EXPECT_FALSE(page.AddMarkupAnnotForQuad("Highlight", blue, six));
    EXPECT_FALSE(page.AddMarkupAnnotForQuad("Highlight", blue, ten));
    EXPECT_FALSE(page.AddMarkupAnnotAlongLine("Highlight", blue, 10, 10, 10.3, 10.4, 2));
    const int before = page.GetAnnotCount();
    const std::vector<ASFixedPoint> collinear{
        {Fixed(10), Fixed(100)}, {Fixed(60), Fixed(100)}, {Fixed(110), Fixed(100)}};
    EXPECT_TRUE(page.AddHighlightAlongPolyline(blue, 4, collinear));
    EXPECT_EQ(page.GetAnnotCount(), before + 1);
    const std::vector<ASFixedPoint> bent{
        {Fixed(10), Fixed(100)}, {Fixed(60), Fixed(110)}, {Fixed(110), Fixed(100)}};
    EXPECT_TRUE(page.AddHighlightAlongPolyline(blue, 4, bent));
    EXPECT_EQ(page.GetAnnotCount(), before + 3);
    EXPECT_TRUE(page.AddInkAnnot(blue, 2,
                                 {{Fixed(1), Fixed(2)}, {Fixed(1), Fixed(2)}, {Fixed(3), Fixed(4)}},
                                 9, Fixed(0.5)));
    EXPECT_TRUE(page.AddTypewriterAnnot(u"", u"", u"typed", blue, R(10, 390, 100, 370)));
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  const std::vector<std::string> expected{
      "1 /Highlight Rect=100 290 200 300 QuadPoints=100 300 200 300 100 290 200 290 AP",
      "1 /Square Rect=100 290 150 300 QuadPoints=100 300 150 300 100 290 150 290 BS=<</S /S /W "
      "3>> Subj=u:Subject AP",
      "1 /Line Rect=50 40 20 10 T=u:Author BS=<</S /S /W 1>> L=50 40 20 10 Contents=u:Text AP",
      "1 /Highlight Rect=9 98 111 102 QuadPoints=9 102 111 102 9 98 111 98 AP",
      "1 /Highlight Rect=8.627182 97.842728 61.372818 112.157272 QuadPoints=8.627182 101.765045 "
      "60.588348 112.157272 9.411652 97.842728 61.372818 108.234955 AP",
      "1 /Highlight Rect=58.627182 97.842728 111.372818 112.157272 QuadPoints=59.411652 "
      "112.157272 111.372818 101.765045 58.627182 108.234955 110.588348 97.842728 AP",
      "1 /Ink Rect=1 2 3 4 T=u:Ink BS=<</S /S /W 2>> InkList=[[1 2 3 4]] CA=0.5 AP",
      "1 /FreeText Rect=10 370 100 390 Contents=u:typed IT=/FreeTextTypeWriter AP"};
  std::vector<std::string> entries =
      Entries(out, "/Rect /QuadPoints /T /BS /L /Subj /Contents /InkList /CA /IT");
  entries.resize(std::min<size_t>(entries.size(), expected.size()));  // the marks on page 1
  EXPECT_EQ(entries, expected);
}

// The first tooltip of a document without a form makes the form and its fields; the button
// carries its entries, the border's appearance and the private mark.
TEST_F(MarkupAnnotsTest, TooltipButtonMakesTheFormAndItsField) {
  qs::test::TempFolder temp;
  const std::string out = temp / "tooltip.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(qs::test::HostContentFixture("ghostscript.pdf"))));
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    ASSERT_TRUE(page.AddTooltip(R(100, 200, 200, 180), u"Tip &#233;"));
    // Covered now by the button: skipped.
    EXPECT_FALSE(page.AddTooltip(R(100, 200, 200, 180), u"Again"));
    CLinkProperties look;
    look.SetDefaults();
    look.BorderStyle = 'D';
    look.BorderWidth = 0;
    EXPECT_TRUE(page.AddTooltipButton(R(300, 200, 400, 180), u"Second", look, true));
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  const std::vector<std::string> expected{
      "1 /Widget Rect=98 178 202 202 T=u:Tooltip1 FT=/Btn Ff=65536 Border=1 1 1 "
      "BS=<</S /U /Type /Border>> KRVN=1 AP",
      "1 /Widget Rect=299 179 401 201 T=u:Tooltip2 FT=/Btn Ff=65536 Border=1 1 0 [5 5] "
      "BS=<</S /D /Type /Border>> KRVN=1"};
  EXPECT_EQ(Entries(out, "/Rect /T /FT /Ff /Border /BS /KRVN"), expected);
  int status = 0;
  const std::string fields = qs::test::RunCommand(
      "qpdf --json=2 --json-key=acroform " + qs::test::Quote(out), status, false);
  EXPECT_NE(fields.find("\"fullname\": \"Tooltip1\""), std::string::npos) << fields;
  EXPECT_NE(fields.find("\"fullname\": \"Tooltip2\""), std::string::npos);
}

}  // namespace markup_annots_test
