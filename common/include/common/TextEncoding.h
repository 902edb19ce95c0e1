#pragma once
// Conversions between the system's strings and UTF-8, the ANSI code page (UTF-8 here) and
// PDF text strings, and the helpers that carry positions between UTF-16 text and its UTF-8
// form.
//
// Buffers named "host buffer" come from ASmalloc and are freed with ASfree; they are
// zero-terminated with two zero bytes, so that a UTF-16 form ends in a zero unit too. The
// functions that call the host push no guarded block of their own: a host error goes to
// the caller's.

#include <memory>
#include <string_view>

#include <host/CosTypes.h>
#include <host/HostTypes.h>
#include <platform/Strings.h>

// UTF-8 bytes to UTF-16 (malformed sequences become U+FFFD). The out string is emptied
// first and receives the text up to its first zero unit; true when there was at least one
// byte to convert.
bool Utf8ToWide(const char* bytes, int byteCount, CStringW& out);
bool Utf8ToWide(std::string_view bytes, CStringW& out);

// UTF-16 units to the ANSI code page (UTF-8; a lone surrogate becomes U+FFFD). The out
// string is emptied first and receives the text up to its first zero byte; true when there
// was at least one unit to convert.
bool WideToAnsi(const char16_t* units, int count, CString& out);
bool WideToAnsi(std::u16string_view units, CString& out);

// UTF-16 units to a new zero-filled buffer of 4 × count + 2 bytes holding their UTF-8 form;
// `byteCount` receives the number of bytes written. Null units give null and 0.
std::unique_ptr<char[]> WideToUtf8(const char16_t* units, int count, int& byteCount);

// The byte offset in the UTF-8 text at which its first `index` UTF-16 units end. Characters
// are stepped over as a whole: a character outside the Basic Multilingual Plane counts two
// units, so an index that falls between its two units gives the offset after it. An index
// of 0 or less gives 0; an index beyond the text gives the text's length.
int Utf16IndexToUtf8Offset(std::string_view utf8, int index);
// The number of UTF-16 units of the characters that begin before `byteOffset` in the UTF-8
// text (a character that the offset cuts counts whole). The inverse of the above.
int Utf8OffsetToUtf16Index(std::string_view utf8, int byteOffset);

// A zero-terminated PDF text string (PDFDocEncoding, FE FF + big-endian UTF-16 ending in a
// zero unit, or EF BB BF + UTF-8) translated by the host into the host encoding. The out
// string is emptied first; false for null input or an empty result.
bool PDTextToNarrow(const char* pdText, CString& out);

// Zero-terminated host-encoded text as a PDF text string, translated by the host into a new
// zero-filled host buffer of 4 × length + 16 bytes; `byteLength` receives the host's byte
// count. With `unicode` it is FE FF + big-endian UTF-16; without it, PDFDocEncoding (the
// host writes UTF-16 when a character has no code there). Null text gives null.
char* ConvertToPDFDocEncoding(const char* text, bool unicode, ASInt32& byteLength);
// ConvertToPDFDocEncoding with `unicode` set.
char* ConvertToPDFTextAsUnicode(const char* text, ASInt32& byteLength);
// UTF-16 units as a PDF text string in a new host buffer: FE FF + the units big-endian;
// `byteLength` receives its length (2 × count + 2). Null units give null.
char* UnicodeToPDFDocEncoding(const char16_t* units, int count, ASInt32& byteLength);

// A new host buffer of 2 × count + 4 bytes: FE FF, the units big-endian, two zero bytes.
char* ToUtf16BEWithBOM(const char16_t* units, int count);
// The same bytes in a string (a PDF text string's form for text beyond ASCII).
std::string Utf16BEWithBOM(std::u16string_view text);
char* ToUtf16BEWithBOM(const CStringW& text);
// The same; `byteLength` receives 2 × count + 2 (the mark and the units).
char* ToUtf16BEWithBOMSized(const char16_t* units, int count, ASInt32& byteLength);

// Text as one-byte WinAnsiEncoding codes (the encoding of the standard fonts' new text):
// printable ASCII and U+00A0 to U+00FF keep their values, the typographic characters of
// 0x80 to 0x9F (€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ) get their codes, and any
// other character (control characters, characters outside the encoding, a surrogate pair
// or a lone surrogate) becomes one "?". The result holds one byte per character; it is
// not UTF-8.
std::string UnicodeToWinAnsi(std::u16string_view text);
// True when UnicodeToWinAnsi gives every character of the text its own code (no "?" stands
// for another character).
bool IsWinAnsiText(std::u16string_view text);

// A new direct Cos string in the document holding the text as FE FF + big-endian UTF-16.
CosObj MakeCosTextString(CosDoc doc, const CStringW& text);
