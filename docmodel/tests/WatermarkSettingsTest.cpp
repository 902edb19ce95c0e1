// The text stamp: its stored form and defaults, font names, the text matrix, opacity
// clamping, where the text goes in the content, and real output read back with qpdf,
// pdftotext and pdftoppm; the removal of stamped texts on a hand-written page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/WatermarkSettings.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"
#include "PageRender.h"

namespace watermark_settings_test {

using qs::test::Fixed;
using qs::test::Quote;
using qs::test::RunCommand;

std::string ReportlabPdf() {
  // The joined path climbs out of the test data folder with "..". weakly_canonical folds these
  // steps away and, unlike canonical, does not fail when the file is absent, so a missing fixture
  // shows up where the document is opened.
  return std::filesystem::weakly_canonical(std::string(QS_DOCMODEL_TEST_DATA) +
                                           "/../../../host/tests/data/content/reportlab.pdf")
      .string();
}
// watermarks.pdf (made by make_watermarks_pdf.py): stamped texts in containers.
std::string WatermarksPdf() { return std::string(QS_DOCMODEL_TEST_DATA) + "/watermarks.pdf"; }

// ASFixed holds a number in units of 1/65536, so 98304 gives 1.5. Dividing by a double keeps the
// fraction that an integer division would drop.
double Pt(ASFixed f) { return f / 65536.0; }

// Pages count from 1 here but from 0 in AcquirePage, so the page acquired with index 9 is read
// back as page 10. A failed run is reported and whatever output there was is still returned.
std::string PdfToText(const std::string& pdf, int page, const char* options = "") {
  int status = 0;
  const std::string out =
      qs::test::PdftotextPage(pdf, page, status, std::string("-enc UTF-8 ") + options);
  EXPECT_EQ(status, 0) << "pdftotext " << pdf;
  return out;
}

// The word box of pdftotext -bbox (top-left origin) of the first word equal to `word`.
struct WordBox {
  // The -1 values stay when the word is not found, so a later position check fails with a clear
  // number instead of passing by chance.
  double xMin = -1, yMin = -1, xMax = -1, yMax = -1;
};
// Searches for the word together with its closing tag, then goes back to the tag that opens it.
// The leading ">" makes the whole word match: "First" is not found inside "AtFirst". The
// comparison is made on the raw markup, so a character that HTML escapes would have to be passed
// in its escaped form.
WordBox FindWord(const std::string& bboxHtml, const std::string& word) {
  WordBox box;
  const std::string end = ">" + word + "</word>";
  const size_t at = bboxHtml.find(end);
  if (at == std::string::npos) return box;
  const size_t start = bboxHtml.rfind("<word", at);
  std::sscanf(bboxHtml.c_str() + start, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
              &box.xMin, &box.yMin, &box.xMax, &box.yMax);
  return box;
}

// The top-level elements of a content: a container as "tag[types]", any other element as
// its type.
std::string Outline(PDEContent content) {
  // Every element ends with one space, the last one too, and the expected strings rely on it.
  // Types inside a container are written without a separator: "Watermark[12]" is a text (1)
  // followed by a path (2), not a type twelve.
  std::string out;
  for (ASInt32 i = 0; i < PDEContentGetNumElems(content); ++i) {
    PDEElement e = PDEContentGetElem(content, i);
    if (PDEObjectGetType(e) == kPDEContainer) {
      out += ASAtomGetString(PDEContainerGetMCTag(e));
      out += "[";
      PDEContent inner = PDEContainerGetContent(e);
      // A container without a content is written like an empty one, as "tag[]".
      for (ASInt32 j = 0; inner != nullptr && j < PDEContentGetNumElems(inner); ++j)
        out += std::to_string(PDEObjectGetType(PDEContentGetElem(inner, j)));
      out += "]";
    } else {
      out += std::to_string(PDEObjectGetType(e));
    }
    out += " ";
  }
  return out;
}

// Tests keep this object and compare it with a later one to learn whether the page's contents were
// replaced.
CosObj PageContents(PDPage page) {
  return CosDictGet(PDPageGetCosObj(page), ASAtomFromString("Contents"));
}

// Gives each test one document and one folder for its output. Members are destroyed in reverse
// order, so doc goes before temp and the folder object outlives the document saved into it.
class WatermarkTest : public qs::test::PlugInTest {
 protected:
  // An ASSERT inside a helper leaves only the helper. The calling test goes on after a failed
  // open, which is why the calls that follow are checked themselves.
  void Open(const std::string& path) { ASSERT_TRUE(doc.Open(CString(path))) << path; }
  // Uses EXPECT because ASSERT can't be used in a function that returns a value. The path comes
  // back even after a failure, and the reading steps then report their own errors.
  std::string Save(const std::string& name) {
    const std::string path = temp / name;
    EXPECT_TRUE(doc.SaveAs(CString(path)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
    return path;
  }
  qs::test::TempFolder temp;
  CAcrobatDoc doc{false};
};

// ---- Settings, stored form and names ----

TEST_F(WatermarkTest, StoredFormRoundTripsEverySetting) {
  // Many of these values differ on purpose from what loading an empty cabinet gives, for example
  // size 30 against 70, render mode 2 against 1 and AlignV 0 against 1. A field that was not
  // stored would come back as its default and be noticed.
  CWatermarkSettings stamp(30);
  stamp.SetText(u"Entwurf \u2013 vertraulich \u20AC");
  stamp.FillOpacity = 0.25;
  stamp.StrokeOpacity = 0.75;
  stamp.FillColor.SetCMYK(0.1, 0.2, 0.3, 0.4);
  stamp.StrokeColor.SetGray(0.5);
  stamp.RenderMode = 2;
  stamp.Angle = -30;
  stamp.FontName = 9;
  stamp.FontNameString = "Courier Neu";
  stamp.BehindText = true;
  stamp.StrokeLineWidth = Fixed(0.5);
  stamp.PosX = Fixed(12.5);
  stamp.PosY = Fixed(-3.25);
  stamp.PosOrigin = 3;
  stamp.AlignH = 2;
  stamp.AlignV = 0;
  stamp.MCTag = "Stamp";

  ASCab parent = ASCabNew();
  ASSERT_TRUE(stamp.SaveToCab("WatermarkText", parent));
  CWatermarkSettings loaded;
  ASSERT_TRUE(loaded.LoadFromCab("WatermarkText", parent));
  // Destroyed before the first check, so the loaded record has to hold its own copies of the text
  // and the names.
  ASCabDestroy(parent);

  CStringW text;
  loaded.GetTextW(text);
  EXPECT_EQ(text, u"Entwurf \u2013 vertraulich \u20AC");
  // Exact comparison of doubles is fine here, as 0.25 and 0.75 have exact binary forms.
  EXPECT_EQ(loaded.FillOpacity, 0.25);
  EXPECT_EQ(loaded.StrokeOpacity, 0.75);
  EXPECT_TRUE(loaded.FillColor.IsEqual(stamp.FillColor));
  EXPECT_TRUE(loaded.StrokeColor.IsEqual(stamp.StrokeColor));
  EXPECT_EQ(loaded.RenderMode, 2);
  EXPECT_EQ(loaded.Angle, -30);
  EXPECT_EQ(loaded.FontSize, 30);
  EXPECT_EQ(loaded.FontName, 9);
  EXPECT_EQ(loaded.FontNameString, "Courier Neu");
  EXPECT_TRUE(loaded.BehindText);
  EXPECT_EQ(loaded.StrokeLineWidth, Fixed(0.5));
  EXPECT_EQ(loaded.PosX, Fixed(12.5));
  EXPECT_EQ(loaded.PosY, Fixed(-3.25));
  EXPECT_EQ(loaded.PosOrigin, 3);
  EXPECT_EQ(loaded.AlignH, 2);
  EXPECT_EQ(loaded.AlignV, 0);
  EXPECT_EQ(loaded.MCTag, "Stamp");
}

// An empty cabinet gives the load defaults, which differ from a new record's; a missing
// sub-cabinet changes nothing.
TEST_F(WatermarkTest, LoadDefaultsAndMissingStoredForm) {
  // Text, tag and font name get values that are not defaults, so the test can tell "left alone"
  // from "reset" in the two loads that follow.
  CWatermarkSettings stamp;
  stamp.SetText(u"old");
  stamp.MCTag = "Other";
  stamp.FontNameString = "Name";
  EXPECT_EQ(stamp.FontSize, 96);
  EXPECT_EQ(stamp.Angle, 45);

  ASCab parent = ASCabNew();
  // The parent has no entry of this name: the load reports false and leaves the text and the size
  // of 96 as they were.
  EXPECT_FALSE(stamp.LoadFromCab("WatermarkText", parent));
  CStringW text;
  stamp.GetTextW(text);
  EXPECT_EQ(text, u"old");
  EXPECT_EQ(stamp.FontSize, 96);

  ASCab empty = ASCabNew();
  // Here the cabinet exists but holds no keys, which counts as success. Each missing key resets
  // its field, so the size goes from 96 to 70, the angle from 45 to 0 and the tag from "Other" to
  // "Watermark".
  ASSERT_TRUE(stamp.LoadFromCabinet(empty));
  EXPECT_EQ(stamp.FontSize, 70);
  EXPECT_EQ(stamp.Angle, 0);
  EXPECT_EQ(stamp.RenderMode, 1);
  EXPECT_EQ(stamp.AlignV, 1);
  EXPECT_EQ(stamp.PosX, 0);
  EXPECT_EQ(stamp.PosOrigin, 0);
  EXPECT_EQ(stamp.StrokeLineWidth, fixedOne);
  EXPECT_EQ(stamp.MCTag, "Watermark");
  EXPECT_EQ(stamp.FontNameString, "");
  EXPECT_TRUE(stamp.IsTextEmpty());
  // An empty text is handed out as a null pointer, not as "", so a caller must test it before
  // using it as a C string.
  EXPECT_EQ(stamp.GetTextEncoded(), nullptr);
  EXPECT_FALSE(stamp.LoadFromCabinet(nullptr));
  EXPECT_FALSE(stamp.SaveToCabinet(nullptr));
  // This cabinet was never put into the parent, so destroying the parent would not free it.
  ASCabDestroy(empty);
  ASCabDestroy(parent);
}

// A copy owns its own text.
TEST_F(WatermarkTest, CopiesHoldTheirOwnText) {
  CWatermarkSettings stamp;
  stamp.SetTextBytes("Draft");
  stamp.Angle = 12;
  CWatermarkSettings copy(stamp);
  // The source is changed after each copy, by clearing it here and by a new text further down. If
  // two records shared one buffer, the copy would change along with its source.
  stamp.SetTextBytes(nullptr);
  EXPECT_TRUE(stamp.IsTextEmpty());
  EXPECT_STREQ(copy.GetTextEncoded(), "Draft");
  EXPECT_EQ(copy.Angle, 12);
  CWatermarkSettings assigned;
  assigned = copy;
  copy.SetText(u"x");
  EXPECT_STREQ(assigned.GetTextEncoded(), "Draft");
}

TEST_F(WatermarkTest, FontNames) {
  // Font numbers run from 0 to 13. Both tables answer null just outside that range, so a stored
  // number that is out of range does not read past their end.
  EXPECT_EQ(GetWatermarkFontDisplayName(14), nullptr);
  EXPECT_EQ(GetWatermarkFontDisplayName(-1), nullptr);
  EXPECT_EQ(GetStandardFontName(14), nullptr);
  EXPECT_STREQ(GetWatermarkFontDisplayName(11), "Courier New Bold Italic");
  EXPECT_STREQ(GetStandardFontName(7), "Helvetica-BoldOblique");
  EXPECT_STREQ(GetStandardFontName(13), "ZapfDingbats");

  CWatermarkSettings stamp(12);
  stamp.FontName = 4;
  EXPECT_EQ(stamp.GetFontDescription(), "Arial, 12 pt");
  // A font name string takes precedence over the font number. Once it is cleared the number counts
  // again, and the invalid number 14 then gives an empty display name where the table itself gives
  // null.
  stamp.FontNameString = "Verdana";
  EXPECT_EQ(stamp.GetFontDescription(), "Verdana, 12 pt");
  stamp.FontNameString.clear();
  stamp.FontName = 14;
  EXPECT_EQ(stamp.GetFontDisplayName(), "");
}

// ---- Objects and the text matrix ----

TEST_F(WatermarkTest, TextMatrixScalesTurnsAndMoves) {
  CWatermarkSettings stamp(10);
  stamp.Angle = 0;
  stamp.SetTextMatrix(Fixed(100), Fixed(200));
  // A reference into the record, so the checks in the loop below see the result of each new
  // SetTextMatrix call without fetching the matrix again.
  const ASFixedMatrix& m = stamp.TextMatrix;
  EXPECT_EQ(std::vector<ASFixed>({m.a, m.b, m.c, m.d, m.h, m.v}),
            std::vector<ASFixed>({Fixed(10), 0, 0, Fixed(10), Fixed(100), Fixed(200)}));

  // Right angles are exact, so codes on turned pages stay axis-aligned (the measuring
  // angle is the same one).
  struct Turn {
    // The expected values are size 10 times (cos, sin, -sin, cos). At 90 degrees this is a = 0, b
    // = 10, c = -10, d = 0. The position must not turn with the text and stays at (100, 200).
    ASInt32 angle;
    ASFixed a, b, c, d;
  };
  for (const Turn& t :
       {Turn{90, 0, Fixed(10), Fixed(-10), 0}, Turn{180, Fixed(-10), 0, 0, Fixed(-10)},
        Turn{270, 0, Fixed(-10), Fixed(10), 0}}) {
    SCOPED_TRACE(t.angle);
    stamp.Angle = t.angle;
    stamp.SetTextMatrix(Fixed(100), Fixed(200));
    // The tolerance of 2 counts ASFixed units, about 0.00003 point, which leaves room for rounding
    // only.
    for (const auto& [got, want] :
         {std::pair{m.a, t.a}, std::pair{m.b, t.b}, std::pair{m.c, t.c}, std::pair{m.d, t.d}})
      EXPECT_LE(std::abs(got - want), 2) << Pt(got) << " vs " << Pt(want);
    EXPECT_EQ(m.h, Fixed(100));
    EXPECT_EQ(m.v, Fixed(200));
  }
}

TEST_F(WatermarkTest, OpacitiesAreClampedInTheRecord) {
  Open(qs::test::NavigationPdf());
  struct Case {
    // Values outside 0 to 1 are pulled to the nearer end, and a value just below 1 is raised to
    // it: 0.9995 becomes 1.0 while 0.999 is kept. The result is written back into the record, so
    // the caller's own settings change.
    double given, kept;
  } cases[] = {{-0.5, 0.0}, {1.2, 1.0}, {0.9995, 1.0}, {0.999, 0.999}, {0.5, 0.5}};
  for (const Case& c : cases) {
    CWatermarkSettings stamp;
    stamp.FillOpacity = c.given;
    stamp.StrokeOpacity = c.given;
    EXPECT_TRUE(stamp.PrepareObjects(doc.HostDoc, false)) << c.given;
    EXPECT_EQ(stamp.FillOpacity, c.kept) << c.given;
    EXPECT_EQ(stamp.StrokeOpacity, c.kept) << c.given;
    EXPECT_NE(stamp.Font, nullptr);
    EXPECT_NE(stamp.TextElement, nullptr);
    // Releasing resets the pointers as well, so the record does not go on pointing at the font or
    // at the document.
    stamp.ReleaseObjects();
    EXPECT_EQ(stamp.Font, nullptr);
    EXPECT_EQ(stamp.Document, nullptr);
  }
}

// ---- Where the text goes ----

TEST_F(WatermarkTest, EmptyTextDrawsNothing) {
  Open(qs::test::NavigationPdf());
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  const CosObj before = PageContents(page.HostPage);
  ASSERT_TRUE(page.AcquireContent());
  const ASInt32 count = PDEContentGetNumElems(page.Content);

  CWatermarkSettings stamp;
  // Nothing to draw counts as success in all three entry points, both for a text that was never
  // set and for one set to an empty string.
  EXPECT_TRUE(stamp.AddToPageContent(doc.HostDoc, page.Content, Fixed(10), Fixed(10), true));
  stamp.SetText(u"");
  EXPECT_TRUE(
      stamp.AddAlignedToPageContent(doc.HostDoc, page.Content, Fixed(10), Fixed(10), 1, 2, false));
  EXPECT_TRUE(stamp.PrepareForPage(doc.HostDoc, 0, true));
  EXPECT_EQ(PDEContentGetNumElems(page.Content), count);
  // Released before the comparison, so that a write made by the release would also be seen.
  page.ReleaseContent();
  EXPECT_TRUE(CosObjEqual(PageContents(page.HostPage), before));
}

TEST_F(WatermarkTest, BehindTextPutsTheTextFirstElseLast) {
  Open(qs::test::NavigationPdf());
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  ASSERT_TRUE(page.AcquireContent());
  // A null first or last means that this end is not checked in that case. "1" is a bare text
  // element, "Watermark[1]" the same text wrapped in a container.
  struct Case {
    bool behind, inContainer;
    const char* first;
    const char* last;
  } cases[] = {
      {false, false, nullptr, "1"},
      {true, false, "1", nullptr},
      {false, true, nullptr, "Watermark[1]"},
      {true, true, "Watermark[1]", nullptr},
  };
  for (const Case& c : cases) {
    CWatermarkSettings stamp(20);
    stamp.SetText(u"(b)(6)");
    stamp.BehindText = c.behind;
    // The four cases add to the same content, so the count is taken again each time and only the
    // end where the new text belongs is compared.
    const ASInt32 count = PDEContentGetNumElems(page.Content);
    ASSERT_TRUE(
        stamp.AddToPageContent(doc.HostDoc, page.Content, Fixed(100), Fixed(100), c.inContainer));
    ASSERT_EQ(PDEContentGetNumElems(page.Content), count + 1);
    const std::string outline = Outline(page.Content);
    if (c.first != nullptr) {
      // rfind with position 0 can match only at the very start, which makes it a starts-with test.
      // The added space makes the whole element match, not just its first digits.
      EXPECT_EQ(outline.rfind(std::string(c.first) + " ", 0), 0u) << outline;
    }
    if (c.last != nullptr) {
      const std::string tail = std::string(c.last) + " ";
      EXPECT_EQ(outline.compare(outline.size() - tail.size(), tail.size(), tail), 0) << outline;
    }
  }
  // The texts were added only to look at their order, so the page is marked as unchanged and the
  // edits are not to be written back.
  page.ContentChanged = false;
}

// The text box shifted along the text by the alignment codes: centred, right-aligned, top
// and middle at the point.
TEST_F(WatermarkTest, AlignmentCodesShiftTheTextByItsBox) {
  Open(qs::test::NavigationPdf());
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 1));
  ASSERT_TRUE(page.AcquireContent());
  CWatermarkSettings stamp(24);
  stamp.Angle = 0;
  stamp.FontName = 4;
  stamp.SetText(u"Aligned text");
  // Measured first without any alignment, as the reference for every case below. The text starts
  // at x = 300 with its baseline at y = 400, so the box reaches above the point for the letters
  // and a little below it for the descenders.
  ASFixedRect box;
  ASSERT_TRUE(stamp.MeasureTextBoxAt(doc.HostDoc, Fixed(300), Fixed(400), box));
  EXPECT_NEAR(Pt(box.left), 300, 1);
  EXPECT_GT(Pt(box.top), 400 + 12);
  EXPECT_LT(Pt(box.bottom), 400);
  const double width = Pt(box.right) - Pt(box.left), height = Pt(box.top) - Pt(box.bottom);
  EXPECT_NEAR(width, 125, 15);  // Helvetica: about 5.2 em

