// Redaction areas: the areas a page's marks give (kinds, quadrilaterals, codes, swapped
// corners, codes required) and the overlap rule over a table of boxes.
#include <gtest/gtest.h>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>
#include <testsupport/PlugInFixture.h>

namespace {

constexpr ASFixed Fixed(double value) { return static_cast<ASFixed>(value * 65536.0); }

ASFixedRect R(double l, double b, double r, double t) {
  return ASFixedRect{Fixed(l), Fixed(t), Fixed(r), Fixed(b)};
}

std::string Describe(const CRedactingArea& a) {
  char text[160];
  std::snprintf(text, sizeof text, "%d [%g %g %g %g] '%s'", a.AnnotIndex, a.Rect.left / 65536.0,
                a.Rect.bottom / 65536.0, a.Rect.right / 65536.0, a.Rect.top / 65536.0,
                a.Code.c_str());
  return text;
}

class RedactingAreaTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(QS_ENGINE_TEST_DATA "/area-marks.pdf")));
    ASSERT_TRUE(doc.AcquirePage(page, 0));
  }
  CAcrobatDoc doc{false};
  CAcrobatPage page;
};

TEST_F(RedactingAreaTest, MarksGiveTheirAreasLastMarkFirst) {
  CRedactingSettings settings;
  std::vector<CRedactingArea> areas;
  EXPECT_EQ(CollectPageRedactingAreas(settings, page, 1, areas), 7);
  std::vector<std::string> got;
  for (const auto& a : areas) got.push_back(Describe(a));
  const std::vector<std::string> expected = {
      "5 [50 400 150 420] ''",
      "4 [50 300 150 320] 'a\nb'",     // LF alone does not cut the code
      "3 [50 100 150 200] 'Code X'",   // CR LF at the start: whole text, trimmed
      "2 [300 450 400 500] 'Кодекс'",  // no quadrilaterals: the Rect, corners in order
      "1 [100 680 200 700] 'b(6)'",    // three quadrilaterals, the first carries the mark
      "-1 [100 640 300 660] 'b(6)'",  "-1 [150 600 250 620] 'b(6)'",
  };
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(areas[0].Annot != PDAnnot{});
  EXPECT_TRUE(areas[5].Annot == PDAnnot{});
  for (const auto& a : areas) EXPECT_EQ(a.UseCount, 0u);
}

TEST_F(RedactingAreaTest, SwitchesAndRequiredCodesDropMarks) {
  CRedactingSettings settings;
  settings.RedactHighlight = false;
  settings.DoNotAllowRedactingWithoutExemptionCode = true;
  std::vector<CRedactingArea> areas;
  EXPECT_EQ(CollectPageRedactingAreas(settings, page, 1, areas), 2);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].AnnotIndex, 4);
  EXPECT_EQ(areas[1].AnnotIndex, 3);
}

// The settings and the rectangle helpers call the host: the plug-in must be loaded.
class RedactingAreaOverlap : public qs::test::PlugInTest {};

TEST_F(RedactingAreaOverlap, RuleByMethod) {
  const ASFixedRect page = R(0, 0, 600, 800);
  struct Case {
    const char* name;
    int method;
    ASFixedRect box;
    bool covered;
    int usesFirst, usesSecond;
  } cases[] = {
      {"outside the page box: covered, nothing counted", 1, R(700, 10, 710, 20), true, 0, 0},
      {"shares an edge, touch rule", 0, R(90, 150, 100, 160), true, 1, 0},
      {"shares an edge, inside rule", 1, R(90, 150, 100, 160), false, 0, 0},
      {"inside, edges included", 1, R(100, 100, 200, 200), true, 1, 0},
      {"30% of a small box under a large area, 25%", 2, R(93, 150, 103, 160), true, 1, 0},
      {"30% of a small box under a large area, 50%", 3, R(93, 150, 103, 160), false, 0, 0},
      {"zero-height box touching: ratio 1", 4, R(150, 150, 160, 150), true, 1, 0},
      {"under both areas: the first counts", 0, R(250, 250, 260, 260), true, 1, 0},
      {"under the second only", 0, R(310, 310, 320, 320), true, 0, 1},
      {"under none", 0, R(500, 500, 510, 510), false, 0, 0},
      {"unknown method touches", 9, R(199, 199, 205, 205), true, 1, 0},
  };
  for (const Case& c : cases) {
    CRedactingSettings settings;
    settings.OverlapMethod = c.method;
    std::vector<CRedactingArea> areas(2);
    areas[0].Rect = R(100, 100, 300, 300);
    areas[1].Rect = R(330, 330, 240, 240);  // stored with swapped corners
    EXPECT_EQ(settings.IsUnderRedactingArea(&page, c.box, areas), c.covered) << c.name;
    EXPECT_EQ(areas[0].UseCount, static_cast<ASUns32>(c.usesFirst)) << c.name;
    EXPECT_EQ(areas[1].UseCount, static_cast<ASUns32>(c.usesSecond)) << c.name;
  }
}

TEST_F(RedactingAreaOverlap, DeferredCountAndAnnotationRule) {
  CRedactingSettings settings;
  settings.OverlapMethod = 0;
  settings.DoNotAllowRedactingWithoutExemptionCode = true;
  std::vector<CRedactingArea> areas(2);
  areas[0].Rect = R(0, 0, 100, 100);  // no code: passed over
  areas[1].Rect = R(0, 0, 100, 100);
  areas[1].Code = "b(6)";
  const ASFixedRect page = R(0, 0, 600, 800);
  int hit = -2;
  EXPECT_TRUE(settings.IsUnderRedactingArea(&page, R(10, 10, 20, 20), areas, &hit));
  EXPECT_EQ(hit, 1);
  EXPECT_EQ(areas[1].UseCount, 0u);  // the caller counts once its change succeeded
  EXPECT_TRUE(settings.IsUnderRedactingArea(&page, R(700, 10, 710, 20), areas, &hit));
  EXPECT_EQ(hit, -1);
  // Without a page box (annotations), what lies outside the page is not covered by that.
  EXPECT_FALSE(settings.IsUnderRedactingArea(nullptr, R(700, 10, 710, 20), areas, &hit));
}

}  // namespace
