#pragma once
// Small shared text routines: MD5 digests of texts and buffers, the hexadecimal form of a
// digest, PDF text strings in the host encoding, CSV field quoting, numeric character
// references, URL escapes and colour texts ("#RRGGBB").

#include <cstddef>
#include <cstdint>

#include <host/CosTypes.h>
#include <platform/Strings.h>

// The MD5 digest, as 32 lower-case hexadecimal digits, of the text's bytes (no terminating
// zero), of the UTF-16 units as little-endian byte pairs, or of a buffer. Empty input has a
// digest too. True when the output is not empty.
bool TextDigestMD5A(const CString& text, CString& out);
bool TextDigestMD5(const CStringW& text, CString& out);
bool DataDigestMD5(const void* bytes, std::size_t count, CString& out);

// The 32-digit text of a 16-byte digest, in byte order, high nibble first; returns `out`.
CString& FormatDigestHex(const unsigned char digest[16], CString& out, bool upperCase);

// True when the bytes are given and begin with FE FF.
bool IsUtf16BeText(const char* bytes);

// A zero-terminated PDF text string (FE FF and big-endian UTF-16 up to a zero unit, else
// PDFDocEncoding bytes up to a zero byte) in the host encoding (UTF-8). False, with an empty
// output, for no text, a text that gives no characters, or one of 2014 units (4028 bytes) or
// more. Host errors give false.
bool PdfTextToHostString(const char* pdText, CString& out);

// The bytes of a Cos string object read as a PDF text string: in the host encoding (UTF-8)
// up to the first zero byte, or in UTF-16 up to the first zero unit. False, with an empty
// output, for an empty string or a host error.
bool GetCosStringHostText(CosObj string, CString& out);
bool GetCosStringText(CosObj string, CStringW& out);

// Line feeds and carriage returns become blanks and double quotes are doubled; the result is
// put between double quotes when it then holds a comma or a double quote.
CString QuoteCsvField(const CString& text);
CStringW QuoteCsvFieldW(const CStringW& text);

// ASCII letters and digits and the characters ?,!+-[]. "'(): are kept; every other character
// becomes "&#N;" with its code point (a UTF-16 surrogate pair is one character). The wide
// form also keeps every Unicode letter and digit.
CString EscapeCharRefs(const CString& text);
CStringW EscapeCharRefsW(const CStringW& text);

// ASCII letters and digits, the characters ,+;/?:@=#&._$*'() and the curly double quotes
// U+201C and U+201D are kept; every other byte of the UTF-8 text becomes "%" and two
// lower-case hex digits. The wide form escapes a unit up to U+00FF by its value and a
// character above by the bytes of its UTF-8 form.
CString EscapeUrl(const CString& text);
CStringW EscapeUrlW(const CStringW& text);

// A copy of the text with the XML escapes of EscapeXml.
CString EscapeXmlCopy(const CString& text);

// "#RRGGBB" (the first character is not tested) or "RRGGBB" as the colour value
// R + G × 256 + B × 65536; each pair is read as far as it has hex digits. Any other length,
// or no text, gives 0.
std::uint32_t ParseHexColor(const char* text);
