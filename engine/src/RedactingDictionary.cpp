#include <engine/RedactingDictionary.h>

#include <algorithm>
#include <cstdio>

#include <common/Base64.h>
#include <common/CryptString.h>
#include <common/DelimitedTextReader.h>
#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <common/TextFileWrite.h>
#include <engine/WholeWordRule.h>
#include <platform/Unicode.h>
#include <platform/UnicodeModule.h>

namespace {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

CString& PassPhrase() {
  static CString passPhrase = kDefaultDictionaryPassPhrase;
  return passPhrase;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

CStringW Trimmed(const CStringW& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool IsCabinetAt(ASConstCab cab, const char* key) {
  return cab != nullptr && ASCabKnown(cab, key) && ASCabGetType(cab, key) == kASValueCabinet;
}

CString LowerAscii(CString text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A first line that names the columns rather than holding an entry.
bool IsHeaderRecord(const CStringArrayW& fields) {
  if (fields.empty() || fields.size() > 2) return false;
  static const char* const kWordHeaders[] = {"word",           "words", "text", "phrase",
                                             "redacting text", "entry", "term"};
  static const char* const kCodeHeaders[] = {"code", "codes", "exemption code", "exemption"};
  const auto isOneOf = [](const CStringW& field, const auto& names) {
    const CString lowered = LowerAscii(Utf16ToUtf8(Trimmed(field)));
    for (const char* name : names) {
      if (lowered == name) return true;
    }
    return false;
  };
  return isOneOf(fields[0], kWordHeaders) &&
         (fields.size() < 2 || isOneOf(fields[1], kCodeHeaders));
}

// Characters of base-64 text as the cipher writes it: the alphabet, "=" padding at the end,
// and line breaks.
bool IsCipherText(const CStringW& text, size_t& bytes) {
  size_t symbols = 0, padding = 0;
  for (const char16_t c : text) {
    if (c == u'\r' || c == u'\n') continue;
    if (c == u'=') {
      ++padding;
      continue;
    }
    if (padding > 0 || c > 0x7F || Base64CharValue(static_cast<char>(c)) < 0) return false;
    ++symbols;
  }
  if ((symbols + padding) % 4 != 0 || padding > 2) return false;
  bytes = symbols * 6 / 8;
  return true;
}

// Text that a person wrote: whole UTF-16 (no lone surrogate), without control characters
// other than tab and line ends, and without the noncharacters U+FFFE and U+FFFF.
bool IsWrittenText(const CStringW& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (qs::platform::IsSurrogatePairAt(text, i)) {
      ++i;
      continue;
    }
    if (qs::platform::IsSurrogate(c) || c == 0xFFFE || c == 0xFFFF) return false;
    if (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') return false;
  }
  return true;
}

// Deciphers an entry's word or code in place; false when it is not enciphered text: not
// base-64 of whole UTF-16 units, or deciphering to something that is not written text (a
// plain word, or text enciphered under another pass phrase). An empty value stays empty.
bool DecipherEntryText(CStringW& text, const CStringW& passPhrase) {
  if (text.empty()) return true;
  size_t bytes = 0;
  if (!IsCipherText(text, bytes) || bytes == 0 || bytes % 2 != 0) return false;
  CCryptString crypt;
  CStringW plain;
  if (!crypt.DecryptText(text, plain, passPhrase)) return false;
  // A zero unit inside would have cut the text short.
  if (plain.size() != bytes / 2 || !IsWrittenText(plain)) return false;
  text = std::move(plain);
  return true;
}

}  // namespace

void SetDictionaryPassPhrase(const CString& passPhrase) { PassPhrase() = passPhrase; }

CString GetDictionaryPassPhrase() { return PassPhrase(); }

void CollapseBlanks(CStringW& text) {
  for (size_t at = text.find(u"  "); at != CStringW::npos; at = text.find(u"  ", at)) {
    text.erase(at, 1);
  }
}

CRedactingDictionary::CRedactingDictionary() = default;

CRedactingDictionary::~CRedactingDictionary() {
  try {
    EndSearch();
  } catch (...) {
  }
}

void CRedactingDictionary::AddEntry(const CStringW& word, const CStringW& code) {
  // A host text ends at a U+0000: stored, such a word would be cut short there and then mark
  // more than the word added (a text file in UTF-16 without a byte-order mark, read as
  // bytes, would give single letters). A code keeps what storing it keeps.
  if (word.find(u'\0') != CStringW::npos) return;
  CStringW cleaned = Trimmed(word);
  CollapseBlanks(cleaned);
  if (cleaned.empty()) return;
  m_words[cleaned] = Trimmed(code.substr(0, code.find(u'\0')));
}

bool CRedactingDictionary::LookupCode(const CStringW& word, CStringW& code) const {
  const auto found = m_words.find(word);
  if (found == m_words.end()) return false;
  code = found->second;
  return true;
}

bool CRedactingDictionary::ContainsWord(const CStringW& word) const {
  return m_words.count(word) != 0;
}

bool CRedactingDictionary::RemoveEntry(const CStringW& word) { return m_words.erase(word) != 0; }

void CRedactingDictionary::SetWords(const CStringArrayW& words) {
  m_words.clear();
  for (const CStringW& word : words) AddEntry(word, u"");
}

void CRedactingDictionary::SetEntries(const CStringArrayW& words, const CStringArrayW& codes) {
  m_words.clear();
  for (size_t i = 0; i < words.size() && i < codes.size(); ++i) AddEntry(words[i], codes[i]);
}

void CRedactingDictionary::GetWordsText(CStringW& out) const {
  out.clear();
  for (const auto& entry : m_words) out += entry.first + u"\r\n";
}

bool CRedactingDictionary::IsExcluded(const CStringW& text) const {
  return UseExcludeWords && m_excludeWords.count(text) != 0;
}

bool CRedactingDictionary::SetExcludeWords(const CStringW& lines) {
  SplitToSet(lines, m_excludeWords, '\r', true);
  m_excludeWords.erase(CStringW());
  return !m_excludeWords.empty();
}

bool CRedactingDictionary::Load(ASConstCab cabinet) {
  CString problem;
  return Load(cabinet, problem);
}

bool CRedactingDictionary::Load(ASConstCab cabinet, CString& problem) {
  problem.clear();
  if (cabinet == nullptr) return false;
  m_words.clear();
  try {
    CabGetString(Name, "Name", cabinet, "New");
    CabGetString(Description, "Desc", cabinet, "New Redacting Dictionary");
    const bool enciphered = ASCabGetBool(cabinet, "IsEncrypted", false);
    if (IsCabinetAt(cabinet, "Entries")) {
      ASConstCab entries = ASCabGetCab(cabinet, "Entries");
      const CStringW passPhrase = Utf8ToUtf16(GetDictionaryPassPhrase());
      size_t read = 0;
      for (const CString& key : CabCabinetKeys(entries)) {
        if (++read % 4096 == 0) RaiseIfCancelled();
        ASConstCab entry = ASCabGetCab(entries, key.c_str());
        CStringW word, code;
        if (ASCabKnown(entry, "word2")) {
          CabGetText(word, "word2", entry, u"");
          CabGetText(code, "code2", entry, u"");
        } else {
          CString narrow;
          word = Utf8ToUtf16(CabGetString(narrow, "word", entry, ""));
          code = Utf8ToUtf16(CabGetString(narrow, "code", entry, ""));
        }
        // A dictionary marked enciphered whose entries are not would load as words nobody
        // wrote (or as none): it cannot be read. Entries enciphered under another pass
        // phrase decipher to noise, which this mostly catches as well.
        if (enciphered &&
            (!DecipherEntryText(code, passPhrase) || !DecipherEntryText(word, passPhrase))) {
          m_words.clear();
          m_excludeWords.clear();
          problem = "it is marked enciphered (IsEncrypted), but its entry \"" + key +
                    "\" is not text enciphered under the dictionary pass phrase";
          return false;
        }
        if (!word.empty()) AddEntry(word, code);
      }
    }
    LoadExcludeWords(cabinet);
  } catch (const HostError& error) {
    RethrowIfFatal(error);
    m_words.clear();
    m_excludeWords.clear();
    problem = HostErrorText(error);
    return false;
  }
  return true;
}

bool CRedactingDictionary::Save(ASCab cabinet, bool encipher) const {
  if (cabinet == nullptr) return false;
  CabinetOwner entries(ASCabNew());
  CCryptString crypt;
  const CStringW passPhrase = Utf8ToUtf16(GetDictionaryPassPhrase());
  int counter = 0;
  try {
    for (const auto& [stored, storedCode] : m_words) {
      CStringW word = stored, code = storedCode;
      if (encipher) {
        crypt.EncryptText(stored, word, passPhrase);
        crypt.EncryptText(storedCode, code, passPhrase);
      }
      if (!word.empty()) {
        CabinetOwner entry(ASCabNew());
        CabPutText("word2", entry.get(), word);
        CabPutText("code2", entry.get(), code);
        ASCabPutCab(entries.get(), std::to_string(counter).c_str(), entry.release());
      }
      ++counter;
    }
  } catch (const HostError& error) {
    RethrowIfFatal(error);  // what was written so far is stored all the same
  }
  ASCabRemove(cabinet, "Entries");
  ASCabPutCab(cabinet, "Entries", entries.release());
  CabPutString("Name", cabinet, Name.c_str());
  CabPutString("Desc", cabinet, Description.c_str());
  ASCabPutBool(cabinet, "IsEncrypted", encipher);
  SaveExcludeWords(cabinet);
  return true;
}

bool CRedactingDictionary::LoadExcludeWords(ASConstCab cabinet) {
  m_excludeWords.clear();
  if (cabinet == nullptr) return false;
  CMapStringToStringW map;
  const bool ok = CabGetTextMap("ExcludeWords", cabinet, map);
  for (const auto& entry : map) m_excludeWords.emplace(entry.first, CStringW());
  return ok;
}

bool CRedactingDictionary::SaveExcludeWords(ASCab cabinet) const {
  if (cabinet == nullptr) return false;
  return CabPutTextMap("ExcludeWords", cabinet, m_excludeWords);
}

bool CRedactingDictionary::CopyFrom(const CRedactingDictionary& other) {
  CabinetOwner cab(ASCabNew());
  other.Save(cab.get(), false);
  return Load(cab.get());
}

bool CRedactingDictionary::ImportDelimitedFile(const CString& path) {
  m_words.clear();
  if (path.empty()) return false;
  CDelimitedTextReader reader;
  if (!reader.OpenA(path, u'\t')) return false;
  CStringArrayW fields;
  reader.GetHeader(fields);
  if (!IsHeaderRecord(fields)) reader.Rewind();
  while (reader.ReadRecord(fields)) {
    if (fields.empty()) continue;
    AddEntry(fields[0], fields.size() >= 2 ? fields[1] : CStringW());
  }
  reader.Close();
  return true;
}

bool CRedactingDictionary::ExportDelimitedFile(const CString& path) const {
  try {
    CTextFileWrite file;
    if (!file.Open(path, CTextFileBase::kEncodingUtf8, false)) return false;
    for (const auto& [word, code] : m_words) file.WriteLineW(word + u"\t" + code);
    file.Close();
    return true;
  } catch (const CTextFileException&) {
    return false;
  }
}

bool CRedactingDictionary::LoadWordList(const CString& path, const CStringW& code) {
  m_words.clear();
  if (path.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) AddEntry(Utf8ToUtf16(buffer), code);
  std::fclose(file);
  return true;
}

namespace {

// The text composed (NFC), as the host's word finder gives page text: an entry typed or
// stored with decomposed letters ("Zoe" and a combining dieresis) finds the composed "Zoë".
// Through the platform's Unicode module, loaded once for the process; the text as it is
// when the module cannot be loaded.
CStringW Composed(const CStringW& text) {
  if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < u'\u0300'; })) return text;
  std::string error;
  const qs::platform::UnicodeTable* unicode = qs::platform::LoadUnicodeModule(error);
  if (unicode == nullptr) return text;
  CStringW out(text.size() + 8, u'\0');
  std::int32_t status = 0;
  std::int32_t n = unicode->normalize(qs::platform::UnicodeForm::NFC, text.data(),
                                      static_cast<std::int32_t>(text.size()), out.data(),
                                      static_cast<std::int32_t>(out.size()), &status);
  if (status == qs::platform::kUnicodeBufferOverflow) {
    out.assign(static_cast<size_t>(n), u'\0');
    status = 0;
    n = unicode->normalize(qs::platform::UnicodeForm::NFC, text.data(),
                           static_cast<std::int32_t>(text.size()), out.data(),
                           static_cast<std::int32_t>(out.size()), &status);
  }
  if (qs::platform::UnicodeFailed(status)) return text;
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

void CRedactingDictionary::PrepareKeywords() {
  m_tree.Clear();
  for (const auto& entry : m_words) {
    CStringW keyword = Composed(entry.first);
    if (!MatchCase) LowerCaseKeepingIndexes(keyword);
    m_tree.AddKeyword(keyword, reinterpret_cast<std::uintptr_t>(&entry));
  }
  m_tree.BuildFailureLinks();
}

bool CRedactingDictionary::FindWordsInText(
    const CStringW& text, const std::function<bool(const TextMatch&)>& callback) const {
  if (!m_tree.IsBuilt()) return false;
  if (text.empty()) return true;
  CStringW folded = text;
  if (!MatchCase) LowerCaseKeepingIndexes(folded);
  std::vector<CSearchMatch> matches;
  m_tree.Search(folded, matches);
  SortSearchMatches(matches, false);
  for (const CSearchMatch& match : matches) {
    const auto* entry = reinterpret_cast<const WordList::value_type*>(match.Data);
    const int start = std::max(0, match.StartPosition());
    const int end = match.EndPosition;
    if (WholeWords && !IsWholeWordOccurrence(text, start, end)) continue;
    TextMatch found{start, end,
                    text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start + 1)),
                    entry->second};
    if (IsExcluded(found.Word)) continue;
    if (!callback(found)) break;
  }
  return true;
}

