// Page utilities: new pages, tiles, page boxes, annotations and the outline; and text
// stamps, found where they are drawn by pdftotext.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <doctoolkit/PageCopying.h>
#include <doctoolkit/PageUtilities.h>
#include <doctoolkit/TextStamps.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <host/HostTestHooks.h>

#include "PageTestSupport.h"

namespace page_utilities_test {

using qs::test::Fixed;
using qs::test::LettersPdf;
using qs::test::NavigationPdf;
using qs::test::NumberedPdf;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::SavedPageTexts;
using qs::test::TempFolder;
using Texts = std::vector<std::string>;

class PageUtilitiesTest : public qs::test::PlugInTest {};

ASFixedRect Rect(double left, double bottom, double right, double top) {
  return ASFixedRect{Fixed(left), Fixed(top), Fixed(right), Fixed(bottom)};
}

int ElementCount(CAcrobatDoc& doc, int index) {
  CAcrobatPage page;
  if (!doc.AcquirePage(page, index) || !page.AcquireContent()) return -1;
  const int count = PDEContentGetNumElems(page.Content);
  page.ReleaseContent();
  return count;
}

// The centre of the box of the first word `word` on the page as pdftotext -bbox reads it
// (y from the page's top).
bool WordCentre(const std::string& path, int page, const std::string& word, double& x, double& y) {
  int status = 0;
  const std::string out = qs::test::PdftotextPage(path, page, status, "-q -bbox");
  std::smatch m;
  if (!std::regex_search(out, m,
                         std::regex("xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                                    "yMax=\"([-0-9.]+)\">" +
                                    word + "<")))
    return false;
  x = (std::stod(m[1]) + std::stod(m[3])) / 2;
  y = (std::stod(m[2]) + std::stod(m[4])) / 2;
  return true;
}

TEST_F(PageUtilitiesTest, TextAndRuledPages) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(AppendTextPage(doc, {"First line", "Second line"}, Rect(0, 0, 300, 400), Fixed(380)));
  ASSERT_TRUE(AppendTextPage(doc, {"Next page"}, Rect(0, 0, 300, 400), Fixed(380)));
  // Lines every 500 points on a page 400 high: one at the bottom edge, and the margin.
  ASSERT_TRUE(AddRuledPage(doc, 1, Rect(0, 0, 300, 400), 1.0, 0xFFFFFF, 0xFF0000, 0x0000FF, false,
                           true, false, Fixed(500)));
  EXPECT_EQ(ElementCount(doc, 2), 2);
  // Every 100 points both ways and a background: 5 + 4 lines, the margin and the fill.
  ASSERT_TRUE(AddRuledPage(doc, 2, Rect(0, 0, 300, 400), 1.0, 0xFFFFFF, 0xFF0000, 0x0000FF, true,
                           true, true, Fixed(100)));
  EXPECT_EQ(ElementCount(doc, 3), 11);
  // A spacing that would never reach the far edge makes no page.
  EXPECT_FALSE(AddRuledPage(doc, 1, Rect(0, 0, 300, 400), 1.0, 0, 0, 0, false, true, true, 0));
  EXPECT_FALSE(
      AddRuledPage(doc, 1, Rect(0, 0, 300, 400), 1.0, 0, 0, 0, false, true, true, Fixed(-5)));
  TempFolder folder;
  EXPECT_EQ(SavedPageTexts(doc, folder), (Texts{"First line\nSecond line", "Next page", "", ""}));
}

TEST_F(PageUtilitiesTest, TilesFollowTheReadingOrderOfThePage) {
  const struct {
    int kind;
    std::vector<ASFixedRect> rects;
    bool result;
    std::vector<ASFixedRect> boxes;  // of pages 0 .. n-1 after the split
  } cases[] = {
      {2,
       {},
       true,
       {Rect(0, 396, 306, 792), Rect(306, 396, 612, 792), Rect(0, 0, 306, 396),
        Rect(306, 0, 612, 396)}},
      {1, {}, true, {Rect(0, 396, 612, 792), Rect(0, 0, 612, 396)}},
      // Displayed coordinates from the top left: the upper 100 points of the page.
      {0, {Rect(0, 692, 612, 792)}, true, {Rect(0, 692, 612, 792)}},
      {0, {}, false, {Rect(0, 0, 612, 792)}},
      {3, {}, false, {Rect(0, 0, 612, 792)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(LettersPdf())));
    EXPECT_EQ(SplitPageIntoTiles(doc, 0, 0, c.rects, c.kind), c.result);
    ASSERT_EQ(doc.GetPageCount(), 3 + static_cast<int>(c.boxes.size()) - 1);
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      CAcrobatPage page;
      ASSERT_TRUE(doc.AcquirePage(page, static_cast<int>(i)));
      ASFixedRect crop{};
      page.GetCropBox(crop);
      EXPECT_EQ(crop.left, c.boxes[i].left) << i;
      EXPECT_EQ(crop.bottom, c.boxes[i].bottom) << i;
      EXPECT_EQ(crop.right, c.boxes[i].right) << i;
      EXPECT_EQ(crop.top, c.boxes[i].top) << i;
    }
    TempFolder folder;
    const std::string path = folder / "tiles.pdf";
    EXPECT_TRUE(doc.SaveAs(CString(path)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
  }
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(LettersPdf())));
  EXPECT_FALSE(SplitPageIntoTiles(doc, 3, 0, {}, 1));
}

