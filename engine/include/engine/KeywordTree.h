#pragma once
// A multi-pattern matcher over UTF-16 text: the keywords of a set in a trie whose nodes carry
// failure links built breadth-first (the Aho-Corasick automaton), so one left-to-right pass
// finds every occurrence of every keyword, overlapping ones and keywords that end inside
// others included, in time linear in the text plus the matches. Case is the caller's
// business: fold it before adding keywords and before searching.

#include <cstdint>
#include <map>
#include <vector>

#include <platform/Strings.h>

// One occurrence: the index of its last character, its length in UTF-16 units, the keyword
// and the keyword's data.
struct CSearchMatch {
  int EndPosition = 0;
  int Length = 0;
  CStringW Keyword;
  std::uintptr_t Data = 0;

  int StartPosition() const { return EndPosition - Length + 1; }
};

class CKeywordTree {
 public:
  CKeywordTree();
  ~CKeywordTree();
  CKeywordTree(const CKeywordTree&) = delete;
  CKeywordTree& operator=(const CKeywordTree&) = delete;

  // Stores the keyword (never empty) with its data, replacing the data of an equal keyword.
  // The automaton is not touched: BuildFailureLinks must run before the keyword is found.
  void AddKeyword(const CStringW& keyword, std::uintptr_t data);
  bool HasKeyword(const CStringW& keyword) const;
  size_t GetKeywordCount() const { return m_keywords.size(); }

  // Rebuilds the automaton from every stored keyword.
  void BuildFailureLinks();
  bool IsBuilt() const { return m_built; }

  // Every occurrence in the text up to its first NUL; false, leaving `matches` alone, when
  // the automaton is not built. Matches ending at one index come in no defined order.
  bool Search(std::u16string_view text, std::vector<CSearchMatch>& matches) const;

  // Drops the automaton (the keywords stay); Clear also drops the keywords.
  void Reset();
  void Clear();

  // Builds a private tree of six keywords and searches a sentence holding each once; true
  // when exactly six matches are found.
  static bool SelfCheck();

 private:
  using KeywordMap = std::map<CStringW, std::uintptr_t>;
  struct Node {
    // Children sorted by character.
    std::vector<std::pair<char16_t, std::int32_t>> children;
    std::int32_t failure = 0;
    // The keyword ending here, and the nearest node on the failure chain that has one: the
    // node's output set is its own keyword and that node's set.
    const KeywordMap::value_type* keyword = nullptr;
    std::int32_t outputLink = -1;
  };

  std::int32_t Child(std::int32_t node, char16_t c) const;
  std::int32_t AddChild(std::int32_t node, char16_t c);

  KeywordMap m_keywords;
  std::vector<Node> m_nodes;
  bool m_built = false;
};

// Sorts by length (ascending or descending), then by end position ascending.
void SortSearchMatches(std::vector<CSearchMatch>& matches, bool ascending);

// '?', '#', '.', '_', '%' and '*'.
bool IsPatternCharacter(char16_t c);
