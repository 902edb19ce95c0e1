// Base-64, random text and the enciphered strings.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <common/Base64.h>
#include <common/CryptString.h>
#include <platform/Unicode.h>

namespace crypt_string_test {

// Encodes into a string that grows as needed, so the tests can compare whole texts. The
// fixed-buffer form is tested separately with a capacity.
CString Encoded(const CString& bytes, unsigned options) {
  CString out;
  EXPECT_TRUE(Base64Encode(bytes.data(), bytes.size(), out, options));
  return out;
}

TEST(Base64, EncodesGroupsPaddingAndLines) {
  EXPECT_EQ(Encoded("abc", 0), "YWJj");
  EXPECT_EQ(Encoded(CString(1, '\0'), 0), "AA==");
  EXPECT_EQ(Encoded(CString(1, '\0'), kBase64NoPadding), "AA");
  EXPECT_EQ(Encoded("ab", 0), "YWI=");
  EXPECT_EQ(Encoded("", 0), "");

  // 19 groups of 3 bytes fill a line of 76 characters; full groups that fill their last
  // line exactly end with CR LF.
  CString encoded = Encoded(CString(57, 'a'), 0);
  EXPECT_EQ(encoded.size(), 78u);
  EXPECT_EQ(encoded.substr(76), "\r\n");
  // 58 bytes leave one over after 19 groups; it goes on a second line as "YQ==", and that
  // unfinished line gets no line end.
  encoded = Encoded(CString(58, 'a'), 0);
  EXPECT_EQ(encoded.substr(76), "\r\nYQ==");
  // 56 bytes make 18 full groups and a padded one, also 76 characters. No CR LF follows, because
  // the group that fills the line is not a full one.
  encoded = Encoded(CString(56, 'a'), 0);
  EXPECT_EQ(encoded.size(), 76u);
  EXPECT_EQ(encoded.find('\r'), CString::npos);
  encoded = Encoded(CString(120, 'a'), 0);  // two full lines and two more groups
  EXPECT_EQ(encoded.substr(76, 2), "\r\n");
  EXPECT_EQ(encoded.substr(154, 2), "\r\n");
  EXPECT_EQ(encoded.size(), 76u + 2 + 76 + 2 + 8);
  EXPECT_EQ(Encoded(CString(57, 'a'), kBase64NoLineBreaks).size(), 76u);

  // The announced length is an upper bound: 57 bytes encode to 78 characters, but 80 are
  // announced.
  EXPECT_EQ(Base64EncodedLength(57, 0), 80u);
  EXPECT_EQ(Base64EncodedLength(57, kBase64NoLineBreaks), 76u);
}

TEST(Base64, RoundTripsWithinTheAnnouncedLength) {
  for (size_t size = 0; size < 400; ++size) {
    CString bytes(size, '\0');
    // Because 37 is odd, the pattern runs through all 256 byte values once the size reaches 256,
    // and adding the size shifts it from one size to the next.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 37 + size);
    for (unsigned options = 0; options < 4; ++options) {
      // The announced length is capacity enough (one more byte keeps the buffer non-null).
      std::vector<char> buffer(Base64EncodedLength(size, options) + 1);
      // The length carries the capacity in and the number of characters written out. The spare
      // byte of the buffer is not announced.
      size_t length = buffer.size() - 1;
      ASSERT_TRUE(Base64Encode(bytes.data(), size, buffer.data(), length, options));
      ASSERT_EQ(CString(buffer.data(), length), Encoded(bytes, options));
      std::vector<std::uint8_t> decoded(Base64DecodedLength(length) + 1);
      size_t written = 0;
      ASSERT_TRUE(Base64Decode(buffer.data(), length, decoded.data(), written));
      ASSERT_EQ(CString(decoded.begin(), decoded.begin() + static_cast<long>(written)), bytes)
          << size << " options " << options;
    }
  }
}

TEST(Base64, DecodingSkipsForeignCharactersAndRefusesNothing) {
  CByteArray out;
  EXPECT_TRUE(Base64Decode("YW\r\nJj\r\nYQ==", out));
  EXPECT_EQ(CString(out.begin(), out.end()), "abca");
  // A single character carries 6 bits, too few for a byte.
  EXPECT_TRUE(Base64Decode("Y", out));  // one character gives no byte
  EXPECT_TRUE(out.empty());
  size_t written = 0;
  std::uint8_t buffer[4];
  EXPECT_FALSE(Base64Decode(nullptr, 0, buffer, written));
  char small[3];
  size_t length = sizeof small;
  // Three bytes encode to four characters, so a capacity of three is refused.
  EXPECT_FALSE(Base64Encode("abc", 3, small, length, kBase64NoLineBreaks));
  EXPECT_EQ(Base64CharValue('+'), 62);
  EXPECT_EQ(Base64CharValue('='), -1);
}

TEST(RandomText, DrawsFromTheAlphabet) {
  CString a, b;
  MakeRandomText(a, 50);
  MakeRandomText(b, 50);
  EXPECT_EQ(a.size(), 50u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"),
            CString::npos);
  // With 62 characters to draw from and 50 draws, two equal texts are practically impossible.
  EXPECT_NE(a, b);
  // A count of 0 also clears what the string held before.
  MakeRandomText(a, 0);
  EXPECT_EQ(a, "");
}

// Turns pairs of hex digits into bytes; an odd digit at the end is dropped.
std::vector<std::uint8_t> FromHex(const CString& hex) {
  std::vector<std::uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The fixture stores its base-64 on one line, while the encoder breaks long texts, so the breaks
// are removed before comparing.
CString WithoutLineBreaks(CString text) {
  std::erase(text, '\r');
  std::erase(text, '\n');
  return text;
}

// The vectors of tests/data/crypt_vectors.txt were computed by make_crypt_vectors.py
// (hashlib's MD5 and an RC4 of its own): the texts the system stored must keep decoding.
TEST(CryptString, MatchesIndependentlyComputedCipherTexts) {
  std::ifstream in(QS_COMMON_TEST_DATA "/crypt_vectors.txt");
  ASSERT_TRUE(in) << "missing fixture";
  CCryptString crypt;
  int vectors = 0;
  for (std::string line; std::getline(in, line);) {
    std::vector<CString> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    // Fields are separated by tabs. The splitting loop yields nothing for an empty last field, so
    // such a line would fail here with four.
    ASSERT_EQ(fields.size(), 5u) << line;
    const CString &kind = fields[0], &phrase = fields[1], &plain = fields[2];
    const std::vector<std::uint8_t> cipher = FromHex(fields[3]);
    const CString& base64 = fields[4];
    SCOPED_TRACE(kind + " " + plain);
    // The eight spare bytes make sure that the length is really set to the size of the cipher text
    // and not left at the capacity.
    std::vector<std::uint8_t> buffer(cipher.size() + 8);
    size_t length = buffer.size();
    // Kind "A" enciphers the narrow bytes. Other lines are converted first, so both text and
    // phrase go in as UTF-16 and give different cipher bytes.
    if (kind == "A") {
      ASSERT_TRUE(crypt.EncryptBytesA(plain, buffer.data(), length, phrase));
      EXPECT_EQ(
          std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + static_cast<long>(length)),
          cipher);
      CString text;
      ASSERT_TRUE(crypt.EncryptTextA(plain, text, phrase));
      EXPECT_EQ(WithoutLineBreaks(text), base64);
      CString back;
      ASSERT_TRUE(crypt.DecryptTextA(base64, back, phrase));
      EXPECT_EQ(back, plain);
    } else {
      const CStringW wide = qs::platform::Utf8ToUtf16(plain);
      const CStringW widePhrase = qs::platform::Utf8ToUtf16(phrase);
      ASSERT_TRUE(crypt.EncryptBytesW(wide, buffer.data(), length, widePhrase));
      EXPECT_EQ(
          std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + static_cast<long>(length)),
          cipher);
      CStringW text;
      ASSERT_TRUE(crypt.EncryptText(wide, text, widePhrase));
      EXPECT_EQ(WithoutLineBreaks(qs::platform::Utf16ToUtf8(text)), base64);
      // 57 bytes fill one line of 76 characters, so anything longer must show a break there.
      // DecryptText below receives the text with its breaks still in it.
      if (cipher.size() > 57) {
        EXPECT_EQ(text.substr(76, 2), u"\r\n");
      }
      CStringW back;
      ASSERT_TRUE(crypt.DecryptText(text, back, widePhrase));
      EXPECT_EQ(back, wide);
    }
    ++vectors;
  }
  // Without this count an empty fixture would pass, since the loop would never run.
  EXPECT_EQ(vectors, 6);
}

