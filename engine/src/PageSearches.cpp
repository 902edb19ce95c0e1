// The searches of a redacting dictionary over one page of its document search: the
// dictionary's words through the keyword tree, and the forms of the pattern search.
#include <engine/RedactingDictionary.h>

#include <algorithm>

#include <common/HostErrors.h>
#include <common/StringTable.h>
#include <engine/PatternMatchingSettings.h>
#include <engine/WholeWordRule.h>
#include <resources/StringTable.h>

namespace {

// The error the expression engine raises when it gives up on a search.
bool IsPatternLimitError(const HostError& error) {
  // The error is known by its code alone: the one registered for the message text in the string
  // resources. This relies on registering the same text again giving the same code.
  return error.Code() ==
         ASRegisterErrorString(1, LoadStringResource(kStrPatternLimitExceeded).c_str());
}

// What a page search lets through: running out of memory, cancelling, and a pattern search
// that was never finished. Any other host error fails the page.
void RethrowIfSearchMustFail(const HostError& error) {
  // Both lines leave by throwing. When neither applies, the function returns and the caller
  // records the error as the page's problem. Call it after any clean-up, since nothing behind it
  // runs when it throws.
  RethrowIfFatal(error);
  if (IsPatternLimitError(error)) throw error;
}

// The page text from `first` for `count` units as it reads: without the boundaries the
// assembly put before raised and lowered marks, which stand for no character of the page.
CStringW Slice(const CStringW& text, int first, int count) {
  if (first < 0) first = 0;
  if (count <= 0 || static_cast<size_t>(first) >= text.size()) return CStringW();
  // A count that runs past the end is cut at the end of the text. The result can also be shorter
  // than `count` because boundaries are dropped, so its length is no measure of the match's length
  // in the page text.
  CStringW slice = text.substr(static_cast<size_t>(first), static_cast<size_t>(count));
  if (slice.find(kSearchBoundary) != CStringW::npos)
    slice.erase(std::remove(slice.begin(), slice.end(), kSearchBoundary), slice.end());
  return slice;
}

// Successive matches from index 0, each search going on at the end of the last match
// (FindPatternMatches: where a pattern matches the empty string the search moves on by a
// character and goes on). `handle` gets the match and the index its search started from.
template <typename Handle>
void ForEachMatch(const CRegularExpression& regex, const CStringW& text, Handle handle) {
  // With matches at 3 (length 4) and 10 (length 2), `handle` gets (3, 4, 0) and then (10, 2, 7).
  // All matches are collected before the first call.
  int from = 0;
  for (const CPatternMatch& match : FindPatternMatches(regex, text)) {
    handle(match.Start, match.Length, from);
    from = match.Start + match.Length;
  }
}

}  // namespace

// Does not return. The dictionary's PageProblem, when set, is added after the fixed reason so that
// the host's own explanation reaches whoever catches the error.
void RaiseUnreadWords(const CRedactingDictionary& dictionary) {
  const CString reason = "its words could not be read";
  throw HostError(kASErrGeneral,
                  dictionary.PageProblem.empty() ? reason : reason + ": " + dictionary.PageProblem);
}

// The reference is the address of a WordList entry carried as an integer through the keyword tree,
// so the entry must still be in place when it is read. Zero stands for no entry and leaves `code`
// as it was.
bool CRedactingDictionary::GetEntryCode(std::uintptr_t entryReference, CStringW& code) const {
  if (entryReference == 0) return false;
  code = reinterpret_cast<const WordList::value_type*>(entryReference)->second;
  return true;
}

