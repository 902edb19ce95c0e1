#pragma once
// The frame the word operations share (highlights, links and buttons over found words): a
// redacting dictionary searched page by page with the document's progress monitor and the
// host's cancel procedure, and the merging of one match's quadrilaterals into rectangles.

#include <functional>

#include <common/PageRangeSelection.h>
#include <docmodel/AcrobatDoc.h>
#include <engine/PageTextMatch.h>
#include <engine/RedactingDictionary.h>
#include <platform/Strings.h>

class CWordSearchFrame {
 public:
  // A dictionary with the switches and line ends not counted.
  CWordSearchFrame(CAcrobatDoc& doc, bool matchCase, bool wholeWords);
  // Ends a search still running.
  ~CWordSearchFrame();
  CWordSearchFrame(const CWordSearchFrame&) = delete;
  CWordSearchFrame& operator=(const CWordSearchFrame&) = delete;

  CRedactingDictionary& Dictionary() { return m_dictionary; }

  // Runs a step that calls the host: a host error answers false.
  bool Guard(const std::function<bool()>& step);

  // Starts the search (word-finder flags 2), then for each page from first to last that the
  // range includes (every page without a range): the progress value, a cancel ends the loop
  // (true), pending window messages, then the page's search. A page search that answers
  // false, a search that cannot start, or a host error ends it with false. The search and
  // the progress end on every way out.
  bool Run(int first, int last, const CPageRangeSelection* range,
           const std::function<bool(int page)>& searchPage);

 private:
  CAcrobatDoc& m_doc;
  CRedactingDictionary m_dictionary;
};

// The bounding boxes of the match's quadrilaterals in order: the first is the current
// rectangle; each next box joins it (their union) when `joins(current, next)`, else the
// current one is closed and the next becomes current; the last is closed too.
void MergeMatchBoxes(
    const CPageTextMatch& match,
    const std::function<bool(const ASFixedRect& current, const ASFixedRect& next)>& joins,
    const std::function<void(const ASFixedRect&)>& close);

// Top edges and bottom edges each less than 2 points apart.
bool IsSameTextLine(const ASFixedRect& a, const ASFixedRect& b);
// Left edges and right edges each less than 2 points apart.
bool IsSameTextColumn(const ASFixedRect& a, const ASFixedRect& b);

// The text without white space at both ends.
CStringW TrimBlanksW(const CStringW& text);
// Equal when compared unit by unit in invariant lower case.
bool EqualsIgnoringCaseW(const CStringW& a, const CStringW& b);