TEST(CryptString, RoundTripsAndEdgeCases) {
  CCryptString crypt;
  CStringW out = u"old";
  EXPECT_TRUE(crypt.EncryptText(u"", out, u"phrase"));
  EXPECT_EQ(out, u"");
  EXPECT_TRUE(crypt.DecryptText(u"", out, u"phrase"));
  EXPECT_EQ(out, u"");

  CStringW wide;
  CString narrow;
  ASSERT_TRUE(crypt.EncryptText(u"Secret", wide, u"phrase"));
  ASSERT_TRUE(crypt.EncryptTextA("Secret", narrow, "phrase"));
  // The same words and phrase give different results, because one call enciphers UTF-16 and the
  // other single bytes. Text must be read back with the form that wrote it.
  EXPECT_NE(qs::platform::Utf16ToUtf8(wide), narrow);
  CStringW back;
  // Decrypting with another phrase still answers true; only the text differs. The result of the
  // call therefore says nothing about whether the phrase was right.
  ASSERT_TRUE(crypt.DecryptText(wide, back, u"other phrase"));
  EXPECT_NE(back, u"Secret");

  std::uint8_t small[3];
  size_t capacity = sizeof small;
  // The cipher text is as long as the plain text, so six bytes do not fit into three.
  EXPECT_FALSE(crypt.EncryptBytesA("Secret", small, capacity, "phrase"));

  std::uint8_t cipher[7] = {};
  // This call is given no capacity, so the caller has to provide enough room. Decryption is then
  // told the length, 6, explicitly.
  ASSERT_TRUE(crypt.EncryptTextBytesA("Secret", cipher, "phrase"));
  CString plain;
  ASSERT_TRUE(crypt.DecryptBytesA(cipher, 6, plain, "phrase"));
  EXPECT_EQ(plain, "Secret");
}

TEST(CryptString, SelfTestUsesTheConfiguredPassPhrase) {
  CCryptString crypt;
  EXPECT_TRUE(crypt.SelfTest());
  // The phrase is set through a free function and not through the crypt object, yet the existing
  // object must pass its self-test with it.
  SetCryptSelfTestPassPhrase("k3n5m9z8v9k3a8t7k1o6f9i6");
  EXPECT_EQ(GetCryptSelfTestPassPhrase(), "k3n5m9z8v9k3a8t7k1o6f9i6");
  EXPECT_TRUE(crypt.SelfTest());
  SetCryptSelfTestPassPhrase("");
  EXPECT_TRUE(EnsureCryptKeyContainer());
}

}  // namespace crypt_string_test
