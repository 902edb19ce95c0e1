#pragma once
// The whole-word rule of the dictionary search: an occurrence in the page text stands as a
// whole word when no word character touches it. Characters are classified by their Unicode
// general category (letters, marks, numbers and connector punctuation are word characters,
// decimal digits are digits), so "caf" is not a word inside "café" and "Ł" is a letter like
// "A". A number does not stand alone when it continues through a joiner ('.' or '-') into
// another digit: "12" is not found in "3.12" or "12-5". Chinese and Japanese write no blanks
// between words: an ideograph or a kana (Hiragana, Katakana) is apart from the character
// beside it, so "山田太郎" stands as a word in "担当は山田太郎です".
//
// A raised or lowered mark is apart from the word it touches: a superscript or subscript
// character (U+00B2, U+00B3, U+00B9, U+2070 to U+209F) from a letter or digit beside it, so
// "Brandt³" holds the word "Brandt", and the boundary the page text holds where the word
// finder split a mark off by its baseline (kSearchBoundary, which is no word character).
// The characters a dictionary search folds to an apostrophe or a hyphen count as one: the
// modifier letter apostrophe (U+02BC) is no word character, and a dash joins numbers as '-'
// does ("12" is not found in "12‑5" written with U+2011).
//
// A leader (a run of three or more dots, dashes or underscores, blanks between them or not,
// as tab leaders and signature lines are drawn) parts the words on either side of it as a
// blank does: "Signed for____Horatio Quennell" holds the word "Horatio Quennell". A single
// dot or dash, or two, keep their meaning: "12" is still not a word of "3.12" or "12-5".

#include <string_view>
#include <vector>

#include <platform/Strings.h>

// The boundary the page text holds between a word and a raised or lowered mark that touches
// it (drawn on another baseline), and between a leader and a word that touches it (below):
// the invisible separator, which the word finder never gives (it joins no word and separates
// none there), which no pattern takes for a word character or a blank, and which stands for
// no character of the page.
inline constexpr char16_t kSearchBoundary = u'\u2063';

// A superscript or subscript character: U+00B2, U+00B3, U+00B9, U+2070 to U+209F.
constexpr bool IsScriptMark(char32_t c) {
  return c == 0xB2 || c == 0xB3 || c == 0xB9 || (c >= 0x2070 && c <= 0x209F);
}

// '.', '-' and the dashes folded to '-' (U+2010 to U+2015, U+2212, U+00AD).
bool IsNumberJoiner(char16_t c);
// The classes of the code point at (or, for a low surrogate, ending at) `index`.
bool IsWordCharacterAt(std::u16string_view text, size_t index);
bool IsDigitAt(std::u16string_view text, size_t index);
bool IsIdeographOrKanaAt(std::u16string_view text, size_t index);

// True when the occurrence from `start` to `end` (both inclusive) passes the rule.
bool IsWholeWordOccurrence(std::u16string_view text, int start, int end);

// Leaders. A leader character is one that dot, dash and rule leaders are drawn with: '.',
// '-', '_', the dashes U+2010 to U+2015 and U+2212, the low lines U+2017, U+FE4D to U+FE4F
// and U+FF3F, the dots and middle dots U+00B7, U+2022, U+2024 to U+2027, U+2219, U+22C5,
// U+22EF, U+30FB, U+FF0D and U+FF0E. Its weight is the number of marks it shows: 2 for
// U+2025, 3 for U+2026 and U+22EF, 1 for the others, 0 for any other character.
int LeaderWeight(char16_t c);
// A leader is a run of leader characters, with blanks (not line ends) between them or not,
// whose weights add up to 3 or more. Whether the unit at `index` belongs to one.
bool IsInLeader(std::u16string_view text, size_t index);
// Whether the text holds a leader.
bool HoldsLeader(std::u16string_view text);
// Where the page searches put a boundary (kSearchBoundary) so that a leader parts the words
// around it: before a leader that directly follows a character, and after one that a
// character directly follows (not where a blank, a line end or a boundary already stands
// there). The places, ascending, are appended to `places`: a boundary goes before the unit
// at each place (at the text's size: at its end).
void FindLeaderBoundaries(std::u16string_view text, std::vector<size_t>& places);
// The text with those boundaries put in (`out`), and for each unit of `out` the unit of
// `text` it is (a boundary: the unit it stands before). False, and nothing written, when the
// text holds no leader to part.
bool WithLeaderBoundaries(std::u16string_view text, CStringW& out, std::vector<int>& sourceOf);
