/*
 * Reads text out of a document's pages and searches it for given texts. Each operation makes one
 * word finder, reads its pages through it inside a guarded host call, and clears its output before
 * anything can fail. The searches compile their expressions before the first page and run them
 * over each page's text separately, so a match cannot span two pages.
 */
#include <doctoolkit/DocumentText.h>

#include <common/HostErrors.h>
#include <common/KeyValueFile.h>
#include <common/Progress.h>
#include <common/RegularExpression.h>
#include <docmodel/AcrobatPage.h>

#include "DocumentTextSupport.h"

using qs::doctext::WordFinderOwner;

namespace {

bool IsPageIndex(const CAcrobatDoc& doc, int pageIndex) {
  return pageIndex >= 0 && pageIndex < doc.GetPageCount();
}

}  // namespace

bool GetPageText(CAcrobatDoc& doc, int pageIndex, const ASFixedRect& area, CString& text,
                 bool withAnnots) {
  return GetPageTextInAreas(doc, pageIndex, std::vector<ASFixedRect>{area}, text, withAnnots);
}

bool GetPageTextInAreas(CAcrobatDoc& doc, int pageIndex, const std::vector<ASFixedRect>& areas,
                        CString& text, bool withAnnots) {
  text.clear();
  if (doc.HostDoc == nullptr || !IsPageIndex(doc, pageIndex)) return false;
  // The finder is made inside the guarded call because its creation can raise a host error.
  const bool read = GuardedHostCall([&] {
    CAcrobatPage page;
    if (!doc.AcquirePage(page, pageIndex)) return false;
    WordFinderOwner finder(doc.HostDoc, WordFinderOwner::Kind::kHostEncoded);
    return page.GetPageTextInAreas(finder.get(), areas, true, text, withAnnots);
  });
  // A failed read may have left part of the text behind; the caller gets none of it.
  if (!read) text.clear();
  return read;
}

// True means that the pass reached the last page, not that each page gave text. Unlike the read by
// areas, a failure does not clear what was gathered before it.
bool GetDocumentText(CAcrobatDoc& doc, CString& text, const ASFixedRect& area, bool useArea,
                     bool withAnnots, const CString& separator) {
  text.clear();
  if (doc.HostDoc == nullptr) return false;
  const int count = doc.GetPageCount();
  CProgressOperation progress;
  progress.Begin(doc.GetProgressMonitor(), doc.ProgressClientData, count,
                 LookupText("IDS_SEARCHING_PAGES_", ""));
  const bool done = GuardedHostCall([&] {
    WordFinderOwner finder(doc.HostDoc, WordFinderOwner::Kind::kHostEncoded);
    for (int i = 0; i < count; ++i) {
      progress.SetValue(i);
      CString pageText;
      CAcrobatPage page;
      if (doc.AcquirePage(page, i))
        page.GetPageText(finder.get(), area, useArea, pageText, withAnnots);
      // The separator depends on the page index, not on the text, so a page that is empty or
      // cannot be acquired keeps its place. Three pages with an unreadable second one give the
      // first text, two separators and the third text.
      if (i > 0) text += separator;
      text += pageText;
    }
    return true;
  });
  // Stands outside the guarded call so that the progress also ends when the pass returns early.
  progress.End();
  return done;
}

