#pragma once
// The result of comparing two document signatures: the similarity, the counts it rests on,
// the first signature's comparison kind, splitting and method, and the words that each side
// lacks.

#include <cstdint>

#include <platform/Containers.h>

class CSignatureComparison {
 public:
  // Everything 0 and empty; words are collected.
  void Clear();

  double Similarity = 0.0;
  std::uint32_t Common = 0;
  std::int32_t Different = 0;
  std::int32_t Union = 0;
  std::int32_t ComparisonKind = 0;
  std::int32_t Splitting = 0;
  std::int32_t Method = 0;
  bool Collect = true;
  CStringArrayW FirstOnlyWords;   // words of the first signature the second lacks
  CStringArrayW SecondOnlyWords;  // words of the second signature the first lacks
};

// Each first-only word after "|", then "|   " (a bar and three blanks), then each second-only
// word after "|"; empty when both lists are.
void JoinWordListsKey(const CSignatureComparison& comparison, CStringW& text);
