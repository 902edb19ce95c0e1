/*
 * Runs the text comparison helpers on fixed inputs and checks exact results: look-alike character
 * pairs, edit distance, Soundex codes, caseless order, prefixes and word lists. Several containers
 * and strings hold old content before the call, which shows whether a helper replaces it or adds
 * to it. The look-alike map and the distance matrix are reused by later checks, so those steps
 * depend on their order.
 */
#include <common/TextCompare.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace text_compare_test {

TEST(TextCompareTest, LookAlikeTable) {
  CLookAlikeMap exact;
  LookAlikeCharTable(exact, false);
  EXPECT_EQ(exact.size(), 92u);
  for (const char16_t* key : {u"O0", u"0O", u"D0", u"0D", u"l1", u"1l", u"ce", u"ec"}) {
    EXPECT_EQ(exact.count(key), 1u) << "missing key";
  }
  EXPECT_EQ(exact.count(u"o0") + exact.count(u"0o"), 2u);  // pair 26 on its own

  CLookAlikeMap caseless{{u"stale", 9}};
  LookAlikeCharTable(caseless, true);
  EXPECT_EQ(caseless.count(u"stale"), 0u);
  EXPECT_EQ(caseless.count(u"o0"), 1u);
  // Caseless filling folds keys to lower case, so O0 and o0 share one entry and fewer than 92 keys
  // remain.
  EXPECT_EQ(caseless.count(u"O0"), 0u);
  EXPECT_LT(caseless.size(), 92u);

  AddLookAlikePair(caseless, u'A', u'4', true, 7);
  EXPECT_EQ(caseless.at(u"a4"), 7u);
  EXPECT_EQ(caseless.at(u"4a"), 7u);
}

TEST(TextCompareTest, EditDistance) {
  struct Case {
    const char* s;
    const char* t;
    int limit;
    unsigned expected;
  };
  const Case cases[] = {
      {"kitten", "sitting", 100, 3},
      {"kitten", "sitting", 0, 1},   // stopped after the first row, whose minimum is 1
      {"kitten", "sitting", -1, 1},  // a negative limit stops after the first row too
      {"flaw", "lawn", 4, 2},
      {"", "abc", 0, 3},
      {"abcd", "", 0, 4},
      {"same", "same", 0, 0},
      {"caf\u00E9", "cafe", 10, 1},  // characters, not bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.s) + " / " + c.t);
    EXPECT_EQ(EditDistance(c.s, std::strlen(c.s), c.t, std::strlen(c.t), c.limit), c.expected);
  }

  // The caller's matrix is left filled; one that is too small is grown, not overrun.
  DistanceMatrix matrix = AllocDistanceMatrix(2, 2);
  // Three characters a side need 4 by 4 cells, the extra row and column standing for the empty
  // prefix. Cell [3][3] is the full distance, [3][0] the three deletions that empty abc.
  EXPECT_EQ(EditDistanceW(u"abc", 3, u"abd", 3, 10, &matrix), 1u);
  ASSERT_EQ(matrix.size(), 4u);
  EXPECT_EQ(matrix[3][3], 1u);
  EXPECT_EQ(matrix[3][0], 3u);
  FreeDistanceMatrix(matrix, 4);
  EXPECT_TRUE(matrix.empty());

  // With one empty text the matrix is not touched.
  DistanceMatrix untouched = AllocDistanceMatrix(1, 1);
  untouched[0][0] = 42;
  EXPECT_EQ(EditDistanceW(u"", 0, u"xy", 2, 0, &untouched), 2u);
  EXPECT_EQ(untouched[0][0], 42u);
  EXPECT_EQ(Min3(3, -1, 2), -1);
}

