#pragma once
// Small operations on the system's strings: case mapping under the invariant locale,
// character-class tests and cleanups, tokenisers, string sets and maps, and sorted keys.
//
// Narrow text is UTF-8 and is classified character by character (a malformed byte is a
// character of its own that belongs to no class and is kept as it is); UTF-16 text is
// classified with ICU's character properties. Case mapping is the simple one-to-one
// mapping of each character, so a mapped text keeps its length.
// Functions change the given string in place unless their comment says otherwise.

#include <platform/Containers.h>

// A string set is a string map whose keys are the items and whose values are empty.
using CStringSet = CMapStringToString;
using CStringSetW = CMapStringToStringW;

// Sort order flag: 1 sorts descending, any other value ascending.
constexpr int kSortDescending = 1;

// ---- Case and character classes ----
void MakeLowerInvariant(CStringW& text);
void MakeUpperInvariant(CStringW& text);
// One unit mapped the same way; a surrogate unit, or a unit whose mapping leaves the
// basic plane, comes back unchanged.
char16_t CharToLowerInvariant(char16_t unit);
char16_t CharToUpperInvariant(char16_t unit);
// True when lower-casing (upper-casing) leaves the unit unchanged, so also for digits.
bool IsLowerInvariantW(char16_t unit);
bool IsUpperInvariantW(char16_t unit);
// kind 1: lower case; 2: upper case; 3: lower case, then the first character and every
// character after a white-space character upper-cased; other kinds change nothing.
void ChangeCase(CString& text, int kind);
void ChangeCaseW(CStringW& text, int kind);
bool IsAsciiW(const CStringW& text);
// Not empty and every character one of "0" to "9".
bool IsAllDigits(const CString& text);

// ---- Line ends and cleanups ----
// Cuts the text before its first CR or LF when that is at index 1 or later.
void TruncateAtLineEnd(CString& text);
void TruncateAtLineEndW(CStringW& text);
// Every run of spaces becomes one space (tabs are not touched).
void CollapseSpaces(CString& text);
void CollapseSpacesW(CStringW& text);
void RemoveSpaces(CString& text);
// Removes the first and last character when the text has at least 3 characters and both
// are a straight or curly double quote (U+201C, U+201D), in any combination.
void StripQuotes(CString& text);
void StripQuotesW(CStringW& text);
void KeepAlnumAndSpace(CString& text);
void KeepAlnumAndSpaceW(CStringW& text);
// Every character that is not alphanumeric becomes the replacement.
void ReplaceNonAlnum(CString& text, char replacement);
void ReplaceNonAlnumW(CStringW& text, char16_t replacement);
// Every character that is not printable becomes the replacement.
void ReplaceNonPrintableW(CStringW& text, char16_t replacement);
// Every character below 0x20 becomes a space.
void ControlCharsToSpace(CString& text);
void ControlCharsToSpaceW(CStringW& text);
// The text up to and including its last alphanumeric character; empty when it has none.
CString TrimRightNonAlnum(const CString& text);
CStringW TrimRightNonAlnumW(const CStringW& text);
// The text without its trailing units that belong to the set.
CStringW TrimRightCharsW(const CStringW& text, const CStringW& set);

// ---- Formatting ----
// printf-style formatting into a string of any length.
CString FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Tokenisers ----
// Tokens between runs of delimiter characters, never empty; an empty delimiter set gives
// the whole text as one token. True when the array is not empty.
bool TokenizeToArray(const CString& text, const CString& delimiters, CStringArray& tokens);
bool TokenizeToArrayW(const CStringW& text, const CStringW& delimiters, CStringArrayW& tokens);
// Fields split with the standard parser options and the given separator; empty fields are
// kept only with keepEmpty. True when the array is not empty.
bool SplitFieldsW(const CStringW& text, char separator, CStringArrayW& fields, bool keepEmpty);
// Segments that each begin where a word begins: a word with what follows it up to the next
// word; a break character inside a word ends a segment after itself.
bool SplitAtWordStartsW(const CStringW& text, const CStringW& breakChars, CStringArrayW& segments);

// ---- String sets and maps ----
// Splits the list with the standard parser options and the separator; each item has its
// control characters turned into spaces and is trimmed. With `clear` the set is emptied first.
void SplitToSet(const CStringW& list, CStringSetW& set, char separator, bool clear);
void SplitToSetA(const CString& list, CStringSet& set, char separator, bool clear);
bool LookupStringMapW(const CMapStringToStringW& map, const CStringW& key, CStringW& value);
// Every pair of the source set into the destination (present keys take the source's value).
void CopyStringMapPairsW(const CMapStringToStringW& source, CMapStringToStringW& destination);
void CopyStringMapPairs(const CMapStringToString& source, CMapStringToString& destination);
// The destination emptied, then given every pair of the source.
void CopyStringMapW(CMapStringToStringW& destination, const CMapStringToStringW& source);
// Every pair of the source set into the destination, which is not emptied first.
void MergeStringMapW(CMapStringToStringW& destination, const CMapStringToStringW& source);

// ---- Sorting ----
void GetSortedKeys(const CMapStringToString& map, CStringArray& keys, int order);
void GetSortedKeysW(const CMapStringToStringW& map, CStringArrayW& keys, int order);
// Byte order of the UTF-8 text, which is the order of its code points.
void SortStringArray(CStringArray& strings, int order);
// UTF-16 units compared as unsigned numbers, one by one.
void SortStringArrayW(CStringArrayW& strings, int order);
// Logical order: runs of ASCII digits compare by their numeric value, other characters by
// their case-folded code points, ignoring case. Strings that compare equal so (such as
// "a1" and "A01") are put in ordinal order, so the sort is a total, strict weak ordering.
void SortStringArrayLogicalW(CStringArrayW& strings, int order);
// The logical comparison alone: negative, 0 or positive.
int CompareLogicalW(std::u16string_view a, std::u16string_view b);
