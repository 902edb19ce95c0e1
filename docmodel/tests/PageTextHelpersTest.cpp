// Text colour in areas and one run per character, on a real text page (made by
// ghostscript): the saved file passes qpdf, the run colours read back, pdftoppm shows the
// colour exactly where the characters are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentWalks.h>
#include <docmodel/PageTextHelpers.h>
#include <docmodel/TextRunInfo.h>
#include <platform/Unicode.h>

#include "DocTestSupport.h"
#include "PageRender.h"

namespace page_text_helpers_test {

using qs::test::Fixed;

// "Ghostscript Times text" in Times-Roman 18 at (72, 700); "Bold line, AWAY from here"
// below it.
std::string GhostscriptPdf() { return qs::test::HostContentFixture("ghostscript.pdf"); }

struct RunRecord {
  std::string text;
  CColorValue fill;
  CColorValue stroke;
  int chars;
};

bool CollectRuns(CElementLocation&, PDEElement element, int type, void* client) {
  if (type != kPDEText) return true;
  auto* out = static_cast<std::vector<RunRecord>*>(client);
  for (int r = 0; r < PDETextGetNumRuns(element); ++r) {
    RunRecord record;
    CTextRunInfo info;
    if (info.ReadRun(element, r, false)) record.text = qs::platform::Utf16ToUtf8(info.Text);
    PDEGraphicState state{};
    PDETextGetGState(element, kPDETextRun, r, &state, sizeof state);
    record.fill.SetFromPDEColorSpec(state.fillColorSpec);
    record.stroke.SetFromPDEColorSpec(state.strokeColorSpec);
    record.chars = PDETextRunGetNumChars(element, r);
    out->push_back(record);
  }
  return true;
}

std::vector<RunRecord> ReadRuns(const std::string& path, int pageIndex = 0) {
  std::vector<RunRecord> runs;
  CAcrobatDoc doc(false);
  EXPECT_TRUE(doc.Open(CString(path)));
  CAcrobatPage page;
  EXPECT_TRUE(doc.AcquirePage(page, pageIndex));
  EnumPageElements(page, CollectRuns, &runs);
  return runs;
}

bool IsRed(const qs::test::RenderedPage& r, int x, int y) {
  return r.Channel(x, y, 0) > 150 && r.Channel(x, y, 1) < 100 && r.Channel(x, y, 2) < 100;
}

class PageTextHelpersTest : public qs::test::PlugInTest {};

// Only the characters whose centres lie in the rectangle take the colour, in its own colour
// space: a run is split at the rectangle's edges, a character straddling an edge goes by
// its centre.
TEST_F(PageTextHelpersTest, ColourGoesToTheCharactersCentredInTheRectangle) {
  CColorValue red, cmykRed;
  red.SetRGB(1, 0, 0);
  cmykRed.SetCMYK(0, 1, 1, 0);
  struct Case {
    double left, right;
    CColorValue color;
    const char* coloured;
  } cases[] = {
      {158, 206, red, "Times"},
      // The edges cut through "T" (centre near 165, outside) and "e" (centre near 193).
      {167, 190, cmykRed, "im"},
  };
  for (const Case& c : cases) {
    qs::test::TempFolder temp;
    const std::string out = temp / "coloured.pdf";
    {
      CAcrobatDoc doc(false);
      ASSERT_TRUE(doc.Open(CString(GhostscriptPdf())));
      CAcrobatPage page;
      ASSERT_TRUE(doc.AcquirePage(page, 0));
      EXPECT_TRUE(page.SetTextColorInRect(
          ASFixedRect{Fixed(c.left), Fixed(716), Fixed(c.right), Fixed(690)}, c.color));
      EXPECT_TRUE(page.ContentAcquired && page.ContentChanged)
          << "left acquired for the page to write back";
      // Fill and stroke take the colour (the saved file keeps only the fill of text that is
      // not stroked).
      std::vector<RunRecord> runs;
      EnumPageElements(page, CollectRuns, &runs);
      std::string stroked;
      for (const RunRecord& run : runs) stroked += run.stroke.IsEqual(c.color) ? run.text : "";
      EXPECT_EQ(stroked, c.coloured);
      page.Close();
      ASSERT_TRUE(doc.SaveAs(CString(out)));
    }
    EXPECT_TRUE(qs::test::PassesQpdfCheck(out));

    std::string coloured, all;
    for (const RunRecord& run : ReadRuns(out)) {
      all += run.text;
      if (run.fill.IsEqual(c.color)) {
        coloured += run.text;
      } else {
        EXPECT_EQ(run.fill.ToCOLORREF(), 0u) << "'" << run.text << "' keeps its black";
      }
    }
    EXPECT_EQ(coloured, c.coloured);
    EXPECT_NE(all.find("Ghostscript"), std::string::npos) << "no text lost: " << all;

    const qs::test::RenderedPage r = qs::test::RenderPage(out, 1);
    ASSERT_TRUE(r.Valid());
    int inside = 0, outside = 0;
    for (int y = 690; y < 716; ++y) {
      for (int x = 60; x < 260; ++x) {
        if (!IsRed(r, x, y)) continue;
        (x >= c.left && x <= c.right ? inside : outside)++;
      }
    }
    EXPECT_GT(inside, 10) << c.coloured;
    EXPECT_EQ(outside, 0) << c.coloured;
  }
}

// A rectangle that touches no text changes nothing and reports false.
TEST_F(PageTextHelpersTest, RectangleWithoutTextChangesNothing) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(GhostscriptPdf())));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  CColorValue red;
  red.SetRGB(1, 0, 0);
  EXPECT_FALSE(
      page.SetTextColorInAreas({ASFixedRect{Fixed(300), Fixed(300), Fixed(400), Fixed(200)}}, red));
  EXPECT_FALSE(page.ContentChanged);
  CAcrobatPage empty;
  EXPECT_FALSE(empty.SetTextColorInRect(ASFixedRect{0, Fixed(10), Fixed(10), 0}, red));
  EXPECT_FALSE(empty.SplitTextIntoCharacterRuns());
}

