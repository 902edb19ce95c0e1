#pragma once
// Base-64 (RFC 4648 alphabet, "=" padding) in lines of 76 characters separated by CR LF,
// and random alphanumeric text.

#include <cstddef>
#include <cstdint>

#include <platform/Containers.h>
#include <platform/Strings.h>

// Option bits of the encoder.
enum : unsigned {
  kBase64NoPadding = 1,     // no "=" after a last group of 1 or 2 bytes
  kBase64NoLineBreaks = 2,  // one line, however long
};

// Encodes `count` bytes into `out`, whose capacity `length` gives (Base64EncodedLength is
// always enough); `length` receives the number of characters written. No zero is added.
// False for a null argument or a buffer that is too small.
bool Base64Encode(const void* bytes, std::size_t count, char* out, std::size_t& length,
                  unsigned options);
// The same into a string.
bool Base64Encode(const void* bytes, std::size_t count, CString& out, unsigned options);
// Decodes `length` characters, skipping every character outside the alphabet (line breaks,
// "="); `out` must hold Base64DecodedLength(length) bytes, `written` receives the number of
// bytes written. False for a null argument.
bool Base64Decode(const char* text, std::size_t length, std::uint8_t* out, std::size_t& written);
bool Base64Decode(const CString& text, CByteArray& out);

// A buffer size for Base64Encode: at least the encoded length.
std::size_t Base64EncodedLength(std::size_t count, unsigned options);
// A buffer size for Base64Decode: the text length itself.
std::size_t Base64DecodedLength(std::size_t length);
// The 6-bit value of a character of the alphabet, else -1.
int Base64CharValue(char c);

// `length` characters drawn uniformly from "0-9a-zA-Z" by the system's random source.
void MakeRandomText(CString& result, int length);
