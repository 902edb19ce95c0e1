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

#include <platform/Strings.h>

// The boundary the page text holds between a word and a raised or lowered mark that touches
// it (drawn on another baseline): the invisible separator, which the word finder never gives
// (it joins no word and separates none there), which no pattern takes for a word character
// or a blank, and which stands for no character of the page.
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
