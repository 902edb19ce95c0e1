#pragma once
// Text escapes the system writes and reads back: XML entities, numeric character
// references ("&#44;"), string-literal escapes, the quoting of a delimited-text field, and
// the line form of a string map (one "key,value" line per entry).
// Functions change the given string in place unless their comment says otherwise.

#include <platform/Containers.h>

// "&", "<", ">", the double quote, the curly double quotes U+201C and U+201D, the curly
// apostrophe U+2019 and the apostrophe become entities; the em dash U+2014 becomes "-".
void EscapeXml(CString& text);
void EscapeXmlW(CStringW& text);
// "&lt;", "&gt;", "&quot;", "&apos;" and, last, "&amp;" back to their characters.
void UnescapeXmlW(CStringW& text);
// The text as the inside of a double-quoted script string literal: backslash, both quotes,
// line feed, carriage return, tab and the two Unicode line separators escaped, other
// control characters as \u escapes.
CStringW EscapeScriptStringW(const CStringW& text);
CString EscapeScriptString(const CString& text);
// Backslash, backspace, line feed, carriage return, tab and double quote as C escapes.
void EscapeStringLiteralW(CStringW& text);

// Every occurrence of the character becomes its reference "&#N;"; returns the count.
int ReplaceCharWithEntity(char ch, CString& text);
int ReplaceCharWithEntityW(char16_t ch, CStringW& text);

// Decodes the references "&#N;" (decimal N) in one pass from left to right: what a
// reference produces is never read again, so "&#38;#65;" gives "&#65;". Returns the number
// of references decoded. In narrow text only N of one to three digits is a reference and it
// becomes the character U+N in UTF-8; in UTF-16 text N up to 0x10FFFF becomes that code
// point. A reference to 0 is removed; anything else is left as it is.
int DecodeNumericReferences(CString& text);
int DecodeNumericEntitiesW(CStringW& text);

// Doubles every double quote; when there was one, or the text holds CR, LF or the
// separator, the text is put between double quotes.
void QuoteFieldIfNeeded(CString& text, char separator);
void QuoteFieldIfNeededW(CStringW& text, char16_t separator);

// One "key,value" LF line per entry in key order. In keys and values "&", the comma, the
// double quote, CR and LF are written as references, so every map reads back unchanged.
void FormatStringMapW(const CMapStringToStringW& map, CStringW& text);
// Empties the map and reads the lines back; a line with no comma is skipped, a later key
// replaces an earlier one. Reads maps written with only the comma escaped just the same.
void ParseStringMapW(CMapStringToStringW& map, const CStringW& text);