  const double left = Pt(box.left), bottom = Pt(box.bottom);
  // Horizontal code 1 moves the text left by half its width and 2 by all of it: with a width of
  // 125 the left edge goes from 300 to 237.5 or 175. Vertical code 1 leaves the baseline alone, 0
  // moves the text down by the box height and 2 by half of that.
  struct Case {
    int alignH, alignV;
    double left, bottom;  // where the drawn box should start
  } cases[] = {
      {1, 1, left - width / 2, bottom},
      {2, 1, left - width, bottom},
      {0, 0, left, bottom - height},
      {0, 2, left, bottom - height / 2},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(stamp.AddAlignedToPageContent(doc.HostDoc, page.Content, Fixed(300), Fixed(400),
                                              c.alignH, c.alignV, false));
    // Each call appends one bare text, so the last element is the one just drawn and the texts of
    // earlier cases stay in front of it.
    PDEElement text = PDEContentGetElem(page.Content, PDEContentGetNumElems(page.Content) - 1);
    ASFixedRect drawn;
    PDETextGetBBox(text, kPDETextRun, 0, &drawn);
    EXPECT_NEAR(Pt(drawn.left), c.left, 0.1) << c.alignH << "," << c.alignV;
    EXPECT_NEAR(Pt(drawn.bottom), c.bottom, 0.1) << c.alignH << "," << c.alignV;
  }
  page.ContentChanged = false;
}

// ---- Real output ----

// Standard-font text in WinAnsiEncoding, parentheses included, at the given point; each
// colour in its own device space.
TEST_F(WatermarkTest, TextDrawnAtAPointReadsBackThere) {
  Open(qs::test::NavigationPdf());
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    ASSERT_TRUE(page.AcquireContent());
    CWatermarkSettings code(20);
    code.Angle = 0;
    code.FontName = 4;
    code.RenderMode = 2;  // fill and stroke
    code.FillColor.SetCMYK(0, 1, 0, 0);
    code.StrokeColor.SetGray(0.5);
    code.SetText(u"(b)(6) Caf\u00E9 \u2013 10 \u20AC \u201Cquoted\u201D");
    ASSERT_TRUE(code.AddToPageContent(doc.HostDoc, page.Content, Fixed(100), Fixed(300), false));
    // AddToPageContent gets only the content, not the page, so the page must be told that it
    // changed. It is written back when the page object goes out of scope, which has to happen
    // before Save.
    page.ContentChanged = true;
  }
  const std::string out = Save("code.pdf");
  EXPECT_NE(PdfToText(out, 1).find("(b)(6) Caf\u00E9 \u2013 10 \u20AC \u201Cquoted\u201D"),
            std::string::npos)
      << PdfToText(out, 1);
  const WordBox word = FindWord(PdfToText(out, 1, "-bbox"), "(b)(6)");
  EXPECT_NEAR(word.xMin, 100, 1);
  // pdftotext measures down from the top of the 792-point page, so a baseline 300 points above the
  // bottom lies at 492. The box must start above that line and end below it.
  EXPECT_LT(word.yMin, 792 - 300);  // the baseline runs through the word's box
  EXPECT_GT(word.yMax, 792 - 300);

