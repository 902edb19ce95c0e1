// The frame of the word operations (see doctoolkit/WordSearchFrame.h).
#include <doctoolkit/WordSearchFrame.h>

#include <cmath>

#include <common/HostErrors.h>
#include <common/HostValues.h>
#include <common/Progress.h>
#include <common/StringUtils.h>
#include <docmodel/FixedGeometry.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

CWordSearchFrame::CWordSearchFrame(CAcrobatDoc& doc, bool matchCase, bool wholeWords) : m_doc(doc) {
  m_dictionary.MatchCase = matchCase;
  m_dictionary.WholeWords = wholeWords;
  m_dictionary.CountLineEnds = false;
}

// Ends a search that Run left open because an error passed through it. After a normal Run this is
// a second EndSearch, so that call must bear being repeated.
CWordSearchFrame::~CWordSearchFrame() {
  try {
    m_dictionary.EndSearch();
  } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor cannot raise
  }
}

// Turns a host error into false. Fatal host errors, and exceptions of other types, pass through to
// the caller.
bool CWordSearchFrame::Guard(const std::function<bool()>& step) {
  try {
    return step();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Opens the search, hands the wanted pages one by one to searchPage and closes the search again.
// It stops with false at the first page that returns false; without a range, the pages from first
// to last are searched.
bool CWordSearchFrame::Run(int first, int last, const CPageRangeSelection* range,
                           const std::function<bool(int page)>& searchPage) {
  CProgressOperation progress;
  const bool completed = Guard([&] {
    if (!m_dictionary.BeginSearch(m_doc.HostDoc, 2)) return false;
    progress.Begin(m_doc.GetProgressMonitor(), m_doc.ProgressClientData, last - first + 1,
                   "Searching document...");
    void* cancelData = nullptr;
    const ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
    for (int page = first; page <= last; ++page) {
      if (range != nullptr && !range->IsPageIncluded(page)) continue;
      // Progress follows the page's place in the span, not the number searched: with first 5, page
      // 9 shows 4. Pages outside the range therefore make the bar jump ahead.
      progress.SetValue(page - first);
      // Cancelling leaves the loop but still returns true, so the work on earlier pages stands and
      // the caller sees no failure.
      if (cancel != nullptr && cancel(cancelData)) break;
      // The loop holds the thread, so waiting window messages are handled between pages to keep
      // the windows responding.
      PumpWindowMessages();
      if (!searchPage(page)) return false;
    }
    return true;
  });
  // Placed after the guard, so the search and the progress are closed after a failed step as well
  // as after a full run.
  m_dictionary.EndSearch();
  progress.End();
  return completed;
}

// Grows one box while the next quad joins it, and hands it to close when one does not. If A and B
// join but C does not, close gets the union of A and B, then C. A quad is compared only with the
// box being grown, so the order of the quads matters.
void MergeMatchBoxes(
    const CPageTextMatch& match,
    const std::function<bool(const ASFixedRect& current, const ASFixedRect& next)>& joins,
    const std::function<void(const ASFixedRect&)>& close) {
  if (match.Quads.empty()) return;
  ASFixedRect current{};
  FixedQuadToRect(match.Quads.front(), current);
  for (size_t i = 1; i < match.Quads.size(); ++i) {
    ASFixedRect next{};
    FixedQuadToRect(match.Quads[i], next);
    if (joins(current, next)) {
      FixedRectUnion(current, next, current);
    } else {
      close(current);
      current = next;
    }
  }
  // The last box is still open when the loop ends; with a single quad this is the only call.
  close(current);
}

// Top and bottom must both differ by less than 2 points: tops of 700 and 701.5 match, 700 and 702
// do not. Distance along the line plays no part, so callers test the gap themselves.
bool IsSameTextLine(const ASFixedRect& a, const ASFixedRect& b) {
  return std::fabs(FixedToDouble(a.top) - FixedToDouble(b.top)) < 2 &&
         std::fabs(FixedToDouble(a.bottom) - FixedToDouble(b.bottom)) < 2;
}

// Both side edges must agree within 2 points, so boxes stacked above each other match only if they
// are about equally wide.
bool IsSameTextColumn(const ASFixedRect& a, const ASFixedRect& b) {
  return std::fabs(FixedToDouble(a.left) - FixedToDouble(b.left)) < 2 &&
         std::fabs(FixedToDouble(a.right) - FixedToDouble(b.right)) < 2;
}

// Also strips form feeds and vertical tabs, which Trimmed in the settings code keeps. Text of
// blanks only gives an empty string, which the word operations skip.
CStringW TrimBlanksW(const CStringW& text) {
  const auto blank = [](char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
  };
  size_t first = 0;
  size_t last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Compares UTF-16 units one by one in lower case, without regard to the user's locale. Texts of
// different length are never equal, so "ß" does not match "ss".
bool EqualsIgnoringCaseW(const CStringW& a, const CStringW& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (CharToLowerInvariant(a[i]) != CharToLowerInvariant(b[i])) return false;
  }
  return true;
}
