/*
 * Maps each word to the positions it was added at, after trimming blanks and refusing stop words,
 * and keeps a running sum of the accepted lengths.
 */
#include <msgfiles/WordPositionIndex.h>

#include <msgfiles/StopWordSet.h>

namespace {

bool IsTrimmedSpace(char16_t unit) { return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20; }

}  // namespace

CWordPositionIndex::CWordPositionIndex(std::uint32_t hashSize) : m_hashSize(hashSize) {}

bool CWordPositionIndex::AddWord(const CStringW& word, std::uint32_t position) {
  size_t start = 0;
  size_t end = word.size();
  while (start < end && IsTrimmedSpace(word[start])) ++start;
  while (end > start && IsTrimmedSpace(word[end - 1])) --end;
  const CStringW trimmed = word.substr(start, end - start);
  // The stop-word test sees the trimmed form, so surrounding blanks cannot hide a stop word.
  if (trimmed.empty() || IsStopWord(trimmed)) return false;
  m_positions[trimmed].push_back(position);
  m_totalLength += trimmed.size();
  return true;
}

const CDWordArray* CWordPositionIndex::Lookup(const CStringW& word) const {
  const auto found = m_positions.find(word);
  // The pointer refers into the map, so RemoveAll and InitHashTable leave it dangling.
  return found == m_positions.end() ? nullptr : &found->second;
}

void CWordPositionIndex::InitHashTable(std::uint32_t hashSize) {
  RemoveAll();
  m_hashSize = hashSize;
}

void CWordPositionIndex::RemoveAll() {
  m_positions.clear();
  m_totalLength = 0;
}
