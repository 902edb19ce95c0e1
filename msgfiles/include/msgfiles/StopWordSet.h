#pragma once
// The process-wide set of English stop words that text fingerprints and word-position
// indexes leave out: 122 lower-case words, loaded on first need. Lookups are exact
// (case-sensitive). Shared state of the user-interface thread, without a lock.

#include <common/StringUtils.h>

// The set itself (empty until loaded).
CStringSet& StopWordSet();
// Empties the set and fills it with the built-in words.
void LoadStopWords();
// True when the word is in the set (loading it first when it is empty).
bool IsStopWord(const CStringW& word);
