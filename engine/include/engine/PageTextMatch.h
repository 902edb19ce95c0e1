#pragma once
// A text match on a page: the range of page-text characters it covers, the word-index
// entries of the characters it kept and one host quadrilateral per kept character (inserted
// blanks and line feeds have entries but no quadrilateral), and the callbacks that the page
// searches hand matches to.
//
// The page text of a search is assembled from the host word finder's words; each of its
// UTF-16 units has an index entry (CWordCharIndex) naming the word and the character
// position it came from, or no word for a blank or line feed the assembly inserted.

#include <cstdint>
#include <vector>

#include <host/HostCalls.h>
#include <host/WordTypes.h>
#include <platform/Containers.h>

class CAcrobatPage;

// Where one unit of the page text came from.
struct CWordCharIndex {
  PDWord Word = nullptr;   // none for an inserted blank or line feed
  int Position = 0;        // the host's character position in the word; 0 when inserted
  char16_t Character = 0;  // the unit; 0 when inserted

  bool IsInserted() const { return Word == nullptr; }
};

class CPageTextMatch {
 public:
  CPageTextMatch() = default;

  // Empties the arrays and sets every number to 0 and the word finder to none.
  void Clear();

  // The union of the bounding rectangles of the quadrilaterals; all zero without any.
  void GetBoundingBox(ASFixedRect& out) const;
  int GetCharCount() const { return static_cast<int>(Characters.size()); }
  int GetQuadCount() const { return static_cast<int>(Quads.size()); }
  // A copy of quadrilateral i; raises std::invalid_argument outside 0 .. count - 1.
  ASFixedQuad GetQuad(int i) const;
  // The characters of entries first..last (first taken as 0 when below, stopping at the last
  // entry; inserted entries give nothing); true when the result is not empty.
  bool GetText(int first, int last, CStringW& out) const;

  int First = 0;        // page-text index of the first covered character
  int Count = 0;        // page-text characters covered
  int SearchIndex = 0;  // where the search that found it started (a dictionary match: First)
  std::vector<CWordCharIndex> Characters;  // the kept characters' entries
  std::vector<ASFixedQuad> Quads;          // the kept characters' quadrilaterals
  PDWordFinder WordFinder = nullptr;       // the search's finder, for the characters' styles
};

// The callbacks of the page searches: the page, the match, the matched text (the page text
// from the match's first character for its count, in the page's own letter case), the code
// the search was given (a dictionary entry's exemption code), the whole page text and the
// caller's client data. The match and its words are valid during the call only.
using PageMatchCallback = bool (*)(CAcrobatPage& page, const CPageTextMatch& match,
                                   const CStringW& matchedText, const CStringW& code,
                                   const CStringW& pageText, void* clientData);
// The same with the captured texts of the named groups that were asked for (name to text).
using PageMatchGroupsCallback = void (*)(CAcrobatPage& page, const CPageTextMatch& match,
                                         const CStringW& matchedText, const CStringW& code,
                                         const CStringW& pageText,
                                         const CMapStringToStringW& groups, void* clientData);
// The words a match touches (the first index entry of each word in the match), the matched
// text, the caller's argument, the page text and the client data.
using PageWordsCallback = void (*)(CAcrobatPage& page, const std::vector<CWordCharIndex>& words,
                                   const CStringW& matchedText, void* userArg,
                                   const CStringW& pageText, void* clientData);

// Splits one match's kept page-text indexes into runs: a new run begins where the indexes
// leave a gap or where two neighbours were accepted by different areas (an area index of
// -1, a character without a quadrilateral, joins either). Each run is appended to `runs` as
// a pair of kept positions (first, last). Always true.
bool SplitMatchRuns(const std::vector<int>& keptIndexes, const std::vector<int>& areaIndexes,
                    CDWordArray& runs);