TEST_F(PageUtilitiesTest, BoxesAnnotationsAndTheOutline) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(NumberedPdf())));
  ASFixedRect all{};
  int trim = -1;
  int bleed = -1;
  GetPageBoxesSummary(doc, all, trim, bleed);
  EXPECT_EQ(all.right, Fixed(612));
  EXPECT_EQ(all.top, Fixed(792));
  EXPECT_EQ(trim, 0);
  EXPECT_EQ(bleed, 0);
  std::vector<CPageBoxInfo> boxes;
  ASSERT_TRUE(GetPageBoxes(doc, boxes));
  ASSERT_EQ(boxes.size(), 6u);
  EXPECT_EQ(boxes[0].Rotation, 0);
  EXPECT_EQ(boxes[4].Rotation, 90);
  EXPECT_EQ(boxes[4].CropBox.right, Fixed(500));

  EXPECT_EQ(FindLastAnnotatedPage(doc), 1);
  ASSERT_TRUE(RemoveCommentAnnotations(doc));
  EXPECT_EQ(FindLastAnnotatedPage(doc), 1);  // the links stay
  CAcrobatPage first;
  ASSERT_TRUE(doc.AcquirePage(first, 0));
  EXPECT_EQ(first.GetAnnotCount(), 0);
  CAcrobatDoc letters(false);
  ASSERT_TRUE(letters.Open(CString(LettersPdf())));
  EXPECT_EQ(FindLastAnnotatedPage(letters), -1);

  ASSERT_TRUE(TranslatePageContent(doc, 2, Fixed(0), Fixed(-300)));
  ASSERT_TRUE(MarkPagesPrivate(doc, 0, 2, "QSMark"));
  EXPECT_FALSE(MarkPagesPrivate(doc, 5, 7, "QSMark"));
  CAcrobatPage marked;
  ASSERT_TRUE(doc.AcquirePage(marked, 1));
  EXPECT_TRUE(marked.HasPrivateKey("QSMark"));
  SetModified(doc);
  EXPECT_NE(PDDocGetFlags(doc.HostDoc) & PDDocNeedsSave, 0u);
  TempFolder folder;
  const std::string path = folder / "moved.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(path)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
  // "Page 3" stands 300 points lower than "Page 2", which was not moved.
  double x2 = 0, y2 = 0, x3 = 0, y3 = 0;
  ASSERT_TRUE(WordCentre(path, 2, "Page", x2, y2));
  ASSERT_TRUE(WordCentre(path, 3, "Page", x3, y3));
  EXPECT_NEAR(x3, x2, 0.01);
  EXPECT_NEAR(y3 - y2, 300, 0.01);

  CAcrobatDoc outline(false);
  ASSERT_TRUE(outline.Open(CString(NavigationPdf())));
  ASSERT_TRUE(outline.HasBookmarks());
  DeleteAllBookmarks(outline);
  EXPECT_FALSE(outline.HasBookmarks());
  // features.pdf: three push buttons and a free-text note.
  CAcrobatDoc form(false);
  ASSERT_TRUE(form.Open(CString(std::string(QS_DOCMODEL_TEST_DATA) + "/features.pdf")));
  const auto count = [&](const char* subtype) {
    int n = 0;
    for (int i = 0; i < form.GetPageCount(); ++i) {
      CAcrobatPage page;
      if (!form.AcquirePage(page, i)) continue;
      for (int a = 0; a < page.GetAnnotCount(); ++a)
        if (PDAnnotGetSubtype(page.GetAnnot(a)) == ASAtomFromString(subtype)) ++n;
    }
    return n;
  };
  const int widgets = count("Widget");
  const int freeText = count("FreeText");
  ASSERT_EQ(widgets, 3);
  ASSERT_TRUE(ConvertWidgetsToFreeText(form, 0, form.GetPageCount()));
  EXPECT_EQ(count("Widget"), 0);
  EXPECT_EQ(count("FreeText"), freeText + widgets);
  const std::string flat = folder / "flat.pdf";
  ASSERT_TRUE(form.SaveAs(CString(flat)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(flat));
}

