#pragma once
// The whole-word rule of the dictionary search: an occurrence in the page text stands as a
// whole word when no word character touches it. Characters are classified by their Unicode
// general category (letters, marks, numbers and connector punctuation are word characters,
// decimal digits are digits), so "caf" is not a word inside "café" and "Ł" is a letter like
// "A". A number does not stand alone when it continues through a joiner ('.' or '-') into
// another digit: "12" is not found in "3.12" or "12-5". Chinese and Japanese write no blanks
// between words: an ideograph or a kana (Hiragana, Katakana) is apart from the character
// beside it, so "山田太郎" stands as a word in "担当は山田太郎です".

#include <platform/Strings.h>

bool IsNumberJoiner(char16_t c);
// The classes of the code point at (or, for a low surrogate, ending at) `index`.
bool IsWordCharacterAt(std::u16string_view text, size_t index);
bool IsDigitAt(std::u16string_view text, size_t index);
bool IsIdeographOrKanaAt(std::u16string_view text, size_t index);

// True when the occurrence from `start` to `end` (both inclusive) passes the rule.
bool IsWholeWordOccurrence(std::u16string_view text, int start, int end);