  // The colours as written: magenta in DeviceCMYK, the outline in DeviceGray.
  CAcrobatDoc reread{false};
  ASSERT_TRUE(reread.Open(CString(out)));
  CAcrobatPage page;
  ASSERT_TRUE(reread.AcquirePage(page, 0));
  ASSERT_TRUE(page.AcquireContent());
  PDEElement text = PDEContentGetElem(page.Content, PDEContentGetNumElems(page.Content) - 1);
  ASSERT_EQ(PDEObjectGetType(text), kPDEText);
  PDEGraphicState gs;
  PDETextGetGState(text, kPDETextRun, 0, &gs, sizeof gs);
  EXPECT_STREQ(ASAtomGetString(PDEColorSpaceGetName(gs.fillColorSpec.space)), "DeviceCMYK");
  // Only the first four values belong to a CMYK colour; the array has room for more.
  EXPECT_EQ(std::vector<ASFixed>(gs.fillColorSpec.value.color, gs.fillColorSpec.value.color + 4),
            std::vector<ASFixed>({0, fixedOne, 0, 0}));
  EXPECT_STREQ(ASAtomGetString(PDEColorSpaceGetName(gs.strokeColorSpec.space)), "DeviceGray");
  EXPECT_NEAR(Pt(gs.strokeColorSpec.value.color[0]), 0.5, 0.001);
  PDETextState ts;
  PDETextGetTextState(text, kPDETextRun, 0, &ts, sizeof ts);
  EXPECT_EQ(ts.renderMode, 2);
}

