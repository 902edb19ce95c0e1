// The compressed-RTF decoder: the published example, the two kinds, references into the
// initial dictionary and onto themselves, and damaged streams of every kind.
#include <gtest/gtest.h>

#include <string>

#include <msgfiles/RtfDecompress.h>

namespace rtf_decompress_test {

CByteArray Hex(const std::string& hex) {
  CByteArray bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

void PutLe32(CByteArray& bytes, size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A stream of the kind with a correct compressed size and CRC around `data`.
CByteArray Stream(std::uint32_t kind, std::uint32_t rawSize, const CByteArray& data) {
  CByteArray bytes(16);
  for (std::uint8_t b : data) bytes.push_back(b);
  PutLe32(bytes, 0, static_cast<std::uint32_t>(bytes.size() - 4));
  PutLe32(bytes, 4, rawSize);
  PutLe32(bytes, 8, kind);
  PutLe32(bytes, 12, RtfCrc32(bytes, 16, data.size()));
  return bytes;
}

constexpr std::uint32_t kLzfu = 0x75465A4C;
constexpr std::uint32_t kMela = 0x414C454D;

std::string Text(const CByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(RtfDecompress, DecodesThePublishedExample) {
  const CByteArray in =
      Hex("2d0000002b0000004c5a4675f1c5c7a703000a0072637067313235423"
          "20af32068656c09002062770"
          "5b06c647d0a800fa0");
  CByteArray out;
  ASSERT_TRUE(DecompressRtf(in, out));
  EXPECT_EQ(Text(out), "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n");
  EXPECT_EQ(RtfCrc32(in, 16, in.size() - 16), 0xA7C7C5F1u);
}

TEST(RtfDecompress, UncompressedStreamIsCopiedWhateverItsCrc) {
  CByteArray in = Stream(kMela, 5, {'{', 'a', 'b', '}', '\n'});
  PutLe32(in, 12, 0xDEADBEEF);
  CByteArray out;
  ASSERT_TRUE(DecompressRtf(in, out));
  EXPECT_EQ(Text(out), "{ab}\n");
}

TEST(RtfDecompress, ReferencesReachTheDictionaryAndRepeatOverlappingBytes) {
  struct Case {
    const char* name;
    CByteArray data;
    std::uint32_t rawSize;
    std::string expected;
  };
  const Case cases[] = {
      // Control 0b01: a reference to offset 0, length 6, as the first token.
      {"dictionary", {0x01, 0x00, 0x04}, 6, "{\\rtf1"},
      // A literal, then offset 207 (one behind the write position), length 5.
      {"overlap", {0x02, 'x', 0x0C, 0xF3}, 6, "xxxxxx"},
      // Offset 5 ("1\ansi"), then literals: references and literals mixed in one group.
      {"mixed", {0x01, 0x00, 0x54, '!', '?'}, 8, "1\\ansi!?"},
      // Raw size reached in the middle of a reference group: the rest is not read.
      {"stops at raw size", {0x02, 'a', 0x0C, 0xF0, 0xFF}, 3, "aaa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CByteArray out;
    ASSERT_TRUE(DecompressRtf(Stream(kLzfu, c.rawSize, c.data), out));
    EXPECT_EQ(Text(out), c.expected);
  }
  EXPECT_EQ(RtfDictionaryPrefix.size(), 207u);
}

TEST(RtfDecompress, DamagedStreamsAnswerFalse) {
  const CByteArray good = Stream(kLzfu, 6, {0x02, 'x', 0x0C, 0xF3});
  CByteArray wrongSize = good;
  PutLe32(wrongSize, 0, 100);
  CByteArray wrongCrc = good;
  wrongCrc[12] ^= 1;
  CByteArray unknownKind = good;
  PutLe32(unknownKind, 8, 0x12345678);
  CByteArray hugeRaw = good;
  PutLe32(hugeRaw, 4, 0xFFFFFFF0u);
  PutLe32(hugeRaw, 12, RtfCrc32(hugeRaw, 16, hugeRaw.size() - 16));
  struct Case {
    const char* name;
    CByteArray in;
  };
  const Case cases[] = {
      {"empty", {}},
      {"short header", CByteArray(15, 0)},
      {"compressed size", wrongSize},
      {"crc", wrongCrc},
      {"kind", unknownKind},
      {"raw size beyond what the data gives", hugeRaw},
      {"uncompressed raw size beyond the data", Stream(kMela, 6, {'a', 'b'})},
      {"data ends before the raw size", Stream(kLzfu, 10, {0x00, 'a', 'b'})},
      {"no control byte left", Stream(kLzfu, 9, {0x00, 1, 2, 3, 4, 5, 6, 7, 8})},
      {"reference cut short", Stream(kLzfu, 4, {0x01, 0x00})},
      // Offset 300 is past the 207 bytes written: before the buffer's start.
      {"reference before the first byte", Stream(kLzfu, 4, {0x01, 0x12, 0xC2})},
      {"reference past the raw size", Stream(kLzfu, 3, {0x02, 'x', 0x0C, 0xFF})},
      // Offset 208 is the write position after one literal: the end mark, early.
      {"early end mark", Stream(kLzfu, 5, {0x02, 'x', 0x0D, 0x00})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CByteArray out{1, 2, 3};
    EXPECT_FALSE(DecompressRtf(c.in, out));
    EXPECT_TRUE(out.empty());
  }
}

// Every byte of a real compressed body changed to several values, the CRC made to match again
// so that the decoder itself meets the damage: it gives the raw size or nothing.
TEST(RtfDecompress, ChangedBytesGiveTheRawSizeOrNothing) {
  const CByteArray example =
      Hex("2d0000002b0000004c5a4675f1c5c7a703000a0072637067313235423"
          "20af32068656c09002062770"
          "5b06c647d0a800fa0");
  int decoded = 0;
  int refused = 0;
  for (size_t at = 4; at < example.size(); ++at) {
    if (at >= 12 && at < 16) continue;  // the CRC itself
    for (const std::uint8_t value : {0x00, 0x01, 0x0F, 0x7F, 0x80, 0xF0, 0xFF}) {
      CByteArray in = example;
      in[at] = value;
      PutLe32(in, 12, RtfCrc32(in, 16, in.size() - 16));
      CByteArray out;
      if (DecompressRtf(in, out)) {
        ++decoded;
        std::uint32_t raw = 0;
        for (int i = 3; i >= 0; --i) raw = raw << 8 | in[4 + static_cast<size_t>(i)];
        EXPECT_EQ(out.size(), raw) << at;
      } else {
        ++refused;
        EXPECT_TRUE(out.empty());
      }
    }
  }
  EXPECT_GT(decoded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace rtf_decompress_test
