/*
 * Runs a list of text search rules over a document and hands back the matches or the pages they
 * stand on. SearchTextWithProgress does the work: it compiles each rule, goes through the pages
 * once and tries the rules in order on each page, while RuleMatchProc appends the matches to the
 * rule's Results. RunSearchRules joins those lists, and FindPagesMatchingRules reduces them to
 * page numbers. The text list functions first make one rule from each line and then take the same
 * path. Results is added to and not cleared here, so rules passed in should come without old
 * matches.
 */
#include <doctoolkit/TextSearchRules.h>

#include <cstdio>
#include <set>

#include <common/HostErrors.h>
#include <common/Progress.h>
#include <common/RegexUtils.h>
#include <common/StringUtils.h>
#include <docmodel/AcrobatPage.h>
#include <engine/LocationFilter.h>
#include <engine/PageTextMatch.h>
#include <engine/RedactingDictionary.h>
#include <platform/Unicode.h>

namespace {

// What RuleMatchProc gets through the untyped client pointer. Both pointers are borrowed and need
// to hold only for one call of FindRegexMatchesOnPage.
struct RuleClient {
  CTextSearchRule* rule = nullptr;
  const CStringW* path = nullptr;
};

// Every word the match touches passes the rule's font filter.
bool WordsPassFontFilter(const CTextSearchRule& rule, const CPageTextMatch& match) {
  // Neighbouring characters mostly share a word, so remembering the last one saves testing it
  // again for each character. Characters without a word are passed over, and a match made up of
  // those alone passes.
  PDWord last = nullptr;
  for (const CWordCharIndex& c : match.Characters) {
    if (c.Word == nullptr || c.Word == last) continue;
    last = c.Word;
    if (!rule.FontFilter.MatchWord(match.WordFinder, c.Word)) return false;
  }
  return true;
}

// Returning true goes on to the next match, false ends the search for this rule on the page. A
// match refused by the font filter returns true, so it neither counts nor stops anything.
bool RuleMatchProc(CAcrobatPage& page, const CPageTextMatch& match, const CStringW& matchedText,
                   const CStringW&, const CStringW&, void* clientData) {
  const RuleClient& client = *static_cast<RuleClient*>(clientData);
  CTextSearchRule& rule = *client.rule;
  if (rule.FontFilter.IsActive() && !WordsPassFontFilter(rule, match)) return true;
  CFindTextEntryW entry;
  entry.Page = page.GetPageNumber();
  entry.FoundText = matchedText;
  entry.Source = *client.path;
  match.GetBoundingBox(entry.Bounds);
  // The expression is applied again to the matched text alone, not to its surroundings. If the
  // replacement fails, the entry keeps the text as found.
  if (!rule.Format.empty()) {
    CStringW replaced;
    if (rule.Expression.ReplaceAllW(rule.Format, entry.FoundText, replaced))
      entry.FoundText = std::move(replaced);
  }
  rule.Results.push_back(std::move(entry));
  return !rule.StopSearchOnMatch;
}

CString FormatProgress(int page, int count) {
  char text[96];
  std::snprintf(text, sizeof text, "Processing page %d out of %d", page, count);
  return text;
}

// One rule per line of the text.
bool RulesFromLines(const CStringW& text, bool usePattern, bool matchCase, bool wholeWords,
                    std::vector<CTextSearchRule>& rules) {
  CStringArrayW lines;
  if (!TokenizeToArrayW(text, u"\r\n", lines)) return false;
  // Resizing keeps rules already in the vector, hence the reset of each one before it is filled.
  rules.resize(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    CTextSearchRule& rule = rules[i];
    rule.Reset();
    rule.RegExp = lines[i];
    rule.UseRegExp = usePattern;
    rule.MatchCase = matchCase;
    rule.WholeWords = wholeWords;
    // No line ends the work on a page, so the lines after it are still tried there.
    rule.StopSearchOnMatch = false;
  }
  return true;
}

}  // namespace