// The tree searches a folded copy of the page text, and each hit is mapped back to the page text
// before it is reported. False means no search document or callback, a page that could not be
// assembled, or a host error kept in PageProblem. A page without text is a success with no
// callbacks.
bool CRedactingDictionary::FindWordsOnPage(int page, PageMatchCallback callback, void* clientData) {
  if (m_searchDoc == nullptr || callback == nullptr) return false;
  m_clientData = clientData;
  try {
    if (!AssemblePage(page)) {
      ReleasePage();
      return false;
    }
    if (!m_pageText.empty()) {
      m_foldedPage.Fold(m_pageText, !MatchCase);
      std::vector<CSearchMatch> matches;
      m_tree.Search(m_foldedPage.Text(), matches);
      SortSearchMatches(matches, false);
      const CLocationFilterArray noAreas;
      CPageTextMatch match;
      for (const CSearchMatch& found : matches) {
        // Declared afresh for each hit, so a hit without an entry gets an empty code and not the
        // one before it.
        CStringW code;
        GetEntryCode(found.Data, code);
        const int foldedStart = std::max(0, found.StartPosition());
        const int foldedEnd = found.EndPosition;
        // A whole word holds whole characters: not the "2" of "½".
        if (WholeWords &&
            (!m_foldedPage.StartsCharacter(foldedStart) || !m_foldedPage.EndsCharacter(foldedEnd)))
          continue;
        // Folded and page indices can differ: if one page character folds to three, everything
        // after it sits two places further on in the folded text. From here on `start` and `end`
        // are page-text indices, both inclusive.
        const int start = m_foldedPage.SourceFirst(foldedStart);
        const int end = m_foldedPage.SourceLast(foldedEnd);
        if (WholeWords && !IsWholeWordOccurrence(m_pageText, start, end)) continue;
        if (!BuildPageTextMatch(start, end, noAreas, match)) continue;
        match.SearchIndex = match.First;
        // The callback runs while the page is still assembled; ReleasePage comes only after the
        // last hit.
        callback(m_page, match, Slice(m_pageText, match.First, match.Count), code, m_pageText,
                 clientData);
      }
    }
  } catch (const HostError& error) {
    // Released first, because the next call may throw and would leave the page assembled.
    ReleasePage();
    RethrowIfSearchMustFail(error);
    PageProblem = HostErrorText(error);
    return false;
  } catch (...) {
    ReleasePage();
    throw;
  }
  ReleasePage();
  return true;
}

// The common frame of the pattern searches. With `pageReady` the caller has assembled the page and
// keeps it: `page` is not used and nothing is released on any way out. Otherwise the page is
// assembled here and released on every path. PageProblem is cleared first, so what it holds
// afterwards belongs to this search.
bool CRedactingDictionary::RunPatternLoop(bool pageReady, int page,
                                          const std::function<void()>& loop) {
  PageProblem.clear();
  try {
    if (!pageReady && !AssemblePage(page)) {
      ReleasePage();
      return false;
    }
    if (!m_pageText.empty()) loop();
  } catch (const HostError& error) {
    if (!pageReady) ReleasePage();
    RethrowIfSearchMustFail(error);
    PageProblem = HostErrorText(error);
    return false;
  } catch (...) {
    if (!pageReady) ReleasePage();
    throw;
  }
  if (!pageReady) ReleasePage();
  return true;
}

bool CRedactingDictionary::FindPatternOnPage(const CRegularExpression& regex, const CStringW& code,
                                             int page, PageMatchCallback callback,
                                             void* clientData) {
  return FindPatternInAreas(regex, code, page, callback, CLocationFilterArray(), clientData);
}

bool CRedactingDictionary::FindPatternInAreas(const CRegularExpression& regex, const CStringW& code,
                                              int page, PageMatchCallback callback,
                                              const CLocationFilterArray& areas, void* clientData) {
  // `false` makes each call assemble and release the page itself. To run several patterns over one
  // page, assemble it once and pass `pageReady` as true to SearchPattern.
  return SearchPattern(false, regex, code, page, callback, areas, clientData);
}

bool CRedactingDictionary::SearchPattern(bool pageReady, const CRegularExpression& regex,
                                         const CStringW& code, int page, PageMatchCallback callback,
                                         const CLocationFilterArray& areas, void* clientData) {
  if (m_searchDoc == nullptr || callback == nullptr) return false;
  m_clientData = clientData;
  return RunPatternLoop(pageReady, page, [&] {
    CPageTextMatch match;
    ForEachMatch(regex, m_pageText, [&](int start, int length, int from) {
      // The end is inclusive: a match at 5 of length 3 covers 5 to 7. A match that
      // BuildPageTextMatch turns down is skipped and the search goes on.
      if (!BuildPageTextMatch(std::max(start, 0), start + length - 1, areas, match)) return;
      // Where the search for this match began, not where the match lies: after a match covering 5
      // to 7, the next one gets 8.
      match.SearchIndex = from;
      callback(m_page, match, Slice(m_pageText, match.First, match.Count), code, m_pageText,
               clientData);
    });
  });
}

