// Drawing new content through the host's calls: path elements with each paint operator and
// colour space, opacity through ExtGState dictionaries, marked-content containers, path
// data in and out, graphics states set on elements, and the page transparency test.
// Pages are rendered with pdftoppm and checked pixel by pixel.
#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ContentTestSupport.h"

namespace content_draw_test {

using namespace qs::test::content;

// A white page of `width` x 100 points with no content.
std::string BlankPdf(int width) {
  // The text holds no cross-reference table, so a reader has to find the objects by scanning for
  // them. The width is a parameter because the tests lay their shapes out in 100-point cells side
  // by side.
  return "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
         "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
         "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
         std::to_string(width) +
         " 100] /Resources << >> >> endobj\n"
         "trailer << /Root 1 0 R /Size 4 >>\n%%EOF\n";
}

// Channels run from 0 to 255. They are ints so that a failure message prints numbers; a char type
// would be streamed as characters.
struct Rgb {
  int r, g, b;
};

// The first page rendered in colour at 72 dpi: one pixel per point, row 0 at the top.
struct ColourRaster {
  int width = 0;
  int height = 0;
  // Three bytes per pixel (red, green, blue), rows from the top down, with the file header already
  // cut off.
  std::string data;
  // The colour at (x, y) in page points (y up).
  Rgb At(int x, int y) const {
    // Turns page coordinates into a byte offset, flipping y because the top row is stored first.
    // In a 200 x 100 raster, (50, 50) is row 49, so the offset is (49 * 200 + 50) * 3 = 29550. x
    // must lie in 0..width-1 and y in 0..height-1.
    const size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)) *
                     3;
    // Plain char may be signed, in which case a full channel would read as -1 instead of 255
    // without the cast.
    return Rgb{static_cast<unsigned char>(data[i]), static_cast<unsigned char>(data[i + 1]),
               static_cast<unsigned char>(data[i + 2])};
  }
};

ColourRaster RenderColour(const std::string& path) {
  // A fresh folder holds nothing but the rendered page. The loop below can therefore take whatever
  // file it finds, without knowing the page suffix pdftoppm appends to the name.
  TempFolder folder;
  int status = 0;
  RunCommand("pdftoppm -r 72 -f 1 -l 1 " + Quote(path) + " " + Quote(folder / "p"), status);
  EXPECT_EQ(status, 0);
  ColourRaster r;
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    const std::string data = Slurp(entry.path().string());
    std::istringstream head(data);
    std::string magic;
    int maxval = 0;
    // The header of a binary PPM is four fields separated by whitespace: magic, width, height and
    // largest channel value.
    head >> magic >> r.width >> r.height >> maxval;
    // Exactly one whitespace byte stands between the header and the pixels. Skipping whitespace in
    // general would also swallow leading pixel bytes whose values happen to be those of blanks or
    // newlines.
    head.get();
    // The stream position is now the offset of the first pixel byte, so the copy starts there.
    r.data = data.substr(static_cast<size_t>(head.tellg()));
  }
  return r;
}

