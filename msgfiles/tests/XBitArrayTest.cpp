// The hashed bit set: hashes and bit positions, counting, overlaps of sets of different
// sizes, and its stored forms (raw files, side files, binary registry values).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <msgfiles/XBitArray.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace x_bit_array_test {

// Checks that a text's 16-bit hash picks one bit of a CXBitArray, and that the set's counts,
// comparisons and stored forms agree with that layout. Small sets with chosen bits come from byte
// strings written to a temporary folder and loaded with LoadFromFile, since a default set always
// starts at 65,536 bits. Stored sets are then compared byte for byte or by their bit counts. Tests
// that write files make their own folder, and the registry test also points an environment
// variable at its folder and puts it back at the end.
class XBitArrayTest : public qs::test::PlugInTest {};

// Goes value by value, not through a C string, so zero bytes stay in the content and count towards
// the size.
std::string Bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Copies the set into a string by its range, so two sets compare in length and content, zero bytes
// included.
std::string BytesOf(const CXBitArray& bits) {
  return std::string(bits.Bytes().begin(), bits.Bytes().end());
}

// The hash is the bit position: the byte is hash / 8 and the mask is 1 << (hash % 8). For "abc",
// 63586 / 8 gives byte 7948 with remainder 2, hence mask 0x04.
TEST_F(XBitArrayTest, HashesAddressBitsFromTheLowBitOfEachByte) {
  struct Case {
    std::u16string text;
    std::uint16_t hash;
    std::size_t byte;
    unsigned mask;
  };
  const std::vector<Case> cases = {
      {u"", 0, 0, 0x01},
      {u"a", 97, 12, 0x02},
      {u"A", 65, 8, 0x02},
      {u"ab", 6209, 776, 0x02},            // 97 × 63 + 98
      {u"abc", 63586, 7948, 0x04},         // 6209 × 63 + 99 wraps at 65,536
      {u"word pair ", 18416, 2302, 0x01},  // a fingerprint's pair text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HashText16(c.text.c_str()), c.hash) << "text " << c.text.size();
    EXPECT_EQ(HashChars16(c.text.data(), static_cast<int>(c.text.size())), c.hash);
    CXBitArray bits;
    bits.AddString(c.text.c_str());
    // Adding the same text twice must leave one bit set; a toggle in place of an OR would clear it
    // again.
    bits.AddString(c.text.c_str());
    EXPECT_EQ(bits.CountSetBits(), 1);
    EXPECT_EQ(bits.Bytes()[c.byte], c.mask) << c.hash;
    EXPECT_TRUE(bits.TestBit(c.hash));
    EXPECT_TRUE(bits.TestChars(c.text.data(), static_cast<int>(c.text.size())));
  }
  // A count stops the characters before the end; "b!" and "a`" share a hash and so a bit.
  EXPECT_EQ(HashChars16(u"abc", 2), 6209);
  CXBitArray shared;
  EXPECT_EQ(shared.BitCount(), 65536u);
  EXPECT_EQ(shared.ByteCount(), 8192u);
  // Shows the bit is clear beforehand, so the later hit on the other text can only come from the
  // shared hash: 98 × 63 + 33 and 97 × 63 + 96 are both 6207.
  EXPECT_FALSE(shared.TestString(u"b!"));
  shared.AddString(u"b!");
  EXPECT_TRUE(shared.TestString(u"a`"));
  EXPECT_EQ(shared.CountSetBits(), 1);
  shared.ClearAll();
  EXPECT_EQ(shared.CountSetBits(), 0);
}

