// MD5 digests of texts, buffers, files and folders, CRC-32, and the small text routines
// beside them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <common/NorrMD5.h>
#include <common/TextDigest.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace fs = std::filesystem;

namespace digest_test {

using qs::test::TempFolder;

// Compares digests, checksums and text conversions with known results. Digest tests run the same
// bytes through the text, buffer and file routines, then build on files to check side files and
// folder manifests; the CRC-32 table is recomputed independently. Further tests cover quoting,
// escaping and colour parsing, where narrow and wide versions do not always agree. The PDF text
// tests need the plug-in host from their fixture, since they create host string objects and
// convert to the host encoding. Failure cases check the outputs too, because some routines clear
// them and others leave them untouched.
CString ReadAll(const CString& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Bytes (7 × i + 3) mod 251: the digests below were computed from the same bytes with
// Python's hashlib and zlib.
CString Pattern(size_t size) {
  CString bytes(size, '\0');
  // The values start 3, 10, 17 and wrap at 251, so i = 36 gives 255 mod 251 = 4. The sequence
  // repeats every 251 bytes, which does not line up with MD5's 64-byte blocks.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
  return bytes;
}

// The MD5 of zero bytes, which empty texts, empty chunks and empty files must all give.
constexpr const char* kEmptyDigest = "d41d8cd98f00b204e9800998ecf8427e";

TEST(Digest, Rfc1321Vectors) {
  struct Case {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    CString out = "old";
    EXPECT_TRUE(TextDigestMD5A(c.text, out));
    EXPECT_EQ(out, c.digest) << c.text;
    // The length leaves out the terminating zero, so both calls digest the same bytes and must
    // agree.
    EXPECT_TRUE(DataDigestMD5(c.text, std::char_traits<char>::length(c.text), out));
    EXPECT_EQ(out, c.digest) << c.text;
  }
  // UTF-16 text is digested as little-endian byte pairs: 61 00 62 00 63 00.
  CString out;
  EXPECT_TRUE(TextDigestMD5(u"abc", out));
  EXPECT_EQ(out, "ce1473cf80c6b3fda8e3dfc006adc315");
  // An empty text has no bytes in either encoding, so here the wide digest equals the narrow one.
  EXPECT_TRUE(TextDigestMD5(u"", out));
  EXPECT_EQ(out, kEmptyDigest);
}

TEST(Digest, HexForm) {
  // The 14 bytes not listed are zero. 0x0A checks that a small byte keeps its leading zero, and
  // both bytes have letters to show the case switch.
  unsigned char digest[16] = {0x0A, 0xF0};
  CString out;
  EXPECT_EQ(FormatDigestHex(digest, out, false), "0af00000000000000000000000000000");
  EXPECT_EQ(FormatDigestHex(digest, out, true), "0AF00000000000000000000000000000");
}

TEST(Digest, JobsWithoutDataHaveNoDigest) {
  CNorrMD5 md5;
  CString out = "kept";
  EXPECT_FALSE(md5.HasDigest());
  // Without any chunk there is no result, and the caller's text stays as it was; the file routines
  // below clear theirs instead.
  EXPECT_FALSE(md5.FinishDigestText(out));
  EXPECT_EQ(out, "kept");
  md5.HashChunk(nullptr, 0);  // an empty chunk starts the digest
  EXPECT_TRUE(md5.FinishDigestText(out));
  EXPECT_EQ(out, kEmptyDigest);
}

TEST(Digest, FilesInChunks) {
  TempFolder folder;
  struct Case {
    size_t size;
    const char* digest;
    const char* crc;
  } cases[] = {
      {0, kEmptyDigest, "0"},
      {4098, "6ea96aa7273ab7401f5f5cf996511c6c", "3714073645"},
      {4099, "31200ac9c22d15fdc1a892ace96f5e83", "1980648356"},
  };
  for (const auto& c : cases) {
    const CString path = folder.Write("f" + std::to_string(c.size) + ".bin", Pattern(c.size));
    CString digest = "old";
    // The start value differs from every size, so even the empty file must report its 0 bytes.
    std::int64_t bytes = -1;
    EXPECT_TRUE(FileDigestMD5A(path, digest, true, &bytes)) << c.size;
    EXPECT_EQ(digest, c.digest);
    EXPECT_EQ(bytes, static_cast<std::int64_t>(c.size));
    // The side file holds the 32 digits and nothing else; an empty file gets one too.
    EXPECT_EQ(ReadAll(folder.Path() + "/f" + std::to_string(c.size) + ".md5"), c.digest);

    CString crc = "old";
    // Reset so that the combined routine has to deliver the digest itself, not inherit it from the
    // call above.
    digest = "old";
    EXPECT_TRUE(FileDigestWithCrcA(path, digest, crc, false));
    EXPECT_EQ(digest, c.digest);
    // The checksum comes back as decimal text, so an empty file gives "0".
    EXPECT_EQ(crc, c.crc);
  }
  const CString check = folder.Write("check.txt", "123456789");
  CString digest, crc;
  EXPECT_TRUE(FileDigestWithCrcA(check, digest, crc, false));
  EXPECT_EQ(crc, "3421780262");  // 0xCBF43926
  // Passing false asks for no side file, and none may appear next to check.txt.
  EXPECT_FALSE(fs::exists(folder.Path() + "/check.md5"));
  EXPECT_TRUE(FileDigestMD5(qs::platform::Utf8ToUtf16(check), digest, false));
  EXPECT_EQ(digest, "25f9e794323b453885f5181f1b624d0b");
}

TEST(Digest, UnreadableFilesFail) {
  TempFolder folder;
  CString digest = "old";
  std::int64_t bytes = 99;
  EXPECT_FALSE(FileDigestMD5A(folder.Path() + "/missing.pdf", digest, true, &bytes));
  EXPECT_EQ(digest, "");
  // The byte count is written on success alone: it keeps 99 here although the digest is cleared.
  EXPECT_EQ(bytes, 99);
  // A folder opens on Linux but cannot be read.
  digest = "old";
  // Opening succeeds and the first read fails, so this reaches a different failure from the
  // missing file above.
  EXPECT_FALSE(FileDigestMD5A(folder.Path(), digest, true, &bytes));
  EXPECT_EQ(digest, "");
  EXPECT_EQ(bytes, 99);
  CString crc = "old";
  EXPECT_FALSE(FileDigestWithCrcA(folder.Path(), digest, crc, false));
  EXPECT_EQ(crc, "");
}

TEST(Digest, SideFileNames) {
  // Only the last extension is replaced, so "report.v2.pdf" keeps its ".v2"; the next name has no
  // extension and gets one added.
  EXPECT_EQ(MD5SideFilePath("C:\\docs\\report.v2.pdf"), "C:\\docs\\report.v2.md5");
  EXPECT_EQ(MD5SideFilePath("/home/user/docs/report"), "/home/user/docs/report.md5");
  EXPECT_EQ(MD5SideFilePath("/home/user.name/report"), "/home/user.md5");
}

TEST(Digest, FolderManifest) {
  TempFolder folder;
  // b.pdf is written before a.pdf, while the manifest must list them in name order.
  folder.Write("b.pdf", "abc");
  folder.Write("a.pdf", "");
  folder.Write("notes.txt", "not listed");
  folder.Write("sub/c.pdf", "message digest");
  fs::create_directories(folder.Path() + "/d.pdf");  // a folder: neither counted nor digested
  fs::create_symlink(folder.Path() + "/gone", folder.Path() + "/e.pdf");  // cannot be opened

  const CString manifest = folder.Path() + "/out/manifest.txt";
  fs::create_directories(folder.Path() + "/out");
  int count = -1;
  ASSERT_TRUE(FolderDigestManifest(folder.Path().c_str(), "pdf", manifest.c_str(), true, count));
  // The count covers matching names, not manifest lines: a, b, sub/c and the broken link e make 4,
  // yet e has no digest and so no line.
  EXPECT_EQ(count, 4);
  // The folder text is cut from the front of each path. It has no final separator here, so the
  // paths keep a leading slash.
  EXPECT_EQ(ReadAll(manifest), CString(kEmptyDigest) + " /a.pdf\r\n" +
                                   "900150983cd24fb0d6963f7d28e17f72 /b.pdf\r\n" +
                                   "f96b697d7cb7938d525a2f31aaf161d0 /sub/c.pdf\r\n");

  // A folder text ending in a separator gives paths without a leading one.
  ASSERT_TRUE(
      FolderDigestManifest((folder.Path() + "/").c_str(), "pdf", manifest.c_str(), false, count));
  // Without subfolders sub/c.pdf drops out, leaving a, b and the broken link. The earlier manifest
  // is replaced, not extended.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ReadAll(manifest),
            CString(kEmptyDigest) + " a.pdf\r\n" + "900150983cd24fb0d6963f7d28e17f72 b.pdf\r\n");

  count = -1;
  EXPECT_FALSE(FolderDigestManifest(nullptr, "pdf", manifest.c_str(), false, count));
  // A null folder is refused before the count is touched, whereas a search that matches nothing
  // sets it to 0.
  EXPECT_EQ(count, -1);
  const CString other = folder.Path() + "/out/none.txt";
  EXPECT_FALSE(FolderDigestManifest(folder.Path().c_str(), "doc", other.c_str(), true, count));
  EXPECT_EQ(count, 0);
  // No match means no manifest at all, not an empty one.
  EXPECT_FALSE(fs::exists(other));
  // A manifest that cannot be written (a path through a regular file).
  const CString blocked = folder.Path() + "/notes.txt/manifest.txt";
  // notes.txt is a regular file, so nothing can be created beneath it.
  EXPECT_FALSE(FolderDigestManifest(folder.Path().c_str(), "pdf", blocked.c_str(), false, count));
}

TEST(Digest, Crc32TableIsTheReflectedStandardOne) {
  const std::uint32_t* table = BuildCrc32Table();
  for (std::uint32_t i = 0; i < 256; ++i) {
    // Each entry is recomputed with the highest bit first: the index is mirrored and moved to the
    // top byte, goes through eight shift-and-xor rounds, and the result is mirrored back. Index 1
    // becomes 0x80, starts as 0x80000000 and ends as 0x77073096.
    std::uint32_t value = ReflectBits(i, 8) << 24;
    for (int round = 0; round < 8; ++round)
      value = (value << 1) ^ ((value & 0x80000000u) ? 0x04C11DB7u : 0);
    ASSERT_EQ(table[i], ReflectBits(value, 32)) << i;
  }
  EXPECT_EQ(table[1], 0x77073096u);
  // Within four bits 0001 mirrors to 1000.
  EXPECT_EQ(ReflectBits(0x1, 4), 0x8u);
  EXPECT_EQ(ReflectBits(0xF1, 4), 0x8u);  // bits above the count are dropped
}

// A comma or a quote makes the field quoted, with inner quotes doubled. Line breaks become spaces
// instead, so "two\nlines\r" needs no quotes and ends in a space.
TEST(TextRoutines, CsvQuoting) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines\r", "two lines "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteCsvField(c.text), c.expected);
    EXPECT_EQ(QuoteCsvFieldW(qs::platform::Utf8ToUtf16(c.text)),
              qs::platform::Utf8ToUtf16(c.expected));
  }
}