::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance = 40) {
  // The limit is inclusive and applies to each channel on its own: with the default of 40, a
  // channel expected at 255 passes at 215 and fails at 214.
  if (std::abs(actual.r - expected.r) <= tolerance &&
      std::abs(actual.g - expected.g) <= tolerance && std::abs(actual.b - expected.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.r << ", " << actual.g << ", " << actual.b << ") instead of ("
         << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
// Magenta as poppler converts CMYK (0, 1, 0, 0).
constexpr Rgb kMagenta{236, 0, 140};
constexpr Rgb kGreen{0, 255, 0};
// Serves two purposes: DeviceGray 0.5, and black at half opacity over white. Both come to about
// 0.5 * 255 = 127.5.
constexpr Rgb kGray{128, 128, 128};

// Converts to 16.16 fixed point, so F(1) is 65536, F(22.5) is 1474560 and F(-23) is -1507328. The
// cast drops any fraction beyond 1/65536, but halves and whole numbers convert exactly, which lets
// the tests compare them with ==.
ASFixed F(double v) { return static_cast<ASFixed>(v * 65536.0); }

// A colour given with a device colour space of as many components as values (or no space
// object, as the record allows).
PDEColorSpec Colour(std::vector<double> values, bool withSpace) {
  // Zeroed first, so the space stays null when none is asked for and unused components are 0.
  PDEColorSpec spec{};
  if (withSpace) {
    // The number of values picks the space: one gives gray, three RGB and any other number CMYK.
    // Callers therefore pass one, three or four values.
    const char* name = values.size() == 1   ? "DeviceGray"
                       : values.size() == 3 ? "DeviceRGB"
                                            : "DeviceCMYK";
    // The new space object belongs to whoever receives the spec. Once the state has been set on an
    // element, ReleaseSpaces gives it up.
    spec.space = impl::PDEColorSpaceCreateFromName(Atom(name));
  }
  for (size_t i = 0; i < values.size(); ++i) spec.value.color[i] = F(values[i]);
  // Without a space object, the count is what tells a gray value from an RGB or CMYK one.
  spec.value.count = static_cast<ASInt32>(values.size());
  return spec;
}

// The specs are copied as plain structs, so the state shares their space pointers and takes no
// reference of its own. The same goes for ext, which the caller still has to release.
PDEGraphicState State(PDEColorSpec fill, PDEColorSpec stroke, double width,
                      PDEExtGState ext = nullptr) {
  PDEGraphicState gs{};
  gs.wasSetFlags = 1000;
  gs.fillColorSpec = fill;
  gs.strokeColorSpec = stroke;
  // The width is passed on unchecked, which lets a test build a record with a negative width that
  // the library must refuse.
  gs.lineWidth = F(width);
  gs.miterLimit = F(10);
  gs.flatness = F(1);
  gs.extGState = ext;
  return gs;
}

// Call this once per state, after its last use: the pointers are not cleared, so the state must
// not be set on anything afterwards. For colours made without a space object the pointer passed is
// null.
void ReleaseSpaces(PDEGraphicState& gs) {
  impl::PDERelease(gs.fillColorSpec.space);
  impl::PDERelease(gs.strokeColorSpec.space);
}

using Segments = std::vector<std::array<double, 7>>;  // type, then up to three points

// Returns a new path whose reference the caller owns; the tests hand it to AddAndSave or release
// it themselves. dx moves the shape sideways into its cell.
PDEPath NewPath(const Segments& segments, ASInt32 op, PDEGraphicState gs, double dx) {
  PDEPath path = impl::PDEPathCreate();
  for (const auto& s : segments) {
    // Every point moves by dx; a rectangle's width and height stay as they are.
    const double sx = static_cast<ASInt32>(s[0]) == kPDERect ? 0 : dx;
    // With dx = 300, a rectangle at x 10 and 80 wide goes to x 310 and is still 80 wide, while a
    // line-to at x 90 goes to x 390. Operands that a segment type does not use are passed along
    // too, and the library ignores them.
    impl::PDEPathAddSegment(path, static_cast<ASInt32>(s[0]), F(s[1] + dx), F(s[2]), F(s[3] + sx),
                            F(s[4]), F(s[5] + dx), F(s[6]));
  }
  impl::PDEPathSetPaintOp(path, op);
  impl::PDEElementSetGState(path, &gs, sizeof gs);
  return path;
}

// Appends the element to the page's content, gives up the caller's reference, writes the
// content and saves the document to `out`.
void AddAndSave(PDDoc doc, PDPage page, const std::vector<PDEElement>& elements,
                const std::string& out) {
  {
    // The inner scope ends this object's life before the page's content is written below.
    PageContent content(page);
    for (PDEElement e : elements) {
      // Elements are appended in vector order, which is also their painting order: a later element
      // covers an earlier one where they overlap.
      impl::PDEContentAddElem(content, kPDEAfterLast, e);
      impl::PDERelease(e);
    }
  }
  impl::PDPageSetPDEContent(page, nullptr);
  SaveDoc(doc, out);
}

// ---- Paths ----

// Each shape in its own 100-point cell of one page: every paint operator, the three device
// spaces, and line widths that make strokes visible beside fills.
TEST(ContentDraw, ShapesPaintWhatTheirOperatorSays) {
  struct Probe {
    int x, y;  // inside the cell
    Rgb colour;
  };
  // Fill and stroke colours are given even where the operator uses one of them or neither. A
  // wrongly chosen operator then shows up as the wrong colour at a probe.
  struct Case {
    const char* what;
    Segments segments;
    ASInt32 op;
    std::vector<double> fill, stroke;
    // A stroke lies half on each side of its path. With width 8, the edge at x = 10 is covered
    // from 6 to 14, so a probe at 7 is inked when stroked and white when merely filled, and a
    // probe at 2 is white either way.
    double width;
    std::vector<Probe> probes;
  };
  const Segments square{{kPDERect, 10, 10, 80, 80, 0, 0}};
  // Two squares, one inside the other: even-odd leaves the inner one empty.
  const Segments frame{{kPDEMoveTo, 10, 10}, {kPDELineTo, 90, 10}, {kPDELineTo, 90, 90},
                       {kPDELineTo, 10, 90}, {kPDEClosePath},      {kPDEMoveTo, 30, 30},
                       {kPDELineTo, 70, 30}, {kPDELineTo, 70, 70}, {kPDELineTo, 30, 70},
                       {kPDEClosePath}};
  // Halfway along the cubic, x = (10 + 3*10 + 3*90 + 90) / 8 = 50 and y = (10 + 3*90 + 3*90 + 10)
  // / 8 = 70, which gives the probe for the top of the stroke.
  const Segments arch{{kPDEMoveTo, 10, 10},
                      {kPDECurveTo, 10, 90, 90, 90, 90, 10}};  // top of the arch at (50, 70)
  // Both squares of the frame run in the same direction, so its centre has winding number 2:
  // nonzero fills it, while even-odd counts two crossings and leaves it white. The probe at x = 30
  // sits on the inner edge, where a 4-point stroke covers 28 to 32. The horizontal line is 6 wide
  // and covers y 47 to 53, so y = 56 is white, as is x = 95 past its end.
  const std::vector<Case> cases = {
      {"filled RGB rectangle",
       square,
       kPDEFill,
       {1, 0, 0},
       {0, 0, 1},
       8,
       {{50, 50, kRed}, {11, 50, kRed}, {7, 50, kWhite}}},
      {"stroked gray rectangle",
       square,
       kPDEStroke,
       {0.5},
       {0},
       8,
       {{50, 50, kWhite}, {10, 50, kBlack}, {7, 50, kBlack}, {2, 50, kWhite}}},
      {"CMYK fill and stroke",
       square,
       kPDEStroke | kPDEFill,
       {0, 1, 0, 0},
       {0, 0, 0, 1},
       8,
       {{50, 50, kMagenta}, {8, 50, kBlack}, {2, 50, kWhite}}},
      {"even-odd fill",
       frame,
       kPDEEoFill,
       {0, 1, 0},
       {0, 0, 1},
       4,
       {{20, 50, kGreen}, {50, 50, kWhite}, {10, 50, kGreen}}},
      {"nonzero fill of the same frame",
       frame,
       kPDEFill,
       {0, 1, 0},
       {0, 0, 1},
       4,
       {{20, 50, kGreen}, {50, 50, kGreen}}},
      {"even-odd fill and stroke",
       frame,
       kPDEStroke | kPDEEoFill,
       {0, 1, 0},
       {0, 0, 1},
       4,
       {{20, 50, kGreen}, {50, 50, kWhite}, {30, 50, kBlue}, {9, 50, kBlue}}},
      {"line",
       {{kPDEMoveTo, 10, 50}, {kPDELineTo, 90, 50}},
       kPDEStroke,
       {1, 0, 0},
       {0, 0, 1},
       6,
       {{50, 50, kBlue}, {50, 56, kWhite}, {95, 50, kWhite}}},
      {"polyline",
       {{kPDEMoveTo, 10, 20}, {kPDELineTo, 50, 80}, {kPDELineTo, 90, 20}},
       kPDEStroke,
       {1, 0, 0},
       {0.5},
       6,
       {{50, 78, kGray}, {50, 40, kWhite}, {89, 21, kGray}}},
      {"stroked curve",
       arch,
       kPDEStroke,
       {1, 0, 0},
       {0, 0, 1},
       4,
       {{50, 70, kBlue}, {50, 50, kWhite}, {50, 80, kWhite}}},
      {"filled curve", arch, kPDEFill, {1, 0, 0}, {0, 0, 1}, 4, {{50, 50, kRed}, {50, 80, kWhite}}},
      {"invisible rectangle",
       square,
       kPDEInvisible,
       {0},
       {0},
       8,
       {{50, 50, kWhite}, {10, 50, kWhite}}},
  };
  TempFolder folder;
  // One cell per case, so the page widens with the table and a new case needs no other change.
  const std::string in = folder.Write("blank.pdf", BlankPdf(100 * static_cast<int>(cases.size())));
  const std::string out = folder / "shapes.pdf";
  {
    Doc doc(in);
    Page page(doc, 0);
    std::vector<PDEElement> elements;
    for (size_t i = 0; i < cases.size(); ++i) {
      // The index does two jobs: it selects the cell and decides whether the colours carry space
      // objects. Inserting a case shifts both for the cases after it.
      const Case& c = cases[i];
      // Every other case gives its colours with colour-space objects.
      PDEGraphicState gs = State(Colour(c.fill, i % 2 == 0), Colour(c.stroke, i % 2 == 0), c.width);
      elements.push_back(NewPath(c.segments, c.op, gs, 100.0 * static_cast<double>(i)));
      // The state has been set on the path by now, so the test's own references to the spaces can
      // go before the document is saved.
      ReleaseSpaces(gs);
      EXPECT_EQ(impl::PDEPathGetPaintOp(elements.back()), c.op) << c.what;
    }
    AddAndSave(doc, page, elements, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  const ColourRaster raster = RenderColour(out);
  // Offsets into the raster depend on its width. A missing or wrongly sized rendering has to stop
  // the test here, before a pixel is read.
  ASSERT_EQ(raster.width, 100 * static_cast<int>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i)
    for (const Probe& p : cases[i].probes)
      EXPECT_TRUE(Near(raster.At(100 * static_cast<int>(i) + p.x, p.y), p.colour))
          << cases[i].what << " at (" << p.x << ", " << p.y << ")";
}

// Fill and stroke opacity through ExtGState dictionaries: black at half opacity over white
// is mid-gray; the stroke's opacity leaves the fill opaque.
TEST(ContentDraw, OpacityBlendsWithWhatIsBelow) {
  TempFolder folder;
  const std::string in = folder.Write("blank.pdf", BlankPdf(200));
  const std::string out = folder / "opacity.pdf";
  {
    Doc doc(in);
    Page page(doc, 0);
    // The dictionary is created in this document's own object store, since the page that will use
    // it lives there.
    PDEExtGState halfFill = impl::PDEExtGStateNew(doc.Cos());
    impl::PDEExtGStateSetOpacityFill(halfFill, F(0.5));
    PDEExtGState halfStroke = impl::PDEExtGStateNew(doc.Cos());
    impl::PDEExtGStateSetOpacityStroke(halfStroke, F(0.5));
    const Segments square{{kPDERect, 20, 20, 60, 60, 0, 0}};
    PDEPath filled =
        NewPath(square, kPDEFill, State(Colour({0}, false), Colour({0}, false), 1, halfFill), 0);
    // The 20-point stroke on the edge at x = 20 covers 10 to 30 of the second cell. Half-opaque
    // black gives gray over white (probe at 14) and (128, 0, 0) over the red fill (probe at 26);
    // the centre at 50 is out of the stroke's reach and stays pure red.
    PDEPath stroked =
        NewPath(square, kPDEStroke | kPDEFill,
                State(Colour({1, 0, 0}, false), Colour({0}, false), 20, halfStroke), 100);
    // Released once both paths carry their states, yet before the save, so the paths must keep the
    // dictionaries usable without the test's references.
    impl::PDERelease(halfFill);
    impl::PDERelease(halfStroke);
    AddAndSave(doc, page, {filled, stroked}, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  const std::string qdf = Uncompressed(out);
  // The text checks show that each opacity is written under its own key, /ca for fill and /CA for
  // stroke, and that a gs operator selects the dictionary.
  EXPECT_NE(qdf.find("/ca 0.5"), std::string::npos);
  EXPECT_NE(qdf.find("/CA 0.5"), std::string::npos);
  EXPECT_NE(qdf.find(" gs\n"), std::string::npos);
  const ColourRaster raster = RenderColour(out);
  // The tighter tolerance matters here: an opacity of 0.4 would give 153, which the default of 40
  // would accept as 128 but 12 does not.
  EXPECT_TRUE(Near(raster.At(50, 50), kGray, 12));
  EXPECT_TRUE(Near(raster.At(10, 50), kWhite));
  // The stroke's outer half lies over white, its inner half over the red fill.
  EXPECT_TRUE(Near(raster.At(100 + 14, 50), kGray, 12));
  EXPECT_TRUE(Near(raster.At(100 + 26, 50), Rgb{128, 0, 0}, 12));
  EXPECT_TRUE(Near(raster.At(100 + 50, 50), kRed, 12));
}

// Path data in the packed form: what is set is what is read back, and the segments built
// one by one give the same data.
TEST(ContentDraw, PathDataRoundTripsAndDamagedDataChangesNothing) {
  // Each segment is a bare type code followed by its operands in fixed point: two for move-to and
  // line-to, six for a full curve, four for the V and Y curves and the rectangle, none for a
  // close. That makes 29 values in total.
  const std::vector<ASFixed> data = {
      kPDEMoveTo, F(1),  F(2),         kPDELineTo, F(3),  F(4),         kPDECurveTo, F(5),
      F(6),       F(7),  F(8),         F(9),       F(10), kPDECurveToV, F(11),       F(12),
      F(13),      F(14), kPDECurveToY, F(15),      F(16), F(17),        F(18),       kPDEClosePath,
      kPDERect,   F(20), F(21),        F(22.5),    F(-23)};
  const auto bytes = static_cast<ASInt32>(data.size() * sizeof(ASFixed));
  const auto read = [](PDEPath path) {
    // Asks for the size with a null buffer first, then calls again to fill a buffer of that size.
    // Sizes are in bytes, hence the division and multiplication by sizeof(ASFixed).
    std::vector<ASFixed> out(static_cast<size_t>(impl::PDEPathGetData(path, nullptr, 0)) /
                             sizeof(ASFixed));
    impl::PDEPathGetData(path, out.data(), static_cast<ASInt32>(out.size() * sizeof(ASFixed)));
    return out;
  };
  PDEPath path = impl::PDEPathCreate();
  // A new path starts with no data and an operator that paints nothing.
  EXPECT_EQ(impl::PDEPathGetData(path, nullptr, 0), 0);
  EXPECT_EQ(impl::PDEPathGetPaintOp(path), kPDEInvisible);
  impl::PDEPathSetData(path, data.data(), bytes);
  EXPECT_EQ(impl::PDEPathGetData(path, nullptr, 0), bytes);
  EXPECT_EQ(read(path), data);

  PDEPath built = impl::PDEPathCreate();
  impl::PDEPathAddSegment(built, kPDEMoveTo, F(1), F(2), 0, 0, 0, 0);
  // The 99s stand in operands a line-to has no use for. They must not reach the stored data, or
  // the comparison with the packed form below would fail.
  impl::PDEPathAddSegment(built, kPDELineTo, F(3), F(4), F(99), F(99), F(99), F(99));
  impl::PDEPathAddSegment(built, kPDECurveTo, F(5), F(6), F(7), F(8), F(9), F(10));
  impl::PDEPathAddSegment(built, kPDECurveToV, F(11), F(12), F(13), F(14), 0, 0);
  impl::PDEPathAddSegment(built, kPDECurveToY, F(15), F(16), F(17), F(18), 0, 0);
  impl::PDEPathAddSegment(built, kPDEClosePath, F(99), 0, 0, 0, 0, 0);
  impl::PDEPathAddSegment(built, kPDERect, F(20), F(21), F(22.5), F(-23), 0, 0);
  EXPECT_EQ(read(built), data);

  struct Damaged {
    const char* what;
    std::vector<ASFixed> values;
    // Because -1 is taken as the marker for the whole vector, the negative-size case uses -4.
    ASInt32 size;  // bytes; -1: the whole vector
  };
  // Several entries begin with a valid move-to before the damage. An implementation that stored
  // segments while still checking them would leave a changed path behind, and the read-back would
  // show it. A size of 10 bytes ends in the middle of the third value.
  const std::vector<Damaged> damaged = {
      {"unknown segment type", {kPDEMoveTo, 0, 0, 7, 0, 0}, -1},
      {"negative segment type", {kPDEMoveTo, 0, 0, -1}, -1},
      {"curve cut short", {kPDEMoveTo, 0, 0, kPDECurveTo, F(1), F(2), F(3)}, -1},
      {"size not a whole number of values", {kPDEMoveTo, F(1), F(2)}, 10},
      {"negative size", {kPDEMoveTo, F(1), F(2)}, -4},
      {"first segment a line-to", {kPDELineTo, F(1), F(2)}, -1},
      {"first segment a close", {kPDEClosePath, kPDEMoveTo, 0, 0}, -1},
  };
  for (const Damaged& d : damaged) {
    const ASInt32 size =
        d.size == -1 ? static_cast<ASInt32>(d.values.size() * sizeof(ASFixed)) : d.size;
    EXPECT_EQ(ErrorOf([&] { impl::PDEPathSetData(path, d.values.data(), size); }),
              kASErrBadParameter)
        << d.what;
    // The same path serves the whole loop, so it must still hold the good data after each refusal.
    EXPECT_EQ(read(path), data) << d.what << " changed the path";
  }
  PDEPath empty = impl::PDEPathCreate();
  // Adding segments singly obeys the same rule as packed data: a path cannot begin with a line-to.
  EXPECT_EQ(ErrorOf([&] { impl::PDEPathAddSegment(empty, kPDELineTo, 0, 0, 0, 0, 0, 0); }),
            kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::PDEPathAddSegment(empty, 7, 0, 0, 0, 0, 0, 0); }),
            kASErrBadParameter);
  // Neither refused segment may have been stored.
  EXPECT_EQ(impl::PDEPathGetData(empty, nullptr, 0), 0);

  // Paint operators: what is set is read back; a close bit set with a stroke is kept.
  for (ASInt32 op : {0, 1, 2, 3, 4, 5, 9, 11, 13}) {
    impl::PDEPathSetPaintOp(path, op);
    EXPECT_EQ(impl::PDEPathGetPaintOp(path), op);
  }
  for (ASInt32 op : {-1, 6, 7, 8, 10, 16}) {
    EXPECT_EQ(ErrorOf([&] { impl::PDEPathSetPaintOp(path, op); }), kASErrBadParameter) << op;
    // 13 is the last value the loop above set, so a refused operator leaves the earlier one in
    // place. Changing the end of that list means changing this number.
    EXPECT_EQ(impl::PDEPathGetPaintOp(path), 13);
  }
  for (PDEPath p : {path, built, empty}) impl::PDERelease(p);
}

// ---- Containers ----

// A container with a property dictionary /Tag 7 written inline, one whose dictionary is a
// /Properties resource, and a BMC container nested in the first: the stream has balanced
// BDC/BMC ... EMC pairs around the paths, and the containers read back as created.
TEST(ContentDraw, ContainersWrapTheirPathsAndReadBack) {
  TempFolder folder;
  const std::string in = folder.Write("blank.pdf", BlankPdf(300));
  const std::string out = folder / "containers.pdf";
  const Segments square{{kPDERect, 20, 20, 60, 60, 0, 0}};
  // These states carry no space objects, so they need no ReleaseSpaces call.
  const auto red = [] { return State(Colour({1, 0, 0}, false), Colour({0}, false), 1); };
  {
    Doc doc(in);
    Page page(doc, 0);
    CosObj dict = impl::CosNewDict(doc.Cos(), true, 1);  // indirect, as callers make them
    // The two dictionaries hold different numbers, 7 and 8, so reading them back also shows that
    // each container kept its own.
    impl::CosDictPut(dict, Atom("Tag"), impl::CosNewInteger(doc.Cos(), false, 7));
    // The last argument chooses where the dictionary goes: true writes it into the content stream,
    // false puts it among the page's resources under a name.
    PDEContainer outer = impl::PDEContainerCreate(Atom("Container"), &dict, true);
    PDEContainer inner = impl::PDEContainerCreate(Atom("Inner"), nullptr, true);
    CosObj other = impl::CosNewDict(doc.Cos(), false, 1);
    impl::CosDictPut(other, Atom("Tag"), impl::CosNewInteger(doc.Cos(), false, 8));
    PDEContainer named = impl::PDEContainerCreate(Atom("Named"), &other, false);

    // Built from the inside out. Each object is released as soon as its holder has it, which
    // leaves outer and named as the containers whose references the test still owns for
    // AddAndSave.
    PDEContent innerContent = impl::PDEContentCreate();
    PDEPath p2 = NewPath(square, kPDEFill, red(), 100);
    impl::PDEContentAddElem(innerContent, kPDEAfterLast, p2);
    impl::PDERelease(p2);
    impl::PDEContainerSetContent(inner, innerContent);
    impl::PDERelease(innerContent);

    PDEContent outerContent = impl::PDEContentCreate();
    PDEPath p1 = NewPath(square, kPDEFill, red(), 0);
    impl::PDEContentAddElem(outerContent, kPDEAfterLast, p1);
    impl::PDERelease(p1);
    // Added after p1, so the stream has the outer path first and then the nested container. The
    // position check on the first rectangle below relies on this order.
    impl::PDEContentAddElem(outerContent, kPDEAfterLast, inner);
    impl::PDERelease(inner);
    impl::PDEContainerSetContent(outer, outerContent);
    impl::PDERelease(outerContent);
    // A content that holds the container cannot become its content.
    PDEContent loop = impl::PDEContentCreate();
    // Here loop holds outer, so accepting it as the content of outer would make the container
    // contain itself.
    impl::PDEContentAddElem(loop, kPDEAfterLast, outer);
    EXPECT_EQ(ErrorOf([&] { impl::PDEContainerSetContent(outer, loop); }), kASErrBadParameter);
    // outer outlives this release because the test still has its own reference to it.
    impl::PDERelease(loop);

    // The other way to fill a container: append straight to the content it already has. That
    // content is borrowed from the container, so it is not released here.
    PDEContent namedContent = impl::PDEContainerGetContent(named);
    PDEPath p3 = NewPath(square, kPDEFill, red(), 200);
    impl::PDEContentAddElem(namedContent, kPDEAfterLast, p3);
    impl::PDERelease(p3);
    AddAndSave(doc, page, {outer, named}, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  const std::string qdf = Uncompressed(out);
  // Each search starts from the previous hit, so the chain checks order as well as presence: outer
  // BDC, inner BMC, two EMCs, the named BDC and its EMC. The << straight after the tag shows that
  // the dictionary was written inline.
  const size_t bdc = qdf.find("/Container <<");
  ASSERT_NE(bdc, std::string::npos) << qdf;
  const size_t bmc = qdf.find("/Inner BMC", bdc);
  const size_t emc1 = qdf.find("EMC", bmc);
  const size_t emc2 = qdf.find("EMC", emc1 + 3);
  const size_t resourceBdc = qdf.find("/Named /MC0 BDC", emc2);
  const size_t emc3 = qdf.find("EMC", resourceBdc);
  EXPECT_TRUE(bmc != std::string::npos && emc2 != std::string::npos &&
              resourceBdc != std::string::npos && emc3 != std::string::npos)
      << qdf;
  EXPECT_LT(qdf.find(" re\n", bdc), bmc) << "the outer path is inside the outer container";
  // Three containers were opened, so a fourth EMC would leave the stream unbalanced.
  EXPECT_EQ(qdf.find("EMC", emc3 + 3), std::string::npos);

  const ColourRaster raster = RenderColour(out);
  for (int x : {50, 150, 250}) EXPECT_TRUE(Near(raster.At(x, 50), kRed)) << x;

  // Reopens the saved file, so what follows tests the reading of the marked content and not the
  // objects built above.
  Doc doc(out);
  Page page(doc, 0);
  PageContent content(page);
  // Two and not three, because the Inner container must come back nested inside the first.
  ASSERT_EQ(impl::PDEContentGetNumElems(content), 2);
  const auto tagNumber = [](PDEContainer c, ASBool expectInline) {
    CosObj dict{};
    // Starts as the opposite of what is expected, so a call that leaves the flag untouched fails
    // the check.
    ASBool isInline = !expectInline;
    EXPECT_TRUE(impl::PDEContainerGetDict(c, &dict, &isInline));
    EXPECT_EQ(isInline, expectInline);
    return impl::CosIntegerValue(impl::CosDictGet(dict, Atom("Tag")));
  };
  PDEContainer outer = impl::PDEContentGetElem(content, 0);
  ASSERT_EQ(impl::PDEObjectGetType(outer), kPDEContainer);
  EXPECT_STREQ(impl::ASAtomGetString(impl::PDEContainerGetMCTag(outer)), "Container");
  EXPECT_EQ(tagNumber(outer, true), 7);
  PDEContent outerContent = impl::PDEContainerGetContent(outer);
  ASSERT_EQ(impl::PDEContentGetNumElems(outerContent), 2);
  EXPECT_EQ(impl::PDEObjectGetType(impl::PDEContentGetElem(outerContent, 0)), kPDEPath);
  PDEContainer inner = impl::PDEContentGetElem(outerContent, 1);
  EXPECT_STREQ(impl::ASAtomGetString(impl::PDEContainerGetMCTag(inner)), "Inner");
  // A container written with BMC has no property list, so the answer must be false; no outputs are
  // asked for.
  EXPECT_FALSE(impl::PDEContainerGetDict(inner, nullptr, nullptr));
  PDEContainer named = impl::PDEContentGetElem(content, 1);
  EXPECT_EQ(tagNumber(named, false), 8);
}

// New elements written as a form XObject's content draw the same as on the page.
TEST(ContentDraw, NewContentBecomesAForm) {
  TempFolder folder;
  const std::string in = folder.Write("blank.pdf", BlankPdf(100));
  const std::string out = folder / "form.pdf";
  {
    Doc doc(in);
    Page page(doc, 0);
    PDEContent inner = impl::PDEContentCreate();
    PDEContainer container = impl::PDEContainerCreate(Atom("Shape"), nullptr, false);
    PDEGraphicState gs = State(Colour({0, 0, 1}, true), Colour({0}, false), 1);
    PDEPath path = NewPath({{kPDERect, 20, 20, 60, 60, 0, 0}}, kPDEFill, gs, 0);
    ReleaseSpaces(gs);
    // The path goes into the container, the container into the loose content, and that content
    // into the form, so the drawing passes through both levels before it reaches the page.
    impl::PDEContentAddElem(impl::PDEContainerGetContent(container), kPDEAfterLast, path);
    impl::PDERelease(path);
    impl::PDEContentAddElem(inner, kPDEAfterLast, container);
    impl::PDERelease(container);
    CosObj stream{}, resources{};
    // Hands back the form's stream and its resources as two separate objects, both of which the
    // form element needs.
    impl::PDEContentToCosObj(inner, kPDEContentToForm, doc.Cos(), &stream, &resources);
    // The content can go before the form exists, since the form is built from the stream and
    // resources alone.
    impl::PDERelease(inner);
    PDEForm form = impl::PDEFormCreateFromCosObj(&stream, &resources, nullptr);
    AddAndSave(doc, page, {form}, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  EXPECT_NE(Uncompressed(out).find("/Shape BMC"), std::string::npos);
  const ColourRaster raster = RenderColour(out);
  EXPECT_TRUE(Near(raster.At(50, 50), kBlue));
  EXPECT_TRUE(Near(raster.At(10, 50), kWhite));
}

// ---- Graphics states of read elements ----

// A text's state is set on every run; a refused record changes nothing; a container has no
// state of its own.
TEST(ContentDraw, GraphicsStateIsSetOnEveryRunOfAText) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PageContent content(page);
  PDEText text = nullptr;
  PDEContainer container = nullptr;
  // Takes the first text and the first container at the top level of the page. Elements inside
  // containers are not searched, so the fixture must have both kinds at that level.
  for (ASInt32 i = 0; i < impl::PDEContentGetNumElems(content); ++i) {
    PDEElement e = impl::PDEContentGetElem(content, i);
    if (impl::PDEObjectGetType(e) == kPDEText && text == nullptr) text = e;
    if (impl::PDEObjectGetType(e) == kPDEContainer && container == nullptr) container = e;
  }
  ASSERT_NE(text, nullptr);
  ASSERT_NE(container, nullptr);
  // Collects the fill components of each run. The vectors have the length the record reports, so a
  // change in the number of components is noticed as well as a change in their values.
  const auto fills = [&] {
    std::vector<std::vector<ASFixed>> out;
    for (ASInt32 r = 0; r < impl::PDETextGetNumRuns(text); ++r) {
      PDEGraphicState gs{};
      impl::PDETextGetGState(text, kPDETextRun, r, &gs, sizeof gs);
      out.emplace_back(gs.fillColorSpec.value.color,
                       gs.fillColorSpec.value.color + gs.fillColorSpec.value.count);
    }
    return out;
  };
  PDEGraphicState red = State(Colour({1, 0, 0}, false), Colour({0}, false), 1);
  // The colours are read before the negative width is refused: none of them may stick.
  PDEGraphicState negativeWidth = State(Colour({0, 0, 1}, true), Colour({0, 0, 0, 1}, true), -1);
  const auto before = fills();
  // If the text were red from the start, the check after the successful call would prove nothing.
  ASSERT_NE(before.front(), std::vector<ASFixed>({F(1), 0, 0}));
  EXPECT_EQ(ErrorOf([&] { impl::PDEElementSetGState(text, &negativeWidth, sizeof negativeWidth); }),
            kASErrBadParameter);
  // A record size 4 bytes short must be refused as well, even though the record itself is valid.
  EXPECT_EQ(ErrorOf([&] { impl::PDEElementSetGState(text, &red, sizeof red - 4); }),
            kASErrBadParameter);
  // One comparison covers both refusals, since neither may alter a run.
  EXPECT_EQ(fills(), before);
  impl::PDEElementSetGState(text, &red, sizeof red);
  const auto after = fills();
  ASSERT_GE(after.size(), 1u);
  for (const auto& f : after) EXPECT_EQ(f, std::vector<ASFixed>({F(1), 0, 0}));
  EXPECT_EQ(ErrorOf([&] { impl::PDEElementSetGState(container, &red, sizeof red); }),
            kASErrBadParameter);

  // A path keeps its state when a record is refused after its colours were read.
  PDEPath path = NewPath({{kPDERect, 0, 0, 1, 1, 0, 0}}, kPDEFill, red, 0);
  EXPECT_EQ(ErrorOf([&] { impl::PDEElementSetGState(path, &negativeWidth, sizeof negativeWidth); }),
            kASErrBadParameter);
  PDEGraphicState read{};
  impl::PDEElementGetGState(path, &read, sizeof read);
  EXPECT_EQ(
      std::vector<ASFixed>(read.fillColorSpec.value.color, read.fillColorSpec.value.color + 3),
      std::vector<ASFixed>({F(1), 0, 0}));
  // The path was created with width 1, so neither the refused -1 nor its blue fill may have
  // replaced the old state.
  EXPECT_EQ(read.lineWidth, F(1));
  impl::PDERelease(path);
  // This state alone was built with space objects. It is released here, after its last use in the
  // refused call on the path.
  ReleaseSpaces(negativeWidth);
}

// ---- Page transparency ----

TEST(ContentDraw, PageTransparencyIsFoundWhereverThePageDrawsIt) {
  struct Case {
    const char* what;
    std::string page;     // extra entries of the page dictionary
    std::string objects;  // extra objects, numbered from 10
    // The expected answers: plain for the page without its annotations, withAppearances with
    // annotation appearances counted in.
    bool plain, withAppearances;
  };
  // The stream is a single byte, exactly what a 1 x 1 image with 8-bit gray needs.
  const std::string image =
      "10 0 obj << /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Length 1 >> stream\nx\nendstream endobj\n";
  const std::string mask =
      "11 0 obj << /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Length 1 >> stream\nx\nendstream endobj\n";
  // The form's content is empty, and the page below has none at all. A positive answer must
  // therefore come from the dictionaries and resources, not from operators that use them.
  const auto form = [](int number, const std::string& entries) {
    return std::to_string(number) + " 0 obj << /Type /XObject /Subtype /Form /BBox [0 0 10 10] " +
           entries + " /Length 0 >> stream\n\nendstream endobj\n";
  };
  // The number 12 is fixed, and the cases with annotations name it in their /Annots array.
  const auto annot = [&](const std::string& entries) {
    return "12 0 obj << /Type /Annot /Subtype /Square /Rect [0 0 10 10] " + entries +
           " >> endobj\n";
  };
  // Opacity 1, /SMask /None and the Normal blend mode are present but must not count. The two
  // forms that refer to each other check that the search ends on a cycle. The annotation with
  // appearance states has no /AS entry to select one, and just its /On state has a group, so
  // looking at /Off alone would miss it.
  const std::vector<Case> cases = {
      {"plain page", "/Resources << /ExtGState << /G << /LW 2 /ca 1 >> >> >>", "", false, false},
      {"fill opacity 0.5", "/Resources << /ExtGState << /G << /ca 0.5 >> >> >>", "", true, true},
      {"stroke opacity 0.5", "/Resources << /ExtGState << /G << /CA 0.5 >> >> >>", "", true, true},
      {"soft-masked image", "/Resources << /XObject << /I 10 0 R >> >>",
       "10 0 obj << /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
       "/BitsPerComponent 8 "
       "/SMask 11 0 R /Length 1 >> stream\nx\nendstream endobj\n" +
           mask,
       true, true},
      {"image without a mask", "/Resources << /XObject << /I 10 0 R >> >>", image, false, false},
      {"soft mask in an ExtGState",
       "/Resources << /ExtGState << /G << /SMask << /S /Luminosity /G 10 0 R >> >> >> >>",
       form(10, ""), true, true},
      {"SMask /None and Normal blend",
       "/Resources << /ExtGState << /G << /SMask /None /BM /Normal >> >> >>", "", false, false},
      {"multiply blend mode", "/Resources << /ExtGState << /G << /BM /Multiply >> >> >>", "", true,
       true},
      {"transparency group on the page", "/Group << /S /Transparency >>", "", true, true},
      {"group in a form inside a form", "/Resources << /XObject << /A 10 0 R >> >>",
       form(10, "/Resources << /XObject << /B 11 0 R >> >>") +
           form(11, "/Group << /S /Transparency /CS /DeviceRGB >>"),
       true, true},
      {"forms drawing each other", "/Resources << /XObject << /A 10 0 R >> >>",
       form(10, "/Resources << /XObject << /B 11 0 R >> >>") +
           form(11, "/Resources << /XObject << /A 10 0 R >> >>"),
       false, false},
      {"opacity in a tiling pattern", "/Resources << /Pattern << /P 10 0 R >> >>",
       "10 0 obj << /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] "
       "/XStep 1 /YStep 1 "
       "/Resources << /ExtGState << /G << /ca 0.2 >> >> >> /Length 0 >> stream\n\nendstream "
       "endobj\n",
       true, true},
      {"resources inherited from the page tree", "", "", true, true},
      {"annotation appearance with opacity 0.5", "/Annots [12 0 R]",
       annot("/AP << /N 10 0 R >>") +
           form(10, "/Resources << /ExtGState << /G << /ca 0.5 >> >> >>"),
       false, true},
      {"annotation appearance states", "/Annots [12 0 R]",
       annot("/AP << /N << /Off 10 0 R /On 11 0 R >> >>") + form(10, "") +
           form(11, "/Group << /S /Transparency >>"),
       false, true},
      {"opaque annotation appearance", "/Annots [12 0 R]",
       annot("/AP << /N 10 0 R >>") + form(10, ""), false, false},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    // This case is recognised by its text because its entry belongs on the parent /Pages node,
    // which the table has no field for. Rewording the case means changing this string too.
    const bool inherited = std::string(c.what) == "resources inherited from the page tree";
    const std::string pdf =
        "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
        "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 " +
        std::string(inherited ? "/Resources << /ExtGState << /G << /ca 0.5 >> >> >>" : "") +
        " >> endobj\n3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] " + c.page +
        " >> endobj\n" + c.objects + "trailer << /Root 1 0 R >>\n%%EOF\n";
    // The same file name is written anew for each case. Page and document are local to the loop
    // body, so both are gone before the next write.
    Doc doc(folder.Write("t.pdf", pdf));
    Page page(doc, 0);
    // The second argument says whether annotation appearances count. Asking both ways shows, for
    // the annotation cases, that the page alone is reported opaque.
    EXPECT_EQ(static_cast<bool>(impl::PDPageHasTransparency(page, false)), c.plain) << c.what;
    EXPECT_EQ(static_cast<bool>(impl::PDPageHasTransparency(page, true)), c.withAppearances)
        << c.what;
  }
}

}  // namespace content_draw_test
