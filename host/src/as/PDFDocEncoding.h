#pragma once
// PDF text strings: bytes in PDFDocEncoding, FE FF followed by big-endian UTF-16, or (read
// only) EF BB BF followed by UTF-8. Host text, Cos strings and the document information
// all go through these conversions.

#include <cstdint>
#include <string>
#include <string_view>

namespace qs::host {

// The character that PDFDocEncoding gives a byte. The undefined codes 0x7F, 0x9F and 0xAD
// give U+FFFD; the control codes 0x00-0x17 stand for themselves.
char16_t PDFDocEncodingToUnicode(std::uint8_t byte);

// The PDFDocEncoding byte of a UTF-16 unit; false when the encoding has no code for it
// (U+FFFD, a surrogate, U+007F, U+00A0, U+00AD, the control characters U+0018-U+001F, ...).
bool UnicodeToPDFDocEncoding(char16_t unit, std::uint8_t& byte);

// True when every unit of the text has a PDFDocEncoding code.
bool FitsPDFDocEncoding(std::u16string_view text);

// Decodes a PDF text string of exactly these bytes (zero bytes are characters here; callers
// that want zero-terminated text cut it first). FE FF: big-endian UTF-16, an odd trailing
// byte dropped; EF BB BF: UTF-8, malformed sequences as U+FFFD; otherwise PDFDocEncoding.
std::u16string PDTextToUnicode(std::string_view bytes);

// Encodes text as a PDF text string: PDFDocEncoding when every unit has a code there, else
// FE FF followed by big-endian UTF-16 (lone surrogates kept as they are). Text whose
// PDFDocEncoding bytes would begin with FE FF or EF BB BF also goes out as UTF-16, so that
// it reads back as it was.
std::string UnicodeToPDText(std::u16string_view text);

}  // namespace qs::host
