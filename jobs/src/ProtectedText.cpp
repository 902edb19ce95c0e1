/*
 * Seals texts with AES-256 in GCM mode under a key kept for each user, and opens them again. The
 * sealed form is a prefix followed by the Base64 of nonce, encrypted bytes and tag, in that order.
 * ProtectText and UnprotectText both take the key from UserKey, which makes it on first use, and
 * both pass the purpose through SetUp. The purpose is covered by the tag but not stored, so a text
 * opens only with the purpose and key it was sealed with.
 */
#include <jobs/ProtectedText.h>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nettle/gcm.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <common/Base64.h>
#include <platform/UserFolders.h>

namespace {

// The prefix is what tells sealed text from plain text. If it changed, texts sealed before would
// be handed back as though they were plain.
constexpr char kPrefix[] = "qsprot1:";
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = GCM_DIGEST_SIZE;

using Key = std::array<std::uint8_t, kKeySize>;

bool RandomBytes(std::uint8_t* out, size_t count) {
  while (count > 0) {
    // getrandom can deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on until the whole buffer is filled.
    const ssize_t got = getrandom(out, count, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

// Reads exactly the key's bytes from a regular file of that size.
bool ReadKeyFile(const std::string& path, Key& key) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<size_t>(info.st_size) == kKeySize;
  size_t done = 0;
  while (ok && done < kKeySize) {
    const ssize_t got = read(fd, key.data() + done, kKeySize - done);
    if (got < 0 && errno == EINTR) continue;
    // A read of 0 bytes means the file ended early, which fails like an error, so a partly filled
    // key is not reported as good.
    if (got <= 0)
      ok = false;
    else
      done += static_cast<size_t>(got);
  }
  close(fd);
  return ok;
}

// The user's key: read from its file, or made and put in place when there is none (written
// beside it first, then linked, so that two processes starting together agree on one key).
bool UserKey(Key& key) {
  const std::string config = qs::platform::UserConfigFolder();
  if (config.empty()) return false;
  const std::string folder = config + "/qsplatform";
  const std::string path = folder + "/protect.key";
  if (ReadKeyFile(path, key)) return true;
  // The results are not checked because the folders usually exist already. If one is really
  // missing, mkostemp below fails.
  mkdir(config.c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  Key made{};
  if (!RandomBytes(made.data(), made.size())) return false;
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  fchmod(fd, 0600);
  // The data must be complete and flushed before the link gives it the final name. The calls stand
  // before "&& written" so that the file is closed even after a failed write.
  bool written = write(fd, made.data(), made.size()) == static_cast<ssize_t>(made.size());
  written = fsync(fd) == 0 && written;
  written = close(fd) == 0 && written;
  if (written) link(temporary.c_str(), path.c_str());  // fails when another made it first
  unlink(temporary.c_str());
  // The key is read back from its final place instead of using the one just made, since another
  // process may have linked its own first.
  return ReadKeyFile(path, key);
}

void SetUp(gcm_aes256_ctx& context, const Key& key, const std::uint8_t* nonce,
           const char* purpose) {
  // The order is fixed: key, nonce, purpose, and only then the message. A null purpose counts as
  // an empty one.
  gcm_aes256_set_key(&context, key.data());
  gcm_aes256_set_iv(&context, kNonceSize, nonce);
  const char* data = purpose != nullptr ? purpose : "";
  gcm_aes256_update(&context, std::strlen(data), reinterpret_cast<const std::uint8_t*>(data));
}

}  // namespace

bool IsProtectedText(const CString& text) { return text.rfind(kPrefix, 0) == 0; }

bool ProtectText(const CString& secret, const char* purpose, CString& out) {
  out.clear();
  // An empty secret stays empty and needs no key; UnprotectText returns it unchanged because it
  // has no prefix.
  if (secret.empty()) return true;
  Key key{};
  if (!UserKey(key)) return false;
  // One buffer holds all three parts. A 5-byte secret takes 12 + 5 + 16 = 33 bytes, which become
  // 44 Base64 characters after the prefix.
  std::vector<std::uint8_t> sealed(kNonceSize + secret.size() + kTagSize);
  // A new nonce for each call, because GCM must not use the same one twice under one key.
  if (!RandomBytes(sealed.data(), kNonceSize)) return false;
  gcm_aes256_ctx context{};
  SetUp(context, key, sealed.data(), purpose);
  gcm_aes256_encrypt(&context, secret.size(), sealed.data() + kNonceSize,
                     reinterpret_cast<const std::uint8_t*>(secret.data()));
  gcm_aes256_digest(&context, kTagSize, sealed.data() + kNonceSize + secret.size());
  key.fill(0);
  CString encoded;
  if (!Base64Encode(sealed.data(), sealed.size(), encoded, kBase64NoLineBreaks)) return false;
  out = kPrefix + encoded;
  return true;
}

bool UnprotectText(const CString& text, const char* purpose, CString& out) {
  out.clear();
  // Text without the prefix comes back as it is and counts as success, so a caller who needs the
  // difference must ask IsProtectedText.
  if (!IsProtectedText(text)) {
    out = text;
    return true;
  }
  CByteArray sealed;
  // sizeof counts the closing zero of the prefix, hence the - 1. The size test keeps the
  // subtraction for length from wrapping around.
  if (!Base64Decode(text.substr(sizeof kPrefix - 1), sealed) ||
      sealed.size() < kNonceSize + kTagSize)
    return false;
  Key key{};
  if (!UserKey(key)) return false;
  const size_t length = sealed.size() - kNonceSize - kTagSize;
  std::string plain(length, '\0');
  gcm_aes256_ctx context{};
  SetUp(context, key, sealed.data(), purpose);
  gcm_aes256_decrypt(&context, length, reinterpret_cast<std::uint8_t*>(plain.data()),
                     sealed.data() + kNonceSize);
  std::array<std::uint8_t, kTagSize> tag{};
  gcm_aes256_digest(&context, kTagSize, tag.data());
  key.fill(0);
  std::uint8_t difference = 0;
  // Gathers the differences of all tag bytes instead of stopping at the first. The plain text
  // reaches out only after they match; otherwise out stays empty.
  for (size_t k = 0; k < kTagSize; ++k) difference |= tag[k] ^ sealed[kNonceSize + length + k];
  if (difference != 0) return false;
  out = std::move(plain);
  return true;
}
