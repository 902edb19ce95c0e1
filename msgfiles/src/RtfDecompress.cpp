// The compressed-RTF decoder (see msgfiles/RtfDecompress.h).
#include <msgfiles/RtfDecompress.h>

#include <array>

const std::string_view RtfDictionaryPrefix =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern "
    "\\fscript \\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0"
    "\\blue0\r\n\\par \\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";

namespace {

constexpr std::uint32_t kCompressed = 0x75465A4C;    // "LZFu"
constexpr std::uint32_t kUncompressed = 0x414C454D;  // "MELA"
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kWindow = 4096;

std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

std::uint32_t ReadLe32(const CByteArray& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

bool Decode(const CByteArray& in, std::size_t rawSize, CByteArray& out) {
  const std::size_t prefix = RtfDictionaryPrefix.size();
  const std::size_t end = prefix + rawSize;
  CByteArray work(end);
  std::copy(RtfDictionaryPrefix.begin(), RtfDictionaryPrefix.end(), work.begin());
  std::size_t w = prefix;
  std::size_t r = kHeaderSize;
  unsigned control = 0;
  int bitsLeft = 0;
  while (w < end) {
    if (bitsLeft == 0) {
      if (r >= in.size()) return false;
      control = in[r++];
      bitsLeft = 8;
    }
    const bool reference = (control & 1) != 0;
    control >>= 1;
    --bitsLeft;
    if (!reference) {
      if (r >= in.size()) return false;
      work[w++] = in[r++];
      continue;
    }
    if (in.size() - r < 2) return false;
    const std::size_t offset = static_cast<std::size_t>(in[r]) << 4 | in[r + 1] >> 4;
    const std::size_t length = (in[r + 1] & 15u) + 2;
    r += 2;
    // A reference to the write position itself marks the end of the data: here, before
    // the raw size is reached, the data ended early.
    if (offset == w % kWindow) return false;
    std::size_t p = offset + (w / kWindow) * kWindow;
    if (p >= w) {
      if (p < kWindow) return false;  // before the first byte
      p -= kWindow;
    }
    if (length > end - w) return false;
    for (std::size_t i = 0; i < length; ++i) work[w++] = work[p++];
  }
  out.assign(work.begin() + static_cast<std::ptrdiff_t>(prefix), work.end());
  return true;
}

}  // namespace

std::uint32_t RtfCrc32(const CByteArray& bytes, std::size_t start, std::size_t count) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  std::uint32_t crc = 0;
  if (start >= bytes.size()) return crc;
  const std::size_t stop = start + std::min(count, bytes.size() - start);
  for (std::size_t i = start; i < stop; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

bool DecompressRtf(const CByteArray& compressed, CByteArray& out) {
  out.clear();
  if (compressed.size() < kHeaderSize) return false;
  const std::uint32_t compSize = ReadLe32(compressed, 0);
  const std::size_t rawSize = ReadLe32(compressed, 4);
  const std::uint32_t kind = ReadLe32(compressed, 8);
  const std::uint32_t crc = ReadLe32(compressed, 12);
  if (compSize != compressed.size() - 4) return false;
  const std::size_t data = compressed.size() - kHeaderSize;
  if (kind == kUncompressed) {
    if (rawSize > data) return false;
    out.assign(compressed.begin() + kHeaderSize,
               compressed.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + rawSize));
    return true;
  }
  if (kind != kCompressed) return false;
  if (crc != RtfCrc32(compressed, kHeaderSize, data)) return false;
  // Each control byte leads eight tokens of at most two bytes and 17 raw bytes each: a raw
  // size beyond that cannot come from this data (and is not allocated).
  if (rawSize > (data / 17 + 1) * 8 * 17) return false;
  // The raw size is bounded by the data above: running out of memory here is the
  // machine's, not the file's, and goes to the caller.
  if (!Decode(compressed, rawSize, out)) {
    out.clear();
    return false;
  }
  return true;
}
