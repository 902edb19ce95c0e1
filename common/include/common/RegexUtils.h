#pragma once
// Jobs done with one pattern each: one-shot matches, tests of texts that should be links,
// e-mail addresses or file paths, pattern checks, and text cleanups whose rule is a fixed
// pattern. Each builds its expression for the call alone.

#include <platform/Strings.h>

// ---- One-shot patterns: each compiles its pattern (a leading "!" negating it) and returns
// false when it does not compile ----

// Group `group` of the first match: `out` is emptied once the pattern compiles, then
// receives the group's text; true when the pattern matched.
bool RegexGetSubMatch(const CString& pattern, const CString& text, int group, CString& out);
bool RegexGetSubMatchW(const CStringW& pattern, const CStringW& text, int group, CStringW& out);
// The name of a "(?#format=name)" comment group anywhere in a search pattern.
bool GetFormatDirective(const CStringW& pattern, CStringW& name);
bool RegexFindMatchPos(const CString& pattern, const CString& text, int start, int options,
                       int& matchStart, int& matchLength);
bool RegexIsMatch(const CString& pattern, const CString& text);
// `out` becomes the text with its first non-empty match replaced by the template (see
// CRegularExpression::ReplaceAll); false when the pattern does not compile or does not
// match (`out` is then the text), else true when `out` is not empty.
bool RegexReplaceFirst(const CString& pattern, const CString& replacement, int options,
                       const CString& text, CString& out);
bool RegexReplaceFirstW(const CStringW& pattern, const CStringW& replacement, int options,
                        const CStringW& text, CStringW& out);
bool IsValidPattern(const CString& pattern);
bool IsValidPatternW(const CStringW& pattern);

// ---- Link and path tests: all ignore case; an empty text is false ----
// Contains an e-mail address.
bool IsEmailAddress(const CStringW& text);
// An http, https, file or ftp URL, or a mailto link.
bool IsValidUrl(const CStringW& text);
// Begins with http, https, ftp, file or mailto.
bool HasWebLinkPrefix(const CStringW& text);
// Begins with http, https or ftp.
bool HasHttpPrefix(const CStringW& text);
// A file path or name with an extension of 1 to 5 word characters, and not a link (no
// "http:", "https:", "ftp:", "mailto:" or "www." at its start).
bool IsFileLinkTarget(const CStringW& text);
// Begins, after white space, with a drive letter and a colon.
bool StartsWithDriveLetter(const CStringW& text);

// ---- Cleanups: each changes the text in place ----
// Every run of line ends with only white space between them becomes one CR LF.
void RemoveBlankLines(CString& text);
// Every run of two or more line ends (CR LF pairs, CRs or LFs) with only spaces and tabs
// between them becomes one CR; then blank space up to the first line ends at the start,
// and line ends with trailing blanks at the end, are removed.
void CollapseBlankLinesW(CStringW& text);
// Every full stop, comma, exclamation mark, question mark and hyphen becomes a space.
void PunctuationToSpace(CString& text);
void PunctuationToSpaceW(CStringW& text);
// A number with a decimal point loses its final zeros after the point, and the point when
// nothing is left after it ("12.500" → "12.5", "3.0" → "3"); true when zeros were removed.
bool TrimTrailingZeros(CString& text);
bool TrimTrailingZerosW(CStringW& text);
// Backslash escapes decoded in one scan, left to right: "\n", "\r", "\t", "\b" and "\f"
// become a line feed, carriage return, tab, backspace and form feed, "\\" one backslash,
// and a backslash before any other character is dropped, except before "e" and before a
// line feed, where it stays; a backslash at the end stays.
void DecodeBackslashEscapes(const CString& in, CString& out);
