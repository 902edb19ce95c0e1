/*
 * Resets a comparison result to its defaults and joins its two word lists into one key text.
 */
#include <msgfiles/SignatureComparison.h>

void CSignatureComparison::Clear() {
  Similarity = 0.0;
  Common = 0;
  Different = 0;
  Union = 0;
  ComparisonKind = 0;
  Splitting = 0;
  Method = 0;
  Collect = true;
  FirstOnlyWords.clear();
  SecondOnlyWords.clear();
}

void JoinWordListsKey(const CSignatureComparison& comparison, CStringW& text) {
  text.clear();
  if (comparison.FirstOnlyWords.empty() && comparison.SecondOnlyWords.empty()) return;
  for (const CStringW& word : comparison.FirstOnlyWords) text += u"|" + word;
  // The blanks mark where the second list starts: {a, b} and {c} give "|a|b|   |c".
  text += u"|   ";
  for (const CStringW& word : comparison.SecondOnlyWords) text += u"|" + word;
}
