#pragma once
// A redacting dictionary: a named list of words and phrases, each with the exemption code its
// marks receive, and a set of exclude words that are never marked; its stored form in host
// cabinets, the listing of a dictionary file's dictionaries, and tab-separated text import
// and export.
//
// Stored form (a cabinet): "Name", "Desc" (texts), "IsEncrypted" (boolean), "Entries" (one
// sub-cabinet per word, under "0", "1", ..., holding "word2" and "code2"; older files hold
// "word" and "code" in the host encoding) and "ExcludeWords" (a text map).
//
// Enciphered dictionaries: files of older versions may hold words and codes enciphered with
// RC4 under one pass phrase built into every installation. That is obfuscation, not
// protection: anyone with the program can read them. They still load; the writer stores
// words plainly.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <host/HostCalls.h>
#include <platform/Containers.h>

#include <common/StringUtils.h>
#include <engine/FontStyleFilter.h>
#include <engine/KeywordTree.h>

// The pass phrase of enciphered dictionaries: a setting of the installation (24 lower-case
// letters and digits), with the default every installation has used.
inline constexpr const char* kDefaultDictionaryPassPhrase = "qs7dictionary2phrase0key";
void SetDictionaryPassPhrase(const CString& passPhrase);
CString GetDictionaryPassPhrase();

// One dictionary of a dictionary file.
struct CDictionaryInfo {
  CString Name;
  CString Description;
  CString Key;
  ASCab Cabinet = nullptr;  // owned by the file's cabinet
};

class CRedactingDictionary {
 public:
  using WordList = std::map<CStringW, CStringW>;

  // One occurrence found in a text: its first and last index and the entry's code.
  struct TextMatch {
    int Start = 0;
    int End = 0;
    CStringW Word;  // the text's own characters
    CStringW Code;
  };

  CRedactingDictionary();
  ~CRedactingDictionary();
  CRedactingDictionary(const CRedactingDictionary&) = delete;
  CRedactingDictionary& operator=(const CRedactingDictionary&) = delete;

  // ---- Entries ----
  // Trims word and code, collapses runs of blanks in the word; an empty word is ignored.
  void AddEntry(const CStringW& word, const CStringW& code);
  bool LookupCode(const CStringW& word, CStringW& code) const;
  bool ContainsWord(const CStringW& word) const;
  bool RemoveEntry(const CStringW& word);
  void SetWords(const CStringArrayW& words);
  void SetEntries(const CStringArrayW& words, const CStringArrayW& codes);
  void GetWordsText(CStringW& out) const;
  const WordList& GetWordList() const { return m_words; }
  void RemoveAllEntries() { m_words.clear(); }

  bool IsExcluded(const CStringW& text) const;
  // Exclude words from text lines separated by carriage returns; true when any results.
  bool SetExcludeWords(const CStringW& lines);
  const CStringSetW& GetExcludeWords() const { return m_excludeWords; }

  // ---- Stored form ----
  bool Load(ASConstCab cabinet);
  // Writes the stored form. `encipher` writes the older enciphered form, kept only so such
  // files can be made for tests and exchange; the system always saves plainly.
  bool Save(ASCab cabinet, bool encipher = false) const;
  bool LoadExcludeWords(ASConstCab cabinet);
  bool SaveExcludeWords(ASCab cabinet) const;
  bool CopyFrom(const CRedactingDictionary& other);

  // ---- Text files ----
  // Replaces the word list by the records of a tab-separated file: the word in field 1, the
  // code in field 2. A first line that is a column header ("Word", "Text", ... followed by
  // "Code", ...) is skipped; any other first line is an entry, so an exported file imports
  // whole. False when the file cannot be opened (the list is emptied all the same).
  bool ImportDelimitedFile(const CString& path);
  // Writes every entry as "WORD<tab>CODE" and CR LF, UTF-8 with a byte-order mark, without a
  // header line, as the dictionary editor saves its grid. False when it cannot be written.
  bool ExportDelimitedFile(const CString& path) const;
  // Replaces the word list by the lines of a text file, each with the code.
  bool LoadWordList(const CString& path, const CStringW& code);

  // ---- Searching a text ----
  // Loads the words into the keyword tree (lower-cased unless MatchCase) and builds it.
  void PrepareKeywords();
  void ClearKeywords() { m_tree.Clear(); }
  // Every occurrence in the text, longest first and among equal lengths the one ending first,
  // with the whole-word rule (when WholeWords) and the exclude words applied. PrepareKeywords
  // must have run; the callback returning false stops the search.
  bool FindWordsInText(const CStringW& text,
                       const std::function<bool(const TextMatch&)>& callback) const;

  CString Name;
  CString Description;
  bool UseExcludeWords = false;
  bool MatchCase = false;
  bool WholeWords = true;
  bool CountLineEnds = false;
  CFontStyleFilter WordFontFilter;
  double MinimumOverlapRatio = 1.0;

 private:
  WordList m_words;
  CStringSetW m_excludeWords;
  CKeywordTree m_tree;
};

// Runs of two or more blanks become one blank.
void CollapseBlanks(CStringW& text);

// Dictionary files: the file's cabinet (the caller destroys it), its dictionaries (every
// sub-cabinet, whatever its key), and a copy of the first dictionary whose name equals the
// given one ignoring case (the caller destroys it).
ASCab LoadDictionaryFile(const CString& path);
bool SaveDictionaryFile(ASConstCab cabinet, const CString& path);
bool ListDictionaries(ASConstCab fileCabinet, std::vector<CDictionaryInfo>& list);
CString GetDictionaryName(ASConstCab cabinet);
ASCab FindDictionaryCab(const CString& path, const CString& name);