// Entries come in page order, within a page in the order of the texts, and within a text as the
// expression returns them. True means that the pass was completed, even with nothing found.
bool FindTextsOnPages(CAcrobatDoc& doc, int first, int last, const ASFixedRect* area,
                      bool matchCase, bool wholeWords, bool withAnnots, const CStringArray& texts,
                      std::vector<CFindTextEntry>& found) {
  found.clear();
  if (doc.HostDoc == nullptr) return false;
  // Compiled once; an empty text or one that does not compile stays uncompiled.
  std::vector<CRegularExpression> expressions(texts.size());
  // Expressions and texts share their index. An uncompiled one keeps its slot, so that TextIndex
  // still names the caller's text.
  for (size_t k = 0; k < texts.size(); ++k)
    if (!texts[k].empty()) expressions[k].CompileSearchText(texts[k], true, matchCase, wholeWords);
  // Only fills the area argument when the caller gives none; the flag passed beside it tells the
  // page to ignore it.
  const ASFixedRect wholePage{0, 0, 0, 0};
  return GuardedHostCall([&] {
    WordFinderOwner finder(doc.HostDoc, WordFinderOwner::Kind::kHostEncoded);
    for (int p = first; p <= last; ++p) {
      CAcrobatPage page;
      // Pages are zero-based and last is included. In a document of 10 pages, a range from 8 to 12
      // searches pages 8 and 9 and passes over the rest without failing.
      if (!IsPageIndex(doc, p) || !doc.AcquirePage(page, p)) continue;
      CString pageText;
      page.GetPageText(finder.get(), area != nullptr ? *area : wholePage, area != nullptr, pageText,
                       withAnnots);
      if (pageText.empty()) continue;
      for (size_t k = 0; k < texts.size(); ++k) {
        if (!expressions[k].IsCompiled()) continue;
        CStringArray matches;
        expressions[k].FindAllText(pageText, matches);
        for (CString& match : matches) {
          CFindTextEntry entry;
          entry.Page = p;
          // The match is moved out, which is why the loop takes it by non-const reference; matches
          // is not read again.
          entry.FoundText = std::move(match);
          entry.SearchText = texts[k];
          entry.TextIndex = static_cast<ASInt32>(k);
          found.push_back(std::move(entry));
        }
      }
    }
    return true;
  });
}

bool FindTextOnPages(CAcrobatDoc& doc, int first, int last, const ASFixedRect* area, bool matchCase,
                     bool wholeWords, bool withAnnots, const char* text,
                     std::vector<CFindTextEntry>& found) {
  found.clear();
  // Checked before the CString is built from the pointer. An empty text passes and simply finds
  // nothing.
  if (text == nullptr) return false;
  return FindTextsOnPages(doc, first, last, area, matchCase, wholeWords, withAnnots,
                          CStringArray{CString(text)}, found);
}

// The wide counterpart of FindTextsOnPages: here each item brings its own case and whole-word
// choice, and its UserValue is handed back in every entry it produces.
bool FindTextsOnPagesW(CAcrobatDoc& doc, int first, int last, const ASFixedRect* area,
                       bool withAnnots, const std::vector<CTextSearchItem>& items,
                       std::vector<CFindTextEntryW>& found) {
  found.clear();
  if (doc.HostDoc == nullptr) return false;
  std::vector<CRegularExpression> expressions(items.size());
  for (size_t k = 0; k < items.size(); ++k) {
    const CTextSearchItem& item = items[k];
    if (!item.Text.empty())
      expressions[k].CompileSearchTextW(item.Text, true, item.MatchCase, item.WholeWords);
  }
  const ASFixedRect wholePage{0, 0, 0, 0};
  return GuardedHostCall([&] {
    // The finder's kind has to suit the wide page text read below, hence the Unicode one.
    WordFinderOwner finder(doc.HostDoc, WordFinderOwner::Kind::kUnicode);
    for (int p = first; p <= last; ++p) {
      CAcrobatPage page;
      if (!IsPageIndex(doc, p) || !doc.AcquirePage(page, p)) continue;
      CStringW pageText;
      page.GetPageTextW(finder.get(), area != nullptr ? *area : wholePage, area != nullptr,
                        pageText, withAnnots);
      if (pageText.empty()) continue;
      for (size_t k = 0; k < items.size(); ++k) {
        // An item with an empty or uncompilable text is passed over on each page, and the other
        // items are still searched.
        if (!expressions[k].IsCompiled()) continue;
        CStringArrayW matches;
        expressions[k].FindAllTextW(pageText, matches);
        for (CStringW& match : matches) {
          CFindTextEntryW entry;
          entry.Page = p;
          entry.FoundText = std::move(match);
          entry.Source = items[k].Text;
          entry.ItemIndex = static_cast<ASInt32>(k);
          entry.UserValue = items[k].UserValue;
          found.push_back(std::move(entry));
        }
      }
    }
    return true;
  });
}
