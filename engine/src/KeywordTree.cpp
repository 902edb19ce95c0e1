/*
 * Finds the occurrences of many keywords in a single pass over a text, as an Aho-Corasick
 * automaton. Keywords gather in m_keywords, BuildFailureLinks turns them into a tree of nodes
 * linked by index, and Search walks that tree. The nodes point at entries of m_keywords, so a
 * keyword added after a build is not found until BuildFailureLinks runs again.
 */
#include <engine/KeywordTree.h>

#include <algorithm>
#include <deque>

CKeywordTree::CKeywordTree() { Reset(); }

CKeywordTree::~CKeywordTree() = default;

void CKeywordTree::AddKeyword(const CStringW& keyword, std::uintptr_t data) {
  // An empty keyword would end on the root, which has to stay without a match.
  if (keyword.empty()) return;
  m_keywords[keyword] = data;
}

bool CKeywordTree::HasKeyword(const CStringW& keyword) const {
  return m_keywords.count(keyword) != 0;
}

void CKeywordTree::Reset() {
  m_nodes.clear();
  m_nodes.emplace_back();  // the root, its own failure node
  m_built = false;
}

void CKeywordTree::Clear() {
  // The nodes go first, since they hold pointers to the entries erased next.
  Reset();
  m_keywords.clear();
}

std::int32_t CKeywordTree::Child(std::int32_t node, char16_t c) const {
  const auto& children = m_nodes[static_cast<size_t>(node)].children;
  // Children stay sorted by character, which this binary search relies on and AddChild preserves.
  const auto found =
      std::lower_bound(children.begin(), children.end(), c,
                       [](const auto& child, char16_t key) { return child.first < key; });
  return found != children.end() && found->first == c ? found->second : -1;
}

std::int32_t CKeywordTree::AddChild(std::int32_t node, char16_t c) {
  const std::int32_t existing = Child(node, c);
  if (existing >= 0) return existing;
  const auto created = static_cast<std::int32_t>(m_nodes.size());
  m_nodes.emplace_back();
  auto& children = m_nodes[static_cast<size_t>(node)].children;
  const auto at =
      std::lower_bound(children.begin(), children.end(), c,
                       [](const auto& child, char16_t key) { return child.first < key; });
  children.insert(at, {c, created});
  return created;
}

void CKeywordTree::BuildFailureLinks() {
  Reset();
  for (const auto& entry : m_keywords) {
    std::int32_t node = 0;
    for (const char16_t c : entry.first) node = AddChild(node, c);
    m_nodes[static_cast<size_t>(node)].keyword = &entry;
  }
  std::deque<std::int32_t> queue;
  // First-level nodes fail to the root directly; looking their character up from the root would
  // find the node itself.
  for (const auto& [c, child] : m_nodes[0].children) {
    m_nodes[static_cast<size_t>(child)].failure = 0;
    queue.push_back(child);
  }
  while (!queue.empty()) {
    const std::int32_t p = queue.front();
    queue.pop_front();
    for (const auto& [c, r] : m_nodes[static_cast<size_t>(p)].children) {
      queue.push_back(r);
      std::int32_t s = m_nodes[static_cast<size_t>(p)].failure;
      std::int32_t target = Child(s, c);
      // Shortens the suffix until one continues with c. With "she" and "he", the node for "sh"
      // fails to "h", so "she" fails to "he".
      while (target < 0 && s != 0) {
        s = m_nodes[static_cast<size_t>(s)].failure;
        target = Child(s, c);
      }
      Node& node = m_nodes[static_cast<size_t>(r)];
      node.failure = target >= 0 && target != r ? target : 0;
      // Breadth-first order completes the failure node's outputs before this node's.
      const Node& failure = m_nodes[static_cast<size_t>(node.failure)];
      node.outputLink = failure.keyword != nullptr ? node.failure : failure.outputLink;
    }
  }
  m_built = true;
}

bool CKeywordTree::Search(std::u16string_view text, std::vector<CSearchMatch>& matches) const {
  // Without a build the result is false and matches keeps its old content.
  if (!m_built) return false;
  matches.clear();
  std::int32_t state = 0;
  // The text ends at its first NUL, even when the view is longer.
  for (size_t i = 0; i < text.size() && text[i] != u'\0'; ++i) {
    const char16_t c = text[i];
    std::int32_t next = Child(state, c);
    while (next < 0 && state != 0) {
      state = m_nodes[static_cast<size_t>(state)].failure;
      next = Child(state, c);
    }
    state = next >= 0 ? next : 0;
    // Reports the longest keyword ending at i, then shorter ones through the output links: "she"
    // at i = 2 also yields "he". EndPosition is thus the index of the last matched character.
    for (std::int32_t out = m_nodes[static_cast<size_t>(state)].keyword != nullptr
                                ? state
                                : m_nodes[static_cast<size_t>(state)].outputLink;
         out >= 0; out = m_nodes[static_cast<size_t>(out)].outputLink) {
      const auto* entry = m_nodes[static_cast<size_t>(out)].keyword;
      matches.push_back(CSearchMatch{static_cast<int>(i), static_cast<int>(entry->first.size()),
                                     entry->first, entry->second});
    }
  }
  return true;
}

bool CKeywordTree::SelfCheck() {
  CKeywordTree tree;
  tree.AddKeyword(u"Brown", 1);
  tree.AddKeyword(u"Green", 3);
  tree.AddKeyword(u"Yellow", 4);
  tree.AddKeyword(u"Blue", 5);
  tree.AddKeyword(u" Brown", 6);
  tree.AddKeyword(u"Red", 2);
  tree.BuildFailureLinks();
  std::vector<CSearchMatch> matches;
  tree.Search(u"A Red car, a Brown house, a Green lawn, a Yellow door and Blue windows.", matches);
  // Five colours give six matches, because " Brown" and "Brown" end at the same character.
  return matches.size() == 6;
}

void SortSearchMatches(std::vector<CSearchMatch>& matches, bool ascending) {
  std::sort(matches.begin(), matches.end(),
            [ascending](const CSearchMatch& a, const CSearchMatch& b) {
              // Only the length follows the ascending flag; equal lengths stay in text order
              // either way.
              if (a.Length != b.Length)
                return ascending ? a.Length < b.Length : a.Length > b.Length;
              return a.EndPosition < b.EndPosition;
            });
}

bool IsPatternCharacter(char16_t c) {
  return c == u'?' || c == u'#' || c == u'.' || c == u'_' || c == u'%' || c == u'*';
}