// A stamp that meets a host error says so: false, and the error's text in a note alert.
TEST_F(PageUtilitiesTest, AStampThatFailsShowsTheErrorInAnAlert) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(LettersPdf())));
  PDFEditWriteHFT refusing = *gPDFEditWriteHFT;
  refusing.PDETextCreate = []() -> PDEText { throw HostError(kASErrGeneral); };
  const PDFEditWriteHFT* saved = gPDFEditWriteHFT;
  qs::host::ClearRecordedAlerts();
  gPDFEditWriteHFT = &refusing;
  const bool stamped = StampTextOnPages(doc, true, 0, "REFUSED", 20, 0, 0, 1.0F, false);
  gPDFEditWriteHFT = saved;
  EXPECT_FALSE(stamped);
  const auto& alerts = qs::host::RecordedAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].kind, qs::host::AlertKind::Note);
  EXPECT_FALSE(alerts[0].text.empty());
}

// A stamp outside WinAnsiEncoding (the merge's cover text, a split's watermark) is drawn in
// a font that has its characters, centred as any other; one with a character that no
// installed font has is refused, with the reason in an alert, and the page is left as it was.
TEST_F(PageUtilitiesTest, AStampOutsideWinAnsiIsDrawnOrRefused) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(LettersPdf())));
  const struct {
    const char* text;
    bool stamped;
  } cases[] = {
      {"Конфиденциально", true},
      {"机密", true},
      {"Секрет \U0010FFFD", false},  // a private-use character no face has
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    qs::host::ClearRecordedAlerts();
    EXPECT_EQ(
        StampTextOnPages(doc, false, static_cast<int>(i), cases[i].text, 30, 0, 0, 1.0F, false),
        cases[i].stamped)
        << i;
    const auto& alerts = qs::host::RecordedAlerts();
    ASSERT_EQ(alerts.size(), cases[i].stamped ? 0u : 1u) << i;
    if (!cases[i].stamped) {
      EXPECT_NE(alerts[0].text.find("no installed font"), std::string::npos);
    }
  }
  qs::host::ClearRecordedAlerts();  // the next tests count alerts of their own
  TempFolder folder;
  const Texts texts = SavedPageTexts(doc, folder);
  EXPECT_EQ(texts, (Texts{"Sheet A\n\nКонфиденциально", "Sheet B\n\n机密", "Sheet C"}));
  double x = 0;
  double y = 0;
  ASSERT_TRUE(WordCentre(folder / "out.pdf", 2, "机密", x, y));
  EXPECT_NEAR(x, 306, 2.0);
}

TEST_F(PageUtilitiesTest, AStampIsCentredOnTheCropBox) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(LettersPdf())));
  ASSERT_TRUE(DeletePageRange(doc, 0, 0));  // sheet B and C left
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 1));
  page.SetCropBox(Rect(100, 100, 500, 300));
  page.Close();
  EXPECT_TRUE(StampTextOnPages(doc, false, 1, "", 30, 0, 0, 1.0F, false));  // nothing
  // Sheet B's page is emptied, so the stamp under it is its only text.
  {
    CAcrobatPage b;
    ASSERT_TRUE(doc.AcquirePage(b, 0));
    b.RemoveAllContentAndAnnots();
    b.CommitContent();
  }
  EXPECT_TRUE(StampTextOnPages(doc, false, 0, "CENTRED", 30, 0, 1, 1.5F, true));
  EXPECT_TRUE(StampTextOnPages(doc, false, 1, "BOXED", 20, 0, 7, 0.5F, false));
  EXPECT_FALSE(StampTextOnPages(doc, false, 2, "NOWHERE", 20, 0, 0, 1.0F, false));
  TempFolder folder;
  const std::string path = folder / "stamped.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(path)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
  const struct {
    int page;
    const char* word;
    double size;
    double x, y;  // pdftotext's coordinates of the crop box's centre
  } stamps[] = {{1, "CENTRED", 30, 306, 396}, {2, "BOXED", 20, 300, 592}};
  for (const auto& s : stamps) {
    SCOPED_TRACE(s.word);
    double x = 0;
    double y = 0;
    ASSERT_TRUE(WordCentre(path, s.page, s.word, x, y));
    EXPECT_NEAR(x, s.x, 1.0);
    // The measured box is taken to start at the text's origin, so the text stands lower
    // than centred by its descent (0.217 of the size in Times-Roman).
    EXPECT_NEAR(y, s.y + 0.217 * s.size, 1.5);
  }
  const std::string qdf = qs::test::Uncompressed(path);
  EXPECT_NE(qdf.find("/ca 1\n"), std::string::npos);    // 1.5 drawn opaque
  EXPECT_NE(qdf.find("/ca 0.5\n"), std::string::npos);  // as given
  // Colour 1 is red at 0.9 (as a fixed-point value); colour 7 black in RGB.
  EXPECT_TRUE(std::regex_search(qdf, std::regex("\n0\\.(9|8999)[0-9]* 0 0 rg\n")));
  EXPECT_NE(qdf.find("\n0 0 0 rg\n"), std::string::npos);
}

}  // namespace page_utilities_test
