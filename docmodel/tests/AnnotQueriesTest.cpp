// Annotation queries and removal on a page with notes and their pop-ups, a square, a
// typewriter, a link, a widget and a highlight: by subtype, intent, object number, overlap
// and outside an area; texts, quadrilaterals, link tests, visibility and lock.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/PageAnnots.h>

#include "DocTestSupport.h"

namespace annot_queries_test {

using qs::test::Fixed;

std::string AnnotsPdf() { return std::string(QS_DOCMODEL_TEST_DATA) + "/annots.pdf"; }

ASFixedRect R(double l, double t, double r, double b) {
  return ASFixedRect{Fixed(l), Fixed(t), Fixed(r), Fixed(b)};
}

// "Subtype:object" of each annotation of the page, in order.
std::string Listing(CAcrobatPage& page) {
  std::string out;
  for (int i = 0; i < page.GetAnnotCount(); ++i) {
    const PDAnnot annot = page.GetAnnot(i);
    out += std::string(ASAtomGetString(PDAnnotGetSubtype(annot))) + ":" +
           std::to_string(CosObjGetID(PDAnnotGetCosObj(annot))) + " ";
  }
  return out;
}

class AnnotQueriesTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(AnnotsPdf())));
    ASSERT_TRUE(doc.AcquirePage(page, 4));
    ASSERT_EQ(Listing(page),
              "Text:30 Popup:31 Square:32 FreeText:33 Link:34 Widget:35 Highlight:36 Text:37 "
              "Popup:38 ");
  }
  CAcrobatDoc doc{false};
  CAcrobatPage page;
};

