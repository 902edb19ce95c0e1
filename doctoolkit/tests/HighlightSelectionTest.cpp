// Highlighting a view document's text selection: one highlight for each selected line,
// lying from the line's first selected word to its last where pdftotext puts them (checked
// with PyMuPDF's annotations); the selection's page, box and quadrilaterals; views without
// a text selection refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/Highlight.h>
#include <host/HostCalls.h>

#include "PageTestSupport.h"
#include "WordObjects.h"

namespace highlight_selection_test {

using qs::test::ObjectsOf;
using qs::test::PageObject;
using qs::test::ReadWordObjects;
using qs::test::TempFolder;
using Words = std::vector<std::string>;

std::string WordsPdf() { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/words.pdf"; }

ASFixedRect Rect(int left, int top, int right, int bottom) {
  return ASFixedRect{qs::test::Fixed(left), qs::test::Fixed(top), qs::test::Fixed(right),
                     qs::test::Fixed(bottom)};
}

// "PAGE FIRST..LAST": the words of the highlight's line whose left and right edges are the
// highlight's; "?" for an edge that lies on no word.
std::string SpanUnder(const std::vector<PageObject>& all, const PageObject& h) {
  std::string first = "?";
  std::string last = "?";
  for (const PageObject& w : ObjectsOf(all, "word")) {
    const double middle = (w.y0 + w.y1) / 2;
    if (w.page != h.page || middle < h.y0 || middle > h.y1) continue;
    if (std::fabs(w.x0 - h.x0) < 1.5) first = w.rest;
    if (std::fabs(w.x1 - h.x1) < 1.5) last = w.rest;
  }
  return std::to_string(h.page) + " " + first + ".." + last;
}

class HighlightSelectionTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    qs::test::PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(WordsPdf())));
    view = AVDocOpenFromPDDoc(doc.HostDoc, nullptr);
  }
  void TearDown() override {
    if (view != nullptr) AVDocClose(view, true);
    qs::test::PlugInTest::TearDown();
  }
  // Makes the words of the page in the rectangle the view's selection.
  void Select(int page, const ASFixedRect& rect) {
    PDTextSelect selection = PDDocCreateTextSelectFromRect(doc.HostDoc, page, &rect);
    ASSERT_NE(selection, nullptr);
    AVDocSetSelection(view, ASAtomFromString("Text"), selection, true);
  }

  CAcrobatDoc doc{false};
  AVDoc view = nullptr;
};

TEST_F(HighlightSelectionTest, EachSelectedLineGetsOneHighlightOverItsWords) {
  const struct {
    const char* name;
    int page;
    ASFixedRect rect;
    std::uint32_t color;
    Words spans;
    Words details;  // "RRGGBB|CONTENTS|AUTHOR"
  } cases[] = {
      {"five words of one line",
       0,
       Rect(60, 710, 400, 695),
       0x00FF00,
       {"0 Acme..Acme"},
       {"00ff00||"}},
      {"two lines",
       0,
       Rect(60, 690, 400, 658),
       0xFF0000,
       {"0 ending..split", "0 phrase..on"},
       {"0000ff||", "0000ff||"}},
      {"part of a line on the second page",
       1,
       Rect(60, 710, 90, 695),
       255,
       {"1 Acme..Acme"},
       {"ff0000||"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc one(false);
    ASSERT_TRUE(one.Open(CString(WordsPdf())));
    AVDoc oneView = AVDocOpenFromPDDoc(one.HostDoc, nullptr);
    PDTextSelect selection = PDDocCreateTextSelectFromRect(one.HostDoc, c.page, &c.rect);
    ASSERT_NE(selection, nullptr);
    AVDocSetSelection(oneView, ASAtomFromString("Text"), selection, true);
    EXPECT_TRUE(HighlightViewSelection(one, oneView, c.color));
    // The selection is used up.
    EXPECT_EQ(AVDocGetSelection(oneView), nullptr);
    EXPECT_FALSE(HighlightViewSelection(one, oneView, c.color));
    AVDocClose(oneView, true);

    TempFolder folder;
    const std::string path = folder / "out.pdf";
    ASSERT_TRUE(one.SaveAs(CString(path)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
    const auto objects = ReadWordObjects(path);
    Words spans;
    Words details;
    for (const PageObject& h : ObjectsOf(objects, "annot", "Highlight")) {
      spans.push_back(SpanUnder(objects, h));
      details.push_back(h.rest);
    }
    EXPECT_EQ(spans, c.spans);
    EXPECT_EQ(details, c.details);
  }
}

TEST_F(HighlightSelectionTest, TheSelectionsPageBoxAndQuads) {
  Select(0, Rect(60, 690, 400, 658));
  ASInt32 page = -1;
  ASFixedRect bounds{};
  ASSERT_TRUE(GetViewTextSelectionPage(view, page, bounds));
  EXPECT_EQ(page, 0);
  // "ending with split" over "phrase goes on", baselines 680 and 665.
  EXPECT_NEAR(bounds.left / 65536.0, 72.0, 1.0);
  EXPECT_GT(bounds.top / 65536.0, 680.0);
  EXPECT_LT(bounds.bottom / 65536.0, 665.0);

  std::vector<CPageTextSelection> quads;
  ASSERT_TRUE(GetViewTextSelectionQuads(view, quads));
  ASSERT_EQ(quads.size(), 6U);  // one a word
  for (const CPageTextSelection& q : quads) EXPECT_EQ(q.Page, 0);
  MergeTextSelectionQuads(quads);
  ASSERT_EQ(quads.size(), 2U);  // one a line
  EXPECT_GT(quads[0].TopLeftV, quads[1].TopLeftV);
  EXPECT_LT(quads[0].TopLeftH, quads[0].TopRightH);
}

TEST_F(HighlightSelectionTest, NoTextSelectionIsRefused) {
  ASInt32 page = -1;
  ASFixedRect bounds{};
  std::vector<CPageTextSelection> quads(1);
  // No selection at all.
  EXPECT_FALSE(HighlightViewSelection(doc, view, 255));
  EXPECT_FALSE(GetViewTextSelectionPage(view, page, bounds));
  EXPECT_FALSE(GetViewTextSelectionQuads(view, quads));
  EXPECT_TRUE(quads.empty());
  // A graphics selection stays as it is.
  const ASFixedRect area = Rect(60, 710, 400, 695);
  AVGrafSelect graf = AVGrafSelectCreate(AVDocGetPageView(view), &area);
  AVDocSetSelection(view, ASAtomFromString("Bitmap"), graf, false);
  EXPECT_FALSE(HighlightViewSelection(doc, view, 255));
  EXPECT_FALSE(GetViewTextSelectionPage(view, page, bounds));
  EXPECT_EQ(AVDocGetSelection(view), graf);
  // No view, no selection, no document.
  EXPECT_FALSE(HighlightViewSelection(doc, nullptr, 255));
  EXPECT_FALSE(HighlightTextSelection(doc, view, nullptr, 255));
  Select(0, area);
  auto* selection = static_cast<PDTextSelect>(AVDocGetSelection(view));
  CAcrobatDoc none(false);
  EXPECT_FALSE(HighlightTextSelection(none, view, selection, 255));
  EXPECT_FALSE(CollectTextSelectionQuads(nullptr, selection, quads));
  EXPECT_FALSE(AddTextSelectionQuadProc(nullptr, 0, nullptr));
  // Nothing was highlighted.
  CAcrobatPage first;
  ASSERT_TRUE(doc.AcquirePage(first, 0));
  EXPECT_EQ(PDPageGetNumAnnots(first.HostPage), 0);
}

}  // namespace highlight_selection_test
