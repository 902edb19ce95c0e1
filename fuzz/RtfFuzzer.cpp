// Compressed RTF bodies of message files: any input is either refused (false, nothing
// written) or gives exactly the raw size its header declares, and decoding is repeatable.
// Each input is decoded as it is and again with its compressed size and CRC made right, so
// that mutated data reaches the decoder past the header's checks.
#include <cstdint>
#include <cstring>

#include <msgfiles/RtfDecompress.h>

#include "FuzzSupport.h"

namespace {

void PutLe32(CByteArray& bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

void Check(const CByteArray& compressed) {
  CByteArray out = {0x55};
  if (!DecompressRtf(compressed, out)) {
    qs::fuzz::Expect(out.empty(), "a refused compressed RTF body left bytes behind");
    return;
  }
  qs::fuzz::Expect(compressed.size() >= 16,
                   "a compressed RTF body shorter than its header was accepted");
  std::uint32_t rawSize = 0;
  std::memcpy(&rawSize, compressed.data() + 4, sizeof rawSize);
  qs::fuzz::Expect(out.size() == rawSize,
                   "a compressed RTF body gave another size than its header declares");
  CByteArray again;
  qs::fuzz::Expect(DecompressRtf(compressed, again) && again == out,
                   "a compressed RTF body decoded twice gave different bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CByteArray compressed(data, data + size);
  Check(compressed);
  if (size < 16) return 0;
  PutLe32(compressed, 0, static_cast<std::uint32_t>(size - 4));
  PutLe32(compressed, 8, 0x75465A4C);  // "LZFu"
  // A raw size the data can give: the low bits of the one declared.
  std::uint32_t rawSize = 0;
  std::memcpy(&rawSize, data + 4, sizeof rawSize);
  PutLe32(compressed, 4, rawSize % 65536);
  PutLe32(compressed, 12, RtfCrc32(compressed, 16, size - 16));
  Check(compressed);
  return 0;
}
