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
// RC4 under one pass phrase, by default the same in every installation (an installation may
// set its own). That is obfuscation, not protection: anyone with the program and the setting
// can read them. They still load; the writers of the system store words plainly. A
// dictionary enciphered from now on (Save with `encipher`, for tests and exchange) also
// holds "PassPhraseCheck", a keyed check of its pass phrase (MakePassPhraseCheck), which
// older readers pass over. Entries that cannot be deciphered with certainty under the
// installation's pass phrase make the dictionary unreadable, with the reason: a check that
// does not match; without a check (older files), entries that do not decipher to written
// text, or too little enciphered text to tell (see Load).

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <host/HostCalls.h>
#include <platform/Containers.h>

#include <common/RegularExpression.h>
#include <common/StringUtils.h>
#include <docmodel/AcrobatPage.h>
#include <engine/FoldedText.h>
#include <engine/FontStyleFilter.h>
#include <engine/KeywordTree.h>
#include <engine/LocationFilter.h>
#include <engine/PageTextMatch.h>
#include <engine/RunningTextLines.h>

// The pass phrase of enciphered dictionaries: a setting of the installation (24 lower-case
// letters and digits), with the default every installation has used.
inline constexpr const char* kDefaultDictionaryPassPhrase = "qs7dictionary2phrase0key";
void SetDictionaryPassPhrase(const CString& passPhrase);
CString GetDictionaryPassPhrase();
// Whether the installation set a pass phrase of its own (not the default).
bool DictionaryPassPhraseIsOwn();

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
  // Trims word and code, collapses runs of blanks in the word; an empty word is ignored, and
  // so is a word holding a U+0000 (no host text can hold one, so it could not be stored); a
  // code is taken up to its first U+0000, as it would be stored.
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
  // False for no cabinet, and for a stored form that cannot be read: an enciphered
  // dictionary whose entries cannot be deciphered with certainty under the installation's
  // pass phrase (its PassPhraseCheck does not match it; without one, an entry that does not
  // decipher to text of the shape a person writes, entries that together read as another
  // pass phrase's key stream, or too little enciphered text to tell one from the other), or
  // a malformed list (a count larger than what it holds). Then the word list and the
  // exclude words are left empty and `problem` says what is wrong (never the pass phrase).
  bool Load(ASConstCab cabinet, CString& problem);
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
  // whole. A record whose word holds a U+0000 is left out (AddEntry). False when the file
  // cannot be opened (the list is emptied all the same).
  bool ImportDelimitedFile(const CString& path);
  // Writes every entry as "WORD<tab>CODE" and CR LF, UTF-8 with a byte-order mark, without a
  // header line, as the dictionary editor saves its grid. False when it cannot be written.
  bool ExportDelimitedFile(const CString& path) const;
  // Replaces the word list by the lines of a text file, each with the code.
  bool LoadWordList(const CString& path, const CStringW& code);

  // ---- Searching a text ----
  // Loads the words into the keyword tree, composed and folded as the searched text is
  // (CFoldedText; case too unless MatchCase), and builds it.
  void PrepareKeywords();
  void ClearKeywords() { m_tree.Clear(); }
  // Every occurrence in the text, longest first and among equal lengths the one ending first,
  // with the whole-word rule (when WholeWords) and the exclude words applied. PrepareKeywords
  // must have run; the callback returning false stops the search.
  bool FindWordsInText(const CStringW& text,
                       const std::function<bool(const TextMatch&)>& callback) const;

  // ---- Searching a document's pages ----
  // A document search runs from BeginSearch to EndSearch. Each page's text is assembled
  // from the host word finder's words (in the finder's order), with an index entry for
  // every UTF-16 unit naming the word and character position it came from: a word's
  // characters in the positions the font filter takes, then a blank when one follows the
  // word, and at the end of a line a line feed (CountLineEnds) or a blank (unless one was
  // just added). A match is turned back into one host quadrilateral per kept character.
  //
  // Where a raised or lowered mark touches a word (a footnote mark after a value), the page
  // text holds a boundary between them (kSearchBoundary, an inserted unit that stands for no
  // character of the page): between a word that ends with neither a blank nor a line end
  // and the word that continues it on another baseline (the word finder splits such a mark
  // off by its baseline), and between a superscript or subscript character and a letter or
  // digit beside it. No pattern takes it for a word character, so "SSN 579-26-3381" and a
  // footnote mark after it match as a whole number, and the mark, which no match covers,
  // stays. The matched texts handed to callbacks and the exported page text leave it out,
  // so they read "Brandt3" as the page shows it. A leader (three or more dots, dashes or
  // underscores in a run, WholeWordRule.h) gets the same boundary wherever a character
  // touches it, on either side: "Social Security No.......529-38-1047" holds the SSN as a
  // number of its own, and "Signed for____Horatio Quennell" the name as a whole word.
  //
  // With CountLineEnds and JoinWrappedLines, a line end inside a block of running text (the
  // next line goes on with the same paragraph or column, CRunningTextLines) is a blank, not
  // a line feed, so that a value wrapped at a blank is read whole; its match then covers
  // characters of both lines.
  //
  // Failures: the searches answer false when no document search is running or the
  // callback is none, and false when the host raised while reading the page (after
  // releasing it). Running out of memory, cancelling, and a pattern search that the
  // expression engine gave up on (its match or depth limit) raise instead: an unfinished
  // search is never taken for one that found nothing.

  // Ends any running search; false without a document. Creates the document's word finder
  // (Unicode text, the given ordering flags) and loads the words into the keyword tree.
  bool BeginSearch(PDDoc document, unsigned short wordFinderFlags);
  // As BeginSearch, through the word finder of another running search of the document
  // (GetWordFinder), which stays that search's: a page both read is read once. Ends this
  // search before that one ends. False without a document or a word finder.
  bool BeginSearchThrough(PDDoc document, PDWordFinder wordFinder);
  // Destroys the word finder (a borrowed one stays), forgets the document and the client
  // data, clears the keyword tree; always true.
  bool EndSearch();
  bool IsSearching() const { return m_searchDoc != nullptr; }
  PDDoc GetSearchDocument() const { return m_searchDoc; }
  PDWordFinder GetWordFinder() const { return m_wordFinder; }

  // Assembles a page's text and keeps the page and its word list until ReleasePageWords,
  // for the searches that work on a ready page; false without a running search or when
  // the host raised (what was assembled stays).
  bool AcquirePageWords(int page);
  // Empties the page text, releases the word list and the page; true.
  bool ReleasePageWords(int page);
  void ClearPageText();
  const CStringW& GetPageText() const { return m_pageText; }
  const std::vector<CWordCharIndex>& GetCharIndex() const { return m_charIndex; }
  CAcrobatPage& GetSearchPage() { return m_page; }
  // Appends one word to the page text (the assembly's step for each word).
  void AppendWordToPageText(PDWordFinder wordFinder, PDWord word);

  // The match record of page-text characters first..last: a character with a
  // quadrilateral is kept when the area filter accepts it; one the host gives no
  // quadrilateral is kept without one; an inserted blank or line feed only right after a
  // kept character. True when a character was kept and the kept text is not an exclude
  // word. An index outside the page text raises std::invalid_argument.
  bool BuildPageTextMatch(int first, int last, const CLocationFilterArray& areas,
                          CPageTextMatch& match) const;
  // The area test of one character: the areas are tried in order; an inside area that
  // covers it accepts at once, an outside area that covers it rejects at once; otherwise
  // the last area tried decides. `areaIndex` is the accepting area's index.
  bool PassesAreaFilter(const ASFixedQuad& quad, const CLocationFilterArray& areas,
                        int& areaIndex) const;

  // Every dictionary word and phrase on the page (0-based), longest first and among equal
  // lengths the one ending first, each with its entry's code. Phrases and words inside
  // them are all reported. The page text and the words are compared folded (CFoldedText:
  // compatibility forms, apostrophes and dashes, case unless MatchCase), and each match is
  // placed on the page's own characters, whole characters only.
  bool FindWordsOnPage(int page, PageMatchCallback callback, void* clientData);
  // The code of the entry a keyword's data refers to; false for none.
  bool GetEntryCode(std::uintptr_t entryReference, CStringW& code) const;

  // Pattern searches: successive matches of the expression over the page text, each search
  // going on at the end of the last match. Only matches that hold text are reported; where
  // the expression matches the empty string the search moves on by one character (a
  // surrogate pair is one) and goes on. The code is passed to the callback unchanged.
  bool FindPatternOnPage(const CRegularExpression& regex, const CStringW& code, int page,
                         PageMatchCallback callback, void* clientData);
  bool FindPatternInAreas(const CRegularExpression& regex, const CStringW& code, int page,
                          PageMatchCallback callback, const CLocationFilterArray& areas,
                          void* clientData);
  // With pageReady the page assembled by AcquirePageWords is searched (and kept);
  // otherwise the page is acquired and released here.
  bool SearchPattern(bool pageReady, const CRegularExpression& regex, const CStringW& code,
                     int page, PageMatchCallback callback, const CLocationFilterArray& areas,
                     void* clientData);
  // The matches of `regex` inside each region that `regionRegex` matches; without a
  // compiled region expression, SearchPattern.
  bool SearchPatternInRegions(bool pageReady, const CRegularExpression& regex,
                              const CRegularExpression& regionRegex, const CStringW& code, int page,
                              PageMatchCallback callback, const CLocationFilterArray& areas,
                              void* clientData);
  // On the page assembled by AcquirePageWords (the page number is not used): each match
  // split into runs (SplitMatchRuns), one callback per run with the run's first and count
  // and the whole match's characters and quadrilaterals, and an empty code. Exclude words
  // do not apply. True at once for an empty page text.
  bool FindRegexMatchesOnPage(const CRegularExpression& regex, int page, PageMatchCallback callback,
                              const CLocationFilterArray& areas, void* clientData);
  // The same, with the texts of the listed named groups of each match.
  bool FindNamedGroupMatchesOnPage(const CRegularExpression& regex, int page,
                                   PageMatchGroupsCallback callback,
                                   const CLocationFilterArray& areas,
                                   const CStringArrayW& groupNames, void* clientData);
  // Acquires and releases the page itself; for each match, the words it touches.
  bool FindPatternWordsOnPage(const CRegularExpression& regex, void* userArg, int page,
                              PageWordsCallback callback, void* clientData);

  // Writes the current page text to a new UTF-8 file with a byte-order mark.
  bool ExportPageText(const CString& path) const;

  CString Name;
  CString Description;
  bool UseExcludeWords = false;
  bool MatchCase = false;
  bool WholeWords = true;
  bool CountLineEnds = false;
  // With CountLineEnds: a line end whose next line continues the same block of running text
  // reads as a blank (the pattern markup's reading).
  bool JoinWrappedLines = false;
  CFontStyleFilter WordFontFilter;
  double MinimumOverlapRatio = 1.0;
  // Why the last page search or assembly answered false: the host's reason; empty after one
  // that answered true.
  CString PageProblem;

 private:
  // The page searches' common steps: assembling a page, and the loops over one page.
  bool AssemblePage(int page);
  void ReleasePage();
  bool RunPatternLoop(bool pageReady, int page, const std::function<void()>& loop);
  void AppendBoundary();
  // The assembly's last step, once every word is in: wrapped line ends joined, and the
  // boundaries around leaders put in.
  void FinishPageText();
  void ReportRuns(const CRegularExpression& regex, const CLocationFilterArray& areas,
                  const std::function<void(const CPageTextMatch&, int from)>& report);

  WordList m_words;
  CStringSetW m_excludeWords;
  CKeywordTree m_tree;

  // The running document search.
  PDDoc m_searchDoc = nullptr;
  PDWordFinder m_wordFinder = nullptr;
  bool m_wordFinderBorrowed = false;  // another search's (BeginSearchThrough)
  CAcrobatPage m_page;
  int m_wordListPage = -1;  // the page whose word list is held, -1 for none
  CStringW m_pageText;
  std::vector<CWordCharIndex> m_charIndex;
  // The last word appended ended with neither a blank nor a line end: the next continues it.
  bool m_wordContinues = false;
  // The lines of the page being assembled (JoinWrappedLines), and the finishing step's
  // places and buffers, kept from page to page.
  CRunningTextLines m_runningLines;
  size_t m_lineTextStart = 0;  // where the line being assembled starts in the page text
  std::vector<size_t> m_joinedLineEnds;
  std::vector<size_t> m_boundaryPlaces;
  CStringW m_finishedText;
  std::vector<CWordCharIndex> m_finishedIndex;
  // One word's host text, text and character flags as the assembly reads them, kept from
  // word to word (the host text is made on first use and destroyed by EndSearch).
  ASText m_wordHostText = nullptr;
  CStringW m_wordText;
  std::vector<PDWordCharFlags> m_wordFlags;
  // The page text as the dictionary search compares it.
  CFoldedText m_foldedPage;
  void* m_clientData = nullptr;
};

