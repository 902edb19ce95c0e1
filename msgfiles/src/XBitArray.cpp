/*
 * Keeps a set of hashed texts as a plain bit array: a text is reduced to a 16-bit number and that
 * number's bit is set or tested, so two texts with the same hash cannot be told apart. The same
 * bytes can be counted, compared with another array, and stored in a file or a registry value.
 * Loading replaces the bytes, and a failed read from file or registry leaves a uniformly filled
 * array instead of a partial one. The destructor writes to whichever targets are still set, so
 * ClearTargets decides whether anything is saved at the end.
 */
#include <msgfiles/XBitArray.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>

#include <common/ReplacementFile.h>
#include <platform/Registry.h>

namespace {

// Set bits of 0..15, for the bytes that are not all ones.
constexpr int kNibbleBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

constexpr std::uint64_t kLargestStoredForm = 4294967294ull;

// A single write may take fewer bytes than asked, so the loop advances by what was taken until
// nothing is left. An interrupted call is repeated; a result of zero counts as failure, which
// keeps the loop from spinning.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

// Each step multiplies by 63 and adds the next unit, wrapping at 16 bits: "ab" gives 97 * 63 + 98
// = 6209. A null pointer and an empty text both give 0, so both share bit 0.
std::uint16_t HashText16(const char16_t* text) {
  std::uint16_t h = 0;
  for (; text != nullptr && *text != u'\0'; ++text) h = static_cast<std::uint16_t>(h * 63 + *text);
  return h;
}

// Gives the same value as HashText16 for the same units, so a text added one way is found the
// other way. It goes by count alone, so a zero unit is hashed instead of ending the text.
std::uint16_t HashChars16(const char16_t* chars, int count) {
  std::uint16_t h = 0;
  for (int i = 0; chars != nullptr && i < count; ++i)
    h = static_cast<std::uint16_t>(h * 63 + chars[i]);
  return h;
}

CXBitArray::CXBitArray() : m_bytes(kStandardBytes, 0) {}

// Writes the bits to their targets; failures there are silent.
CXBitArray::~CXBitArray() {
  if (!m_filePath.empty()) SaveToFile(m_filePath);
  if (!m_registryKey.empty() && !m_bytes.empty())
    SaveToRegistry(m_registryKey, m_registryValueName);
}

// Bit 10 lies in byte 1 under mask 4. An index past the end is ignored here and reads as unset in
// TestBit, so a short loaded array needs no check by the caller.
void CXBitArray::SetBit(std::uint64_t index) {
  if (index / 8 < m_bytes.size())
    m_bytes[index / 8] |= static_cast<std::uint8_t>(1u << (index % 8));
}

bool CXBitArray::TestBit(std::uint64_t index) const {
  return index / 8 < m_bytes.size() && (m_bytes[index / 8] & (1u << (index % 8))) != 0;
}

void CXBitArray::AddString(const char16_t* text) { SetBit(HashText16(text)); }
void CXBitArray::AddChars(const char16_t* chars, int count) { SetBit(HashChars16(chars, count)); }
bool CXBitArray::TestString(const char16_t* text) const { return TestBit(HashText16(text)); }
bool CXBitArray::TestChars(const char16_t* chars, int count) const {
  return TestBit(HashChars16(chars, count));
}

void CXBitArray::ClearAll() {
  for (std::uint8_t& byte : m_bytes) byte = 0;
}

// A full byte is counted at once and others by their two halves: 0xB3 has 3 bits in 0xB and 2 in
// 0x3, so 5.
int CXBitArray::CountSetBits() const {
  int count = 0;
  for (std::uint8_t byte : m_bytes)
    count += byte == 0xFF ? 8 : kNibbleBits[byte & 0x0F] + kNibbleBits[byte >> 4];
  return count;
}

int CXBitArray::CountCommonBits(const CXBitArray& other) const {
  // Bits past the shorter array have no counterpart and are left out, which also keeps both byte
  // accesses in range.
  const std::uint64_t limit = std::min(BitCount(), other.BitCount());
  int count = 0;
  for (std::uint64_t byte = 0; byte * 8 < limit; ++byte) {
    const std::uint8_t both = m_bytes[byte] & other.m_bytes[byte];
    if (both == 0) continue;
    for (unsigned bit = 0; bit < 8; ++bit)
      if ((both & (1u << bit)) != 0 && byte * 8 + bit < limit) ++count;
  }
  return count;
}

// The measure is one-sided: with bits 1, 2, 3 here and 2, 3, 9 in other, own is 3, shared is 2 and
// the result 2/3. Swapping the arrays divides by the other's count instead. No own bits within the
// common range give 0, not a division by zero.
double CXBitArray::Overlap(const CXBitArray& other, int& own, int& shared) const {
  own = 0;
  shared = 0;
  const std::uint64_t limit = std::min(BitCount(), other.BitCount());
  for (std::uint64_t byte = 0; byte * 8 < limit; ++byte) {
    if (m_bytes[byte] == 0) continue;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((m_bytes[byte] & (1u << bit)) == 0) continue;
      ++own;
      if ((other.m_bytes[byte] & (1u << bit)) != 0) ++shared;
    }
  }
  return own == 0 ? 0.0 : static_cast<double>(shared) / own;
}

