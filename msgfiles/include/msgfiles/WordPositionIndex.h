#pragma once
// Where each word of a text stands: word → the positions it was added at, in order, with the
// total length of the words added. Stop words and blank words are left out.

#include <cstdint>
#include <map>

#include <platform/Containers.h>

class CWordPositionIndex {
 public:
  static constexpr std::uint32_t kDefaultHashSize = 20480;

  explicit CWordPositionIndex(std::uint32_t hashSize = kDefaultHashSize);

  // Trims white space at both ends; a word left that is not empty and not a stop word gets
  // the position appended, and its length counts into the total. True when added.
  bool AddWord(const CStringW& word, std::uint32_t position);
  // The word's positions; null when it has none.
  const CDWordArray* Lookup(const CStringW& word) const;
  bool Contains(const CStringW& word) const { return Lookup(word) != nullptr; }
  // Prepares for about `hashSize` words; the entries are removed.
  void InitHashTable(std::uint32_t hashSize);
  void RemoveAll();

  std::size_t WordCount() const { return m_positions.size(); }
  std::uint64_t TotalLength() const { return m_totalLength; }

 private:
  std::map<CStringW, CDWordArray> m_positions;
  std::uint32_t m_hashSize;
  std::uint64_t m_totalLength = 0;
};