// The host word callback of the page-text assembly: appends the word to the dictionary
// given as client data (when there is one); always true.
ASBool OnPageWord(PDWordFinder wordFinder, PDWord word, ASInt32 page, void* clientData);

// The text of one word as the assembly adds it, without the index or the font filter: its
// Unicode text (or, with useByteText, when the word's attributes have bit 0x40 or 0x80, its
// byte text), then the blank and line-end rules.
void GetWordText(PDWord word, CStringW& out, bool countLineEnds, bool useByteText);

// Raises the host error of a page search that answered false: its words could not be read,
// with the host's reason (the dictionary's PageProblem) when there is one.
[[noreturn]] void RaiseUnreadWords(const CRedactingDictionary& dictionary);

// Folds the case of text unit for unit (lower case, then Unicode's simple case folding):
// every UTF-16 unit maps to one unit (a surrogate pair to a pair), so an index into the
// result is an index into the text.
void LowerCaseKeepingIndexes(CStringW& text);

// Whether the character whose quadrilateral is `next` sits on another baseline than the
// character `previous` that it continues (the page text's boundary before a raised or
// lowered mark). The boxes span the font's descent to its ascent across the line; the
// baseline lies about a fifth of that height above the bottom for most fonts, so the
// baselines are compared there, in the previous character's frame, against a tenth of the
// larger height (the word finder parts a character whose baseline moved by more than a tenth
// of its size). A mark is set smaller than the text it follows or well off its line (by more
// than a quarter of the height): characters of one size whose baselines wander by less (a
// scan's text layer placed glyph by glyph) are no boundary. Nor is a word cut at 255
// positions or at an overlap of glyphs (a long arrow drawn with several), which continues on
// its own baseline, nor a character turned against the one before it (text along an arc or
// a seal's circle read as one line), as a mark is drawn in the direction of the word it
// follows.
bool OnAnotherBaseline(const ASFixedQuad& previous, const ASFixedQuad& next);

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
