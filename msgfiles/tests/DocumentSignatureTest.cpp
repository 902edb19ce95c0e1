// Document signatures: building from words, runs or the digest, the comparison measures with
// the words each side lacks, comparisons refused or cut short, the empty text's NaN; and the
// word-position index.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <msgfiles/DocumentSignature.h>
#include <msgfiles/WordPositionIndex.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace document_signature_test {

class DocumentSignatureTest : public qs::test::PlugInTest {};

// The first text counts x twice and y once, the second x and z once each. So one word is common,
// one is missing on each side and the union holds three.
TEST_F(DocumentSignatureTest, WordCountMeasuresAndTheWordsEachSideLacks) {
  struct Case {
    std::int32_t kind;
    double similarity;
  };
  // The same texts give each measure its own numerator: Jaccard takes 1 common word of 3, the
  // cosine multiplies the counts of x (2 * 1), and the third measure takes the smaller count of x,
  // 1. Both cosines divide by the roots of the two norms.
  const std::vector<Case> cases = {
      {CDocumentSignature::kJaccard, 1.0 / 3.0},
      {CDocumentSignature::kCosine, 2.0 / (std::sqrt(5.0) * std::sqrt(2.0))},
      {CDocumentSignature::kSmallerCountCosine, 1.0 / (std::sqrt(5.0) * std::sqrt(2.0))},
  };
  for (const Case& c : cases) {
    CDocumentSignature a(c.kind);
    CDocumentSignature b(c.kind);
    ASSERT_TRUE(a.SetText(u"x y\u00A0x"));  // a no-break space separates words too
    ASSERT_TRUE(b.SetText(u"\tx\r\nz "));
    // ItemTotal counts distinct words, so the second x does not raise it, while Norm sums the
    // squared counts: 4 + 1 = 5.
    EXPECT_EQ(a.ItemTotal, 2);
    EXPECT_DOUBLE_EQ(a.Norm, 5.0);
    EXPECT_DOUBLE_EQ(b.Norm, 2.0);
    CSignatureComparison result;
    ASSERT_TRUE(a.Compare(b, 0.0, 10, 10, result)) << c.kind;
    EXPECT_DOUBLE_EQ(result.Similarity, c.similarity) << c.kind;
    EXPECT_EQ(result.Common, 1u);
    EXPECT_EQ(result.Different, 2);
    EXPECT_EQ(result.Union, 3);
    EXPECT_EQ(result.ComparisonKind, c.kind);
    EXPECT_EQ(result.Splitting, CDocumentSignature::kSplitWords);
    EXPECT_EQ(result.Method, CDocumentSignature::kWordCounts);
    EXPECT_EQ(result.FirstOnlyWords, (CStringArrayW{u"y"}));
    EXPECT_EQ(result.SecondOnlyWords, (CStringArrayW{u"z"}));
    // The old content shows that the key is replaced, not appended to.
    CStringW key = u"stale";
    JoinWordListsKey(result, key);
    EXPECT_EQ(key, u"|y|   |z");
  }
  CSignatureComparison nothing;
  CStringW key = u"stale";
  // With no words on either side the key is empty, without the bars that enclose the lists.
  JoinWordListsKey(nothing, key);
  EXPECT_EQ(key, u"");

  // Items keep their case; ContainsItem gives the count.
  CDocumentSignature counts(CDocumentSignature::kJaccard);
  counts.SetText(u"Word word word");
  std::int32_t count = 0;
  EXPECT_TRUE(counts.ContainsItem(u"word", 4, count));
  EXPECT_EQ(count, 2);
  // The length argument bounds the item: only the first 4 units of "Words" are looked up, which is
  // "Word", present once.
  EXPECT_TRUE(counts.ContainsItem(u"Words", 4, count));
  EXPECT_EQ(count, 1);
  // A miss also sets count back to 0, so the 1 from the call before does not linger.
  EXPECT_FALSE(counts.ContainsItem(u"WORD", 4, count));
  EXPECT_EQ(count, 0);
}