TEST_F(XBitArrayTest, CountsAndOverlapsOverTheSmallerSize) {
  qs::test::TempFolder folder;
  // a: 24 bits, set 0-3, 8, 16-23. b: 16 bits, set 0, 2, 8, 9.
  CXBitArray a;
  ASSERT_TRUE(a.LoadFromFile(folder.Write("a.bin", Bytes({0x0F, 0x01, 0xFF})), 0, false));
  CXBitArray b;
  ASSERT_TRUE(b.LoadFromFile(folder.Write("b.bin", Bytes({0x05, 0x03})), 0, false));
  EXPECT_EQ(a.BitCount(), 24u);
  EXPECT_EQ(a.CountSetBits(), 13);
  EXPECT_EQ(b.CountSetBits(), 4);
  // Bits 0, 2 and 8 are in both. Bits 16-23 of the larger set have no counterpart and must not be
  // read from the smaller one.
  EXPECT_EQ(a.CountCommonBits(b), 3);
  EXPECT_EQ(b.CountCommonBits(a), 3);
  EXPECT_FALSE(a.TestBit(24)) << "beyond the size";

  struct Case {
    const CXBitArray* self;
    const CXBitArray* other;
    // Set bits of self below the smaller of the two sizes; the overlap is shared / own, so it
    // depends on which set asks: 3 / 5 one way, 3 / 4 the other. With own at 0 the overlap is 0.0,
    // not a division by zero.
    int own;
    int shared;
    double overlap;
  };
  CXBitArray empty;
  const std::vector<Case> cases = {
      {&a, &b, 5, 3, 0.6},  // a's bits below 16: 0-3 and 8
      {&b, &a, 4, 3, 0.75}, {&a, &a, 13, 13, 1.0}, {&empty, &a, 0, 0, 0.0}, {&b, &empty, 4, 0, 0.0},
  };
  for (const Case& c : cases) {
    // Starts at -1, a value no count can have, so the rows expecting 0 fail if Overlap leaves its
    // outputs unwritten.
    int own = -1;
    int shared = -1;
    EXPECT_DOUBLE_EQ(c.self->Overlap(*c.other, own, shared), c.overlap);
    EXPECT_EQ(own, c.own);
    EXPECT_EQ(shared, c.shared);
  }
}

TEST_F(XBitArrayTest, LoadingFromFilesAndTheirFallbacks) {
  qs::test::TempFolder folder;
  struct Case {
    std::string name;
    std::string content;  // "-": no file
    // Size in bits used only when loading fails, rounded up to whole bytes with a minimum of one:
    // 100 gives 13 bytes, 0 gives 1. A file that loads sets the size itself, as the ten-byte file
    // does despite 65535.
    std::uint64_t requested;
    // Sets the fallback's bits to one, including those added by rounding: 100 requested bits
    // become 104 set ones. It has no effect on a file that loads.
    bool fill;
    bool loaded;
    std::uint64_t bytes;
    int setBits;
  };
  const std::vector<Case> cases = {
      {"ten.bin", std::string(10, '\0'), 65535, false, true, 10, 0},
      {"ones.bin", Bytes({0xFF, 0x0F, 0x81, 0x00}), 0, false, true, 4, 14},
      {"empty.bin", "", 100, true, false, 13, 104},
      {"missing.bin", "-", 0, false, false, 1, 0},
      {"missing2.bin", "-", 65535, true, false, 8192, 65536},
  };
  for (const Case& c : cases) {
    // The "-" row only names a path and writes nothing, which keeps a missing file apart from an
    // existing empty one; both must fail to load.
    const std::string path = c.content == "-" ? folder / c.name : folder.Write(c.name, c.content);
    CXBitArray bits;
    EXPECT_EQ(bits.LoadFromFile(path, c.requested, c.fill), c.loaded) << c.name;
    EXPECT_EQ(bits.ByteCount(), c.bytes) << c.name;
    EXPECT_EQ(bits.BitCount(), c.bytes * 8) << c.name;
    EXPECT_EQ(bits.CountSetBits(), c.setBits) << c.name;
  }
  // A folder is no file.
  CXBitArray fromFolder;
  EXPECT_FALSE(fromFolder.LoadFromFile(folder.Path(), 16, false));
  EXPECT_EQ(fromFolder.ByteCount(), 2u);

  // Hashes past an 80-bit set change nothing; those inside it set their bit.
  CXBitArray small;
  // Reads the file the loop above wrote, so this has to stay after it and in the same folder.
  ASSERT_TRUE(small.LoadFromFile(folder / "ten.bin", 0, false));
  small.AddString(u"a");  // 97
  EXPECT_EQ(small.CountSetBits(), 0);
  EXPECT_FALSE(small.TestString(u"a"));
  small.AddString(u"A");  // 65
  EXPECT_EQ(small.CountSetBits(), 1);
}

