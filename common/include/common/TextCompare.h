#pragma once
// Tools for deciding how alike two texts or characters are: a table of characters that look
// alike in print, the edit distance with an early stop, a four-character sound code, a
// caseless comparison under the invariant locale, a prefix test and built-in English word
// lists loaded into string sets.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <common/StringUtils.h>

// Look-alike map: a two-character key (a then b, and b then a, for each pair) to a value.
using CLookAlikeMap = std::map<CStringW, std::uint32_t>;

// Empties the map and adds the 46 built-in pairs with the value 1.
void LookAlikeCharTable(CLookAlikeMap& map, bool ignoreCase);
// Stores the value under "first second" and "second first"; with ignoreCase both keys are
// lower-cased first.
void AddLookAlikePair(CLookAlikeMap& map, char16_t first, char16_t second, bool ignoreCase,
                      std::uint32_t value);

// Rows of cells; an edit distance between texts of lengths m and n uses m + 1 rows of n + 1
// columns.
using DistanceMatrix = std::vector<std::vector<std::uint32_t>>;
DistanceMatrix AllocDistanceMatrix(size_t rows, size_t columns);
void FreeDistanceMatrix(DistanceMatrix& matrix, size_t rows);

// The Levenshtein distance of s and t. After each row, when the row's smallest cell is
// greater than `limit`, that value is returned at once: a result not above the limit is the
// exact distance, one above it only says the distance exceeds the limit. A caller's matrix is
// used (grown when it is too small) and left filled; without one a matrix is made and freed.
unsigned EditDistance(const char* s, size_t sLength, const char* t, size_t tLength, int limit,
                      DistanceMatrix* matrix = nullptr);
unsigned EditDistanceW(const char16_t* s, size_t sLength, const char16_t* t, size_t tLength,
                       int limit, DistanceMatrix* matrix = nullptr);
int Min3(int a, int b, int c);

// The four-character sound code of a word: its first character (upper-cased when it is "a"
// to "z"), then up to three digits of the following consonant groups, padded with "0".
void SoundexCode(const char* text, CString& code);
bool GetSoundexCode(const CString& text, CString& code);

// Caseless comparison under the invariant locale; a null string counts as empty.
int CompareNoCaseInvariantW(const char16_t* a, const char16_t* b);
// The same for two pointers to string pointers, in the form qsort takes.
int CompareNoCaseInvariantPtrW(const void* a, const void* b);

// True when the first min(n, length of a) characters of a equal b's at the same places;
// false when b is shorter than that; true when that number is 0 or less.
bool StartsWithSame(const CString& a, const CString& b, int n);
bool StartsWithSameW(const CStringW& a, const CStringW& b, int n);

// The built-in word lists; with `clear` the set is emptied first.
void LoadStopWords(CStringSet& set, bool clear);
void LoadConjunctions(CStringSet& set, bool clear);
void LoadShortFunctionWords(CStringSetW& set, bool clear);
void LoadPrepositions(CStringSet& set, bool clear);