// The reddish pixels of a render: blended red over white, and opaque red.
struct RedPixels {
  int blended = 0, opaque = 0;
  // The limits start the wrong way round, so the first blended pixel sets all four. Opaque pixels
  // are only counted and do not widen the box.
  double minX = 1e9, maxX = -1, minY = 1e9, maxY = -1;
};
RedPixels FindRed(const qs::test::RenderedPage& image) {
  RedPixels red;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int r = image.Channel(x, y, 0), g = image.Channel(x, y, 1), b = image.Channel(x, y, 2);
      // Red at half opacity over white gives about (255, 128, 128), opaque red (255, 0, 0). The
      // green and blue ranges, 110 to 150 and below 60, do not overlap, so no pixel counts twice,
      // and the paler pixels at the letters' edges count for neither.
      if (r > 200 && g < 60 && b < 60) ++red.opaque;
      if (r > 230 && g > 110 && g < 150 && b > 110 && b < 150) {
        ++red.blended;
        red.minX = std::min<double>(red.minX, x);
        red.maxX = std::max<double>(red.maxX, x);
        red.minY = std::min<double>(red.minY, y);
        red.maxY = std::max<double>(red.maxY, y);
      }
    }
  }
  return red;
}

// Every page of a real document gets the text centred on its crop box in a "Watermark"
// container, drawn half transparent, straight or turned; the removal takes it off again and
// leaves the page's own text.
TEST_F(WatermarkTest, StampOnEveryPageCentredBlendedAndRemovable) {
  for (const ASInt32 angle : {0, 45}) {
    SCOPED_TRACE(angle);
    // Opened anew for each angle, so the second pass does not also carry the stamp of the first.
    CAcrobatDoc source{false};
    ASSERT_TRUE(source.Open(CString(ReportlabPdf())));
    CWatermarkSettings stamp(30);
    stamp.Angle = angle;
    stamp.FontName = 5;  // Helvetica-Bold
    stamp.RenderMode = 0;
    stamp.FillColor.SetRGB(1, 0, 0);
    stamp.FillOpacity = 0.5;
    stamp.SetText(u"CONFIDENTIAL \u2013 \u00C9BAUCHE");  // WinAnsi codes 0x96 and 0xC9
    ASSERT_TRUE(stamp.PrepareForPage(source.HostDoc, 0, true));
    EXPECT_EQ(stamp.Font, nullptr) << "the objects are released";
    {
      CAcrobatPage page;
      ASSERT_TRUE(source.AcquirePage(page, 1));
      ASSERT_TRUE(page.AcquireContent());
      const std::string outline = Outline(page.Content);
      // "Watermark[1] " is 13 characters long with its closing space. Looking at the second page
      // shows that the flag reached beyond the index 0 that was passed.
      EXPECT_EQ(outline.substr(outline.size() - 13), "Watermark[1] ") << outline;
    }
    const std::string stamped = temp / ("stamped" + std::to_string(angle) + ".pdf");
    ASSERT_TRUE(source.SaveAs(CString(stamped)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(stamped));

    // Blended red over white, never opaque red; the reddish pixels centre on the page.
    for (int p = 1; p <= 2; ++p) {
      const RedPixels red = FindRed(qs::test::RenderPage(stamped, p));
      EXPECT_GT(red.blended, 1000) << p;
      EXPECT_EQ(red.opaque, 0) << p;
      // The render has one pixel per point, so the middle of a 612 x 792 page is at (306, 396).
      EXPECT_NEAR((red.minX + red.maxX) / 2, 306, 12) << p;
      EXPECT_NEAR((red.minY + red.maxY) / 2, 396, 12) << p;
      if (angle == 45) {
        EXPECT_GT(red.maxY - red.minY, 200) << "turned";
      } else {
        EXPECT_LT(red.maxY - red.minY, 40) << "straight";
      }
    }
    if (angle != 0) continue;  // pdftotext does not join turned letters into words

    for (int p = 1; p <= 2; ++p) {
      const std::string text = PdfToText(stamped, p);
      // The literal is split after \x89 because a hex escape takes every hex digit that follows,
      // and the B and A of the next word are hex digits.
      EXPECT_NE(text.find("CONFIDENTIAL \xE2\x80\x93 \xC3\x89"
                          "BAUCHE"),
                std::string::npos)
          << p << ": " << text;
      EXPECT_NE(text.find(p == 1 ? "Times Bold heading" : "Second page"), std::string::npos)
          << text;
    }
    // Removal on the saved file.
    CAcrobatDoc saved{false};
    ASSERT_TRUE(saved.Open(CString(stamped)));
    for (int p = 0; p < 2; ++p) {
      CAcrobatPage page;
      ASSERT_TRUE(saved.AcquirePage(page, p));
      // The text is given in lower case and matched without regard to case, which must also work
      // beyond ASCII: \xC3\xA9 here has to find the capital letter stored in the stamp. The page
      // needs no acquired content, as the removal reads and writes it itself.
      EXPECT_TRUE(RemoveWatermarkText(page.HostPage,
                                      "confidential \xE2\x80\x93 \xC3\xA9"
                                      "bauche",
                                      false));
    }
    const std::string cleaned = temp / "cleaned.pdf";
    ASSERT_TRUE(saved.SaveAs(CString(cleaned)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(cleaned));
    for (int p = 1; p <= 2; ++p) {
      const std::string text = PdfToText(cleaned, p);
      EXPECT_EQ(text.find("CONFIDENTIAL"), std::string::npos) << text;
      EXPECT_NE(text.find(p == 1 ? "Times Bold heading" : "Second page"), std::string::npos)
          << text;
    }
  }
}

// The page's rotation is added to the angle, so the stamp reads upright on a turned page;
// only the page at the index is stamped without the all-pages flag.
TEST_F(WatermarkTest, StampOnATurnedPageReadsUpright) {
  Open(qs::test::NavigationPdf());  // page 10 has /Rotate 90
  CWatermarkSettings stamp(24);
  stamp.Angle = 0;
  stamp.FontName = 4;
  stamp.RenderMode = 0;
  stamp.SetText(u"UPRIGHT");
  // Index 9 is the tenth page, and false limits the stamp to it; the ninth page is read back below
  // to prove that.
  ASSERT_TRUE(stamp.PrepareForPage(doc.HostDoc, 9, false));
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 9));
    ASSERT_TRUE(page.AcquireContent());
    PDEElement container = PDEContentGetElem(page.Content, PDEContentGetNumElems(page.Content) - 1);
    ASSERT_EQ(PDEObjectGetType(container), kPDEContainer);
    ASFixedMatrix m;
    PDETextGetMatrix(PDEContentGetElem(PDEContainerGetContent(container), 0), kPDETextRun, 0, &m);
    // Angle 0 plus the page's 90 degrees gives b = 24 · sin 90 = 24 and c = -24. The viewer turns
    // the page the other way, and the text ends up level.
    EXPECT_NEAR(Pt(m.b), 24, 0.01);
    EXPECT_NEAR(Pt(m.c), -24, 0.01);
  }
  const std::string out = Save("turned.pdf");
  EXPECT_NE(PdfToText(out, 10).find("UPRIGHT"), std::string::npos) << PdfToText(out, 10);
  EXPECT_EQ(PdfToText(out, 9).find("UPRIGHT"), std::string::npos);
}