bool CRedactingDictionary::SearchPatternInRegions(bool pageReady, const CRegularExpression& regex,
                                                  const CRegularExpression& regionRegex,
                                                  const CStringW& code, int page,
                                                  PageMatchCallback callback,
                                                  const CLocationFilterArray& areas,
                                                  void* clientData) {
  // Without a compiled region expression the whole page counts as the region.
  if (!regionRegex.IsCompiled())
    return SearchPattern(pageReady, regex, code, page, callback, areas, clientData);
  if (m_searchDoc == nullptr || callback == nullptr) return false;
  m_clientData = clientData;
  return RunPatternLoop(pageReady, page, [&] {
    CPageTextMatch match;
    ForEachMatch(regionRegex, m_pageText, [&](int s, int length, int) {
      const int regionStart = std::max(s, 0);
      const CStringW region = Slice(m_pageText, regionStart, length);
      // The expression sees the region as a text of its own: no match runs from one region into
      // the next, and anchors and look-behind do not see the page around it.
      ForEachMatch(regex, region, [&](int o, int t, int from) {
        if (!BuildPageTextMatch(s + o, s + o + t - 1, areas, match)) return;
        match.SearchIndex = s + from;
        callback(m_page, match, Slice(m_pageText, match.First, match.Count), code, m_pageText,
                 clientData);
      });
    });
  });
}

// Reports each match as one or more runs of the characters that pass the area filter. `kept` holds
// page-text indices and `areaIndexes` the area of each, entry for entry; both must grow together.
// The page must already be assembled.
void CRedactingDictionary::ReportRuns(
    const CRegularExpression& regex, const CLocationFilterArray& areas,
    const std::function<void(const CPageTextMatch&, int from)>& report) {
  CPageTextMatch match;
  std::vector<int> kept, areaIndexes;
  CDWordArray runs;
  ForEachMatch(regex, m_pageText, [&](int s, int length, int from) {
    // One object serves all matches, so the quads and characters of the previous match have to go
    // first.
    match.Clear();
    match.First = s;
    match.Count = length;
    match.SearchIndex = from;
    match.WordFinder = m_wordFinder;
    kept.clear();
    areaIndexes.clear();
    const int last = s + length - 1;
    // This is not a HostError, so RunPatternLoop lets it through to the caller instead of
    // recording it as a page problem. An empty match has `last` before `s`, keeps nothing and is
    // not reported.
    if (last >= static_cast<int>(m_charIndex.size()))
      throw std::invalid_argument("page-text index outside the page text");
    for (int i = std::max(s, 0); i <= last; ++i) {
      const CWordCharIndex& entry = m_charIndex[static_cast<size_t>(i)];
      if (!entry.IsInserted()) {
        ASFixedQuad quad;
        if (PDWordGetCharQuad(entry.Word, entry.Position, &quad)) {
          int areaIndex = -1;
          if (!PassesAreaFilter(quad, areas, areaIndex)) continue;
          kept.push_back(i);
          areaIndexes.push_back(areaIndex);
          match.Quads.push_back(quad);
          match.Characters.push_back(entry);
        } else {
          // A character without a quad cannot be tested against the areas. It is kept with area -1
          // and adds nothing to Quads or Characters.
          kept.push_back(i);
          areaIndexes.push_back(-1);
        }
      } else if (!kept.empty() && kept.back() == i - 1) {
        // An inserted character is kept only directly after a kept one, and takes over its area.
        // It therefore never starts a run or bridges a gap left by the filter. It repeats the last
        // quad but adds no entry to Characters, so the two lists can differ in length.
        kept.push_back(i);
        areaIndexes.push_back(areaIndexes.back());
        if (!match.Quads.empty()) match.Quads.push_back(match.Quads.back());
      }
    }
    if (kept.empty()) return;
    runs.clear();
    SplitMatchRuns(kept, areaIndexes, runs);
    // `runs` holds pairs of first and last positions in `kept`, not page-text indices. With `kept`
    // 10, 11, 13, 14, 15 and pairs (0, 1) and (2, 4), the reports are First 10, Count 2 and First
    // 13, Count 3. Quads and Characters stay those of the entire match in each report.
    for (size_t r = 0; r + 1 < runs.size(); r += 2) {
      match.First = kept[runs[r]];
      match.Count = kept[runs[r + 1]] - match.First + 1;
      report(match, from);
    }
  });
}

