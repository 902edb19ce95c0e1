// Compressed RTF bodies of message files: any input is either refused (false, nothing
// written) or gives exactly the raw size its header declares, and decoding is repeatable.
#include <cstdint>
#include <cstring>

#include <msgfiles/RtfDecompress.h>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CByteArray compressed(data, data + size);
  CByteArray out = {0x55};
  if (!DecompressRtf(compressed, out)) {
    qs::fuzz::Expect(out.empty(), "a refused compressed RTF body left bytes behind");
    return 0;
  }
  qs::fuzz::Expect(size >= 16, "a compressed RTF body shorter than its header was accepted");
  std::uint32_t rawSize = 0;
  std::memcpy(&rawSize, data + 4, sizeof rawSize);
  qs::fuzz::Expect(out.size() == rawSize,
                   "a compressed RTF body gave another size than its header declares");
  CByteArray again;
  qs::fuzz::Expect(DecompressRtf(compressed, again) && again == out,
                   "a compressed RTF body decoded twice gave different bytes");
  return 0;
}