// Answers false without a document or rules, and after a host error that is not fatal; matches
// found up to then stay in the rules.
bool SearchTextWithProgress(CAcrobatDoc& doc, std::vector<CTextSearchRule>& rules,
                            bool countLineEnds) {
  if (doc.HostDoc == nullptr || rules.empty()) return false;
  for (CTextSearchRule& rule : rules) {
    rule.PrepareForDocument(doc);
    // A search text that does not compile does not fail the run: its expression is freed,
    // IsCompiled answers false, and the other rules go on.
    if (!rule.Expression.CompileSearchTextW(rule.RegExp, rule.UseRegExp, rule.MatchCase,
                                            rule.WholeWords))
      rule.Expression.Free();  // finds nothing
    CStringW directive;
    // A format named in the search text itself replaces the rule's own, and the rule keeps it
    // after the search.
    if (GetFormatDirective(rule.RegExp, directive)) rule.Format = directive;
  }
  // One dictionary serves all rules. Case and whole words differ from rule to rule and are
  // compiled into each expression, so the values here are fixed.
  CRedactingDictionary dictionary;
  dictionary.MatchCase = true;
  dictionary.WholeWords = false;
  dictionary.CountLineEnds = countLineEnds;

  CString narrowPath;
  doc.GetFilePath(narrowPath);
  const CStringW path = qs::platform::Utf8ToUtf16(narrowPath);
  const int count = doc.GetPageCount();
  CProgressOperation progress;
  bool done = true;
  try {
    progress.Begin(doc.GetProgressMonitor(), doc.ProgressClientData, count, "Searching text...");
    dictionary.BeginSearch(doc.HostDoc, 4);
    for (int t = 0; t < count; ++t) {
      // Reports on every fourth page, counted from one: the pages shown are 1, 5, 9 and so on.
      if (t % 4 == 0) {
        progress.SetValue(t + 1);
        progress.SetText(FormatProgress(t + 1, count));
      }
      // Starts a new search session before pages 15, 30 and so on, so that none spans more than 15
      // pages. This is the place for it because the words of the page before have been released.
      if (t % 15 == 0 && t > 0) {
        dictionary.EndSearch();
        dictionary.BeginSearch(doc.HostDoc, 4);
      }
      // The words are read when the first rule wants the page and are then shared by the rules
      // after it. A page outside the range of every rule is not read at all.
      bool acquired = false;
      for (CTextSearchRule& rule : rules) {
        if (!rule.PageRange.IsPageIncluded(t)) continue;
        if (!acquired) {
          if (!dictionary.AcquirePageWords(t)) RaiseUnreadWords(dictionary);
          acquired = true;
        }
        // The area is in view coordinates and is converted through the page just acquired, so the
        // filter is built anew for each page and must follow the acquiring.
        CLocationFilterArray filters;
        ASFixedRect user{};
        if (rule.UseArea && dictionary.GetSearchPage().ViewRectToUserRect(rule.Area, user))
          filters.emplace_back(true, user);
        // Results still holds the matches of earlier pages, so only its growth shows a match on
        // this one.
        const size_t before = rule.Results.size();
        if (rule.IsCompiled()) {
          RuleClient client{&rule, &path};
          if (!dictionary.FindRegexMatchesOnPage(rule.Expression, t, RuleMatchProc, filters,
                                                 &client))
            RaiseUnreadWords(dictionary);
        }
        // Skips the remaining rules for this page only; the next page begins again with the first
        // rule.
        if (rule.StopSearchOnMatch && rule.Results.size() > before) break;
      }
      if (acquired) dictionary.ReleasePageWords(t);
    }
  } catch (const HostError& e) {
    // A fatal error leaves at once, after the session is closed. Any other one falls through to
    // the common clean-up below.
    if (IsFatalHostError(e.Code())) {
      dictionary.EndSearch();
      throw;
    }
    done = false;
  }
  dictionary.EndSearch();
  progress.End();
  return done;
}

// The entries are ordered by rule and then by page. If rule 0 matches on pages 2 and 5 and rule 1
// on page 0, the pages come out as 2, 5, 0. RuleIndex is set on the copies, not on the entries in
// the rules.
bool RunSearchRules(CAcrobatDoc& doc, std::vector<CTextSearchRule>& rules,
                    std::vector<CFindTextEntryW>& found) {
  found.clear();
  if (!SearchTextWithProgress(doc, rules, false)) return false;
  for (size_t i = 0; i < rules.size(); ++i) {
    for (const CFindTextEntryW& result : rules[i].Results) {
      found.push_back(result);
      found.back().RuleIndex = static_cast<ASInt32>(i);
    }
  }
  return true;
}

bool FindPagesMatchingRules(CAcrobatDoc& doc, std::vector<CTextSearchRule>& rules,
                            CDWordArray& pages) {
  pages.clear();
  if (!SearchTextWithProgress(doc, rules, false)) return false;
  // The set sorts the pages and drops repeats: matches on 5, 2 and 5 give 2 and 5.
  std::set<int> found;
  for (const CTextSearchRule& rule : rules)
    for (const CFindTextEntryW& result : rule.Results) found.insert(result.Page);
  const int count = doc.GetPageCount();
  // The range test comes before the cast, which would turn -1 into 4294967295.
  for (int page : found)
    if (page >= 0 && page < count) pages.push_back(static_cast<std::uint32_t>(page));
  return true;
}

// The rules live only for this call, so RuleIndex in an entry refers to the place of its line in
// the split text.
bool FindTextList(CAcrobatDoc& doc, const CStringW& text, bool usePattern, bool matchCase,
                  bool wholeWords, std::vector<CFindTextEntryW>& found) {
  found.clear();
  std::vector<CTextSearchRule> rules;
  if (!RulesFromLines(text, usePattern, matchCase, wholeWords, rules)) return false;
  return RunSearchRules(doc, rules, found);
}

// The pages are zero-based and ascending, each listed once. They are cleared first, so a failure
// leaves the list empty.
bool FindPagesWithTextList(CAcrobatDoc& doc, const CStringW& text, bool usePattern, bool matchCase,
                           bool wholeWords, CDWordArray& pages) {
  pages.clear();
  std::vector<CTextSearchRule> rules;
  if (!RulesFromLines(text, usePattern, matchCase, wholeWords, rules)) return false;
  return FindPagesMatchingRules(doc, rules, pages);
}

bool FindTextListFromSettings(CAcrobatDoc& doc, const CExtractByTextSettings& settings,
                              std::vector<CFindTextEntryW>& found) {
  return FindTextList(doc, settings.SearchList, settings.UseRegex, settings.MatchCase,
                      settings.WholeWords, found);
}

bool FindPagesWithTextListFromSettings(CAcrobatDoc& doc, const CExtractByTextSettings& settings,
                                       CDWordArray& pages) {
  return FindPagesWithTextList(doc, settings.SearchList, settings.UseRegex, settings.MatchCase,
                               settings.WholeWords, pages);
}
