// The font style filter: the name and size tests, the parts of a word that pass, the
// description and the stored form.
#include <gtest/gtest.h>

#include <common/HostOwners.h>
#include <engine/FontStyleFilter.h>
#include <testsupport/PlugInFixture.h>

namespace {

CFontStyleFilter NameFilter(const char* name) {
  CFontStyleFilter filter;
  filter.MatchFontName = true;
  filter.FontName = name;
  return filter;
}

CFontStyleFilter SizeFilter(double size, double tolerance) {
  CFontStyleFilter filter;
  filter.MatchFontSize = true;
  filter.FontSize = size;
  filter.FontSizeTolerance = tolerance;
  return filter;
}

TEST(FontStyleFilter, OffFilterAcceptsEverything) {
  const CFontStyleFilter filter;
  EXPECT_TRUE(filter.MatchStyle("Helvetica", 55.0));
  int first = 7, end = 7;
  EXPECT_TRUE(filter.MatchWordChars({}, first, end));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(end, -1);
  CString text = "x";
  filter.Describe(text);
  EXPECT_EQ(text, "");
}

TEST(FontStyleFilter, NameOccursIgnoringCaseAndSubsetPrefix) {
  for (const char* wanted : {"arial", "ARIAL", "Arial"}) {
    const CFontStyleFilter filter = NameFilter(wanted);
    EXPECT_TRUE(filter.MatchStyle("Arial", 10));
    EXPECT_TRUE(filter.MatchStyle("ABCDEF+Arial-BoldMT", 10));
    EXPECT_TRUE(filter.MatchStyle("ArialNarrow", 10));
    EXPECT_FALSE(filter.MatchStyle("Helvetica", 10));
  }
  EXPECT_TRUE(NameFilter("").MatchStyle("Anything", 10));
  // A subset prefix is not part of the name: "ABCDEF" must not be found in it.
  EXPECT_FALSE(NameFilter("ABCDEF").MatchStyle("ABCDEF+Arial", 10));
}

TEST(FontStyleFilter, SizeWithinToleranceAndItsFloor) {
  const struct {
    double tolerance, size;
    bool accepted;
  } cases[] = {{0.5, 9.5, true},
               {0.5, 10.5, true},
               {0.5, 10.6, false},
               {0.0, 10.0005, true},
               {0.0, 10.002, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(SizeFilter(10.0, c.tolerance).MatchStyle("F", c.size), c.accepted)
        << c.tolerance << " " << c.size;
  }
  CFontStyleFilter both = SizeFilter(10.0, 0.5);
  both.MatchFontName = true;
  both.FontName = "Bold";
  EXPECT_TRUE(both.MatchStyle("Arial-Bold", 10.2));
  EXPECT_FALSE(both.MatchStyle("Arial", 10.2));
  EXPECT_FALSE(both.MatchStyle("Arial-Bold", 12));
}

TEST(FontStyleFilter, PartsOfAWordThatPass) {
  const CFontStyleFilter bold = NameFilter("Bold");
  const struct {
    std::vector<CFontStyleTransition> transitions;
    bool result;
    int first, end;
  } cases[] = {
      // "Total:" bold, then ":" regular.
      {{{0, true, "Arial-Bold", 10}, {5, true, "Arial", 10}}, true, 0, 5},
      // Regular, then bold from 3 on.
      {{{0, true, "Arial", 10}, {3, true, "Arial-Bold", 10}}, true, 3, -1},
      // Alternating: the end is the start of the last failing run.
      {{{0, true, "Arial", 10},
        {2, true, "Arial-Bold", 10},
        {4, true, "Arial", 10},
        {6, true, "Arial-Bold", 10},
        {8, true, "Arial", 10}},
       true,
       2,
       8},
      // No transitions, or none with a style: nothing passes.
      {{}, false, -1, -1},
      {{{0, false, "", 0}}, false, -1, -1},
  };
  for (const auto& c : cases) {
    int first = 0, end = 0;
    EXPECT_EQ(bold.MatchWordChars(c.transitions, first, end), c.result);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(end, c.end);
  }
}

TEST(FontStyleFilter, Describe) {
  CFontStyleFilter filter = NameFilter("Arial");
  filter.MatchFontSize = true;
  CString text;
  filter.Describe(text);
  EXPECT_EQ(text, "Font: Arial, Size: 10.0 \u00B1 0.5");
  SizeFilter(12, 1).Describe(text);
  EXPECT_EQ(text, "Size: 12.0 \u00B1 1.0");
}

TEST(FontStyleFilter, StripSubsetPrefix) {
  const std::pair<const char*, const char*> cases[] = {
      {"ABCDEF+Arial-Bold", "Arial-Bold"}, {"A+B", "A+B"}, {"+X", "+X"}, {"Arial", "Arial"}};
  for (const auto& [given, expected] : cases) {
    CString name = given;
    StripSubsetPrefix(name);
    EXPECT_EQ(name, expected);
  }
}

class FontStyleFilterCab : public qs::test::PlugInTest {};

TEST_F(FontStyleFilterCab, SavedFilterLoadsBackAndMissingKeyGivesDefaults) {
  CFontStyleFilter filter = NameFilter("Times \u00C9");
  filter.MatchFontSize = true;
  filter.FontSize = 7.25;
  filter.FontSizeTolerance = 0.125;
  CabinetOwner cab(ASCabNew());
  ASCabPutInt(cab.get(), "Filter", 3);  // replaced by the save
  ASSERT_TRUE(filter.SaveToCab("Filter", cab.get()));
  CFontStyleFilter loaded;
  ASSERT_TRUE(loaded.LoadFromCab("Filter", cab.get()));
  EXPECT_TRUE(loaded.MatchFontName);
  EXPECT_TRUE(loaded.MatchFontSize);
  EXPECT_EQ(loaded.FontName, "Times \u00C9");
  EXPECT_EQ(loaded.FontSize, 7.25);
  EXPECT_EQ(loaded.FontSizeTolerance, 0.125);
  EXPECT_FALSE(loaded.LoadFromCab("Other", cab.get()));
  EXPECT_FALSE(loaded.MatchFontName);
  EXPECT_EQ(loaded.FontName, "");
  EXPECT_EQ(loaded.FontSize, 10.0);
}

}  // namespace
