#pragma once
// Files and texts of the message export.

#include <platform/Strings.h>

class CMSGProperty;

// When something exists at the path, the first free "folder/name" + N + ".ext" (N = 1, 2,
// ...). False when the path cannot be split or no free name is found.
bool MakeUniqueFilePath(CStringW& path);
// The text as UTF-8 with a byte-order mark, or in the ANSI code page; the file is replaced
// only when all was written.
bool WriteTextFile(const CStringW& path, const CStringW& text, bool utf8);
// The bytes; the file is replaced only when all were written.
bool WriteBytesFile(const CStringW& path, const CString& bytes);
// Binary properties (0x000D, 0x0102) as their bytes, text properties as UTF-8 with a
// byte-order mark; other types false.
bool WritePropertyToFile(const CStringW& path, const CMSGProperty& property);
// The text holds "<html", "</html>" and "</body>".
bool IsHtmlText(const CStringW& text);
// An address with something on both sides of its first at sign and no blank, parenthesis,
// angle or square bracket, comma, semicolon, colon, backslash, slash or double quote.
bool IsValidSmtpAddress(const CStringW& text);
// Text for an RTF document: backslash and braces escaped, characters outside ASCII as
// "\uN?" (N the signed 16-bit unit), line ends as "\line ", tabs as "\tab ", other control
// characters as blanks.
CStringW EscapeRtfText(const CStringW& text);
