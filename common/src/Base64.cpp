/*
 * Turns bytes into Base64 text and back, and draws random letters and digits. One template does
 * the encoding and hands each character to a callback, so the same pass can count, fill a caller's
 * buffer or grow a string. Decoding gathers six bits per character into 24-bit groups and skips
 * every character outside the alphabet, which covers line ends and padding. The length functions
 * give upper bounds for sizing buffers.
 */
#include <common/Base64.h>

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// MakeRandomText takes a byte modulo 62, the count of characters here, so a change of this set
// must also change the 62 and the 248 there.
constexpr char kRandomAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::size_t kGroupsPerLine = 19;  // 76 characters

// Writes the encoded text through `put`, which receives each character in order.
template <typename Put>
void Encode(const std::uint8_t* bytes, std::size_t count, unsigned options, Put put) {
  const bool breaks = (options & kBase64NoLineBreaks) == 0;
  const std::size_t groups = count / 3;
  const std::size_t lines = groups / kGroupsPerLine;
  std::size_t group = 0;
  // The pass with line == lines takes the groups left over, possibly none. 58 bytes are 19 groups
  // and one byte: a line of 76 characters, CR LF, no further group, then four characters from the
  // tail below.
  for (std::size_t line = 0; line <= lines; ++line) {
    const std::size_t inLine = line < lines ? kGroupsPerLine : groups - kGroupsPerLine * lines;
    for (std::size_t g = 0; g < inLine; ++g, ++group) {
      const std::uint8_t* b = bytes + 3 * group;
      put(kAlphabet[b[0] >> 2]);
      put(kAlphabet[((b[0] & 3) << 4) | (b[1] >> 4)]);
      put(kAlphabet[((b[1] & 0xF) << 2) | (b[2] >> 6)]);
      put(kAlphabet[b[2] & 0x3F]);
    }
    // Every line ends with CR LF except the last one, so full groups that fill a line
    // exactly end with CR LF.
    if (breaks && line < lines) {
      put('\r');
      put('\n');
    }
  }
  const std::size_t rest = count - 3 * groups;
  if (rest > 0) {
    const std::uint8_t* b = bytes + 3 * groups;
    // With a single byte left the missing second byte counts as zero: 0x41 gives the indexes 16
    // and 16, so "QQ==".
    const std::uint8_t b1 = rest == 2 ? b[1] : 0;
    put(kAlphabet[b[0] >> 2]);
    put(kAlphabet[((b[0] & 3) << 4) | (b1 >> 4)]);
    if (rest == 2) put(kAlphabet[(b1 & 0xF) << 2]);
    if ((options & kBase64NoPadding) == 0) {
      put('=');
      if (rest == 1) put('=');
    }
  }
}

std::size_t EncodedSize(const std::uint8_t* bytes, std::size_t count, unsigned options) {
  std::size_t n = 0;
  Encode(bytes, count, options, [&n](char) { ++n; });
  return n;
}

}  // namespace

bool Base64Encode(const void* bytes, std::size_t count, char* out, std::size_t& length,
                  unsigned options) {
  if (bytes == nullptr || out == nullptr) return false;
  const auto* data = static_cast<const std::uint8_t*>(bytes);
  // On entry `length` is the room in `out`, on success the characters written. Counting first
  // means a buffer that is too small stays untouched. No terminating zero is added.
  if (EncodedSize(data, count, options) > length) return false;
  std::size_t n = 0;
  Encode(data, count, options, [&](char c) { out[n++] = c; });
  length = n;
  return true;
}

bool Base64Encode(const void* bytes, std::size_t count, CString& out, unsigned options) {
  out.clear();
  if (bytes == nullptr) return false;
  Encode(static_cast<const std::uint8_t*>(bytes), count, options, [&out](char c) { out += c; });
  return true;
}

bool Base64Decode(const char* text, std::size_t length, std::uint8_t* out, std::size_t& written) {
  if (text == nullptr || out == nullptr) return false;
  written = 0;
  std::uint32_t bits = 0;
  int chars = 0;
  const auto flush = [&] {
    // 4 characters give 3 bytes, 3 give 2, 2 give 1.
    for (int i = 0; i < chars - 1; ++i)
      out[written++] = static_cast<std::uint8_t>(bits >> (16 - 8 * i));
    bits = 0;
    chars = 0;
  };
  for (std::size_t i = 0; i < length; ++i) {
    const int value = Base64CharValue(text[i]);
    if (value < 0) continue;
    // The first character fills the top six of 24 bits. "QQ==" gives 0x410000 with two characters
    // held, from which the flush takes the single byte 0x41.
    bits |= static_cast<std::uint32_t>(value) << (18 - 6 * chars);
    if (++chars == 4) flush();
  }
  flush();
  return true;
}

bool Base64Decode(const CString& text, CByteArray& out) {
  out.assign(Base64DecodedLength(text.size()), 0);
  std::size_t written = 0;
  const bool decoded = Base64Decode(text.data(), text.size(), out.data(), written);
  out.resize(decoded ? written : 0);
  return decoded;
}

// May exceed the real length but does not fall short of it: 57 bytes encode to 78 characters with
// the line break, and this gives 76 + 2 + 2 = 80.
std::size_t Base64EncodedLength(std::size_t count, unsigned options) {
  std::size_t b = 4 * count / 3;
  if ((options & kBase64NoPadding) == 0) b += count % 3;
  const std::size_t c = (b + 3) / 4 * 4;
  if (options & kBase64NoLineBreaks) return c;
  return c + 2 * (b / 76) + 2;
}

// Four characters give at most three bytes, so the text's own length is always room enough.
std::size_t Base64DecodedLength(std::size_t length) { return length; }

int Base64CharValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

void MakeRandomText(CString& result, int length) {
  result.clear();
  // Rejected bytes and short reads leave the text incomplete, so more bytes are drawn until it is
  // full. A length of zero or less gives an empty text.
  while (static_cast<int>(result.size()) < length) {
    std::uint8_t bytes[64];
    const ssize_t n = getrandom(bytes, sizeof bytes, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random source failed");
    }
    for (ssize_t i = 0; i < n && static_cast<int>(result.size()) < length; ++i) {
      // 248 is the largest multiple of 62 in a byte: larger bytes would favour some letters.
      if (bytes[i] < 248) result += kRandomAlphabet[bytes[i] % 62];
    }
  }
}
