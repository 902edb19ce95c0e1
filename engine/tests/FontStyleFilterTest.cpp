// The font style filter: the name and size tests, the parts of a word that pass, the
// description and the stored form; and the same tests on the host word finder's words of
// font-styles.pdf (made by data/make_font_styles_pdf.py), one line in two fonts and sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <common/HostOwners.h>
#include <docmodel/AcrobatDoc.h>
#include <engine/FontStyleFilter.h>
#include <host/HostError.h>
#include <testsupport/PlugInFixture.h>

namespace font_style_filter_test {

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

// The words of the fixture's one line, read with the host's word finder.
class FontStyleFilterWords : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(QS_ENGINE_TEST_DATA "/font-styles.pdf")));
    finder = PDDocCreateWordFinderUCS(doc.HostDoc, pdWordFinderLatestAlgVersion,
                                      pdWordFinderReadingOrder, nullptr);
    PDWord* list = nullptr;
    const ASInt32 count = PDWordFinderAcquireWordList(finder, 0, &list);
    acquired = true;
    words.assign(list, list + count);
    ASSERT_EQ(Texts(words), (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Delta",
                                                      "Total:", "preFix", "xYzW"}));
  }
  void TearDown() override {
    if (acquired) PDWordFinderReleaseWordList(finder, 0);
    if (finder != nullptr) PDWordFinderDestroy(finder);
  }

  static std::string Text(PDWord word) {
    char buffer[256] = {};
    PDWordGetString(word, buffer, sizeof buffer);
    return buffer;
  }
  static std::vector<std::string> Texts(const std::vector<PDWord>& list) {
    std::vector<std::string> texts;
    for (PDWord word : list) texts.push_back(Text(word));
    return texts;
  }
  // The words the filter accepts by their first character.
  std::vector<std::string> Words(const CFontStyleFilter& filter) const {
    std::vector<std::string> passed;
    for (PDWord word : words)
      if (filter.MatchWord(finder, word)) passed.push_back(Text(word));
    return passed;
  }
  // What passes of each word character by character (the fixture's text is ASCII: one
  // position per character).
  std::vector<std::string> Chars(const CFontStyleFilter& filter) const {
    std::vector<std::string> passed;
    for (PDWord word : words) {
      int first = -2, end = -2;
      if (!filter.MatchWordChars(finder, word, first, end)) continue;
      const std::string text = Text(word);
      EXPECT_GE(first, 0) << text;
      passed.push_back(text.substr(static_cast<size_t>(first),
                                   end < 0 ? std::string::npos : static_cast<size_t>(end - first)));
    }
    return passed;
  }

  CAcrobatDoc doc{false};
  PDWordFinder finder = nullptr;
  bool acquired = false;
  std::vector<PDWord> words;
};

TEST_F(FontStyleFilterWords, PassesTheWordsAndCharactersInTheChosenStyle) {
  using Strings = std::vector<std::string>;
  CFontStyleFilter serif = NameFilter("serif");
  const CFontStyleFilter large = SizeFilter(14, 0.5);
  CFontStyleFilter sans = NameFilter("LiberationSans");
  sans.MatchFontSize = true;
  CFontStyleFilter sansAtLarge = NameFilter("sans");
  sansAtLarge.MatchFontSize = true;
  sansAtLarge.FontSize = 14;
  const struct {
    const char* name;
    const CFontStyleFilter& filter;
    Strings words, chars;
  } cases[] = {
      {"serif", serif, {"Beta", "Delta", "Total:"}, {"Beta", "Delta", "Total", "Fix", "Y"}},
      {"size 14", large, {"Beta", "Delta", "Total:"}, {"Beta", "Delta", "Total", "Fix", "Y"}},
      // Alternating styles: taken from the first passing run up to the last failing one.
      {"sans at 10",
       sans,
       {"Alpha", "Gamma", "preFix", "xYzW"},
       {"Alpha", "Gamma", ":", "pre", "xYz"}},
      {"sans at 14", sansAtLarge, {}, {}},
      // The subset prefix the host reports ("AAAAAA+") is not part of the name.
      {"subset prefix", NameFilter("aaaaaa"), {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Words(c.filter), c.words) << c.name;
    EXPECT_EQ(Chars(c.filter), c.chars) << c.name;
  }
  const CFontStyleFilter off;
  EXPECT_EQ(Words(off), Texts(words));
  for (PDWord word : words) {
    int first = 5, end = 5;
    EXPECT_TRUE(off.MatchWordChars(finder, word, first, end));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, -1);
  }
}

TEST_F(FontStyleFilterWords, StylesOfTheHostAndNoWord) {
  const CFontStyleFilter serif = NameFilter("Serif");
  PDStyle sans = PDWordGetNthCharStyle(finder, words[0], 0);
  ASSERT_NE(sans, nullptr);
  CString name;
  GetStyleFontBaseName(sans, name);
  EXPECT_EQ(name, "LiberationSans");
  EXPECT_FALSE(serif.MatchStyle(sans));
  EXPECT_TRUE(SizeFilter(10, 0).MatchStyle(sans));
  EXPECT_TRUE(serif.MatchStyle(PDWordGetNthCharStyle(finder, words[1], 0)));
  // Without a style to read, an active filter cannot answer: the host's error reaches the
  // caller of the style test; the word tests take no word as passing.
  EXPECT_THROW(serif.MatchStyle(nullptr), HostError);
  EXPECT_TRUE(serif.MatchWord(finder, nullptr));
  int first = 5, end = 5;
  EXPECT_TRUE(serif.MatchWordChars(finder, nullptr, first, end));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(end, -1);
}

}  // namespace font_style_filter_test
