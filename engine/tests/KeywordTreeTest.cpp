// The keyword tree: the worked examples, overlapping keywords, and its agreement with a
// plain search of every keyword over generated texts.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include <engine/KeywordTree.h>

namespace keyword_tree_test {

using Found = std::set<std::tuple<int, int, CStringW, std::uintptr_t>>;

// A set drops the order of the matches and hides repeats, so a test that must rule out a match
// reported twice also has to compare the vector's size.
Found AsSet(const std::vector<CSearchMatch>& matches) {
  Found found;
  for (const auto& m : matches) found.emplace(m.EndPosition, m.Length, m.Keyword, m.Data);
  return found;
}

// EndPosition is the index of a match's last character, not one past it: " Brown" starts at 7 and
// is 6 long, so it ends at 7 + 6 - 1 = 12, the same place as "Brown". Both are expected.
TEST(KeywordTree, ColourWordsExample) {
  CKeywordTree tree;
  const std::pair<const char16_t*, std::uintptr_t> keywords[] = {
      {u"Brown", 1}, {u" Brown", 6}, {u"Green", 3}, {u"Yellow", 4}, {u"Blue", 5}};
  for (const auto& [word, data] : keywords) tree.AddKeyword(word, data);
  tree.BuildFailureLinks();
  std::vector<CSearchMatch> matches;
  ASSERT_TRUE(tree.Search(u"This is Brown house, with Yellow and Blue windows.", matches));
  EXPECT_EQ(AsSet(matches), (Found{{12, 5, u"Brown", 1},
                                   {12, 6, u" Brown", 6},
                                   {31, 6, u"Yellow", 4},
                                   {40, 4, u"Blue", 5}}));
  EXPECT_TRUE(CKeywordTree::SelfCheck());
}

// "he" ends at index 3 within "she", so one position must yield both keywords. "Blue" gives
// nothing for the keyword "blue", as the search tells upper from lower case.
TEST(KeywordTree, KeywordEndingInsideAnotherAndCase) {
  CKeywordTree tree;
  tree.AddKeyword(u"he", 1);
  tree.AddKeyword(u"she", 2);
  tree.AddKeyword(u"blue", 3);
  tree.BuildFailureLinks();
  std::vector<CSearchMatch> matches;
  ASSERT_TRUE(tree.Search(u"ushers Blue", matches));
  EXPECT_EQ(AsSet(matches), (Found{{3, 2, u"he", 1}, {3, 3, u"she", 2}}));
}

TEST(KeywordTree, StatesAndEmptyTexts) {
  CKeywordTree tree;
  tree.AddKeyword(u"abc", 1);
  // The leftover entry shows what Search does to the vector: a refused search keeps it, a search
  // that runs empties it first, even for an empty text.
  std::vector<CSearchMatch> matches = {CSearchMatch{9, 9, u"kept", 9}};
  EXPECT_FALSE(tree.Search(u"abc", matches));
  EXPECT_EQ(matches.size(), 1u);
  tree.BuildFailureLinks();
  EXPECT_TRUE(tree.Search(u"", matches));
  EXPECT_TRUE(matches.empty());
  // The explicit length of 4 keeps the leading NUL and "abc" in the view; a view made from the
  // pointer alone would be empty. The "abc" after the NUL is not found.
  EXPECT_TRUE(tree.Search(std::u16string_view(u"\0abc", 4), matches));
  EXPECT_TRUE(matches.empty());
  tree.AddKeyword(u"abc", 7);  // replaces the data
  tree.AddKeyword(u"xyz", 8);  // not found before the links are built again
  tree.BuildFailureLinks();
  tree.Search(u"abc xyz", matches);
  EXPECT_EQ(AsSet(matches), (Found{{2, 3, u"abc", 7}, {6, 3, u"xyz", 8}}));
  // Clearing also takes the tree back to the state before the links were built, in which Search
  // answers false.
  tree.Clear();
  EXPECT_FALSE(tree.HasKeyword(u"abc"));
  EXPECT_FALSE(tree.Search(u"abc", matches));
}

TEST(KeywordTree, SortLongestFirstThenEarliestEnd) {
  std::vector<CSearchMatch> matches = {
      {5, 2, u"b", 0}, {3, 4, u"a", 0}, {1, 2, u"c", 0}, {9, 4, u"d", 0}};
  SortSearchMatches(matches, false);
  EXPECT_EQ(matches[0].EndPosition, 3);
  EXPECT_EQ(matches[1].EndPosition, 9);
  EXPECT_EQ(matches[2].EndPosition, 1);
  EXPECT_EQ(matches[3].EndPosition, 5);
  // The flag turns round the order of lengths alone; equal lengths still go by earliest end, so
  // the ends run 1, 5, 3, 9.
  SortSearchMatches(matches, true);
  EXPECT_EQ(matches[0].EndPosition, 1);
  EXPECT_EQ(matches[3].EndPosition, 9);
}

// Over a small alphabet, so that keywords overlap and nest everywhere, the automaton finds
// exactly what searching for each keyword at every position finds.
TEST(KeywordTree, AgreesWithPlainSearch) {
  // The fixed seed gives the same keywords and texts on every run, so a failure can be repeated.
  std::mt19937 random(21);
  const auto randomText = [&](size_t length) {
    CStringW text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char16_t>(u'a' + random() % 3);
    return text;
  };
  for (int round = 0; round < 20; ++round) {
    CKeywordTree tree;
    std::set<CStringW> keywords;
    for (int k = 0; k < 12; ++k) keywords.insert(randomText(1 + random() % 5));
    // With its length as data, a keyword reported with the data of one of another length shows up
    // as a difference.
    for (const CStringW& keyword : keywords) tree.AddKeyword(keyword, keyword.size());
    tree.BuildFailureLinks();
    const CStringW text = randomText(200);
    Found expected;
    for (const CStringW& keyword : keywords) {
      // Stepping on by one, not by the keyword's length, finds overlapping occurrences too: "aa"
      // in "aaa" at 0 and 1.
      for (size_t at = text.find(keyword); at != CStringW::npos; at = text.find(keyword, at + 1)) {
        expected.emplace(static_cast<int>(at + keyword.size() - 1),
                         static_cast<int>(keyword.size()), keyword, keyword.size());
      }
    }
    std::vector<CSearchMatch> matches;
    ASSERT_TRUE(tree.Search(text, matches));
    EXPECT_EQ(matches.size(), expected.size());
    EXPECT_EQ(AsSet(matches), expected);
  }
}

}  // namespace keyword_tree_test