// ---- Persistence ----

void CXBitArray::Resize(std::uint64_t requestedBits, bool fill) {
  // Rounds up to whole bytes, so 9 bits take 2, and never makes an empty array.
  const std::uint64_t bytes = requestedBits == 0 ? 1 : (requestedBits + 7) / 8;
  m_bytes.assign(bytes, fill ? 0xFF : 0x00);
}

void CXBitArray::ClearTargets() {
  m_filePath.clear();
  m_registryKey.clear();
  m_registryValueName.clear();
}

bool CXBitArray::Load(const CString& path) {
  std::error_code error;
  if (path.empty() || !std::filesystem::exists(path, error)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // Only a file of exactly the standard size is accepted. Any other size, or a failed read, drops
  // the targets so that the blank array made below is not written over the stored one at
  // destruction. A path that does not exist has already returned with bits and targets untouched.
  if (!error && size == kStandardBytes && LoadFromFile(path, kStandardBytes * 8 - 1, false))
    return true;
  ClearTargets();
  Resize(kStandardBytes * 8, false);
  return false;
}

bool CXBitArray::LoadFromFile(const CString& path, std::uint64_t requestedBits, bool fill) {
  // Lets go of the old storage before the new size is allocated, so the two are not held together.
  m_bytes.clear();
  m_bytes.shrink_to_fit();
  bool read = false;
  std::error_code error;
  if (!path.empty() && std::filesystem::is_regular_file(path, error)) {
    std::ifstream in(path, std::ios::binary);
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (in && !error && size >= 1 && size <= kLargestStoredForm) {
      m_bytes.resize(size);
      in.read(reinterpret_cast<char*>(m_bytes.data()), static_cast<std::streamsize>(size));
      // The file may shrink between the size query and the read; fewer bytes than expected count
      // as a failure.
      read = static_cast<std::uint64_t>(in.gcount()) == size;
    }
  }
  if (read) return true;
  // The size after a failure depends on how far it got: if nothing was allocated, requestedBits
  // sets it; after a short read the array keeps the file's size and only its contents are replaced
  // by the fill.
  if (m_bytes.empty())
    Resize(requestedBits, fill);
  else
    m_bytes.assign(m_bytes.size(), fill ? 0xFF : 0x00);
  return false;
}

bool CXBitArray::LoadFromRegistry(const CString& key, const CString& valueName,
                                  std::uint64_t requestedBits, bool fill) {
  m_bytes.clear();
  m_bytes.shrink_to_fit();
  bool read = false;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS) {
    DWORD type = 0;
    DWORD size = 0;
    // The first query passes no buffer and only learns the size; the second one fetches the data.
    if (RegQueryValueExA(opened, valueName.c_str(), nullptr, &type, nullptr, &size) ==
            ERROR_SUCCESS &&
        size > 0) {
      m_bytes.resize(size);
      DWORD got = size;
      read = RegQueryValueExA(opened, valueName.c_str(), nullptr, &type, m_bytes.data(), &got) ==
                 ERROR_SUCCESS &&
             got == size;
    }
    RegCloseKey(opened);
  }
  if (read) return true;
  if (m_bytes.empty())
    Resize(requestedBits, fill);
  else
    m_bytes.assign(m_bytes.size(), fill ? 0xFF : 0x00);
  return false;
}

bool CXBitArray::SaveToFile(const CString& path) const { return SaveToFile(path, {}); }

bool CXBitArray::SaveToFile(const CString& path, const std::vector<std::uint8_t>& trailer) const {
  // The size must fit 32 bits, and an array without bytes is not written at all.
  if (m_bytes.empty() || path.empty() || m_bytes.size() > std::numeric_limits<std::uint32_t>::max())
    return false;
  CReplacementFile file;
  if (!file.Open(path, false)) return false;
  if (!WriteAll(file.Fd(), m_bytes.data(), m_bytes.size())) return false;  // discarded
  if (!trailer.empty() && !WriteAll(file.Fd(), trailer.data(), trailer.size())) return false;
  return file.Commit();
}

void CXBitArray::Assign(const std::uint8_t* bytes, std::size_t count) {
  // Without input the array returns to the standard size with no bit set instead of becoming
  // empty.
  if (bytes == nullptr || count == 0) {
    Resize(kStandardBytes * 8, false);
    return;
  }
  m_bytes.assign(bytes, bytes + count);
}

bool CXBitArray::SaveToRegistry(const CString& key, const CString& valueName) const {
  if (m_bytes.empty() || key.empty() || m_bytes.size() > std::numeric_limits<DWORD>::max())
    return false;
  HKEY opened = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened,
                      &disposition) != ERROR_SUCCESS)
    return false;
  const bool written = RegSetValueExA(opened, valueName.c_str(), 0, REG_BINARY, m_bytes.data(),
                                      static_cast<DWORD>(m_bytes.size())) == ERROR_SUCCESS;
  RegCloseKey(opened);
  return written;
}
