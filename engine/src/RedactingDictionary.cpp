#include <engine/RedactingDictionary.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include <unicode/uchar.h>
#include <unicode/uscript.h>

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

// Where a dictionary enciphered from now on keeps the keyed check of its pass phrase.
constexpr const char* kPassPhraseCheckKey = "PassPhraseCheck";

// The writing system of a letter, for the rule that a word's letters come from one: the
// scripts Japanese writes together (Han, Hiragana, Katakana) are one; Common and Inherited
// (digits, punctuation, combining marks of any script) belong to none.
int WritingSystemOf(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED ||
      script == USCRIPT_UNKNOWN)
    return -1;
  if (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA ||
      script == USCRIPT_KATAKANA_OR_HIRAGANA || script == USCRIPT_BOPOMOFO)
    return USCRIPT_HAN;
  return script;
}

// Whether a deciphered word or code has the shape of text a person typed: assigned
// characters only (no private use, no control character but tab and line ends, no format
// character but the joiners, the direction marks and the soft hyphen), a combining mark only
// after a letter, digit or mark, the letters of one writing system (Latin may stand beside
// another), and in a word at least one letter or digit. Every entry is enciphered with the
// same key stream, so under another pass phrase the k-th characters of all entries come out
// shifted by one fixed value: words of Basic Latin letters then read as characters picked
// from a different block of 256 at each position, which these rules refuse.
bool HasWrittenShape(const CStringW& text, bool isWord) {
  std::set<int> systems;
  bool letterOrDigit = false, afterBase = false;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = qs::platform::DecodeUtf16(text, i);
    const int type = u_charType(static_cast<UChar32>(c));
    switch (type) {
      case U_UNASSIGNED:
      case U_PRIVATE_USE_CHAR:
      case U_SURROGATE:
      case U_LINE_SEPARATOR:
      case U_PARAGRAPH_SEPARATOR:
        return false;
      case U_CONTROL_CHAR:
        if (c != u'\t' && c != u'\r' && c != u'\n') return false;
        afterBase = false;
        continue;
      case U_FORMAT_CHAR:
        if (c != 0x00AD && !(c >= 0x200C && c <= 0x200F)) return false;
        continue;
      case U_NON_SPACING_MARK:
      case U_ENCLOSING_MARK:
      case U_COMBINING_SPACING_MARK:
        if (!afterBase) return false;
        continue;
      default:
        break;
    }
    const bool letter = (U_MASK(type) & U_GC_L_MASK) != 0;
    const bool digit = (U_MASK(type) & U_GC_N_MASK) != 0;
    letterOrDigit = letterOrDigit || letter || digit;
    afterBase = letter || digit;
    if (letter) {
      const int system = WritingSystemOf(static_cast<UChar32>(c));
      if (system >= 0) systems.insert(system);
    }
  }
  if (isWord && !text.empty() && !letterOrDigit) return false;
  if (systems.size() > 2) return false;
  return systems.size() < 2 || systems.count(USCRIPT_LATIN) != 0;
}

// Whether the deciphered words and codes of a dictionary that carries no check of its pass
// phrase (the distinct non-empty ones, each of the shape of written text already) show,
// taken together, that the pass phrase was the right one; `why` says why not.
//
// Every entry was enciphered with the same key stream, so under another pass phrase the
// characters at one position of all entries are the written ones changed by one fixed value.
// Where the written characters of that position share a block of 256 (the letters of most
// dictionaries do), the deciphered ones share a block too, but a block drawn at random for
// each position. So, over the positions where two texts or more agree on the block:
//   - blocks that differ from position to position (the most common one holding no more
//     than half of those positions) are another pass phrase's;
//   - one block at all of them is evidence of the right one: a wrong key stream gives the
//     same block at two positions one time in 256, eight bits for each further position.
// Beside that, each block found at a position counts 0.8 bit: a wrong key stream's
// characters of one block have the shape of written text little more than half of the time
// (texts whose written characters lie in other blocks at that position come out in other
// blocks, each tested on its own). Twelve bits are asked (a wrong pass phrase passes about
// one time in four thousand); a dictionary with less enciphered text cannot be told from one
// enciphered under another pass phrase.
bool DecipheredWithCertainty(const std::vector<CStringW>& texts, CString& why) {
  size_t positions = 0, units = 0;
  for (const CStringW& text : texts) {
    positions = std::max(positions, text.size());
    units += text.size();
  }
  std::map<int, size_t> agreedBlocks;  // block -> positions where the texts agree on it
  size_t agreed = 0, blocksFound = 0;
  std::set<int> blocks;
  for (size_t k = 0; k < positions; ++k) {
    blocks.clear();
    size_t holders = 0;
    for (const CStringW& text : texts) {
      if (k >= text.size()) continue;
      blocks.insert(text[k] >> 8);
      ++holders;
    }
    blocksFound += blocks.size();
    if (holders < 2 || blocks.size() != 1) continue;
    ++agreedBlocks[*blocks.begin()];
    ++agreed;
  }
  size_t inMostCommon = 0;
  for (const auto& [block, count] : agreedBlocks) inMostCommon = std::max(inMostCommon, count);
  if (agreed >= 2 && 2 * inMostCommon <= agreed) {
    why =
        "its entries, deciphered under this installation's pass phrase (DictionaryPassPhrase), "
        "agree from entry to entry at each place but change their block of characters from "
        "one place to the next, as text enciphered under another pass phrase does";
    return false;
  }
  // In tenths of a bit.
  const bool oneBlock = agreed >= 2 && inMostCommon == agreed;
  const size_t tenths = 8 * blocksFound + (oneBlock ? 72 * (agreed - 1) : 0);
  if (tenths < 120) {
    why =
        "it is enciphered without a check of its pass phrase (as older versions wrote it), and "
        "its " +
        std::to_string(units) +
        " enciphered characters are too few to tell this installation's pass phrase "
        "(DictionaryPassPhrase) from another: import its words again from a text file";
    return false;
  }
  return true;
}

}  // namespace