TEST_F(AnnotQueriesTest, RemovesByTypeIntentAndObjectNumber) {
  struct Case {
    const char* name;
    std::set<CStringW> subtypes, intents;
    std::set<ASInt32> objNums;
    bool popups;
    const char* left;
  } cases[] = {
      {"notes with their pop-ups",
       {u"Text"},
       {},
       {},
       true,
       "Square:32 FreeText:33 Link:34 Widget:35 Highlight:36 "},
      {"notes without their pop-ups",
       {u"Text"},
       {},
       {},
       false,
       "Popup:31 Square:32 FreeText:33 Link:34 Widget:35 Highlight:36 Popup:38 "},
      {"by intent, whatever the subtype",
       {},
       {u"FreeTextTypeWriter"},
       {},
       true,
       "Text:30 Popup:31 Square:32 Link:34 Widget:35 Highlight:36 Text:37 Popup:38 "},
      {"an intent not in the set, the subtype is",
       {u"FreeText"},
       {u"Other"},
       {},
       true,
       "Text:30 Popup:31 Square:32 Link:34 Widget:35 Highlight:36 Text:37 Popup:38 "},
      {"by object number, with its pop-up",
       {},
       {},
       {37, 34},
       true,
       "Text:30 Popup:31 Square:32 FreeText:33 Widget:35 Highlight:36 "},
      {"links and widgets",
       {u"Link", u"Widget"},
       {},
       {},
       true,
       "Text:30 Popup:31 Square:32 FreeText:33 Highlight:36 Text:37 Popup:38 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc fresh(false);
    ASSERT_TRUE(fresh.Open(CString(AnnotsPdf())));
    CAcrobatPage p;
    ASSERT_TRUE(fresh.AcquirePage(p, 4));
    EXPECT_TRUE(RemovePageAnnotsByType(p, c.subtypes, c.intents, c.objNums, c.popups));
    EXPECT_EQ(Listing(p), c.left);
  }
}

TEST_F(AnnotQueriesTest, RemovesByOverlapAndOutsideAnArea) {
  int removed = -1;
  // The square [100 100 200 200] is half covered; the highlight not at all.
  EXPECT_TRUE(page.RemoveAnnotsOverArea(R(100, 200, 150, 100), 0.6, "Square", false, removed));
  EXPECT_EQ(removed, 1);
  EXPECT_TRUE(page.RemoveAnnotsOverArea(R(0, 400, 400, 0), 1.0, "Square", false, removed));
  EXPECT_EQ(removed, 0);
  // Every kind wholly inside the lower half goes: the typewriter, the link, the widget.
  EXPECT_TRUE(page.RemoveAnnotsOverArea(R(0, 160, 400, 0), 1.0, "", true, removed));
  EXPECT_EQ(removed, 3);
  EXPECT_EQ(Listing(page), "Text:30 Popup:31 Highlight:36 Text:37 Popup:38 ");

  // Outside the top left: the touching highlight stays, the far note and pop-up go.
  EXPECT_TRUE(page.RemoveOutsideArea(R(0, 400, 100, 250)));
  EXPECT_EQ(Listing(page), "Text:30 Popup:31 Highlight:36 ");

  // Content outside goes too: on page 8 the blue rectangle is kept, the green one removed.
  CAcrobatPage drawn;
  ASSERT_TRUE(doc.AcquirePage(drawn, 7));
  EXPECT_TRUE(drawn.RemoveOutsideArea(R(0, 120, 400, 0)));
  ASSERT_TRUE(drawn.AcquireContent());
  EXPECT_EQ(PDEContentGetNumElems(drawn.Content), 1);
  EXPECT_EQ(drawn.GetAnnotCount(), 1);
  EXPECT_TRUE(drawn.RemoveAllContentAndAnnots());
  EXPECT_EQ(PDEContentGetNumElems(drawn.Content), 0);
  EXPECT_EQ(drawn.GetAnnotCount(), 0);
}

TEST_F(AnnotQueriesTest, ReadsTextsQuadrilateralsAndLinks) {
  CString text;
  EXPECT_TRUE(page.GetAnnotsText(text, ASFixedRect{}, false, false));
  EXPECT_EQ(text, "Note one\r\nTyped\r\nCheck\r\nHighlighted text");
  EXPECT_TRUE(page.GetAnnotsText(text, ASFixedRect{}, false, true));
  EXPECT_EQ(text, "Note one\r\nCheck\r\nHighlighted text");
  // View coordinates: the highlight's top edge (user y 270 = view y 130) touches the area.
  EXPECT_TRUE(page.GetAnnotsText(text, R(0, 101, 400, 130), true, false));
  EXPECT_EQ(text, "Check\r\nHighlighted text");
  EXPECT_TRUE(
      page.GetAnnotSubjectsAndContents(text, ASFixedRect{}, false, {ASAtomFromString("Text")}));
  EXPECT_EQ(text, "Note one");

  std::vector<ASFixed> quad;
  EXPECT_TRUE(GetAnnotQuadPoints(page.GetAnnot(6), quad));
  EXPECT_EQ(quad, (std::vector<ASFixed>{Fixed(100), Fixed(270), Fixed(200), Fixed(270), Fixed(100),
                                        Fixed(250), Fixed(200), Fixed(250)}));
  EXPECT_FALSE(GetAnnotQuadPoints(page.GetAnnot(2), quad));
  EXPECT_TRUE(quad.empty());

  // The link [20 20 120 60]: covering 0.95 of the rectangle is still free, more is not.
  EXPECT_TRUE(page.IsFreeOfLinksOverRect(R(25, 60, 125, 20)));
  EXPECT_FALSE(page.IsFreeOfLinksOverRect(R(24, 60, 124, 20)));
  EXPECT_TRUE(page.HasAnnotOverRect(R(200, 60, 300, 20)));  // the widget
  EXPECT_FALSE(page.HasAnnotOverRect(R(0, 400, 10, 390)));
}

TEST_F(AnnotQueriesTest, HidesAndLocksByColour) {
  CColorValue blue;
  blue.SetRGB(0, 0, 1);
  const ASAtom square = ASAtomFromString("Square");
  EXPECT_TRUE(page.SetAnnotVisibilityAndLock(square, blue, 2, false, true, true, true));
  EXPECT_EQ(PDAnnotGetFlags(page.GetAnnot(2)),
            static_cast<PDAnnotFlags>(pdAnnotHidden | pdAnnotLock));
  CColorValue red;
  red.SetRGB(1, 0, 0);
  // Mode 2: the square is not red, so it gets the opposite: visible and unlocked.
  EXPECT_TRUE(page.SetAnnotVisibilityAndLock(square, red, 2, false, true, true, true));
  EXPECT_EQ(PDAnnotGetFlags(page.GetAnnot(2)), 0u);
  // Mode 1 leaves annotations of another colour alone.
  EXPECT_TRUE(page.SetAnnotVisibilityAndLock(square, red, 1, false, false, true, false));
  EXPECT_EQ(PDAnnotGetFlags(page.GetAnnot(2)), 0u);
}

}  // namespace annot_queries_test
