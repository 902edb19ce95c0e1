/*
 * Enciphers text with RC4 under a key made from a pass phrase, and makes and tests salted check
 * values that tell whether a pass phrase is the right one. The text methods wrap the byte methods
 * in Base64, and the byte methods share one in-place cipher routine. Wide and narrow methods turn
 * text and pass phrase into different bytes, so what one kind enciphers the same kind must
 * decipher. The self-test runs the narrow text methods there and back.
 */
#include <common/CryptString.h>

#include <nettle/arcfour.h>
#include <nettle/hmac.h>
#include <nettle/md5.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <common/Base64.h>
#include <platform/Unicode.h>

namespace {

// Shared by the whole process; while it is empty, SelfTest makes up a random pass phrase.
CString g_selfTestPassPhrase;

std::vector<std::uint8_t> NarrowBytes(const CString& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Low byte first, whatever the host's order: U+20AC gives AC 20. Keys and check values are built
// from these bytes, so another order would make stored text and checks unusable.
std::vector<std::uint8_t> WideBytes(const CStringW& text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

// RC4 under the MD5 digest of the pass phrase's bytes, in place; the same call enciphers
// and deciphers.
void Rc4InPlace(std::uint8_t* data, std::size_t size, const std::vector<std::uint8_t>& phrase) {
  std::uint8_t key[MD5_DIGEST_SIZE];
  md5_ctx md5;
  md5_init(&md5);
  // The key depends on nothing but the phrase's bytes, with no terminating zero. "abc" is three
  // bytes from NarrowBytes but six from WideBytes, hence two different keys.
  md5_update(&md5, phrase.size(), phrase.data());
  md5_digest(&md5, sizeof key, key);
  arcfour_ctx rc4;
  arcfour_set_key(&rc4, sizeof key, key);
  if (size > 0) arcfour_crypt(&rc4, size, data, data);
  std::memset(key, 0, sizeof key);
  std::memset(&rc4, 0, sizeof rc4);
}

CString RandomPassPhrase() {
  // 24 lower-case letters and digits.
  CString phrase;
  // Only 36 of the 62 characters drawn from are kept, about 14 of each 24, so it usually takes
  // more than one round; the surplus is cut off at the end.
  while (phrase.size() < 24) {
    CString random;
    MakeRandomText(random, 24);
    for (char c : random)
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) phrase += c;
  }
  return phrase.substr(0, 24);
}

// A check value is this salt followed by the 32-byte MAC, 48 bytes or 64 Base64 characters.
// Changing the size or the label below makes every stored check fail.
constexpr std::size_t kCheckSaltSize = 16;
constexpr char kCheckLabel[] = "Quillshade dictionary pass phrase check";

void PassPhraseMac(const CStringW& passPhrase, const std::uint8_t* salt,
                   std::uint8_t mac[SHA256_DIGEST_SIZE]) {
  const std::vector<std::uint8_t> key = WideBytes(passPhrase);
  hmac_sha256_ctx hmac;
  hmac_sha256_set_key(&hmac, key.size(), key.data());
  // The label goes in without its terminating zero, then the salt; `salt` must point to at least
  // kCheckSaltSize bytes.
  hmac_sha256_update(&hmac, sizeof kCheckLabel - 1,
                     reinterpret_cast<const std::uint8_t*>(kCheckLabel));
  hmac_sha256_update(&hmac, kCheckSaltSize, salt);
  hmac_sha256_digest(&hmac, SHA256_DIGEST_SIZE, mac);
  std::memset(&hmac, 0, sizeof hmac);
}

}  // namespace

CStringW MakePassPhraseCheck(const CStringW& passPhrase) {
  std::uint8_t value[kCheckSaltSize + SHA256_DIGEST_SIZE];
  // getrandom may return fewer bytes than asked for, so the salt is filled piece by piece. With a
  // new salt each time, one pass phrase gives differing checks, which can be compared only through
  // MatchesPassPhraseCheck.
  for (std::size_t got = 0; got < kCheckSaltSize;) {
    const ssize_t n = getrandom(value + got, kCheckSaltSize - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random bytes for a pass phrase check");
    }
    got += static_cast<std::size_t>(n);
  }
  PassPhraseMac(passPhrase, value, value + kCheckSaltSize);
  CString encoded;
  Base64Encode(value, sizeof value, encoded, 0);
  return qs::platform::Utf8ToUtf16(encoded);
}

bool MatchesPassPhraseCheck(const CStringW& check, const CStringW& passPhrase, bool& malformed) {
  CByteArray value;
  // The decoder skips foreign characters instead of failing on them, so it is the size test that
  // catches a cut or damaged check. `malformed` is set on every call and separates that case from
  // a wrong pass phrase.
  malformed = !Base64Decode(qs::platform::Utf16ToUtf8(check), value) ||
              value.size() != kCheckSaltSize + SHA256_DIGEST_SIZE;
  if (malformed) return false;
  std::uint8_t mac[SHA256_DIGEST_SIZE];
  PassPhraseMac(passPhrase, value.data(), mac);
  std::uint8_t differ = 0;
  // Differences are gathered over all 32 bytes rather than stopping at the first, so the time
  // taken does not show where they begin.
  for (std::size_t i = 0; i < SHA256_DIGEST_SIZE; ++i) differ |= mac[i] ^ value[kCheckSaltSize + i];
  return differ == 0;
}

bool EnsureCryptKeyContainer() { return true; }

void SetCryptSelfTestPassPhrase(const CString& passPhrase) { g_selfTestPassPhrase = passPhrase; }

CString GetCryptSelfTestPassPhrase() { return g_selfTestPassPhrase; }

CCryptString::CCryptString() : m_ready(EnsureCryptKeyContainer()) {}

CCryptString::~CCryptString() = default;

bool CCryptString::EncryptBytesW(const CStringW& text, std::uint8_t* cipher, std::size_t& length,
                                 const CStringW& passPhrase) {
  std::vector<std::uint8_t> bytes = WideBytes(text);
  // `length` is the room in `cipher` on entry and the bytes written on success. The cipher text is
  // as long as the plain bytes, two for each unit; on failure neither is changed.
  if (!m_ready || cipher == nullptr || length < bytes.size()) return false;
  Rc4InPlace(bytes.data(), bytes.size(), WideBytes(passPhrase));
  std::memcpy(cipher, bytes.data(), bytes.size());
  length = bytes.size();
  return true;
}

bool CCryptString::EncryptBytesA(const CString& text, std::uint8_t* cipher, std::size_t& length,
                                 const CString& passPhrase) {
  std::vector<std::uint8_t> bytes = NarrowBytes(text);
  if (!m_ready || cipher == nullptr || length < bytes.size()) return false;
  Rc4InPlace(bytes.data(), bytes.size(), NarrowBytes(passPhrase));
  std::memcpy(cipher, bytes.data(), bytes.size());
  length = bytes.size();
  return true;
}

bool CCryptString::DecryptBytesW(const std::uint8_t* cipher, std::size_t count, CStringW& result,
                                 const CStringW& passPhrase) {
  result.clear();
  if (!m_ready || (cipher == nullptr && count > 0)) return false;
  // Room for a last half unit and a terminating zero unit.
  std::vector<std::uint8_t> plain(2 * count + 2, 0);
  if (count > 0) std::memcpy(plain.data(), cipher, count);
  Rc4InPlace(plain.data(), count, WideBytes(passPhrase));
  // Stops at the first zero unit, so text after an embedded zero is not returned. With three
  // cipher bytes the third is paired with a zero from the padding.
  for (std::size_t i = 0; i + 1 < plain.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(plain[i] | (plain[i + 1] << 8));
    if (unit == 0) break;
    result += unit;
  }
  return true;
}

bool CCryptString::DecryptBytesA(const std::uint8_t* cipher, std::size_t count, CString& result,
                                 const CString& passPhrase) {
  result.clear();
  if (!m_ready || (cipher == nullptr && count > 0)) return false;
  std::vector<std::uint8_t> plain(2 * count + 2, 0);
  if (count > 0) std::memcpy(plain.data(), cipher, count);
  Rc4InPlace(plain.data(), count, NarrowBytes(passPhrase));
  // The zeros after the deciphered bytes end the text for this assignment.
  result = reinterpret_cast<const char*>(plain.data());
  return true;
}

bool CCryptString::EncryptTextBytesA(const char* text, std::uint8_t* cipher,
                                     const CString& passPhrase) {
  if (text == nullptr) return false;
  // No room is passed in: `cipher` must hold at least strlen(text) bytes, and no terminating zero
  // is written to it.
  std::size_t length = std::strlen(text);
  return EncryptBytesA(text, cipher, length, passPhrase);
}

bool CCryptString::DecryptTextBytesA(const char* cipher, CString& result,
                                     const CString& passPhrase) {
  result.clear();
  if (cipher == nullptr) return false;
  return DecryptBytesA(reinterpret_cast<const std::uint8_t*>(cipher), std::strlen(cipher), result,
                       passPhrase);
}

bool CCryptString::EncryptText(const CStringW& text, CStringW& result, const CStringW& passPhrase) {
  result.clear();
  if (!m_ready) return false;
  if (text.empty()) return true;
  std::vector<std::uint8_t> cipher(2 * text.size() + 4);
  std::size_t length = cipher.size();
  if (!EncryptBytesW(text, cipher.data(), length, passPhrase)) return false;
  CString encoded;
  // Options 0 mean padding and line breaks: 29 units are 58 bytes and give 82 characters, CR LF
  // included. DecryptText passes over the breaks.
  Base64Encode(cipher.data(), length, encoded, 0);
  result = qs::platform::Utf8ToUtf16(encoded);
  return true;
}

bool CCryptString::DecryptText(const CStringW& text, CStringW& result, const CStringW& passPhrase) {
  result.clear();
  if (!m_ready) return false;
  if (text.empty()) return true;
  CByteArray cipher;
  Base64Decode(qs::platform::Utf16ToUtf8(text), cipher);
  // True does not prove the pass phrase right: a wrong one simply gives other text.
  return DecryptBytesW(cipher.data(), cipher.size(), result, passPhrase);
}

bool CCryptString::EncryptTextA(const CString& text, CString& result, const CString& passPhrase) {
  result.clear();
  if (!m_ready) return false;
  if (text.empty()) return true;
  std::vector<std::uint8_t> cipher(2 * text.size() + 2);
  std::size_t length = cipher.size();
  if (!EncryptBytesA(text, cipher.data(), length, passPhrase)) return false;
  Base64Encode(cipher.data(), length, result, 0);
  return true;
}

bool CCryptString::DecryptTextA(const CString& text, CString& result, const CString& passPhrase) {
  result.clear();
  if (!m_ready) return false;
  if (text.empty()) return true;
  CByteArray cipher;
  Base64Decode(text, cipher);
  return DecryptBytesA(cipher.data(), cipher.size(), result, passPhrase);
}

bool CCryptString::SelfTest() {
  const CString configured = GetCryptSelfTestPassPhrase();
  const CString passPhrase = configured.empty() ? RandomPassPhrase() : configured;
  // Every round uses the same pass phrase with a new text. The texts hold only letters and digits,
  // so no zero cuts the deciphered text short.
  for (int i = 0; i < 1000; ++i) {
    CString text, cipher, back;
    MakeRandomText(text, 50);
    if (!EncryptTextA(text, cipher, passPhrase) || !DecryptTextA(cipher, back, passPhrase) ||
        back != text)
      return false;
  }
  return true;
}