// On a document whose pages differ in size and rotation, each page's stamp sits at the
// centre of that page as shown and reads horizontally there.
TEST_F(WatermarkTest, StampsOnMixedPagesCentreOnEachPage) {
  Open(std::string(QS_DOCMODEL_TEST_DATA) + "/pagedraw.pdf");  // 300 x 400; 500 x 300 turned
  CWatermarkSettings stamp(36);
  stamp.Angle = 0;
  stamp.FontName = 5;
  stamp.RenderMode = 0;
  stamp.FillColor.SetRGB(1, 0, 0);
  stamp.SetText(u"MIXED");
  ASSERT_TRUE(stamp.PrepareForPage(doc.HostDoc, 0, true));
  const std::string out = Save("mixed.pdf");
  // The second page is 500 x 300 before its rotation, so it is shown as 300 x 500. The centre is
  // checked in shown coordinates, where a stamp placed by the unturned size would be far off.
  struct Shown {
    int page;
    double width, height;  // as rendered
  };
  for (const Shown& shown : {Shown{1, 300, 400}, Shown{2, 300, 500}}) {
    SCOPED_TRACE(shown.page);
    const qs::test::RenderedPage rendered = qs::test::RenderPage(out, shown.page);
    ASSERT_EQ(rendered.width, shown.width);
    ASSERT_EQ(rendered.height, shown.height);
    const qs::test::InkBox red = qs::test::FindInk(
        rendered, [](int r, int g, int b) { return r > 150 && g < 100 && b < 100; });
    ASSERT_GT(red.count, 200);
    // Centred by the text's box, which reaches below the capitals' baseline.
    EXPECT_NEAR(red.CentreX(), shown.width / 2, 6);
    EXPECT_NEAR(red.CentreY(), shown.height / 2, 6);
    EXPECT_GT(red.maxX - red.minX, 2 * (red.maxY - red.minY)) << "reads across the page";
  }
}