TEST_F(DocumentSignatureTest, ComparisonsRefusedCutShortOrOfNothing) {
  CDocumentSignature words(CDocumentSignature::kJaccard);
  CDocumentSignature runs(CDocumentSignature::kJaccard);
  runs.Splitting = CDocumentSignature::kSplitRuns;
  runs.RunLength = 2;
  ASSERT_TRUE(words.SetText(u"ab cd"));
  ASSERT_TRUE(runs.SetText(u"abcd"));
  // Runs overlap, each starting one unit after the last, so 4 units with length 2 give 3 runs.
  EXPECT_EQ(runs.WordCounts,
            (std::map<CStringW, std::int32_t>{{u"ab", 1}, {u"bc", 1}, {u"cd", 1}}));
  CSignatureComparison result;
  // A value no comparison yields, to show that a refused one still resets the result. Both
  // signatures hold "ab" and "cd", so the refusal comes from the differing splitting and not from
  // a lack of common items.
  result.Similarity = 7;
  EXPECT_FALSE(words.Compare(runs, 0.0, 100, 100, result)) << "another splitting";
  EXPECT_EQ(result.Similarity, 0.0);
  runs.RunLength = 0;
  EXPECT_FALSE(runs.SetText(u"abcd")) << "runs of nothing";
  // A splitting value outside the known ones is refused by SetText itself.
  runs.Splitting = 7;
  EXPECT_FALSE(runs.SetText(u"abcd"));

  // Item totals 10 and 20 beyond a tolerance of 5: alike in nothing, but compared.
  CDocumentSignature ten(CDocumentSignature::kCosine);
  CDocumentSignature twenty(CDocumentSignature::kCosine);
  ten.SetText(u"a b c d e f g h i j");
  twenty.SetText(u"a b c d e f g h i j k l m n o p q r s t");
  ASSERT_TRUE(ten.Compare(twenty, 0.0, 5, 100, result));
  EXPECT_EQ(result.Similarity, 0.0);
  // The totals differ by exactly 10, so a tolerance of 10 is still enough: the limit is inclusive.
  ASSERT_TRUE(ten.Compare(twenty, 0.0, 10, 100, result));
  // Ten common words, each once on both sides, give a product sum of 10 and norms of 10 and 20,
  // about 0.707.
  EXPECT_DOUBLE_EQ(result.Similarity, 10.0 / (std::sqrt(10.0) * std::sqrt(20.0)));

  // More misses than allowed stop the walk at once.
  ASSERT_TRUE(twenty.Compare(ten, 0.0, 100, 3, result));
  EXPECT_EQ(result.Similarity, 0.0);
  // The longer text has 10 words the other lacks. With 3 allowed, the fourth is still recorded and
  // then ends the walk, before the second side's words are collected.
  EXPECT_EQ(result.FirstOnlyWords.size(), 4u);
  EXPECT_TRUE(result.SecondOnlyWords.empty());

  // Texts without words: the union is empty, and 0 ÷ 0 meets no threshold.
  for (std::int32_t method : {CDocumentSignature::kWordCounts, CDocumentSignature::kWordBits}) {
    CDocumentSignature a(CDocumentSignature::kJaccard);
    CDocumentSignature b(CDocumentSignature::kJaccard);
    a.Method = b.Method = method;
    // Blanks alone and no text at all must both come out as zero items.
    a.SetText(u" \n ");
    b.SetText(u"");
    ASSERT_TRUE(a.Compare(b, 0.0, 0, 0, result)) << method;
    EXPECT_TRUE(std::isnan(result.Similarity)) << method;
    // NaN fails every ordered comparison, so even a threshold of 0 does not take two empty texts
    // for a match.
    EXPECT_FALSE(result.Similarity >= 0.0);
  }
}

