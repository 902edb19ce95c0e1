#pragma once
// Texts enciphered with RC4 under a key derived from a pass phrase and carried as base-64.
//
// The key is the 16-byte MD5 digest of the pass phrase's bytes (a narrow pass phrase's
// characters, a wide one's UTF-16 units as little-endian byte pairs, no terminating zero),
// used whole as a 128-bit RC4 key without salt: the key the Windows cryptography provider
// derived for the texts the system stored there, so those texts still decode. The plain
// text's bytes are enciphered the same way (narrow characters, or little-endian UTF-16
// units); the cipher text has as many bytes as the plain text.

#include <cstddef>
#include <cstdint>

#include <platform/Strings.h>

class CCryptString {
 public:
  CCryptString();
  virtual ~CCryptString();

  // The base-64 text (lines of 76 characters, padded) of the enciphered text; an empty
  // text gives an empty result. The result is emptied first.
  bool EncryptText(const CStringW& text, CStringW& result, const CStringW& passPhrase);
  // The deciphered text of a base-64 cipher text, up to its first zero unit.
  bool DecryptText(const CStringW& text, CStringW& result, const CStringW& passPhrase);
  bool EncryptTextA(const CString& text, CString& result, const CString& passPhrase);
  bool DecryptTextA(const CString& text, CString& result, const CString& passPhrase);

  // Enciphers the text's bytes into `cipher`, whose capacity `length` gives; `length`
  // receives the cipher length. False when the capacity is too small.
  bool EncryptBytesW(const CStringW& text, std::uint8_t* cipher, std::size_t& length,
                     const CStringW& passPhrase);
  bool EncryptBytesA(const CString& text, std::uint8_t* cipher, std::size_t& length,
                     const CString& passPhrase);
  // Deciphers `count` bytes; the result is the text up to its first zero.
  bool DecryptBytesW(const std::uint8_t* cipher, std::size_t count, CStringW& result,
                     const CStringW& passPhrase);
  bool DecryptBytesA(const std::uint8_t* cipher, std::size_t count, CString& result,
                     const CString& passPhrase);
  // Enciphers the bytes of a zero-terminated text into `cipher` (as long as the text).
  bool EncryptTextBytesA(const char* text, std::uint8_t* cipher, const CString& passPhrase);
  // Deciphers the bytes of a zero-terminated cipher text.
  bool DecryptTextBytesA(const char* cipher, CString& result, const CString& passPhrase);

  // 1000 random texts of 50 characters enciphered and deciphered under the self-test pass
  // phrase; true when every one came back unchanged.
  bool SelfTest();

 private:
  bool m_ready = false;
};

// A keyed check of a pass phrase, stored beside texts enciphered under it so that a reader
// can tell the right pass phrase from another with certainty: base-64 of 16 random bytes
// (a salt) followed by the HMAC-SHA256, keyed with the pass phrase's UTF-16 bytes, of a fixed
// label and the salt. It reveals neither the pass phrase nor the key stream of the cipher.
CStringW MakePassPhraseCheck(const CStringW& passPhrase);
// True when `check` is such a value made under `passPhrase`; false for another pass phrase
// and for a value that is not one (`malformed` then set).
bool MatchesPassPhraseCheck(const CStringW& check, const CStringW& passPhrase, bool& malformed);

// The pass phrase of SelfTest, a setting; when it is empty (the default) each self test
// makes up a pass phrase of 24 lower-case letters and digits.
void SetCryptSelfTestPassPhrase(const CString& passPhrase);
CString GetCryptSelfTestPassPhrase();

// Nothing to prepare on this platform: there are no key containers. True.
bool EnsureCryptKeyContainer();
