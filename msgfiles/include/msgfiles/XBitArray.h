#pragma once
// A fixed-size set of bits addressed by a 16-bit hash of a text: the storage of text
// fingerprints and of the word bits of document signatures.
//
// Bit i lives in byte i / 8, at bit i mod 8 counted from the least significant bit. The
// standard set has 65,536 bits in 8,192 bytes, so every hash has a bit; a set loaded from a
// shorter file or registry value has fewer, and bits at or beyond its size are ignored by
// every operation. A set without a buffer (a failed allocation) does nothing, tests false
// and counts 0.
//
// A set with a persistence target (a file, or a binary value under HKEY_CURRENT_USER) writes
// its bytes there when it is destroyed; failures there are silent. Nothing sets a target
// unless told to.

#include <cstdint>
#include <vector>

#include <platform/Strings.h>

// h = (h × 63 + unit) mod 65,536 over the UTF-16 units, from 0.
std::uint16_t HashText16(const char16_t* text);
std::uint16_t HashChars16(const char16_t* chars, int count);

class CXBitArray {
 public:
  // The standard size: 65,536 bits in 8,192 bytes.
  static constexpr std::uint64_t kStandardBytes = 8192;

  // 65,536 bits, all clear, no persistence target.
  CXBitArray();
  virtual ~CXBitArray();

  CXBitArray(const CXBitArray&) = delete;
  CXBitArray& operator=(const CXBitArray&) = delete;

  std::uint64_t ByteCount() const { return m_bytes.size(); }
  std::uint64_t BitCount() const { return m_bytes.size() * 8; }
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

  static std::uint16_t BitIndexOfString(const char16_t* text) { return HashText16(text); }
  static std::uint16_t BitIndexOfChars(const char16_t* chars, int count) {
    return HashChars16(chars, count);
  }
  void AddString(const char16_t* text);
  void AddChars(const char16_t* chars, int count);
  bool TestString(const char16_t* text) const;
  bool TestChars(const char16_t* chars, int count) const;
  // The bit itself; false beyond the set's size.
  bool TestBit(std::uint64_t index) const;
  void ClearAll();
  // Set bits over the whole buffer.
  int CountSetBits() const;
  // Positions below both sets' sizes that are set in both.
  int CountCommonBits(const CXBitArray& other) const;
  // Over the positions below both sizes: `own` the bits set here, `shared` those of them
  // also set in `other`; the result is shared ÷ own, 0.0 when own is 0.
  double Overlap(const CXBitArray& other, int& own, int& shared) const;

  // ---- Persistence ----
  // A fingerprint side file: false, with the bits unchanged, when no file is at the path.
  // A side file holds exactly the 8,192 bytes of a standard set; one of another size is
  // damaged and refused, as is one that cannot be read: the set then becomes a standard set
  // with every bit clear and no persistence target, and the result is false.
  bool Load(const CString& path);
  // The file's bytes become the set (its size × 8 bits; 1 to 4,294,967,294 bytes). When the
  // file cannot be read, is empty or too large, the set gets the size of `requestedBits`
  // (rounded up to whole bytes, at least one byte), every byte 0xFF with `fill` or else 0,
  // and the result is false.
  bool LoadFromFile(const CString& path, std::uint64_t requestedBits, bool fill);
  // The same with a REG_BINARY value of HKEY_CURRENT_USER\key.
  bool LoadFromRegistry(const CString& key, const CString& valueName, std::uint64_t requestedBits,
                        bool fill);
  // The raw bytes, nothing else, written beside the path and renamed
  // over it; true when they were written completely.
  bool SaveToFile(const CString& path) const;
  // The raw bytes followed by the trailer, written the same way (a fingerprint side file:
  // the bits, then the stamp of the file they are of).
  bool SaveToFile(const CString& path, const std::vector<std::uint8_t>& trailer) const;
  // The set becomes the given bytes (kept as they are; none clears it to the standard size).
  void Assign(const std::uint8_t* bytes, std::size_t count);
  // The bytes as a REG_BINARY value of HKEY_CURRENT_USER\key (the key made when missing).
  bool SaveToRegistry(const CString& key, const CString& valueName) const;

  // Persistence targets (empty: none), written when the set is destroyed.
  void SetPersistenceFile(const CString& path) { m_filePath = path; }
  void SetPersistenceRegistryValue(const CString& key, const CString& valueName) {
    m_registryKey = key;
    m_registryValueName = valueName;
  }

 private:
  void SetBit(std::uint64_t index);
  void Resize(std::uint64_t requestedBits, bool fill);
  void ClearTargets();

  CString m_filePath;
  CString m_registryKey;
  CString m_registryValueName;
  std::vector<std::uint8_t> m_bytes;
};
