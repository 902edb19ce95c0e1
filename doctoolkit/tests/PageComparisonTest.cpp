// Page comparison on a fixture of repeated, different, blank and undrawable pages, by text
// and by drawing; the presets; the settings' cabinet form; the text normalisation; and a
// cancel that ends the comparison with false.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <common/HostOwners.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <doctoolkit/PageComparison.h>
#include <host/HostCalls.h>
#include <host/HostTestHooks.h>

#include "DocTestSupport.h"

namespace page_comparison_test {

// compare.pdf: 0 a paragraph, 1 another, 2 and 4 the paragraph of 0, 3 and 5 blank, 6 the
// paragraph of 0 with one word changed ("Tuesday" to "Monday").
std::string ComparePdf() { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/compare.pdf"; }

using Pair = std::tuple<int, int, std::string>;

std::vector<Pair> Pairs(const std::vector<CPageMatch>& matches) {
  std::vector<Pair> out;
  for (const CPageMatch& m : matches) out.emplace_back(m.FirstPage, m.SecondPage, m.Note);
  return out;
}

class PageComparisonTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(ComparePdf())));
  }
  CAcrobatDoc doc{false};
};

// Repeats of a page are headed by its first occurrence; a page already matched is not
// compared again; two blank pages match as " Blank Page" unless pages without text are left
// out. By drawing, a page that cannot be drawn matches nothing, not even another such page.
TEST_F(PageComparisonTest, EqualDifferentBlankAndUndrawablePages) {
  struct Case {
    const char* name;
    int mode;
    bool ignoreBlank;
    std::vector<Pair> expected;
  };
  const std::vector<Case> cases = {
      {"text", 0, false, {{0, 2, ""}, {0, 4, ""}, {3, 5, " Blank Page"}}},
      {"text without blank pages", 0, true, {{0, 2, ""}, {0, 4, ""}}},
      {"drawn", 1, false, {{0, 2, ""}, {0, 4, ""}, {3, 5, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPageCompareSettings settings;
    settings.ApplyPreset(0);
    settings.Mode = c.mode;
    settings.IgnorePagesWithoutText = c.ignoreBlank;
    std::vector<CPageMatch> matches;
    ASSERT_TRUE(CompareDocuments(doc, settings, matches));
    EXPECT_EQ(Pairs(matches), c.expected);
    for (const CPageMatch& m : matches) {
      EXPECT_NEAR(m.Similarity, 1.0, 1e-12);
      EXPECT_EQ(m.FirstLabel, std::to_string(m.FirstPage + 1));
      EXPECT_EQ(m.SecondLabel, std::to_string(m.SecondPage + 1));
      EXPECT_TRUE(m.WordDifferences.empty());
    }
  }
  CAcrobatPage none;
  CString digest = "left over";
  EXPECT_FALSE(GetBitmapDigest(none, digest, 8));
  EXPECT_TRUE(digest.empty());
  EXPECT_FALSE(PageDigestsMatch(digest, digest));
  EXPECT_FALSE(PageDigestsMatch(digest, "0123456789abcdef0123456789abcdef"));
  CAcrobatPage drawable;
  ASSERT_TRUE(doc.AcquirePage(drawable, 0));
  EXPECT_TRUE(GetBitmapDigest(drawable, digest, 8));
  EXPECT_EQ(digest.size(), 32u);
  EXPECT_TRUE(PageDigestsMatch(digest, digest));
}

// A page with one word changed matches under a loose threshold, with the differing words;
// never under the default threshold of preset 0, nor under preset 3, which compares no pages
// whose lengths differ, whatever the threshold. Then the normalisation of each setting.
TEST_F(PageComparisonTest, NearDuplicatesThresholdsAndNormalisation) {
  struct Case {
    int preset;
    double minSimilarity;
    bool nearMatched;
  };
  for (const Case& c : {Case{0, 0.99, false}, Case{0, 0.9, true}, Case{3, 0.5, false}}) {
    SCOPED_TRACE(c.preset);
    SCOPED_TRACE(c.minSimilarity);
    CPageCompareSettings settings;
    settings.ApplyPreset(c.preset);
    settings.MinSimilarity = c.minSimilarity;
    std::vector<CPageMatch> matches;
    ASSERT_TRUE(CompareDocuments(doc, settings, matches));
    std::vector<Pair> expected{{0, 2, ""}, {0, 4, ""}};
    if (c.nearMatched) expected.emplace_back(0, 6, "");
    expected.emplace_back(3, 5, " Blank Page");
    EXPECT_EQ(Pairs(matches), expected);
    if (!c.nearMatched) continue;
    const CPageMatch& near = matches[2];
    EXPECT_LT(near.Similarity, 0.99);
    EXPECT_GE(near.Similarity, 0.9);
    EXPECT_GE(near.Different, 1);
    EXPECT_GT(near.Union, near.Common);
    EXPECT_NE(near.WordDifferences.find(u"tuesday"), CStringW::npos);
    EXPECT_NE(near.WordDifferences.find(u"monday"), CStringW::npos);
  }

  CStringW a = u"The Budget, approved! Costs fell & rose.";
  CPageCompareSettings normal;
  normal.ApplyPreset(0);  // case only
  NormalizeComparisonText(normal, a);
  EXPECT_EQ(a, u"the budget, approved! costs fell & rose.");
  CStringW b = u"The Budget, approved! Costs fell & rose.";
  normal.ApplyPreset(1);  // case, punctuation, every non-word character
  NormalizeComparisonText(normal, b);
  EXPECT_EQ(b, u"the budget  approved  costs fell   rose ");
}

TEST_F(PageComparisonTest, PresetsAndTheCabinetForm) {
  struct Row {
    int preset, metric;
    bool ignoreCase, ignorePunct;
    int ignoreDigits, maxChars, maxWords;
    double minSimilarity;
  };
  const std::vector<Row> rows = {
      {0, 4, true, false, 0, 5, 5, 0.99},  {1, 4, true, true, 1, 10, 8, 0.98},
      {2, 4, true, true, 1, 20, 10, 0.97}, {3, 4, false, false, 0, 0, 0, 1.0},
      {4, 4, false, false, 0, 3, 1, 0.99}, {5, 3, false, false, 0, 0, 0, 1.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.preset);
    CPageCompareSettings s;
    s.IgnorePagesWithoutText = true;
    s.ApplyPreset(r.preset);
    EXPECT_EQ(s.Metric, r.metric);
    EXPECT_EQ(s.IgnoreCase, r.ignoreCase);
    EXPECT_EQ(s.IgnorePunct, r.ignorePunct);
    EXPECT_EQ(s.IgnoreWordsWithDigitsInside, r.ignoreDigits);
    EXPECT_EQ(s.MaxChars, r.maxChars);
    EXPECT_EQ(s.MaxWords, r.maxWords);
    EXPECT_EQ(s.MinSimilarity, r.minSimilarity);
    EXPECT_TRUE(s.IgnorePagesWithoutText);
  }
  CPageCompareSettings unknown;
  unknown.Metric = 1;
  unknown.MaxChars = 77;
  unknown.ApplyPreset(9);
  EXPECT_EQ(unknown.Metric, 4);
  EXPECT_EQ(unknown.MaxChars, 77);

  CabinetOwner cab(ASCabNew());
  ASCabPutInt(cab.get(), "Stale", 1);
  CPageCompareSettings loaded;
  loaded.Mode = 1;
  loaded.ApplyPreset(4);
  ASSERT_TRUE(LoadPageCompareSettings(loaded, cab.get()));
  EXPECT_EQ(loaded.Metric, 2);
  EXPECT_EQ(loaded.Mode, 0);
  EXPECT_EQ(loaded.ConfigMode, 1);
  EXPECT_FALSE(loaded.IgnorePagesWithoutText);
  EXPECT_TRUE(loaded.IgnoreCase && loaded.IgnorePunct && loaded.IgnoreWordsWithDigitsInside);
  EXPECT_EQ(loaded.MaxChars, 10);
  EXPECT_EQ(loaded.MaxWords, 8);
  EXPECT_EQ(loaded.MinSimilarity, 0.98);

  CPageCompareSettings saved;
  saved.ApplyPreset(4);
  saved.Mode = 1;
  saved.ConfigMode = 4;
  saved.IgnorePagesWithoutText = true;
  saved.MinSimilarity = 0.875;
  ASSERT_TRUE(SavePageCompareSettings(saved, cab.get()));
  EXPECT_FALSE(ASCabKnown(cab.get(), "Stale"));
  EXPECT_EQ(ASCabNumEntries(cab.get()), 10);
  CPageCompareSettings back;
  ASSERT_TRUE(LoadPageCompareSettings(back, cab.get()));
  EXPECT_EQ(
      std::tie(back.Mode, back.ConfigMode, back.Metric, back.IgnoreCase, back.IgnorePunct,
               back.IgnorePagesWithoutText, back.IgnoreWordsWithDigitsInside, back.MaxChars,
               back.MaxWords, back.MinSimilarity),
      std::tie(saved.Mode, saved.ConfigMode, saved.Metric, saved.IgnoreCase, saved.IgnorePunct,
               saved.IgnorePagesWithoutText, saved.IgnoreWordsWithDigitsInside, saved.MaxChars,
               saved.MaxWords, saved.MinSimilarity));
}

TEST_F(PageComparisonTest, OnePageNoDocumentAndCancel) {
  CPageCompareSettings settings;
  std::vector<CPageMatch> matches(1);
  CAcrobatDoc empty(false);
  EXPECT_FALSE(CompareDocuments(empty, settings, matches));
  EXPECT_TRUE(matches.empty());

  CAcrobatDoc one(false);
  ASSERT_TRUE(one.Open(CString(std::string(QS_DOCTOOLKIT_TEST_DATA) + "/attachments.pdf")));
  matches.resize(1);
  EXPECT_TRUE(CompareDocuments(one, settings, matches));
  EXPECT_TRUE(matches.empty());

  // Cancelled at the first page: false, nothing found.
  qs::host::SetHostCancelProc([](void*) -> ASBool { return true; }, nullptr);
  for (int mode : {0, 1}) {
    settings.Mode = mode;
    EXPECT_FALSE(CompareDocuments(doc, settings, matches)) << mode;
    EXPECT_TRUE(matches.empty());
  }
  qs::host::SetHostCancelProc(nullptr, nullptr);
}

}  // namespace page_comparison_test