TEST(TextCompareTest, SoundexCodes) {
  // Equal neighbouring digits merge, also across an h, but a vowel separates them. In washcloth, s
  // and c give one 2, then l 4 and t 3: W243. In tymczak, m gives 5, c and z one 2, and k after
  // the a another 2: T522.
  const std::pair<const char*, const char*> cases[] = {
      {"banana", "B550"},
      {"washcloth", "W243"},
      {"rhythm", "R350"},
      {"tower", "T600"},
      {"lee", "L000"},
      {"1abc", "1120"},
      {"Robert", "R163"},
      {"tymczak", "T522"},
      {"\u00C9mile", "\u00C9540"},  // the first character stays whole
  };
  CString code;
  for (const auto& [word, expected] : cases) {
    EXPECT_TRUE(GetSoundexCode(word, code));
    EXPECT_EQ(code, expected) << word;
  }
  code = "stale";
  SoundexCode("", code);
  EXPECT_EQ(code, "");
  SoundexCode(nullptr, code);
  EXPECT_EQ(code, "");
}

TEST(TextCompareTest, CaselessComparisonAndPrefixes) {
  EXPECT_EQ(CompareNoCaseInvariantW(u"abc", u"ABC"), 0);
  EXPECT_LT(CompareNoCaseInvariantW(u"abc", u"abd"), 0);
  EXPECT_GT(CompareNoCaseInvariantW(u"abc", u"ab"), 0);
  EXPECT_EQ(CompareNoCaseInvariantW(nullptr, u""), 0);
  EXPECT_EQ(CompareNoCaseInvariantW(u"\u00E9t\u00E9", u"\u00C9T\u00C9"), 0);

  const char16_t* words[] = {u"beta", u"Alpha", u"ALPHA2", u"alpha"};
  std::qsort(words, 4, sizeof(words[0]), CompareNoCaseInvariantPtrW);
  // qsort need not keep equal elements in their order, so Alpha and alpha may land either way
  // round; both slots are compared without case.
  EXPECT_EQ(CompareNoCaseInvariantW(words[0], u"alpha"), 0);
  EXPECT_EQ(CompareNoCaseInvariantW(words[1], u"alpha"), 0);
  EXPECT_EQ(CStringW(words[2]), u"ALPHA2");
  EXPECT_EQ(CStringW(words[3]), u"beta");

  // The count is capped at the length of the first text, so the arguments are not interchangeable:
  // ab matches abz with a count of 5, but abc fails against ab with 3.
  EXPECT_TRUE(StartsWithSame("abc", "abd", 2));
  EXPECT_FALSE(StartsWithSame("abc", "ab", 3));
  EXPECT_TRUE(StartsWithSame("ab", "abz", 5));
  EXPECT_TRUE(StartsWithSame("abc", "", 0));
  EXPECT_TRUE(StartsWithSameW(u"", u"x", 3));
  EXPECT_FALSE(StartsWithSameW(u"xy", u"xz", 2));
}

TEST(TextCompareTest, WordLists) {
  CStringSet stop;
  LoadStopWords(stop, true);
  EXPECT_EQ(stop.size(), 122u);
  EXPECT_EQ(stop.count("amongst"), 1u);

  CStringSet conjunctions{{"extra", ""}};
  LoadConjunctions(conjunctions, true);
  EXPECT_EQ(conjunctions.size(), 25u);
  for (const char* word : {"where", "whether", "while", "untill"})
    EXPECT_EQ(conjunctions.count(word), 1u) << word;
  EXPECT_EQ(conjunctions.count(" where"), 0u);

  CStringSetW functionWords;
  LoadShortFunctionWords(functionWords, true);
  EXPECT_EQ(functionWords.size(), 27u);
  EXPECT_EQ(functionWords.count(u"v.s."), 1u);

  CStringSet prepositions{{"extra", ""}};
  LoadPrepositions(prepositions, false);  // without clearing, the set keeps what it had
  // The seeded entry is one of the 71, so the list itself adds 70.
  EXPECT_EQ(prepositions.size(), 71u);
}

}  // namespace text_compare_test
