#pragma once
// The page's private dictionary: a dictionary stored in the page's own Cos dictionary under
// "KORVANE", mapping key names to raw UTF-16LE strings (two bytes a unit, no byte-order
// mark, no terminating zero). Its one use is the redacted-page marker.

#include <host/PDTypes.h>
#include <platform/Strings.h>

// The key that marks a page the redaction pass has redacted.
inline constexpr const char* kRedactedPageMarker = "Quillshade-RedactedPage";

// Stores the value under the key, replacing an earlier value; false when the host raised.
bool WritePagePrivateString(PDPage page, const char* key, const CStringW& value);
// The value stored under the key (an odd last byte ignored); false when the page has no
// private dictionary, the dictionary no such key, or the value is not a string.
bool ReadPagePrivateString(PDPage page, const char* key, CStringW& value);
