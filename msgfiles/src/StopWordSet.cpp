#include <msgfiles/StopWordSet.h>

#include <common/TextCompare.h>

CStringSet& StopWordSet() {
  static CStringSet set;
  return set;
}

void LoadStopWords() { LoadStopWords(StopWordSet(), true); }

bool IsStopWord(const CStringW& word) {
  CStringSet& set = StopWordSet();
  if (set.empty()) LoadStopWords();
  // Every stop word is ASCII, so a word with another unit is none.
  CString narrow;
  narrow.reserve(word.size());
  for (char16_t unit : word) {
    if (unit >= 0x80) return false;
    narrow.push_back(static_cast<char>(unit));
  }
  return set.find(narrow) != set.end();
}