void SetDictionaryPassPhrase(const CString& passPhrase) { PassPhrase() = passPhrase; }

CString GetDictionaryPassPhrase() { return PassPhrase(); }

bool DictionaryPassPhraseIsOwn() { return PassPhrase() != kDefaultDictionaryPassPhrase; }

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
    const CStringW passPhrase = Utf8ToUtf16(GetDictionaryPassPhrase());
    const auto unreadable = [&](const CString& why) {
      m_words.clear();
      m_excludeWords.clear();
      problem = why;
      return false;
    };
    // A dictionary enciphered from now on carries a keyed check of its pass phrase, which
    // tells this installation's pass phrase from another with certainty. Older ones carry
    // none: their entries, deciphered, must then have the shape of written text.
    const bool checked = enciphered && ASCabKnown(cabinet, kPassPhraseCheckKey);
    if (checked) {
      CStringW check;
      CabGetText(check, kPassPhraseCheckKey, cabinet, u"");
      bool malformed = false;
      if (!MatchesPassPhraseCheck(check, passPhrase, malformed)) {
        return unreadable(malformed ? CString("it is enciphered, but the check of its pass phrase "
                                              "(PassPhraseCheck) is damaged")
                                    : CString("it is enciphered under another pass phrase than "
                                              "this installation's (DictionaryPassPhrase)"));
      }
    }
    std::set<CStringW> deciphered;  // the distinct words and codes, without a check
    if (IsCabinetAt(cabinet, "Entries")) {
      ASConstCab entries = ASCabGetCab(cabinet, "Entries");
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
        // phrase decipher to noise, which this catches when it holds control characters or
        // broken surrogates.
        if (enciphered &&
            (!DecipherEntryText(code, passPhrase) || !DecipherEntryText(word, passPhrase))) {
          return unreadable("it is marked enciphered (IsEncrypted), but its entry \"" + key +
                            "\" is not text enciphered under the dictionary pass phrase");
        }
        // Without a check of the pass phrase, the entries must read as written text, and
        // (after the last) all of them together must show that the pass phrase is the one.
        if (enciphered && !checked &&
            (!HasWrittenShape(word, true) || !HasWrittenShape(code, false))) {
          return unreadable("it is enciphered, but its entry \"" + key +
                            "\" does not decipher to written text under this installation's "
                            "pass phrase (DictionaryPassPhrase): it was enciphered under "
                            "another one");
        }
        if (enciphered && !checked) {
          if (!word.empty()) deciphered.insert(word);
          if (!code.empty()) deciphered.insert(code);
        }
        if (!word.empty()) AddEntry(word, code);
      }
    }
    CString why;
    if (enciphered && !checked && !m_words.empty() &&
        !DecipheredWithCertainty(std::vector<CStringW>(deciphered.begin(), deciphered.end()),
                                 why)) {
      return unreadable(why);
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
  ASCabRemove(cabinet, kPassPhraseCheckKey);
  if (encipher) CabPutText(kPassPhraseCheckKey, cabinet, MakePassPhraseCheck(passPhrase));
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
  return qs::platform::NormalizedText(qs::platform::UnicodeForm::NFC, text);
}

}  // namespace

void CRedactingDictionary::PrepareKeywords() {
  m_tree.Clear();
  for (const auto& entry : m_words) {
    const CStringW keyword = FoldedForMatching(Composed(entry.first), !MatchCase);
    // An entry that folds to nothing (a lone boundary mark) can match nothing.
    if (keyword.empty()) continue;
    m_tree.AddKeyword(keyword, reinterpret_cast<std::uintptr_t>(&entry));
  }
  m_tree.BuildFailureLinks();
}

bool CRedactingDictionary::FindWordsInText(
    const CStringW& text, const std::function<bool(const TextMatch&)>& callback) const {
  if (!m_tree.IsBuilt()) return false;
  if (text.empty()) return true;
  CFoldedText folded;
  folded.Fold(text, !MatchCase);
  std::vector<CSearchMatch> matches;
  m_tree.Search(folded.Text(), matches);
  SortSearchMatches(matches, false);
  for (const CSearchMatch& match : matches) {
    const auto* entry = reinterpret_cast<const WordList::value_type*>(match.Data);
    const int foldedStart = std::max(0, match.StartPosition());
    const int foldedEnd = match.EndPosition;
    if (WholeWords && (!folded.StartsCharacter(foldedStart) || !folded.EndsCharacter(foldedEnd)))
      continue;
    const int start = folded.SourceFirst(foldedStart);
    const int end = folded.SourceLast(foldedEnd);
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