TEST(TextRoutines, CharacterReferences) {
  EXPECT_EQ(EscapeCharRefs("Tom & Jerry's (1940): ok?"), "Tom &#38; Jerry's (1940): ok?");
  EXPECT_EQ(EscapeCharRefs("<a>\t\xC3\xA9"), "&#60;a&#62;&#9;&#233;");
  // The wide version leaves é as it is, whereas the narrow one above turns it into &#233;; the
  // euro sign is escaped here.
  EXPECT_EQ(EscapeCharRefsW(u"\u20AC 5 & caf\u00E9"), u"&#8364; 5 &#38; caf\u00E9");
  // The two UTF-16 units of this character must be joined into one number, 0x1F600 = 128512, not
  // escaped separately.
  EXPECT_EQ(EscapeCharRefsW(u"\U0001F600"), u"&#128512;");
  EXPECT_EQ(EscapeCharRefs("\xF0\x9F\x98\x80"), "&#128512;");
}

TEST(TextRoutines, UrlEscapes) {
  EXPECT_EQ(EscapeUrl("a b\tc"), "a%20b%09c");
  EXPECT_EQ(EscapeUrl("http://x.org/a?b=1&c=(2)#top"), "http://x.org/a?b=1&c=(2)#top");
  // Curly quotes pass through unescaped, while é and the dash are escaped byte by byte from their
  // UTF-8 form, with lower-case digits.
  EXPECT_EQ(EscapeUrl("\xE2\x80\x9Cq\xE2\x80\x9D caf\xC3\xA9 \xE2\x80\x93"),
            "\xE2\x80\x9Cq\xE2\x80\x9D%20caf%c3%a9%20%e2%80%93");
  // In wide text é becomes the single escape %e9, not its two UTF-8 bytes, but the euro sign does
  // use its three UTF-8 bytes.
  EXPECT_EQ(EscapeUrlW(u"\u201Cq\u201D caf\u00E9 \u20AC"), u"\u201Cq\u201D%20caf%e9%20%e2%82%ac");
}

