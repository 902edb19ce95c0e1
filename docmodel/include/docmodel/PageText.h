#pragma once
// Page text: the page's text runs in reading order, the content text joined from them with
// blanks and line breaks by their geometry (with a list mapping each piece back to its run),
// the text of the host word finder's words (of a page, of areas, per area, in quads), and
// the simple questions about a page's content (has text, content without images, images
// only). The operations are CAcrobatPage's (AcrobatPage.h); the records and the ordering
// of runs are here.

#include <list>
#include <vector>

#include <docmodel/AcrobatPage.h>
#include <platform/Strings.h>

// One piece of the content text: a run's text, or a separator (" ", "\r\n").
struct CPageTextElement {
  CString text;
  ASInt32 length = 0;  // bytes of `text`
  bool isRun = false;
  // A separator's item has no element, type 0, element number 0 and run index -1.
  CPageElementItem item;
};

class CPageTextWithElements {
 public:
  // The element whose span [start, start + length) holds `offset`, with its start.
  bool FindElementAtOffset(int offset, int& start,
                           std::list<CPageTextElement>::const_iterator& position) const;

  CString Text;
  std::list<CPageTextElement> Elements;
};

// CAcrobatDoc::GetPageContentStats.
struct CPageContentStats {
  ASInt32 PagesExamined = 0;
  ASInt32 PagesWithText = 0;
  ASInt32 PagesWithoutImages = 0;
};

// The line relation of two run boxes for a page rotation: -1 when a's line comes first, +1
// when b's does, 0 on one line (any rotation but 0, 90, 180 and 270: 0).
int CompareTextLineOrder(const ASFixedRect& a, const ASFixedRect& b, int rotation);
// Reading order of two runs: their lines, then along the line. Not a strict weak order:
// sort only with SortTextRunItems.
int CompareTextRuns(const CPageElementItem& a, const CPageElementItem& b, int rotation);
// Sorts by CompareTextRuns with a merge sort that only asks whether one item goes before
// another, so inconsistent answers give some order of the same items, never a fault.
void SortTextRunItems(std::vector<CPageElementItem>& items, int rotation);