TEST_F(DocumentSignatureTest, WordBitsAndDigests) {
  CDocumentSignature a(CDocumentSignature::kJaccard);
  CDocumentSignature b(CDocumentSignature::kJaccard);
  a.Method = b.Method = CDocumentSignature::kWordBits;
  a.SetText(u"a b c c");
  b.SetText(u"b c d");
  // Bits record presence only: c occurs twice but counts once, so total and norm are both 3.
  EXPECT_EQ(a.ItemTotal, 3);
  EXPECT_DOUBLE_EQ(a.Norm, 3.0);
  std::int32_t count = 0;
  EXPECT_TRUE(a.ContainsItem(u"c", 1, count));
  EXPECT_EQ(count, 1);
  CSignatureComparison result;
  // The text of a has one word that b lacks, and both limits are 0, yet a full result is expected:
  // the limit on misses does not cut short a comparison of bits.
  ASSERT_TRUE(a.Compare(b, 0.0, 0, 0, result));
  EXPECT_DOUBLE_EQ(result.Similarity, 0.5);  // 2 ÷ (3 + 3 − 2)
  EXPECT_EQ(result.Common, 2u);
  EXPECT_EQ(result.Union, 3);
  a.ComparisonKind = CDocumentSignature::kSmallerCountCosine;
  EXPECT_FALSE(a.Compare(b, 0.0, 0, 0, result)) << "no such measure of bits";

  // The exact kind: the MD5 of the UTF-16 units, checked with md5sum.
  qs::test::TempFolder folder;
  CDocumentSignature same1(CDocumentSignature::kExactDigest);
  CDocumentSignature same2(CDocumentSignature::kExactDigest);
  CDocumentSignature other(CDocumentSignature::kExactDigest);
  ASSERT_TRUE(same1.SetText(u"Exact text é"));
  ASSERT_TRUE(same2.SetText(u"Exact text é"));
  ASSERT_TRUE(other.SetText(u"Exact text e"));
  std::string units;
  for (char16_t c : std::u16string(u"Exact text é"))
    units += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  int status = 0;
  const std::string md5 = qs::test::RunCommand(
      "md5sum " + qs::test::Quote(folder.Write("units.bin", units)), status, false);
  // md5sum prints the file name after the digest, so only the 32 hex digits are compared.
  EXPECT_EQ(same1.Digest, md5.substr(0, 32));
  EXPECT_EQ(same1.ItemTotal, 1);
  EXPECT_EQ(same1.Norm, 1.0);
  ASSERT_TRUE(same1.Compare(same2, 0.0, 0, 0, result));
  EXPECT_EQ(result.Similarity, 1.0);
  // Differing digests make Compare return false, unlike word counts, where texts found unlike
  // return true with a similarity of 0.
  EXPECT_FALSE(same1.Compare(other, 0.0, 0, 0, result));

  // The text as UTF-8 with its mark.
  const std::string saved = folder / "text.txt";
  ASSERT_TRUE(same1.SaveTextToFile(saved));
  EXPECT_EQ(qs::test::Slurp(saved),
            "\xEF\xBB\xBF"
            "Exact text \xC3\xA9");
  // The missing folder is not created; the save fails.
  EXPECT_FALSE(same1.SaveTextToFile(folder / "no/folder/text.txt"));
}

TEST_F(DocumentSignatureTest, WordPositions) {
  CWordPositionIndex index;
  struct Case {
    std::u16string word;
    std::uint32_t position;
    bool added;
  };
  // "the" is refused as a stop word but "The" is added, so the stop-word test heeds case. The two
  // blank entries are refused after trimming leaves nothing.
  const std::vector<Case> cases = {
      {u"  alpha\t", 3, true}, {u"the", 4, false},  {u"", 5, false},
      {u" \r\n ", 6, false},   {u"alpha", 9, true}, {u"The", 11, true},
  };
  for (const Case& c : cases) EXPECT_EQ(index.AddWord(c.word, c.position), c.added) << c.position;
  ASSERT_NE(index.Lookup(u"alpha"), nullptr);
  // Both spellings of alpha meet under the trimmed word, with positions in the order they were
  // added.
  EXPECT_EQ(*index.Lookup(u"alpha"), (CDWordArray{3, 9}));
  EXPECT_TRUE(index.Contains(u"The"));
  EXPECT_FALSE(index.Contains(u"the"));
  EXPECT_EQ(index.WordCount(), 2u);
  // Lengths are summed per accepted addition after trimming: 5 + 5 for alpha twice and 3 for
  // "The".
  EXPECT_EQ(index.TotalLength(), 13u);
  index.RemoveAll();
  EXPECT_EQ(index.Lookup(u"alpha"), nullptr);
  EXPECT_EQ(index.TotalLength(), 0u);
}

}  // namespace document_signature_test