// Red lands in the lowest byte: FF0000 gives 255 and 0000FF gives 255 × 65536 = 16711680. In
// "#1G2H3I" each pair counts up to its first non-hex character, giving 1, 2 and 3, hence 0x030201.
// Text that is too short gives 0.
TEST(TextRoutines, HexColours) {
  struct Case {
    const char* text;
    std::uint32_t expected;
  } cases[] = {
      {"#FF0000", 255}, {"0000FF", 16711680},  {"#00ff00", 65280},
      {"#123", 0},      {"#1G2H3I", 0x030201}, {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHexColor(c.text), c.expected) << c.text;
  EXPECT_EQ(ParseHexColor(nullptr), 0u);
}

class PdfTextTest : public qs::test::PlugInTest {};

TEST_F(PdfTextTest, PdfTextStringsInTheHostEncoding) {
  EXPECT_TRUE(IsUtf16BeText("\xFE\xFF"));
  EXPECT_FALSE(IsUtf16BeText("\xFF\xFE"));
  EXPECT_FALSE(IsUtf16BeText(nullptr));

  CString out = "old";
  EXPECT_FALSE(PdfTextToHostString(nullptr, out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(PdfTextToHostString("", out));
  // PDFDocEncoding byte A0 is the euro sign.
  EXPECT_TRUE(PdfTextToHostString("5 \xA0", out));
  EXPECT_EQ(out, "5 \xE2\x82\xAC");
  // The zero bytes inside the characters do not end the text; the zero pair does. Without a length
  // argument the routine depends on that pair.
  const char utf16[] = "\xFE\xFF\x00H\x00i\x20\xAC\x00\x00";
  EXPECT_TRUE(PdfTextToHostString(utf16, out));
  EXPECT_EQ(out, "Hi\xE2\x82\xAC");

  // 4027 bytes is the longest accepted text. One more is refused outright with an empty result,
  // not cut short.
  const CString longest(4027, 'x');
  EXPECT_TRUE(PdfTextToHostString(longest.c_str(), out));
  EXPECT_EQ(out, longest);
  EXPECT_FALSE(PdfTextToHostString(CString(4028, 'x').c_str(), out));
  EXPECT_EQ(out, "");
}

TEST_F(PdfTextTest, CosStringTexts) {
  PDDoc doc = PDDocCreate();
  const CosDoc cos = PDDocGetCosDoc(doc);
  const char utf16[] = "\xFE\xFF\x00H\x00i\x20\xAC";
  // The length of 8 counts the two mark bytes and three characters, so unlike the array in the
  // test above this one needs no closing zero pair.
  const CosObj wide = CosNewString(cos, false, utf16, 8);
  const CosObj bytes = CosNewString(cos, false, "5 \xA0\0tail", 8);
  const CosObj empty = CosNewString(cos, false, "", 0);

  CString host = "old";
  EXPECT_TRUE(GetCosStringHostText(wide, host));
  EXPECT_EQ(host, "Hi\xE2\x82\xAC");
  EXPECT_TRUE(GetCosStringHostText(bytes, host));
  EXPECT_EQ(host, "5 \xE2\x82\xAC");  // up to the first zero byte
  EXPECT_FALSE(GetCosStringHostText(empty, host));
  EXPECT_EQ(host, "");
  CStringW text = u"old";
  EXPECT_TRUE(GetCosStringText(wide, text));
  EXPECT_EQ(text, u"Hi\u20AC");
  EXPECT_FALSE(GetCosStringText(empty, text));
  EXPECT_EQ(text, u"");
  // Not a string: the host's error gives false.
  EXPECT_FALSE(GetCosStringText(CosNewInteger(cos, false, 5), text));
  // The strings were created in this document, so it is closed after their last use.
  PDDocClose(doc);
}

TEST(TextRoutines, XmlCopy) {
  const CString text = "a < b & \"c\"";
  // The & is escaped once: the entities added for < and the quotes must not have their own &
  // escaped again.
  EXPECT_EQ(EscapeXmlCopy(text), "a &lt; b &amp; &quot;c&quot;");
  EXPECT_EQ(text, "a < b & \"c\"");
}

}  // namespace digest_test