TEST_F(WatermarkTest, TextLinesNarrowAndWide) {
  Open(qs::test::NavigationPdf());
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 2));
    ASSERT_TRUE(page.AcquireContent());
    CWatermarkSettings lines(12);
    lines.Angle = 0;
    lines.FontName = 4;
    lines.RenderMode = 0;
    // The lines start at y = 500 and each following one is placed 12 points lower. ContentChanged
    // is not set here: the call gets the page as well as the content, and the lines must reach the
    // saved file without it.
    ASSERT_TRUE(lines.AddTextLines(doc.HostDoc, page.HostPage, page.Content, Fixed(72), Fixed(500),
                                   Fixed(12),
                                   {"First line", "Caf\xC3\xA9 \xE2\x80\x93 \xE2\x82\xAC"}));
    page.ReleaseContent();
  }
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 3));
    ASSERT_TRUE(page.AcquireContent());
    CWatermarkSettings lines(12);
    lines.Angle = 0;
    lines.RenderMode = 0;
    // Greek, Cyrillic and Chinese letters have no place in WinAnsiEncoding, so this variant takes
    // UTF-16. The first two literals have no comma between them and form one line; the third is
    // the second line.
    ASSERT_TRUE(lines.AddTextLinesW(
        doc.HostDoc, page.HostPage, page.Content, Fixed(72), Fixed(500), Fixed(12),
        {u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u041A\u0438\u0440\u0438\u043B"
         u"\u043B\u0438\u0446\u0430",
         u"\u4E2D"}));
    page.ReleaseContent();
  }
  const std::string out = Save("lines.pdf");

  const std::string narrow = PdfToText(out, 3);
  EXPECT_NE(narrow.find("First line\nCaf\xC3\xA9 \xE2\x80\x93 \xE2\x82\xAC"), std::string::npos)
      << narrow;
  const std::string bbox = PdfToText(out, 3, "-bbox");
  const WordBox first = FindWord(bbox, "First"), second = FindWord(bbox, "Caf\xC3\xA9");
  EXPECT_NEAR(first.xMin, 72, 0.5);
  EXPECT_NEAR(second.xMin, 72, 0.5);
  // yMin grows downwards in this output, so the lower line has the larger value.
  EXPECT_NEAR(second.yMin - first.yMin, 12, 0.5);

  const std::string wide = PdfToText(out, 4);
  EXPECT_NE(wide.find("\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC "
                      "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0"),
            std::string::npos)
      << wide;
  EXPECT_NE(wide.find("\xE4\xB8\xAD"), std::string::npos) << wide;
}

