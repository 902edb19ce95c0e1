#include <msgfiles/XBitArray.h>

#include <bitset>
#include <cstdio>
#include <fstream>

namespace {

constexpr std::size_t kStandardBytes = 8192;  // 65,536 bits: every 16-bit hash has a bit

}  // namespace

std::uint16_t HashText16(const char16_t* text) {
  std::uint16_t h = 0;
  for (; text != nullptr && *text != u'\0'; ++text) h = static_cast<std::uint16_t>(h * 63 + *text);
  return h;
}

std::uint16_t HashChars16(const char16_t* chars, int count) {
  std::uint16_t h = 0;
  for (int i = 0; chars != nullptr && i < count; ++i)
    h = static_cast<std::uint16_t>(h * 63 + chars[i]);
  return h;
}

CXBitArray::CXBitArray() : m_bytes(kStandardBytes, 0) {}

// A failed write to the persistence target is silent.
CXBitArray::~CXBitArray() {
  if (!m_filePath.empty()) SaveToFile(m_filePath);
}

void CXBitArray::SetBit(std::uint32_t index) {
  if (index / 8 < m_bytes.size())
    m_bytes[index / 8] |= static_cast<std::uint8_t>(1u << (index % 8));
}

bool CXBitArray::GetBit(std::uint32_t index) const {
  return index / 8 < m_bytes.size() && (m_bytes[index / 8] & (1u << (index % 8))) != 0;
}

void CXBitArray::AddString(const char16_t* text) { SetBit(HashText16(text)); }
void CXBitArray::AddChars(const char16_t* chars, int count) { SetBit(HashChars16(chars, count)); }
bool CXBitArray::TestString(const char16_t* text) const { return GetBit(HashText16(text)); }
bool CXBitArray::TestChars(const char16_t* chars, int count) const {
  return GetBit(HashChars16(chars, count));
}

void CXBitArray::ClearAll() {
  for (std::uint8_t& byte : m_bytes) byte = 0;
}

int CXBitArray::CountSetBits() const {
  int count = 0;
  for (std::uint8_t byte : m_bytes) count += static_cast<int>(std::bitset<8>(byte).count());
  return count;
}

bool CXBitArray::SaveToFile(const CString& path) const {
  if (m_bytes.empty() || path.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(m_bytes.data()),
            static_cast<std::streamsize>(m_bytes.size()));
  out.flush();
  return static_cast<bool>(out);
}
