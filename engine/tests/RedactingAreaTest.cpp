// Redaction areas: the areas a page's marks give (kinds, quadrilaterals, codes, swapped
// corners, codes required), the overlap rule over a table of boxes, and the grid that finds
// the areas a box may meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>
#include <testsupport/PlugInFixture.h>

namespace redacting_area_test {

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

// The settings record makes host texts: the overlap cases run with the plug-in loaded too
// (ctest runs each test in a process of its own).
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

// With the grid of the areas' rectangles the rule finds the very area that trying each area
// in turn finds, for every rule: areas and boxes on a lattice of 8 points, so that edges meet
// and fall on the grid's cell edges (multiples of 16 points, 0 and below 0 too), with areas
// stored with swapped corners, without width, without a code, far out at the edge of the
// fixed range and one over so many cells that the grid keeps it aside.
TEST_F(RedactingAreaOverlap, TheGridFindsTheAreaThatTryingEachFinds) {
  std::uint32_t seed = 12345;
  const auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  const auto lattice = [&] { return -48.0 + 8.0 * next(18); };
  std::vector<CRedactingArea> areas(60);
  for (size_t i = 0; i < areas.size(); ++i) {
    const double l = lattice(), b = lattice();
    areas[i].Rect = R(l, b, l + 8.0 * next(4), b + 8.0 * next(4));
    if (i % 3 == 0) std::swap(areas[i].Rect.left, areas[i].Rect.right);
    if (i % 5 != 0) areas[i].Code = "b(6)";
  }
  areas[7].Rect = R(-20, -20, 300, 300);
  areas[11].Rect = R(32000, 32000, 32767, 32767);
  areas[13].Rect = R(-32767, -32767, -32000, -32000);
  const CRectGrid grid = CRectGrid::OfAreas(areas);
  ASSERT_EQ(grid.Size(), areas.size());

  std::vector<ASFixedRect> boxes = {R(-32767, -32767, 32767, 32767),
                                    R(32100, 32100, 32100, 32100),
                                    R(-32100, -32100, -32050, -32050),
                                    R(0, 0, 0, 0),
                                    R(16, 16, 16, 16),
                                    R(-16, 32, -16, 48)};
  for (int i = 0; i < 400; ++i) {
    const double l = lattice(), b = lattice();
    boxes.push_back(R(l, b, l + 4.0 * next(5), b + 4.0 * next(5)));
  }
  const ASFixedRect page = R(-40, -40, 600, 800);
  int hits = 0;
  for (int method = 0; method <= 4; ++method) {
    for (const bool needCodes : {false, true}) {
      CRedactingSettings settings;
      settings.OverlapMethod = method;
      settings.DoNotAllowRedactingWithoutExemptionCode = needCodes;
      for (const ASFixedRect& box : boxes) {
        for (const ASFixedRect* pageBox : {&page, static_cast<const ASFixedRect*>(nullptr)}) {
          int tried = -2, found = -2;
          const bool byEach = settings.IsUnderRedactingArea(pageBox, box, areas, &tried);
          const bool byGrid = settings.IsUnderRedactingArea(pageBox, box, areas, &grid, &found);
          ASSERT_EQ(byGrid, byEach) << method << needCodes << " box " << box.left / 65536.0 << " "
                                    << box.bottom / 65536.0;
          ASSERT_EQ(found, tried) << method << needCodes << " box " << box.left / 65536.0 << " "
                                  << box.bottom / 65536.0;
          if (tried >= 0) ++hits;
        }
      }
    }
  }
  EXPECT_GT(hits, 1000);  // the lattice makes many boxes meet areas
}

// A grid look-up answers every rectangle that meets the box, edges included, once each and in
// ascending order; a box over more cells than there are rectangles gets them all.
TEST(RectGrid, CandidatesHoldEveryRectangleTheBoxMeets) {
  CRectGrid grid;
  grid.Add(R(0, 0, 16, 16));      // 0: ends on cell edges
  grid.Add(R(16, 0, 20, 4));      // 1: starts where 0 ends
  grid.Add(R(-8, -8, -1, -1));    // 2: below 0
  grid.Add(R(50, 50, 40, 40));    // 3: corners swapped
  grid.Add(R(0, 0, 2000, 2000));  // 4: over very many cells
  std::vector<std::uint32_t> out;
  const struct {
    ASFixedRect box;
    std::vector<std::uint32_t> musts;
  } cases[] = {
      {R(16, 16, 16, 16), {0, 4}},  // 1 touches at (16, 4) only: not at this corner
      {R(16, 2, 16, 2), {0, 1, 4}}, {R(-1, -1, -1, -1), {2}},
      {R(45, 45, 45, 45), {3, 4}},  {R(1999, 1999, 2000, 2000), {4}},
  };
  for (const auto& c : cases) {
    grid.Candidates(c.box, out);
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
    EXPECT_EQ(std::adjacent_find(out.begin(), out.end()), out.end());
    for (const std::uint32_t must : c.musts)
      EXPECT_NE(std::find(out.begin(), out.end(), must), out.end())
          << must << " for " << c.box.left / 65536.0;
  }
  grid.Candidates(R(-1000, -1000, 1000, 1000), out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
  grid.Clear();
  grid.Candidates(R(0, 0, 1, 1), out);
  EXPECT_TRUE(out.empty());
}

}  // namespace redacting_area_test