// ---- Removal ----

// The fixture's page: see make_watermarks_pdf.py.
class RemoveWatermarkTest : public WatermarkTest {
 protected:
  void SetUp() override {
    WatermarkTest::SetUp();
    Open(WatermarksPdf());
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    // Taken before any removal, as the state that the tests compare with.
    contentsBefore = PageContents(page.HostPage);
  }
  // Reads through a newly acquired page, so the outline shows what was committed to the document
  // and not a content that an older page object may still hold.
  std::string CurrentOutline() {
    CAcrobatPage fresh;
    EXPECT_TRUE(doc.AcquirePage(fresh, 0));
    EXPECT_TRUE(fresh.AcquireContent());
    const std::string outline = Outline(fresh.Content);
    fresh.ReleaseContent();
    return outline;
  }
  // Declared in the derived fixture, so it is destroyed before the base's doc that it was acquired
  // from.
  CAcrobatPage page;
  CosObj contentsBefore;
};

TEST_F(RemoveWatermarkTest, RemovesMatchingTextsFromWatermarkContainersOnly) {
  EXPECT_EQ(CurrentOutline(),
            "Watermark[1] watermark[1] Artifact[1] Watermark[12] Watermark[1] Watermark[] 1 "
            "Watermark[1] ");
  // Case-sensitive: "draft" stays. The emptied container goes, the one with a line stays
  // with the line, and the container that was empty goes too.
  ASSERT_TRUE(RemoveWatermarkText(page.HostPage, "DRAFT", true));
  EXPECT_EQ(CurrentOutline(), "watermark[1] Artifact[1] Watermark[2] Watermark[1] 1 Watermark[1] ");
  EXPECT_FALSE(CosObjEqual(PageContents(page.HostPage), contentsBefore)) << "committed";

  ASSERT_TRUE(RemoveWatermarkText(page.HostPage, "Draft", false));
  // Ignoring case now takes the last container as well. The other "Watermark[1]" holds a different
  // text and stays, as does the container that has only its line left.
  EXPECT_EQ(CurrentOutline(), "watermark[1] Artifact[1] Watermark[2] Watermark[1] 1 ");

  const std::string out = Save("removed.pdf");
  // Four texts remain: those in the "watermark" and "Artifact" containers, "Copy", and the one
  // outside any container. The three that still read DRAFT show that the tag is compared exactly
  // and that a matching text alone is not enough.
  EXPECT_EQ(PdfToText(out, 1), "DRAFT\nDRAFT\nCopy\nDRAFT\n\n\f");
}

