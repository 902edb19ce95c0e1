/*
 * Finds the pages of a document that meet a condition and turns them into groups of page ranges,
 * the plan. One path collects found pages with their texts (FindConditionPages) and then cuts the
 * document at them (GroupFoundPages); GroupPagesByPageCondition runs the two in that order.
 * GroupPagesByText instead starts from an existing plan and replaces its enabled criteria by the
 * pages they select, using each criterion's PageList as working state. AddRangesForCriteria and
 * AddRangesForPageAttributes append the pages of one criterion to a given group. Page indexes
 * start at 0, and a page walk stopped by a host error returns false unless RethrowIfFatal raises
 * the error again.
 */
#include <common/HostValues.h>
#include <doctoolkit/PageConditions.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include <common/HostErrors.h>
#include <common/KeyValueFile.h>
#include <common/MeasureUnits.h>
#include <common/PageTextQuery.h>
#include <common/Progress.h>
#include <common/RegularExpression.h>
#include <common/TextCompare.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <engine/RedactingDictionary.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>

#include "DocumentTextSupport.h"

using qs::doctext::WordFinderOwner;

namespace {

// Trims blanks, tabs and line ends at both ends.
CString Trimmed(const CString& text) {
  const char* blanks = " \t\r\n\f\v";
  const size_t first = text.find_first_not_of(blanks);
  // Text made of blanks alone gives an empty string. Past this line a non-blank character exists,
  // so the search from the end cannot fail.
  if (first == CString::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool EqualNoCase(const CString& a, const CString& b) {
  return CompareNoCaseInvariantW(qs::platform::Utf8ToUtf16(a).c_str(),
                                 qs::platform::Utf8ToUtf16(b).c_str()) == 0;
}

// The progress of a page walk: "IDS_SEARCHING_PAGES_", the page index before each page.
void BeginPageProgress(CAcrobatDoc& doc, CProgressOperation& progress) {
  progress.Begin(doc.GetProgressMonitor(), doc.ProgressClientData, doc.GetPageCount(),
                 LookupText("IDS_SEARCHING_PAGES_", ""));
}

// The span first..last of a walk over pages firstPage..lastPage; false when no page is left.
bool PageSpan(const CAcrobatDoc& doc, int firstPage, int lastPage, int& first, int& last) {
  // A negative bound means the document's own end. With 10 pages, -1 and -1 give 0..9, while 12
  // and 20 give 12..9 and so false. A document without pages gives 0..-1, also false.
  const int count = doc.GetPageCount();
  first = firstPage < 0 ? 0 : firstPage;
  last = lastPage < 0 || lastPage >= count ? count - 1 : lastPage;
  return first <= last;
}

// The page has a non-zero count of every listed feature; false when it cannot be counted.
bool HasEveryFeature(CAcrobatPage& page, const CDWordArray& attributes, const CDWordArray* counted,
                     bool countedOk) {
  // A caller that tests several criteria on one page passes its own counts, with countedOk telling
  // whether they are valid. With a null pointer the page is counted here.
  CDWordArray own;
  const CDWordArray* counts = counted;
  if (counts == nullptr) {
    if (!page.CountFeatures(own)) return false;
    counts = &own;
  } else if (!countedOk) {
    return false;
  }
  // A kind past the end of the counts is taken as absent. An empty list of attributes passes for
  // any page that could be counted.
  for (std::uint32_t kind : attributes)
    if (kind >= counts->size() || (*counts)[kind] == 0) return false;
  return true;
}

}  // namespace

// The list argument must point to a CStringArrayW, or be null to drop the texts.
bool CollectFoundTextProc(CAcrobatPage&, const CPageTextMatch&, const CStringW& foundText,
                          const CStringW&, const CStringW&, void* list) {
  if (list != nullptr) static_cast<CStringArrayW*>(list)->push_back(foundText);
  return true;
}

// Fills pages and texts side by side: entry k of one belongs to entry k of the other. Pages come
// in ascending order, and with kSplitDictionaryWord a page appears once for each word found on it.
// Both lists may be partly filled when the result is false.
bool FindConditionPages(CAcrobatDoc& doc, CDWordArray& pages, CStringArray& texts, int condition,
                        double tolerance, const CPageTextQuery& query) {
  pages.clear();
  texts.clear();
  if (doc.HostDoc == nullptr || condition < kSplitBlankPage || condition > kSplitDictionaryWord)
    return false;
  CRegularExpression expression;
  // Compiled before the walk, so a query that does not compile fails at once without reading a
  // page.
  if ((condition == kSplitPatternMatch || condition == kSplitPatternMatchChange) &&
      !expression.CompileTextQuery(query))
    return false;

  auto add = [&](int page, const CString& text) {
    pages.push_back(static_cast<std::uint32_t>(page));
    texts.push_back(text);
  };
  try {
    std::unique_ptr<WordFinderOwner> finder;
    // This range test must cover kSplitAreaTextChange as well as the two pattern conditions,
    // because the shared case below uses the finder without a null check.
    if (condition >= kSplitPatternMatch && condition <= kSplitPatternMatchChange)
      finder = std::make_unique<WordFinderOwner>(doc.HostDoc, WordFinderOwner::Kind::kHostEncoded);
    CRedactingDictionary dictionary;
    // Ends the search on every way out, exceptions included. It is declared after the dictionary
    // and so is destroyed before it, while the reference is still valid.
    struct EndSearch {
      CRedactingDictionary& dictionary;
      ~EndSearch() { dictionary.EndSearch(); }
    } endSearch{dictionary};
    if (condition == kSplitDictionaryWord) {
      CStringW list = query.Pattern;
      // The split below takes a word only when a line end follows it, so one is added after the
      // last word. "a\r\nb" becomes "a\r\nb\r\n" and gives "a" and "b".
      if (list.size() < 2 || list.compare(list.size() - 2, 2, u"\r\n") != 0) list += u"\r\n";
      CStringArrayW words;
      for (size_t from = 0, end; (end = list.find(u"\r\n", from)) != CStringW::npos; from = end + 2)
        words.push_back(list.substr(from, end - from));
      // The words and options are set before BeginSearch starts the search with them.
      dictionary.SetWords(words);
      dictionary.MatchCase = query.MatchCase;
      dictionary.WholeWords = query.WholeWords;
      dictionary.CountLineEnds = false;
      dictionary.BeginSearch(doc.HostDoc, 4);
    }
    // Condition 5: the size step in points; with none, every change of a whole point counts
    // and sizes are written in points.
    double step = ConvertMillimetresToUnit(tolerance * 10000.0, kUnitPoints);
    // Written as a negated test so that NaN becomes 0 as well as negative values.
    if (!(step > 0)) step = 0;
    // Keeps the divisions below away from zero. With a step of 72 points a page of 612 by 792 is
    // written as "Size 8 by 11"; with no step it is "Size 612 by 792".
    const double textStep = step > 0 ? step : 1.0;
    double previousWidth = 0, previousHeight = 0;
    CString lastText;

    CProgressOperation progress;
    BeginPageProgress(doc, progress);
    const int count = doc.GetPageCount();
    for (int i = 0; i < count; ++i) {
      progress.SetValue(i);
      if (condition == kSplitDictionaryWord) {
        CStringArrayW found;
        if (!dictionary.FindWordsOnPage(i, CollectFoundTextProc, &found))
          RaiseUnreadWords(dictionary);
        // Adds an entry for each word, so the page number repeats. GroupFoundPages drops the
        // repeats unless duplicates are allowed.
        for (const CStringW& word : found) add(i, qs::platform::Utf16ToUtf8(word));
        continue;
      }
      CAcrobatPage page;
      // A page that cannot be acquired is passed over; the next page is then compared with the
      // text or size of the page before it.
      if (!doc.AcquirePage(page, i)) continue;
      switch (condition) {
        case kSplitBlankPage:
          if (page.IsBlank()) add(i, CString());
          break;
        case kSplitBlankWithinTolerance:
          if (page.IsBlankWithinTolerance(tolerance)) add(i, CString());
          break;
        case kSplitPatternMatch:
        case kSplitAreaTextChange:
        case kSplitPatternMatchChange: {
          CString text;
          // The text change condition reads only the given area, whatever UseAreaFilter says; the
          // pattern conditions follow that flag.
          page.GetPageText(finder->get(), query.Area,
                           condition == kSplitAreaTextChange || query.UseAreaFilter, text, true);
          // Leaving here keeps lastText as it was, so a page without text between two pages
          // reading "A" does not count as a change.
          if (text.empty()) break;
          CString found;
          if (condition == kSplitAreaTextChange) {
            found = Trimmed(text);
          } else {
            CString match;
            if (expression.GetSubMatch(text, 0, 0, match)) found = Trimmed(match);
          }
          if (found.empty()) break;
          if (condition == kSplitPatternMatch) {
            add(i, found);
          } else {
            // Case is ignored: "Inv 1", "inv 1", "Inv 2" on pages 0 to 2 report pages 0 and 2. The
            // first page that yields a text is reported, since lastText is still empty.
            if (i == 0 || !EqualNoCase(found, lastText)) add(i, found);
            lastText = found;
          }
          break;
        }
        case kSplitPageSizeChange: {
          ASFixedRect crop{};
          page.GetCropBox(crop);
          double width = std::fabs(FixedToDouble(FixedRectWidth(crop)));
          double height = std::fabs(FixedToDouble(FixedRectHeight(crop)));
          const int rotation = page.GetRotation();
          // A quarter turn swaps the sides, so pages are compared as they are displayed: 612 by
          // 792 turned by 90 counts as 792 by 612.
          if (rotation == 90 || rotation == 270) std::swap(width, height);
          // The previous sizes start at 0, so the first page measured is reported if a side
          // exceeds the step. With a step of 0 any difference counts, even half a point.
          if (std::fabs(width - previousWidth) > step ||
              std::fabs(height - previousHeight) > step) {
            char text[96];
            std::snprintf(text, sizeof text, "Size %d by %d", static_cast<int>(width / textStep),
                          static_cast<int>(height / textStep));
            add(i, text);
          }
          // Kept for every measured page, reported or not. With a step of 10, widths 600, 608 and
          // 616 show no change after the first, as each is compared with its neighbour.
          previousWidth = width;
          previousHeight = height;
          break;
        }
        case kSplitStampAnnotation: {
          CString text;
          page.GetAnnotSubjectsAndContents(text, ASFixedRect{0, 0, 0, 0}, false,
                                           {ASAtomFromString("Stamp")});
          // A stamp that yields neither subject nor contents leaves the text empty, and its page
          // is not found.
          if (!text.empty()) add(i, text);
          break;
        }
        default:
          break;
      }
    }
    progress.End();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// Adds pages first..last to the plan under a text. With merge, the first group whose SearchText
// equals it, ignoring case, gets the range: "A" for 0..1, "B" for 2..3 and "a" for 4..5 make two
// groups, the first holding 0..1 and 4..5. Empty texts are not merged. A span outside the document
// returns false and changes nothing.
bool AddPageGroupForText(std::vector<CGroupOfPageRanges>& plan, int first, int last, int pageCount,
                         const CString& text, bool merge) {
  if (first < 0 || first >= pageCount || last < 0 || last >= pageCount || first > last)
    return false;
  const int count = last - first + 1;
  if (merge && !text.empty()) {
    for (CGroupOfPageRanges& group : plan) {
      CString name;
      if (group.GetProperty("SearchText", name) && EqualNoCase(name, text)) {
        group.AddRange(first, count, 3);
        return true;
      }
    }
  }
  CGroupOfPageRanges group;
  group.AddRange(first, count, 3);
  group.SetProperty("SearchText", text.c_str());
  plan.push_back(std::move(group));
  return true;
}

// Appends to the plan without clearing it. The two lists are taken by value because they are
// padded and thinned out here. Pages must be in ascending order, as FindConditionPages delivers
// them.
bool GroupFoundPages(std::vector<CGroupOfPageRanges>& plan, CDWordArray pages, CStringArray texts,
                     int condition, int pageCount, const CPageTextQuery& query,
                     bool allowDuplicates) {
  if (condition < kSplitBlankPage || condition > kSplitDictionaryWord) return false;
  if (texts.size() < pages.size()) texts.resize(pages.size());
  const int last = pageCount - 1;
  if (condition == kSplitBlankPage || condition == kSplitBlankWithinTolerance) {
    // Blank pages separate groups and belong to none. Pages 2, 3 and 7 found in a document of 10
    // give 0..1, 4..6 and 8..9; the neighbours 2 and 3 leave no empty group between them.
    int start = 0;
    for (std::uint32_t found : pages) {
      const int p = static_cast<int>(found);
      if (p > start) {
        CGroupOfPageRanges group;
        group.AddRange(start, p - start, 3);
        plan.push_back(std::move(group));
      }
      start = p + 1;
    }
    if (start <= last) {
      CGroupOfPageRanges group;
      group.AddRange(start, last - start + 1, 3);
      plan.push_back(std::move(group));
    }
    return true;
  }
  if (!allowDuplicates) {
    // Goes from the end so that erasing does not move entries still to be visited. Of several
    // entries for one page the first stays, with its text.
    for (size_t k = pages.size(); k-- > 1;) {
      if (pages[k] == pages[k - 1]) {
        pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(k));
        texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
  }
  const int n = static_cast<int>(pages.size());
  // With nothing found, the whole document becomes one group with an empty text.
  if (n == 0) {
    AddPageGroupForText(plan, 0, last, pageCount, CString(), false);
    return true;
  }
  const bool merge = query.CombineIntoOneDocumentBasedOnText;
  auto p = [&](int j) { return static_cast<int>(pages[static_cast<size_t>(j)]); };
  auto t = [&](int j) -> const CString& { return texts[static_cast<size_t>(j)]; };
  // With ExcludeSeparatorPages a found page belongs to no group (its pages start after it);
  // otherwise it starts its group, or with PrevBreakPage ends the group before.
  const int after = query.ExcludeSeparatorPages ? 1 : (query.PrevBreakPage ? 1 : 0);
  // Found pages 3 and 6 bound a group of 3..5 by default, 4..5 with ExcludeSeparatorPages and 4..6
  // with PrevBreakPage. ExcludeSeparatorPages wins when both are set.
  const int before = query.ExcludeSeparatorPages ? 1 : (query.PrevBreakPage ? 0 : 1);
  // With the first found page at 3, the default gives a leading group 0..2. If it is page 0, the
  // end would be -1 and no group is made.
  if (query.IncludePagesBeforeFirstMatch && p(0) - before >= 0)
    AddPageGroupForText(plan, 0, p(0) - before, pageCount, CString(), false);
  // Counts the found entries waiting for the next span that has pages. With duplicates allowed,
  // entries "A" and "B" on page 3 and "C" on page 6 give s = 3, e = 2 first, so run becomes 2;
  // then 3..5 is added twice, for "B" and then for "A".
  int run = 1;
  for (int j = 1; j < n; ++j) {
    const int s = p(j - 1) + after, e = p(j) - before;
    if (s > e) {
      ++run;
      continue;
    }
    for (int k = 0; k < run; ++k) AddPageGroupForText(plan, s, e, pageCount, t(j - 1 - k), merge);
    run = 1;
  }
  // The last found entries have no follower, so their span runs to the end of the document, unless
  // nothing is left after them.
  if (p(n - 1) + after <= last)
    for (int k = 0; k < run; ++k)
      AddPageGroupForText(plan, p(n - 1) + after, last, pageCount, t(n - 1 - k), merge);
  return true;
}

bool GroupPagesByPageCondition(CAcrobatDoc& doc, std::vector<CGroupOfPageRanges>& plan,
                               int condition, double tolerance, const CPageTextQuery& query,
                               bool allowDuplicates) {
  if (condition < kSplitBlankPage || condition > kSplitDictionaryWord) return false;
  CDWordArray pages;
  CStringArray texts;
  // The plan is first touched after the page walk has succeeded, so a false result leaves it as it
  // was.
  if (!FindConditionPages(doc, pages, texts, condition, tolerance, query)) return false;
  return GroupFoundPages(plan, std::move(pages), std::move(texts), condition, doc.GetPageCount(),
                         query, allowDuplicates);
}

// Replaces each range that has an enabled criterion by the pages which that criterion selects
// between firstPage and lastPage; other ranges are kept as they are.
bool GroupPagesByText(CAcrobatDoc& doc, std::vector<CGroupOfPageRanges>& plan, int firstPage,
                      int lastPage) {
  if (doc.HostDoc == nullptr || plan.empty()) return false;
  // The enabled criteria, in plan order, with their compiled queries.
  struct Resolved {
    // Points into the working copy of the plan, so no group or range of that copy may be added,
    // removed or moved while these are in use.
    CPageRangeCriteria* criteria;
    CRegularExpression first, last;
    bool firstOk = false, lastOk = false;
  };
  std::vector<Resolved> resolved;
  std::vector<CGroupOfPageRanges> work = plan;  // the plan changes only when all went well
  for (CGroupOfPageRanges& group : work) {
    for (CRangeOfPages& range : group.Ranges) {
      if (!range.Query.Enable) continue;
      // Pages left from an earlier run would otherwise mix with the new ones and, for target 3,
      // upset the pairing of starts and ends.
      range.Query.PageList.clear();
      if (!range.Query.IsDefined()) continue;
      Resolved r{&range.Query, {}, {}};
      // A query that does not compile does not fail the call; its flag stays false and the
      // criterion then matches no page by it.
      r.firstOk = r.first.CompileTextQueryW(range.Query.FirstPageQuery);
      if (range.Query.Target == 3) r.lastOk = r.last.CompileTextQueryW(range.Query.LastPageQuery);
      resolved.push_back(std::move(r));
    }
  }
  // Looks at the ranges again because an enabled criterion that is not defined is missing from the
  // resolved list, yet its range must still be replaced. With none enabled the plan stays
  // untouched.
  bool anyEnabled = false;
  for (const CGroupOfPageRanges& group : work)
    for (const CRangeOfPages& range : group.Ranges) anyEnabled = anyEnabled || range.Query.Enable;
  if (!anyEnabled) return true;

  const int count = doc.GetPageCount();
  const int first = firstPage < 0 ? 0 : firstPage;
  if (count < first) return true;
  int last = lastPage < 0 ? count - 1 : lastPage;
  if (last > count - 1) last = count - 1;

  try {
    WordFinderOwner finder(doc.HostDoc, WordFinderOwner::Kind::kUnicode);
    CProgressOperation progress;
    BeginPageProgress(doc, progress);
    for (int j = first; j <= last; ++j) {
      progress.SetValue(j);
      CAcrobatPage page;
      if (!doc.AcquirePage(page, j)) continue;
      // Text and feature counts are fetched when a criterion first needs them and kept for the
      // rest of this page, so many criteria do not read the page again and again.
      bool haveText = false, haveCounts = false, countsOk = false;
      CStringW text;
      CDWordArray counts;
      auto pageText = [&](const CPageTextQuery& query) -> const CStringW& {
        if (!haveText) {
          page.GetPageTextW(finder.get(), query.Area, query.UseAreaFilter, text, true);
          haveText = true;
        }
        return text;
      };
      for (Resolved& r : resolved) {
        CPageRangeCriteria& c = *r.criteria;
        auto& list = c.PageList;
        switch (c.Target) {
          case 0:
          case 1:
            // Target 0 keeps the first matching page only; target 1 shares the test below and
            // keeps them all.
            if (c.Target == 0 && !list.empty()) break;
            if (r.firstOk && r.first.IsMatchW(pageText(c.FirstPageQuery))) list.push_back(j);
            break;
          case 2:
            if (!haveCounts) {
              countsOk = page.CountFeatures(counts);
              haveCounts = true;
            }
            if (HasEveryFeature(page, c.PageAttributeArray, &counts, countsOk)) list.push_back(j);
            break;
          case 3: {
            // For target 3 the list alternates between start and end pages, so an odd size means
            // that a range is open. After 2, 5, 9 the range 2..5 is complete and 9 waits for its
            // end. A page adds one entry at most, so it cannot both start and end a range here.
            const bool seekingLast = list.size() % 2 == 1;
            const CRegularExpression& e = seekingLast ? r.last : r.first;
            const bool ok = seekingLast ? r.lastOk : r.firstOk;
            if (ok && e.IsMatchW(pageText(c.FirstPageQuery))) list.push_back(j);
            break;
          }
          default:
            break;
        }
      }
    }
    progress.End();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }

  std::vector<CGroupOfPageRanges> result;
  for (const CGroupOfPageRanges& group : work) {
    CGroupOfPageRanges out;
    out.Filename = group.Filename;
    out.Title = group.Title;
    out.Properties = group.Properties;
    for (const CRangeOfPages& range : group.Ranges) {
      const CPageRangeCriteria& c = range.Query;
      if (!c.Enable) {
        out.Ranges.push_back(range);
        continue;
      }
      const auto& list = c.PageList;
      if (c.Target >= 0 && c.Target <= 2) {
        for (ASInt32 page : list) out.AddRange(page, 1, 3);
        // The selected pages are separate ranges of one page each, so padding the last one evens
        // out the total: with three pages only the third is padded. An odd size also ensures that
        // back() has an element.
        if (range.PadToEvenNumberOfPages && list.size() % 2 == 1)
          out.Ranges.back().PadToEvenNumberOfPages = true;
      } else if (c.Target == 3) {
        // Takes the pages in pairs; a start page without an end page is dropped.
        for (size_t k = 0; k + 1 < list.size(); k += 2) {
          // Pages 2 and 5 give four pages, 2..5, or three, 2..4, with ExcludeLastPage.
          const int pages = list[k + 1] - list[k] + (c.ExcludeLastPage ? 0 : 1);
          if (pages < 1) continue;
          out.AddRange(list[k], pages, 3);
          out.Ranges.back().PadToEvenNumberOfPages = range.PadToEvenNumberOfPages;
        }
      }
    }
    // A group whose criteria selected nothing, and which has no other ranges, disappears from the
    // plan.
    if (!out.Ranges.empty()) result.push_back(std::move(out));
  }
  plan = std::move(result);
  return true;
}

// Appends straight to the group, so ranges added before a host error stay in it. A page span with
// nothing in it is a success that adds nothing.
bool AddRangesForCriteria(CAcrobatDoc& doc, const CPageRangeCriteria& criteria,
                          CGroupOfPageRanges& group, int firstPage, int lastPage) {
  if (doc.HostDoc == nullptr || !criteria.Enable || !criteria.IsDefined()) return false;
  if (criteria.Target == 2)
    return AddRangesForPageAttributes(doc, criteria.PageAttributeArray, group, firstPage, lastPage);
  CRegularExpression firstQuery, lastQuery;
  if (!firstQuery.CompileTextQuery(criteria.FirstPageQuery)) return false;
  if (criteria.Target == 3 && !lastQuery.CompileTextQuery(criteria.LastPageQuery)) return false;
  int first = 0, last = -1;
  if (!PageSpan(doc, firstPage, lastPage, first, last)) return true;

  try {
    CProgressOperation progress;
    BeginPageProgress(doc, progress);
    // Acquires the page and reads its text on each call, with the area of the query it is given. A
    // page that cannot be acquired counts as no match.
    auto matches = [&](int i, const CRegularExpression& e, const CPageTextQuery& query) {
      CAcrobatPage page;
      if (!doc.AcquirePage(page, i)) return false;
      CString text;
      page.GetContentText(true, query.Area, query.UseAreaFilter, text);
      return e.IsMatch(text);
    };
    bool seekingLast = false;
    int start = -1;
    for (int i = first; i <= last; ++i) {
      progress.SetValue(i);
      if (criteria.Target == 3) {
        if (!seekingLast) {
          if (!matches(i, firstQuery, criteria.FirstPageQuery)) continue;
          start = i;
          seekingLast = true;
        }
        // The start page is tested as an end page too, so page 4 matching both queries gives a
        // range of one page.
        if (matches(i, lastQuery, criteria.LastPageQuery)) {
          const int pages = i + (criteria.ExcludeLastPage ? 0 : 1) - start;
          // With ExcludeLastPage the same page 4 gives 4 + 0 - 4 = 0 pages, so the range stays
          // open; an end found on page 7 then makes it 4..6. A range still open after the last
          // page adds nothing.
          if (pages >= 1) {
            group.AddRange(start, pages, 3);
            seekingLast = false;
          }
        }
        continue;
      }
      if (matches(i, firstQuery, criteria.FirstPageQuery)) {
        group.AddRange(i, 1, 3);
        // Target 0 wants just the first match, so the walk can stop early; the other targets go
        // through the whole span.
        if (criteria.Target == 0) break;
      }
    }
    progress.End();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool AddRangesForPageAttributes(CAcrobatDoc& doc, const CDWordArray& attributes,
                                CGroupOfPageRanges& group, int firstPage, int lastPage) {
  if (doc.HostDoc == nullptr) return false;
  int first = 0, last = -1;
  // An empty attribute list must stop here, because HasEveryFeature would accept every page it can
  // count.
  if (attributes.empty() || !PageSpan(doc, firstPage, lastPage, first, last)) return true;
  try {
    CProgressOperation progress;
    BeginPageProgress(doc, progress);
    for (int i = first; i <= last; ++i) {
      progress.SetValue(i);
      CAcrobatPage page;
      // No counts are passed in, so HasEveryFeature counts the page itself. A page that cannot be
      // acquired or counted is left out without ending the walk.
      if (doc.AcquirePage(page, i) && HasEveryFeature(page, attributes, nullptr, false))
        group.AddRange(i, 1, 3);
    }
    progress.End();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}