// Works on the page the caller has assembled; the page number is ignored.
bool CRedactingDictionary::FindRegexMatchesOnPage(const CRegularExpression& regex, int /*page*/,
                                                  PageMatchCallback callback,
                                                  const CLocationFilterArray& areas,
                                                  void* clientData) {
  if (m_searchDoc == nullptr || callback == nullptr) return false;
  m_clientData = clientData;
  const CStringW noCode;
  return RunPatternLoop(true, -1, [&] {
    ReportRuns(regex, areas, [&](const CPageTextMatch& match, int) {
      callback(m_page, match, Slice(m_pageText, match.First, match.Count), noCode, m_pageText,
               clientData);
    });
  });
}

bool CRedactingDictionary::FindNamedGroupMatchesOnPage(
    const CRegularExpression& regex, int /*page*/, PageMatchGroupsCallback callback,
    const CLocationFilterArray& areas, const CStringArrayW& groupNames, void* clientData) {
  if (m_searchDoc == nullptr || callback == nullptr) return false;
  m_clientData = clientData;
  const CStringW noCode;
  return RunPatternLoop(true, -1, [&] {
    CMapStringToStringW groups;
    // No search starts at -1, so the first run always fetches its groups.
    int groupsOf = -1;
    ReportRuns(regex, areas, [&](const CPageTextMatch& match, int from) {
      if (groupsOf != from) {
        // The groups of the match the search from `from` found (its runs share them).
        groups.clear();
        int matchStart = -1, matchLength = 0;
        CStringW matchText;
        // The search is repeated from the same index only to fill `groups`; the position, length
        // and text it returns are not used.
        regex.FindMatchNamedW(m_pageText, from, PCRE_NOTEMPTY, matchStart, matchLength, matchText,
                              groupNames, groups);
        groupsOf = from;
      }
      callback(m_page, match, Slice(m_pageText, match.First, match.Count), noCode, m_pageText,
               groups, clientData);
    });
  });
}

// Reports the words each match touches instead of its characters, with no area filter. The page is
// assembled and released within the call.
bool CRedactingDictionary::FindPatternWordsOnPage(const CRegularExpression& regex, void* userArg,
                                                  int page, PageWordsCallback callback,
                                                  void* clientData) {
  if (m_searchDoc == nullptr || callback == nullptr) return false;
  m_clientData = clientData;
  return RunPatternLoop(false, page, [&] {
    std::vector<CWordCharIndex> words;
    ForEachMatch(regex, m_pageText, [&](int s, int length, int) {
      words.clear();
      PDWord previous = nullptr;
      // A match reaching past the character index is cut short here, where ReportRuns throws.
      const int last = std::min(s + length, static_cast<int>(m_charIndex.size())) - 1;
      for (int i = std::max(s, 0); i <= last; ++i) {
        const CWordCharIndex& entry = m_charIndex[static_cast<size_t>(i)];
        // Neighbouring characters of one word give one entry, that of the word's first matched
        // character: a match over the last two letters of one word and the first of the next lists
        // two entries.
        if (!entry.IsInserted() && entry.Word != previous) words.push_back(entry);
        previous = entry.Word;
      }
      // Called for each match, even when it holds only inserted characters and `words` is empty.
      callback(m_page, words, Slice(m_pageText, s, std::max(length, 0)), userArg, m_pageText,
               clientData);
    });
  });
}