TEST_F(XBitArrayTest, SideFilesRoundTripAndDamagedOnesAreRefused) {
  qs::test::TempFolder folder;
  const std::string side = folder / "doc.txt.fgprint";
  CXBitArray written;
  written.AddString(u"alpha beta ");
  written.AddString(u"beta gamma ");
  ASSERT_TRUE(written.SaveToFile(side));
  EXPECT_EQ(qs::test::Slurp(side), BytesOf(written)) << "the raw bytes, no header";

  CXBitArray read;
  // Leaves a bit that Load must replace, not merge with; otherwise the byte comparison below
  // fails.
  read.AddString(u"stale");
  ASSERT_TRUE(read.Load(side));
  EXPECT_EQ(BytesOf(read), BytesOf(written));
  EXPECT_EQ(read.BitCount(), 65536u);

  // LoadFromFile takes its size from the file, while Load accepts only 8,192 bytes; a side file of
  // the standard size reads the same through both.
  CXBitArray raw;
  ASSERT_TRUE(raw.LoadFromFile(side, 0, false));
  EXPECT_EQ(BytesOf(raw), BytesOf(written));

  // No file: false, the bits as they were.
  EXPECT_FALSE(read.Load(folder / "none.fgprint"));
  EXPECT_TRUE(read.TestString(u"alpha beta "));

  // A side file of any other size is damaged: refused, the set standard and clear.
  for (const std::string& damaged :
       {std::string(10, '\xFF'), std::string(8193, '\xFF'), std::string()}) {
    const std::string path = folder.Write("damaged.fgprint", damaged);
    CXBitArray bits;
    // An earlier bit must go as well: a refused file clears the set, unlike a missing one, which
    // leaves it alone.
    bits.AddString(u"kept?");
    EXPECT_FALSE(bits.Load(path)) << damaged.size();
    EXPECT_EQ(bits.ByteCount(), 8192u);
    EXPECT_EQ(bits.CountSetBits(), 0);
  }

  // A set that cannot be written leaves no file and says so.
  EXPECT_FALSE(written.SaveToFile(folder / "no/such/folder/x.fgprint"));
  EXPECT_FALSE(written.SaveToFile(""));
}

// Binary registry values, in a private registry store.
TEST_F(XBitArrayTest, RegistryValuesRoundTripAndPersist) {
  qs::test::TempFolder folder;
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied before setenv, which may invalidate the text getenv points to. Afterwards the pointer
  // serves only to tell an unset variable from an empty one.
  const std::string savedValue = saved != nullptr ? saved : "";
  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);

  {
    // The inner block ends this set's life before the store is read; by then its bytes must be in
    // the file, with no separate save call.
    CXBitArray bits;
    bits.AddString(u"registry pair ");
    bits.SetPersistenceRegistryValue("Software\\Quillshade\\Fingerprints", "Last");
  }
  const std::string store = qs::test::Slurp(folder / "qsplatform/registry.txt");
  EXPECT_NE(store.find("[Software\\Quillshade\\Fingerprints]"), std::string::npos) << store;
  EXPECT_NE(store.find("\"Last\"=hex:"), std::string::npos);

  CXBitArray back;
  EXPECT_TRUE(back.LoadFromRegistry("Software\\Quillshade\\Fingerprints", "Last", 0, false));
  EXPECT_EQ(back.ByteCount(), 8192u);
  EXPECT_TRUE(back.TestString(u"registry pair "));
  EXPECT_EQ(back.CountSetBits(), 1);

  CXBitArray missing;
  // The fallback follows the same rule as for files: 20 bits round up to 3 bytes, and filling sets
  // all 24.
  EXPECT_FALSE(missing.LoadFromRegistry("Software\\Quillshade\\Fingerprints", "None", 20, true));
  EXPECT_EQ(missing.ByteCount(), 3u);
  EXPECT_EQ(missing.CountSetBits(), 24);
  // Reuses the filled set, so the single byte expected next shows that a failed load replaces the
  // old size.
  EXPECT_FALSE(missing.LoadFromRegistry("Software\\Nowhere", "Last", 0, false));
  EXPECT_EQ(missing.ByteCount(), 1u);

  // The checks above are EXPECTs, which carry on after a failure, so this is still reached; an
  // ASSERT would return early and leave later tests with the temporary folder's setting.
  if (saved != nullptr)
    setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace x_bit_array_test
