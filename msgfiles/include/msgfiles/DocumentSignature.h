#pragma once
// The comparison record of one text: its words (or runs of N characters) as hash bits or as
// word counts, or its MD5 digest; two records compare by a Jaccard, cosine or exact measure.

#include <cstdint>
#include <map>

#include <platform/Strings.h>

#include <msgfiles/SignatureComparison.h>
#include <msgfiles/XBitArray.h>

class CDocumentSignature {
 public:
  enum : std::int32_t { kWordBits = 1, kWordCounts = 2 };   // method
  enum : std::int32_t { kSplitWords = 1, kSplitRuns = 2 };  // splitting
  enum : std::int32_t { kJaccard = 1, kCosine = 2, kExactDigest = 3, kSmallerCountCosine = 4 };

  // Word counts of words, the given comparison kind, everything else empty; runs of one
  // character.
  explicit CDocumentSignature(std::int32_t comparisonKind);

  CDocumentSignature(const CDocumentSignature&) = delete;
  CDocumentSignature& operator=(const CDocumentSignature&) = delete;

  // Stores the text and builds the record by the kind and splitting; false for an unknown
  // splitting, or runs shorter than one character.
  bool SetText(const CStringW& text);
  // Words: every maximal run of characters that are not white space, case kept.
  bool SplitWords();
  // Every run of RunLength characters, from each start position that has one.
  bool SplitRuns();
  // The exact kind: the MD5 digest of the text's UTF-16 units.
  bool SetDigestText();

  // One item: its hash bit (word bits) or one more of its count (word counts). Always true.
  bool AddItem(const char16_t* chars, int count);
  // Whether the item is held, with its count (1 for a set bit).
  bool ContainsItem(const char16_t* chars, int count, std::int32_t& itemCount) const;
  // No items, no digest.
  void Reset();
  // Set bits (word bits) or distinct items (word counts).
  std::int32_t CountItems() const;
  // The item total (word bits) or the sum of the squared counts (word counts).
  double ComputeNorm() const;

  // Compares with `other` by this record's kind. False when the two cannot be compared
  // (another method or splitting, a kind the method has no measure for, different digests);
  // true with similarity 0 when the item totals differ by more than `itemTolerance`, or when
  // more than `maxMisses` of this record's words are missing from the other. An empty union
  // gives NaN, which meets no threshold. `minSimilarity` is not used.
  bool Compare(const CDocumentSignature& other, double minSimilarity, std::int32_t itemTolerance,
               std::int32_t maxMisses, CSignatureComparison& result) const;

  // The stored text as a UTF-8 file with byte-order mark; true when written.
  bool SaveTextToFile(const CString& path) const;

  std::int32_t Method;
  std::int32_t Splitting;
  std::int32_t ComparisonKind;
  CStringW Text;
  CXBitArray Bits;
  std::map<CStringW, std::int32_t> WordCounts;
  CString Digest;
  std::int32_t ItemTotal;
  std::int32_t RunLength;  // window of run splitting, at least 1
  std::int32_t TextLength;
  double Norm;

 private:
  void Finish();
  bool JaccardBits(const CDocumentSignature& other, CSignatureComparison& result) const;
  bool CompareCounts(const CDocumentSignature& other, std::int32_t maxMisses,
                     CSignatureComparison& result) const;
  void CollectMissingWords(const CDocumentSignature& other, CStringArrayW& words) const;
  static double JaccardCounts(std::uint32_t common, std::int32_t unionCount);
  double CosineCounts(const CDocumentSignature& other, double sum) const;
  double MinCosineCounts(const CDocumentSignature& other, double sum) const;
};
