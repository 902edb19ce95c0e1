/*
 * Reduces a text to a record of its words, of its overlapping runs or of its digest, and scores
 * two such records against each other. SetText stores the text and picks the splitter; the
 * splitter clears the old items, passes each new one to AddItem and ends with Finish, which
 * derives the item total and the norm. Compare relies on those derived values, so both records
 * need their text set before it is called. Method, Splitting and RunLength have to be chosen
 * before SetText, because they decide how the items are cut and stored.
 */
#include <msgfiles/DocumentSignature.h>

#include <cmath>
#include <cstdlib>

#include <common/TextDigest.h>
#include <common/TextFileBase.h>
#include <common/TextFileWrite.h>

namespace {

// The white space of the run time's wide classification.
bool IsWhiteSpace(char16_t unit) {
  // U+200B (zero width space) lies just past the 0x2000 to 0x200A range, so it stays part of a
  // word.
  return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0x85 || unit == 0xA0 ||
         unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 ||
         unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

// Below this product of vector lengths CosineCounts answers 0.0 and does not divide; a record
// without words has norm 0 and ends there.
constexpr double kSmallestNormProduct = 0.00001;

}  // namespace

CDocumentSignature::CDocumentSignature(std::int32_t comparisonKind)
    : Method(kWordCounts),
      Splitting(kSplitWords),
      ComparisonKind(comparisonKind),
      ItemTotal(0),
      RunLength(1),
      TextLength(0),
      Norm(0.0) {}

// The digest kind is tested first, so Splitting has no influence on a digest record.
bool CDocumentSignature::SetText(const CStringW& text) {
  Text = text;
  if (ComparisonKind == kExactDigest) return SetDigestText();
  if (Splitting == kSplitWords) return SplitWords();
  if (Splitting == kSplitRuns) return SplitRuns();
  return false;
}

// The total comes first: for word bits ComputeNorm returns ItemTotal itself.
void CDocumentSignature::Finish() {
  ItemTotal = CountItems();
  Norm = ComputeNorm();
}

bool CDocumentSignature::SplitWords() {
  Reset();
  size_t start = 0;
  while (start < Text.size()) {
    while (start < Text.size() && IsWhiteSpace(Text[start])) ++start;
    size_t end = start;
    while (end < Text.size() && !IsWhiteSpace(Text[end])) ++end;
    // White space at the end of the text leaves start and end both at the text's size, and no
    // empty word is added. " a bb " gives the ranges 1 to 2 and 3 to 5, then 6 to 6, which is
    // dropped.
    if (end > start) AddItem(Text.data() + start, static_cast<int>(end - start));
    start = end;
  }
  Finish();
  return true;
}

// The runs overlap, one starting at each unit: "abcd" with a run length of 3 gives "abc" and
// "bcd". A text shorter than one run gives no items and still succeeds.
bool CDocumentSignature::SplitRuns() {
  Reset();
  if (RunLength < 1) return false;  // a run of nothing is no item
  const size_t length = static_cast<size_t>(RunLength);
  // Written as a sum because Text.size() - length would wrap around for a text shorter than the
  // run.
  for (size_t s = 0; s + length <= Text.size(); ++s) AddItem(Text.data() + s, RunLength);
  Finish();
  return true;
}

// The fixed total of 1 lets two digest records pass the item tolerance in Compare, so that the
// digests decide.
bool CDocumentSignature::SetDigestText() {
  Norm = 1.0;
  ItemTotal = 1;
  return TextDigestMD5(Text, Digest);
}

// With word bits a repeated word leaves no trace and two words of equal hash share one bit; with
// word counts each repeat raises the word's count.
bool CDocumentSignature::AddItem(const char16_t* chars, int count) {
  if (Method == kWordBits)
    Bits.AddChars(chars, count);
  else if (Method == kWordCounts)
    ++WordCounts[CStringW(chars, static_cast<size_t>(count))];
  return true;
}

bool CDocumentSignature::ContainsItem(const char16_t* chars, int count,
                                      std::int32_t& itemCount) const {
  itemCount = 0;
  if (Method == kWordBits) {
    // A set bit may come from another item with the same hash, so true means "probably added"
    // here, and the count is 1 however often the item occurred.
    if (!Bits.TestChars(chars, count)) return false;
    itemCount = 1;
    return true;
  }
  if (Method != kWordCounts) return false;
  const auto found = WordCounts.find(CStringW(chars, static_cast<size_t>(count)));
  if (found == WordCounts.end()) return false;
  itemCount = found->second;
  return true;
}

void CDocumentSignature::Reset() {
  ItemTotal = 0;
  Bits.ClearAll();
  WordCounts.clear();
  Digest.clear();
}

// Counts distinct items, not occurrences: "a b a" has 2. With word bits, items that share a hash
// count once.
std::int32_t CDocumentSignature::CountItems() const {
  if (Method == kWordBits) return Bits.CountSetBits();
  return static_cast<std::int32_t>(WordCounts.size());
}

// For word counts this is the squared length of the count vector: "a b a" gives 2 × 2 + 1 × 1 = 5.
// CosineCounts takes the root.
double CDocumentSignature::ComputeNorm() const {
  if (Method == kWordBits) return ItemTotal;
  double sum = 0.0;
  for (const auto& [word, count] : WordCounts) sum += static_cast<double>(count) * count;
  return sum;
}

// False means the records cannot be compared this way, or that their digests differ. Totals
// further apart than the tolerance return true with the result as Clear left it: 10 and 14 items
// with a tolerance of 3 stop there, before any word is looked up.
bool CDocumentSignature::Compare(const CDocumentSignature& other, double /*minSimilarity*/,
                                 std::int32_t itemTolerance, std::int32_t maxMisses,
                                 CSignatureComparison& result) const {
  result.Clear();
  if (Method != other.Method || Splitting != other.Splitting) return false;
  // Widened before subtracting, so that the difference of two 32-bit totals cannot overflow.
  if (std::llabs(static_cast<long long>(ItemTotal) - other.ItemTotal) > itemTolerance) return true;
  if (ComparisonKind == kExactDigest) {
    if (Digest != other.Digest) return false;
    result.Similarity = 1.0;
    return true;
  }
  if (Method == kWordBits) {
    if (ComparisonKind == kJaccard || ComparisonKind == kCosine) return JaccardBits(other, result);
    return false;
  }
  if (Method != kWordCounts) return false;
  if (ComparisonKind != kJaccard && ComparisonKind != kCosine &&
      ComparisonKind != kSmallerCountCosine)
    return false;
  return CompareCounts(other, maxMisses, result);
}

bool CDocumentSignature::JaccardBits(const CDocumentSignature& other,
                                     CSignatureComparison& result) const {
  // The union is the sum of both totals less the common bits, which that sum holds twice: 5 and 7
  // bits with 3 in common give 3 ÷ 9.
  const int common = Bits.CountCommonBits(other.Bits);
  // Two records without items: 0 ÷ 0.
  result.Similarity = static_cast<double>(common) / (other.ItemTotal + ItemTotal - common);
  result.Common = static_cast<std::uint32_t>(common);
  result.Union = ItemTotal;
  result.ComparisonKind = ComparisonKind;
  result.Splitting = Splitting;
  result.Method = Method;
  return true;
}

// Walks the words of this record and looks each up in the other. Only words absent from the other
// count as misses; with maxMisses 2 the third one ends the comparison with similarity 0.0, before
// the totals below are filled in.
bool CDocumentSignature::CompareCounts(const CDocumentSignature& other, std::int32_t maxMisses,
                                       CSignatureComparison& result) const {
  std::uint32_t common = 0;
  std::int32_t misses = 0;
  double sum = 0.0;
  for (const auto& [word, count] : WordCounts) {
    const auto found = other.WordCounts.find(word);
    if (found != other.WordCounts.end()) {
      ++common;
      if (ComparisonKind == kCosine) {
        sum += static_cast<double>(count) * found->second;
      } else if (ComparisonKind == kSmallerCountCosine) {
        // Counts of 3 and 5 add 3 × 3 = 9 here, where the plain cosine adds 3 × 5 = 15.
        const double smaller = std::min(count, found->second);
        sum += smaller * smaller;
      }
      continue;
    }
    if (result.Collect) result.FirstOnlyWords.push_back(word);
    if (++misses > maxMisses) {
      result.Similarity = 0.0;
      return true;
    }
  }
  CollectMissingWords(other, result.SecondOnlyWords);
  const auto distinctA = static_cast<std::int32_t>(WordCounts.size());
  const auto distinctB = static_cast<std::int32_t>(other.WordCounts.size());
  result.Common = common;
  // With 5 and 7 distinct words and 3 in common, 12 - 6 = 6 words stand on one side only and the
  // union is 12 - 3 = 9.
  result.Different = distinctA + distinctB - 2 * static_cast<std::int32_t>(common);
  result.Union = distinctA + distinctB - static_cast<std::int32_t>(common);
  result.ComparisonKind = ComparisonKind;
  result.Splitting = Splitting;
  result.Method = Method;
  if (ComparisonKind == kJaccard)
    result.Similarity = JaccardCounts(common, result.Union);
  else if (ComparisonKind == kCosine)
    result.Similarity = CosineCounts(other, sum);
  else
    result.Similarity = MinCosineCounts(other, sum);
  return true;
}

void CDocumentSignature::CollectMissingWords(const CDocumentSignature& other,
                                             CStringArrayW& words) const {
  for (const auto& [word, count] : other.WordCounts)
    if (WordCounts.find(word) == WordCounts.end()) words.push_back(word);
}

// An empty union gives 0 ÷ 0: NaN, which meets no threshold.
double CDocumentSignature::JaccardCounts(std::uint32_t common, std::int32_t unionCount) {
  return static_cast<double>(common) / unionCount;
}

// The norms are squared lengths, hence the roots: "a b a" against "a" has the sum 2 × 1 and gives
// 2 ÷ (√5 × √1), about 0.89.
double CDocumentSignature::CosineCounts(const CDocumentSignature& other, double sum) const {
  const double product = std::sqrt(Norm) * std::sqrt(other.Norm);
  return product > kSmallestNormProduct ? sum / product : 0.0;
}

// The divisor is that of the plain cosine; only the sum, built from the smaller counts, differs.
// Equal records still reach 1, since their sum equals the norm.
double CDocumentSignature::MinCosineCounts(const CDocumentSignature& other, double sum) const {
  return CosineCounts(other, sum);
}

bool CDocumentSignature::SaveTextToFile(const CString& path) const {
  try {
    CTextFileWrite file;
    if (!file.Open(path, CTextFileBase::kEncodingUtf8, false)) return false;
    file.WriteTextW(Text);
    file.Close();
  } catch (const CTextFileException&) {
    // A failed write arrives as an exception and a failed Open as false; callers see false for
    // both.
    return false;
  }
  return true;
}
