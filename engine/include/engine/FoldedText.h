#pragma once
// The text a dictionary search compares: the same letters in whatever form a page or an
// entry writes them. Each character is taken in its compatibility form (NFKC, through the
// platform's Unicode module): Arabic presentation forms meet their base letters, full-width
// letters and digits their ordinary ones, ligatures their letters, superscript digits their
// digits. Typographic apostrophes (U+2018, U+2019, U+02BC, U+FF07) become "'", the dashes the
// patterns take for a hyphen (U+2010 to U+2015, U+2212, U+00AD) become "-", and the boundary
// the page text holds after a value followed by a raised mark or beside a leader
// (kSearchBoundary) is left out: it parts words for the whole-word rule, not the letters of
// an entry. With case folding, every character is then lower-cased and case-folded as
// LowerCaseKeepingIndexes does.
//
// Folding can change the number of UTF-16 units. Each unit of the folded text knows the
// source character it came from (a character with the combining marks after it is folded as
// one), so a match in the folded text is placed on the source's own characters: from the
// first unit of the character its first unit came from to the last unit of the character its
// last unit came from.

#include <string_view>
#include <vector>

#include <platform/Strings.h>

class CFoldedText {
 public:
  // Folds `text` (case too when `foldCase`), replacing what was held.
  void Fold(std::u16string_view text, bool foldCase);

  const CStringW& Text() const { return m_text; }
  // The first and last unit of the source character that folded unit `k` came from.
  int SourceFirst(int k) const { return m_first.empty() ? k : m_first[static_cast<size_t>(k)]; }
  int SourceLast(int k) const { return m_last.empty() ? k : m_last[static_cast<size_t>(k)]; }
  // Whether unit `k` is the first (last) unit folded from its source character: a match that
  // begins or ends inside the folding of one character (the "2" of "½") holds part of it.
  bool StartsCharacter(int k) const { return k == 0 || SourceFirst(k - 1) != SourceFirst(k); }
  bool EndsCharacter(int k) const {
    return k + 1 >= static_cast<int>(m_text.size()) || SourceFirst(k + 1) != SourceFirst(k);
  }

 private:
  CStringW m_text;
  // For each unit of m_text, its source character's first and last unit; both empty when the
  // folded text has a unit for every unit of the source, in place.
  std::vector<int> m_first;
  std::vector<int> m_last;
};

// The folding of a whole text (a dictionary entry).
CStringW FoldedForMatching(std::u16string_view text, bool foldCase);

// The case folding of one code point: lower case, then Unicode's simple case folding (a final
// sigma as sigma, the long s as s).
char32_t FoldedCase(char32_t c);
