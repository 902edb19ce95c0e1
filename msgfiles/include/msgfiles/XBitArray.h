#pragma once
// A fixed-size set of bits addressed by a 16-bit hash of a text: the storage of text
// fingerprints and of the word bits of document signatures. A set with a persistence target
// file writes its bytes there when it is destroyed.

#include <cstdint>
#include <vector>

#include <platform/Strings.h>

// h = (h × 63 + unit) mod 65,536 over the UTF-16 units, from 0.
std::uint16_t HashText16(const char16_t* text);
std::uint16_t HashChars16(const char16_t* chars, int count);

class CXBitArray {
 public:
  // 65,536 bits, all clear, no persistence target.
  CXBitArray();
  virtual ~CXBitArray();

  CXBitArray(const CXBitArray&) = delete;
  CXBitArray& operator=(const CXBitArray&) = delete;

  std::uint64_t ByteCount() const { return m_bytes.size(); }
  std::uint64_t BitCount() const { return m_bytes.size() * 8; }

  static std::uint16_t BitIndexOfString(const char16_t* text) { return HashText16(text); }
  static std::uint16_t BitIndexOfChars(const char16_t* chars, int count) {
    return HashChars16(chars, count);
  }
  // Bits beyond the set's size are ignored.
  void AddString(const char16_t* text);
  void AddChars(const char16_t* chars, int count);
  bool TestString(const char16_t* text) const;
  bool TestChars(const char16_t* chars, int count) const;
  void ClearAll();
  int CountSetBits() const;

  // The raw bytes, nothing else; true when they were written completely.
  bool SaveToFile(const CString& path) const;
  // The file the bytes are written to when the set is destroyed (empty: none).
  void SetPersistenceFile(const CString& path) { m_filePath = path; }

 private:
  void SetBit(std::uint32_t index);
  bool GetBit(std::uint32_t index) const;

  CString m_filePath;
  std::vector<std::uint8_t> m_bytes;
};