// Every character becomes a run of its own, and the page draws the same. Written, the runs
// of each line join again: the saved page has the runs it was read with.
TEST_F(PageTextHelpersTest, SplitIntoCharacterRunsKeepsThePage) {
  qs::test::TempFolder temp;
  const std::string out = temp / "split.pdf";
  std::vector<RunRecord> pieces;
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(GhostscriptPdf())));
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    EXPECT_TRUE(page.SplitTextIntoCharacterRuns());
    EXPECT_FALSE(page.ContentAcquired) << "committed";
    EnumPageElements(page, CollectRuns, &pieces);
    page.Close();
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));

  const std::vector<RunRecord> before = ReadRuns(GhostscriptPdf());
  const std::vector<RunRecord> after = ReadRuns(out);
  int charsBefore = 0;
  std::string textBefore, textSplit;
  for (const RunRecord& run : before) {
    charsBefore += run.chars;
    textBefore += run.text;
  }
  EXPECT_EQ(static_cast<int>(pieces.size()), charsBefore);
  for (const RunRecord& run : pieces) {
    EXPECT_EQ(run.chars, 1) << run.text;
    textSplit += run.text;
  }
  EXPECT_EQ(textSplit, textBefore);
  ASSERT_EQ(after.size(), before.size());
  for (size_t r = 0; r < after.size(); ++r) {
    EXPECT_EQ(after[r].text, before[r].text) << r;
    EXPECT_EQ(after[r].chars, before[r].chars) << r;
  }

  const qs::test::RenderedPage original = qs::test::RenderPage(GhostscriptPdf(), 1);
  const qs::test::RenderedPage split = qs::test::RenderPage(out, 1);
  ASSERT_TRUE(original.Valid() && split.Valid());
  ASSERT_EQ(original.pixels.size(), split.pixels.size());
  // Glyphs placed one by one can land on another sub-pixel position and be hinted a little
  // differently; the ink of every 16-pixel tile stays within 5 per cent (a lost, added or
  // moved glyph changes its tiles far more).
  int differing = 0;
  constexpr int kTile = 16;
  for (int ty = 0; ty < original.height; ty += kTile) {
    for (int tx = 0; tx < original.width; tx += kTile) {
      long inkOriginal = 0, inkSplit = 0;
      for (int y = ty; y < std::min(original.height, ty + kTile); ++y) {
        for (int x = tx; x < std::min(original.width, tx + kTile); ++x) {
          for (int ch = 0; ch < 3; ++ch) {
            inkOriginal += 255 - original.Channel(x, y, ch);
            inkSplit += 255 - split.Channel(x, y, ch);
          }
        }
      }
      const long larger = std::max(inkOriginal, inkSplit);
      if (larger > 0 && std::labs(inkOriginal - inkSplit) * 20 > larger) ++differing;
    }
  }
  EXPECT_EQ(differing, 0) << "tiles that render differently from the original";
}

// The Cos string helper keeps every byte; the enumeration procedure always goes on.
TEST_F(PageTextHelpersTest, CosStringHelpers) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(GhostscriptPdf())));
  CosDoc cos = CosObjGetDoc(doc.GetCatalog());
  const CString bytes(std::string("a\0b\xff", 4));
  CosObj s = NewCosStringFromCString(cos, bytes);
  EXPECT_FALSE(CosObjIsIndirect(s));
  ASTArraySize length = 0;
  const char* value = CosStringValue(s, &length);
  EXPECT_EQ(std::string(value, length), bytes);

  CosObj dict = CosNewDict(cos, false, 3);
  CosDictPut(dict, ASAtomFromString("S"), s);
  CosDictPut(dict, ASAtomFromString("N"), CosNewName(cos, false, ASAtomFromString("Name")));
  CosDictPut(dict, ASAtomFromString("I"), CosNewInteger(cos, false, 3));
  EXPECT_TRUE(CosObjEnum(dict, ReadCosTextValueProc, nullptr)) << "enumerated to the end";
}

}  // namespace page_text_helpers_test