ASCab LoadDictionaryFile(const CString& path) { return CabLoadFromFileA(path.c_str()); }

bool SaveDictionaryFile(ASConstCab cabinet, const CString& path) {
  return CabSaveToFileA(path.c_str(), cabinet);
}

bool ListDictionaries(ASConstCab fileCabinet, std::vector<CDictionaryInfo>& list) {
  list.clear();
  if (fileCabinet == nullptr) return false;
  for (const CString& key : CabCabinetKeys(fileCabinet)) {
    CDictionaryInfo info;
    info.Key = key;
    info.Cabinet = ASCabGetCab(fileCabinet, key.c_str());
    CabGetString(info.Name, "Name", info.Cabinet, "New");
    CabGetString(info.Description, "Desc", info.Cabinet, "New Redacting Dictionary");
    list.push_back(info);
  }
  return true;
}

CString GetDictionaryName(ASConstCab cabinet) {
  CString name;
  if (cabinet != nullptr) CabGetString(name, "Name", cabinet, "");
  return name;
}

ASCab FindDictionaryCab(const CString& path, const CString& name) {
  CabinetOwner file(LoadDictionaryFile(path));
  if (!file) return nullptr;
  std::vector<CDictionaryInfo> list;
  ListDictionaries(file.get(), list);
  CStringW wanted = Utf8ToUtf16(name);
  MakeLowerInvariant(wanted);
  for (const CDictionaryInfo& info : list) {
    CStringW candidate = Utf8ToUtf16(info.Name);
    MakeLowerInvariant(candidate);
    if (candidate == wanted) return ASCabDup(info.Cabinet);
  }
  return nullptr;
}