TEST_F(RemoveWatermarkTest, NothingMatchingLeavesThePageAlone) {
  // An empty or null search text is refused with false, whereas a valid text that is not found
  // returns true. The result therefore doesn't tell whether anything was removed.
  EXPECT_FALSE(RemoveWatermarkText(page.HostPage, "", true));
  EXPECT_FALSE(RemoveWatermarkText(page.HostPage, nullptr, true));
  // "Copy" in a "watermark" container would not count either; here nothing matches.
  ASSERT_TRUE(RemoveWatermarkText(page.HostPage, "FINAL", false));
  EXPECT_EQ(CurrentOutline(),
            "Watermark[1] watermark[1] Artifact[1] Watermark[12] Watermark[1] Watermark[] 1 "
            "Watermark[1] ")
      << "the empty container stays";
  EXPECT_TRUE(CosObjEqual(PageContents(page.HostPage), contentsBefore)) << "not written";
}

// The preview draws the text in the fill colour inside the extent it reports; a bold face
// darkens more pixels than the regular one; an empty text draws nothing.
TEST_F(WatermarkTest, DrawPreviewDrawsTheTextInItsColourAndExtent) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(400, 100, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Draws one preview on a freshly whitened bitmap and counts every pixel that is no longer white.
  // The extent comes back through rect, so the caller can compare it after the pixels have been
  // checked against it.
  auto draw = [&](const CString& font, const char* text, RECT& rect) {
    RECT all{0, 0, 400, 100};
    FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
    CWatermarkSettings stamp;
    stamp.SetTextBytes(text);
    stamp.FontNameString = font;
    stamp.FontSize = 20;
    stamp.FillColor.SetRGB(0, 0, 1);
    // Preset to an impossible extent, so the test can see that an empty text leaves rect
    // untouched.
    rect = RECT{-1, -1, -1, -1};
    stamp.DrawPreview(dc, 10, 20, 1.5, rect);
    int coloured = 0, outside = 0, notBlue = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 400; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        if (c == RGB(255, 255, 255)) continue;
        ++coloured;
        // Right and bottom are exclusive, as usual for a RECT, so a pixel on either of them
        // already lies outside.
        if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) ++outside;
        // Smoothed edges mix blue with white, which keeps red at or below blue. More red than blue
        // would mean that another colour was drawn.
        if (GetRValue(c) > GetBValue(c)) ++notBlue;
      }
    EXPECT_EQ(outside, 0) << font;
    EXPECT_EQ(notBlue, 0) << font;
    return coloured;
  };
  RECT regular{}, bold{};
  const int light = draw("DejaVu Sans", "Draft", regular);
  const int heavy = draw("DejaVu Sans Bold", "Draft", bold);
  EXPECT_EQ(std::vector<LONG>({regular.left, regular.top}), std::vector<LONG>({10, 20}));
  EXPECT_GE(regular.bottom - regular.top, 30);  // 20 pt at 1.5: a 30-pixel font
  // Without a minimum, a preview that drew nothing would pass the checks on extent and colour.
  EXPECT_GT(light, 100);
  EXPECT_GT(heavy, light);
  RECT none{};
  EXPECT_EQ(draw("DejaVu Sans", "", none), 0);
  EXPECT_EQ(none.left, -1);
  // The old bitmap goes back first, because GDI does not delete a bitmap properly while it is
  // selected into a device context.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace watermark_settings_test
