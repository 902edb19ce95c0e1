#pragma once
// Compressed RTF: the form in which a message keeps its RTF body. A 16-byte header (the
// compressed size counted from offset 4, the raw size, the kind "LZFu" or "MELA" and a
// CRC), then the data: "MELA" holds the RTF bytes as they are, "LZFu" a stream of literal
// bytes and 12-bit back references into a 4096-byte window that starts out holding
// RtfDictionaryPrefix.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <platform/Containers.h>

// The window's initial 207 bytes.
extern const std::string_view RtfDictionaryPrefix;

// The RTF bytes of a compressed RTF body, exactly as many as the header's raw size. False,
// with `out` empty, for anything damaged: a short header, a compressed size that is not the
// input's, an unknown kind, a CRC that does not match, a raw size the data cannot give, a
// reference before the first byte or past the raw size, data that ends early.
bool DecompressRtf(const CByteArray& compressed, CByteArray& out);

// The CRC of compressed RTF: the reflected CRC-32 of polynomial 0xEDB88320, started at 0
// and not inverted at the end, over `count` bytes from `start` (clipped to the array).
std::uint32_t RtfCrc32(const CByteArray& bytes, std::size_t start, std::size_t count);
