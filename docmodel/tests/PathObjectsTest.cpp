// Path shapes drawn into real page content, checked by reading the saved file back, by
// qpdf --check and by pdftoppm renders; the graphic-state and segment rules of the
// builders; colours read from host colour specifications.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentWalks.h>
#include <docmodel/FixedGeometry.h>
#include <docmodel/PathObjects.h>

#include "DocTestSupport.h"
#include "PageRender.h"

namespace path_objects_test {

using qs::test::Fixed;

std::string GhostscriptPdf() { return qs::test::HostContentFixture("ghostscript.pdf"); }

CColorValue Rgb(double r, double g, double b) {
  CColorValue c;
  c.SetRGB(r, g, b);
  return c;
}

ASFixedPoint P(double x, double y) { return ASFixedPoint{Fixed(x), Fixed(y)}; }

// Owns a built path element.
struct Built {
  explicit Built(PDEPath p) : path(p) {}
  ~Built() {
    if (path != nullptr) PDERelease(path);
  }
  std::vector<CPathElement> Segments() const {
    std::vector<CPathElement> out;
    EXPECT_TRUE(ReadPathElements(path, out));
    return out;
  }
  PDEPath path;
};

// "type:x,y;x,y" per segment, with the points the type uses, in whole points.
std::string Describe(const std::vector<CPathElement>& segments) {
  std::string out;
  for (const CPathElement& s : segments) {
    out += std::to_string(s.Type) + ":";
    for (int p = 0; p < CPathElement::GetPointCount(s.Type); ++p)
      out +=
          std::to_string(s.Points[p].h / 65536) + "," + std::to_string(s.Points[p].v / 65536) + ";";
    out += " ";
  }
  return out;
}

class PathObjectsTest : public qs::test::PlugInTest {};

// Width, miter limit and caps follow the width in whole points; every colour keeps its own
// device space.
TEST_F(PathObjectsTest, GraphicStateFromWidthColoursAndDash) {
  struct Case {
    ASInt32 points;
    ASFixed width, miter;
  } cases[] = {{0, 0, 0x10000}, {3, Fixed(3), Fixed(6)}, {40000, 0x7FFFFFFF, 0x7FFFFFFF}};
  CColorValue gray, cmyk;
  gray.SetGray(0.25);
  cmyk.SetCMYK(0.1, 0.2, 0.3, 0.4);
  for (const Case& c : cases) {
    PDEGraphicState state{};
    InitPathGraphicState(state, PointsToFixed(c.points), cmyk, gray);
    EXPECT_EQ(state.lineWidth, c.width) << c.points;
    EXPECT_EQ(state.miterLimit, c.miter) << c.points;
    EXPECT_EQ(state.wasSetFlags, 1000u);
    EXPECT_EQ(state.flatness, 0x10000);
    EXPECT_EQ(state.lineCap, 1);
    EXPECT_EQ(state.lineJoin, 1);
    EXPECT_STREQ(ASAtomGetString(PDEColorSpaceGetName(state.fillColorSpec.space)), "DeviceGray");
    EXPECT_EQ(state.fillColorSpec.value.count, 1);
    EXPECT_EQ(state.fillColorSpec.value.color[0], gray.component[0]);
    EXPECT_STREQ(ASAtomGetString(PDEColorSpaceGetName(state.strokeColorSpec.space)), "DeviceCMYK");
    EXPECT_EQ(state.strokeColorSpec.value.count, 4);
    EXPECT_EQ(state.strokeColorSpec.value.color[3], cmyk.component[3]);
    ReleasePathGraphicState(state);
    EXPECT_EQ(state.fillColorSpec.space, nullptr);
  }

  PDEGraphicState state{};
  InitPathGraphicState(state, Fixed(1), Rgb(0, 0, 0), Rgb(0, 0, 0));
  SetGraphicStateDash(state, CDWordArray{}, 5);
  EXPECT_EQ(state.dashCount, 0);
  EXPECT_EQ(state.lineCap, 1) << "an empty pattern changes nothing";
  SetGraphicStateDash(state, CDWordArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 2);
  EXPECT_EQ(state.dashCount, 11);
  EXPECT_EQ(state.dash[10], Fixed(11));
  EXPECT_EQ(state.dashPhase, Fixed(2));
  EXPECT_EQ(state.wasSetFlags, 1000u + 0x110u);
  EXPECT_EQ(state.lineCap, 0);
  ReleasePathGraphicState(state);
}

// The segments the builders make, read back through ReadPathElements.
TEST_F(PathObjectsTest, BuildersMakeTheirSegments) {
  const CColorValue black;
  const ASFixedPoint one[] = {P(10, 20)};
  const ASFixedPoint repeated[] = {P(10, 20), P(10, 20), P(30, 40)};
  struct Case {
    const char* name;
    PDEPath path;
    const char* segments;
  } cases[] = {
      {"one point", CreatePolylinePathElement(one, 1, 1, black, black, nullptr, 1.0),
       "0:10,20; 1:10,20; "},
      {"repeated point", CreatePolylinePathElement(repeated, 3, 1, black, black, nullptr, 1.0),
       "0:10,20; 1:30,40; "},
      {"line", CreateLinePathElement(Fixed(1), Fixed(2), Fixed(3), Fixed(4), 1, black, black),
       "0:1,2; 1:3,4; "},
      {"curve",
       CreateCurvePathElement(0, 0, Fixed(1), Fixed(2), Fixed(3), Fixed(4), Fixed(5), Fixed(6), 1,
                              black, black),
       "0:0,0; 2:1,2;3,4;5,6; "},
      {"rectangle",
       CreateRectPathElement(Fixed(5), Fixed(6), Fixed(70), Fixed(80), 1, false, false, black,
                             black),
       "5:5,6;70,80; "},
  };
  for (Case& c : cases) {
    Built built(c.path);
    ASSERT_NE(built.path, nullptr) << c.name;
    EXPECT_EQ(Describe(built.Segments()), c.segments) << c.name;
  }
  {
    Built rect(CreateRectPathElement(0, 0, Fixed(1), Fixed(1), 1, false, false, black, black));
    EXPECT_EQ(PDEPathGetPaintOp(rect.path), 0) << "neither stroke nor fill";
    Built both(CreateRectPathElement(0, 0, Fixed(1), Fixed(1), 1, true, true, black, black));
    EXPECT_EQ(PDEPathGetPaintOp(both.path) & 3, 3);
  }
  EXPECT_EQ(CreatePolylinePathElement(one, 0, 1, black, black, nullptr, 1.0), nullptr);
  EXPECT_EQ(CreatePolyCurvePathElement(one, 0, 1, black, black, nullptr, 1.0), nullptr);
}

// The polycurve keeps the first point, the middle points more than 1.0 away from the last
// point kept, and the last point, and chains them into curve segments.
TEST_F(PathObjectsTest, PolyCurveKeepsDistantPointsAndChainsCurves) {
  const CColorValue black;
  const ASFixedPoint points[] = {P(10, 20), P(10.5, 20.5), P(20, 30), P(30, 20), P(40, 30)};
  Built built(CreatePolyCurvePathElement(points, 5, 1, black, black, nullptr, 1.0));
  // Kept: (10,20) (20,30) (30,20) (40,30).
  EXPECT_EQ(Describe(built.Segments()),
            "0:10,20; 3:10,20;20,30; 2:10,20;20,30;30,20; 4:30,20;40,30; ");
  const ASFixedPoint two[] = {P(10, 20), P(40, 50)};
  Built line(CreatePolyCurvePathElement(two, 2, 1, black, black, nullptr, 1.0));
  EXPECT_EQ(Describe(line.Segments()), "0:10,20; 3:10,20;40,50; 4:10,20;40,50; ");
}

// Colours read from host colour specifications, and the comparison of specifications.
TEST_F(PathObjectsTest, ColourFromHostSpecifications) {
  CColorValue cmyk;
  cmyk.SetCMYK(0.1, 0.2, 0.3, 0.4);
  PDEColorSpec spec{};
  PDEColorSpace space = cmyk.ToPDEColorSpec(spec);
  CColorValue read;
  read.SetFromPDEColorSpec(spec);
  EXPECT_TRUE(read.IsEqual(cmyk));

  PDEColorSpec same{};
  PDEColorSpace sameSpace = cmyk.ToPDEColorSpec(same);
  EXPECT_TRUE(PDEColorSpecsEqual(spec, same)) << "two objects of one space name";
  same.value.color[3] += 1;
  EXPECT_FALSE(PDEColorSpecsEqual(spec, same));
  same.value.color[3] -= 1;
  same.value.color[5] = 99;  // beyond the space's four components
  EXPECT_TRUE(PDEColorSpecsEqual(spec, same));

  PDEColorSpec rgb{};
  PDEColorSpace rgbSpace = Rgb(0.1, 0.2, 0.3).ToPDEColorSpec(rgb);
  EXPECT_FALSE(PDEColorSpecsEqual(spec, rgb));
  EXPECT_FALSE(PDEColorSpacesSameName(space, rgbSpace));

  // A host error (no colour space) makes the value the default.
  PDEColorSpec none{};
  read.SetGray(0.5);
  read.SetFromPDEColorSpec(none);
  EXPECT_TRUE(read.IsEqual(CColorValue()));
  for (PDEColorSpace s : {space, sameSpace, rgbSpace}) PDERelease(s);
}

struct ReadBack {
  std::vector<std::vector<ASFixedPoint>> points;
  std::vector<CColorValue> colors;
};

bool CollectPaths(CElementLocation&, PDEElement element, int type, void* client) {
  if (type != kPDEPath) return true;
  auto* out = static_cast<ReadBack*>(client);
  std::vector<ASFixedPoint> points;
  CColorValue color;
  if (GetPathPointsAndColor(element, points, color)) {
    out->points.push_back(points);
    out->colors.push_back(color);
  }
  return true;
}

// Everything drawn on a real text page: a background under the text, a container of a CMYK
// rectangle, a gray rectangle and a line, a half-transparent polyline, a dashed polyline and
// a polycurve; the saved file passes qpdf, renders as drawn and reads back.
TEST_F(PathObjectsTest, DrawnShapesRenderAndReadBack) {
  qs::test::TempFolder temp;
  const std::string out = temp / "drawn.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(GhostscriptPdf())));
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    ASSERT_TRUE(page.FillBackground(Rgb(1, 1, 0.6)));

    CPathContainer shapes;
    shapes.Doc = page.GetCosDoc();
    shapes.TagNumber = 5;
    CColorValue cyan, gray;
    cyan.SetCMYK(1, 0, 0, 0);
    gray.SetGray(0.5);
    auto* cmykRect = static_cast<CPathRectangle*>(shapes.Add(
        std::make_unique<CPathRectangle>(Fixed(100), Fixed(100), Fixed(100), Fixed(100))));
    cmykRect->FillColor = cyan;
    auto* grayRect = static_cast<CPathRectangle*>(shapes.Add(
        std::make_unique<CPathRectangle>(Fixed(250), Fixed(100), Fixed(100), Fixed(100))));
    grayRect->FillColor = gray;
    auto* line =
        static_cast<CPathLine*>(shapes.Add(std::make_unique<CPathLine>(72.0, 300.0, 500.0, 300.0)));
    line->LineWidth = 4;
    line->StrokeColor = Rgb(0, 0, 1);
    ASSERT_TRUE(page.DrawPath(shapes));

    ASSERT_TRUE(
        page.DrawPolyline("Polyline", Rgb(1, 0, 0), 9.6, {P(72, 400), P(500, 400)}, 7, Fixed(0.5)));
    ASSERT_TRUE(page.DrawDashedPolyline("Dashed", Rgb(0, 0.5, 0), 6, {P(72, 500), P(500, 500)}, 8,
                                        Fixed(1), CDWordArray{10, 10}, 0));
    ASSERT_TRUE(
        page.DrawPolyCurve("Curve", Rgb(1, 0, 1), 6, {P(72, 600), P(300, 600)}, 9, Fixed(1)));
    page.Close();
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  const std::string qdf = qs::test::Uncompressed(out);
  EXPECT_NE(qdf.find("/Polyline <<"), std::string::npos)
      << "the property dictionary written inline";
  EXPECT_EQ(qdf.find(" R BDC"), std::string::npos) << "no object reference as a content operand";

  const qs::test::RenderedPage r = qs::test::RenderPage(out, 1);
  ASSERT_TRUE(r.Valid());
  EXPECT_TRUE(PixelNear(r, 400, 750, 255, 255, 153)) << "background where the page was white";
  // The text still draws over the background: some dark pixel in "Ghostscript".
  int dark = 0;
  for (int x = 72; x < 155; ++x)
    for (int y = 697; y < 712; ++y) dark += r.Channel(x, y, 0) < 80 ? 1 : 0;
  EXPECT_GT(dark, 20);
  // CMYK cyan: the renderer's CMYK conversion gives a blue-green (never the red that
  // reading the components as RGB would give).
  EXPECT_LT(r.Channel(150, 150, 0), 60) << r.Rgb(150, 150);
  EXPECT_GT(r.Channel(150, 150, 1), 130) << r.Rgb(150, 150);
  EXPECT_GT(r.Channel(150, 150, 2), 200) << r.Rgb(150, 150);
  EXPECT_TRUE(PixelNear(r, 300, 150, 128, 128, 128)) << "gray 0.5";
  EXPECT_TRUE(PixelNear(r, 300, 300, 0, 0, 255)) << "line";
  EXPECT_TRUE(PixelNear(r, 300, 400, 255, 128, 76, 16)) << "red at 50 per cent over the background";
  EXPECT_TRUE(PixelNear(r, 77, 500, 0, 128, 0)) << "first dash";
  EXPECT_TRUE(PixelNear(r, 87, 500, 255, 255, 153)) << "first gap";
  EXPECT_TRUE(PixelNear(r, 97, 500, 0, 128, 0)) << "second dash";
  EXPECT_TRUE(PixelNear(r, 200, 600, 255, 0, 255)) << "polycurve";

  // Read back: the paths with their points (page space) and stroke colours; the polyline's
  // container carries its tag number.
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(out)));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  ReadBack back;
  ASSERT_TRUE(EnumPageElements(page, CollectPaths, &back));
  ASSERT_EQ(back.points.size(), 7u);
  EXPECT_EQ(back.points[0].size(), 2u) << "the background rectangle comes first";
  EXPECT_EQ(back.points[0][1].h, Fixed(595));
  // The CMYK rectangle: its fill is cyan, its stroke colour the default black.
  EXPECT_EQ(back.points[1][0].h, Fixed(100));
  EXPECT_EQ(back.points[1][1].v, Fixed(100));
  // The half-transparent polyline: two points, red.
  EXPECT_EQ(back.points[4].size(), 2u);
  EXPECT_EQ(back.points[4][1].h, Fixed(500));
  EXPECT_TRUE(back.colors[4].IsEqual(Rgb(1, 0, 0)));
  EXPECT_TRUE(back.colors[3].IsEqual(Rgb(0, 0, 1))) << "the line's stroke";

  ASSERT_TRUE(page.AcquireContent());
  bool foundTag = false;
  for (ASInt32 i = 0; i < PDEContentGetNumElems(page.Content); ++i) {
    PDEElement e = PDEContentGetElem(page.Content, i);
    if (PDEObjectGetType(e) != kPDEContainer ||
        PDEContainerGetMCTag(e) != ASAtomFromString("Polyline"))
      continue;
    CosObj dict{};
    ASBool isInline = false;
    ASSERT_TRUE(PDEContainerGetDict(e, &dict, &isInline));
    EXPECT_EQ(CosIntegerValue(CosDictGet(dict, ASAtomFromString("Tag"))), 7);
    foundTag = true;
  }
  EXPECT_TRUE(foundTag);
  page.ReleaseContent();
}

// A container without a Cos document has no property dictionary.
TEST_F(PathObjectsTest, ContainerWithoutDocumentHasNoDictionary) {
  PDEContent content = PDEContentCreate();
  CPathContainer container;
  container.TagName = "Frame";
  container.Add(std::make_unique<CPathLine>(0.0, 0.0, 10.0, 10.0));
  EXPECT_TRUE(container.Draw(content));
  ASSERT_EQ(PDEContentGetNumElems(content), 1);
  PDEElement e = PDEContentGetElem(content, 0);
  EXPECT_EQ(PDEContainerGetMCTag(e), ASAtomFromString("Frame"));
  CosObj dict{};
  ASBool isInline = false;
  EXPECT_FALSE(PDEContainerGetDict(e, &dict, &isInline));
  EXPECT_EQ(PDEContentGetNumElems(PDEContainerGetContent(e)), 1);
  CPathObject base;
  EXPECT_FALSE(base.Draw(content));
  PDERelease(content);
}

}  // namespace path_objects_test
