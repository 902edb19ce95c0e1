#pragma once
// The comparison record of one text: its words as hash bits or as word counts, or its MD5
// digest.

#include <cstdint>
#include <map>

#include <platform/Strings.h>

#include <msgfiles/XBitArray.h>

class CDocumentSignature {
 public:
  enum : std::int32_t { kWordBits = 1, kWordCounts = 2 };   // method
  enum : std::int32_t { kSplitWords = 1, kSplitRuns = 2 };  // splitting
  enum : std::int32_t { kJaccard = 1, kCosine = 2, kExactDigest = 3, kSmallerCountCosine = 4 };

  // Word counts of words, the given comparison kind, everything else empty.
  explicit CDocumentSignature(std::int32_t comparisonKind);

  CDocumentSignature(const CDocumentSignature&) = delete;
  CDocumentSignature& operator=(const CDocumentSignature&) = delete;

  std::int32_t Method;
  std::int32_t Splitting;
  std::int32_t ComparisonKind;
  CStringW Text;
  CXBitArray Bits;
  std::map<CStringW, std::int32_t> WordCounts;
  CString Digest;
  std::int32_t ItemTotal;
  std::int32_t RunLength;  // window of run splitting; set before use
  std::int32_t TextLength;
  double Norm;
};
