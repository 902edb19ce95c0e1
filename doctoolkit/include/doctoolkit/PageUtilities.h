#pragma once
// Small page operations on a document that the other toolkit operations combine: new pages
// (empty, with lines of text, ruled), splitting a page into tiles, moving a page's content,
// page boxes, removing or converting annotations, deleting the outline and marking the
// document changed.

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/ColorValue.h>
#include <host/PDTypes.h>
#include <platform/Containers.h>

// One page's boxes as GetPageBoxes lists them.
struct CPageBoxInfo {
  ASFixedRect CropBox{};
  ASInt32 Rotation = 0;  // degrees
  ASInt32 Reserved = 0;  // always 0
};

// A new page with the media box after page `after` (-1: the first page), handed to `page`;
// false without a document or when the host refused.
bool CreatePage(CAcrobatDoc& doc, CAcrobatPage& page, int after, const ASFixedRect& mediaBox);
// A page after the last one holding the lines (12-point Helvetica from x = 10 points and
// `top` downward, 12 points apart); a document is created first when none is held.
bool AppendTextPage(CAcrobatDoc& doc, const CStringArray& lines, const ASFixedRect& mediaBox,
                    ASFixed top);
// A ruled page after page `after`: optionally filled with the background colour, with
// horizontal lines every `spacing` from the bottom edge (and vertical ones from the left
// edge with both flags) and a margin line 100 points from the left edge. A spacing of zero
// or less draws no grid and is refused (false) before the page is made.
bool AddRuledPage(CAcrobatDoc& doc, int after, const ASFixedRect& mediaBox, double lineWidth,
                  COLORREF background, COLORREF lineColor, COLORREF marginColor,
                  bool fillBackground, bool horizontalLines, bool verticalLines, ASFixed spacing);
// Splits a page into regions, each of them but the first a new page after `insertAfter`
// (and after each other) showing the page's content through that region; the page itself
// keeps the first region. Kind 0: the rectangles given (in displayed coordinates); 1:
// halves; 2: quarters, in reading order as the page is shown.
bool SplitPageIntoTiles(CAcrobatDoc& doc, int pageIndex, int insertAfter,
                        const std::vector<ASFixedRect>& rects, int kind);
// Moves every top-level content element of the page by the offsets.
bool TranslatePageContent(CAcrobatDoc& doc, int pageIndex, ASFixed dx, ASFixed dy);
// The key (with an empty value) in the private data of pages first .. end - 1.
bool MarkPagesPrivate(CAcrobatDoc& doc, int first, int end, const char* key);
// The union of the crop boxes of every page and the counts of pages with a trim box and
// with a bleed box of their own.
void GetPageBoxesSummary(const CAcrobatDoc& doc, ASFixedRect& unionBox, int& trimBoxes,
                         int& bleedBoxes);
bool GetPageBoxes(const CAcrobatDoc& doc, std::vector<CPageBoxInfo>& boxes);
// Removes every "Text", "Popup" and "FreeText" annotation of every page.
bool RemoveCommentAnnotations(CAcrobatDoc& doc);
// The last page with an annotation; -1 when there is none or the host raised.
int FindLastAnnotatedPage(const CAcrobatDoc& doc);
// Every "Widget" annotation of the pages first .. first + count - 1 becomes a "FreeText"
// one (its appearance stays). False when the host raised (pages done so far stay done).
bool ConvertWidgetsToFreeText(CAcrobatDoc& doc, int first, int count);
// Removes every bookmark of the outline.
void DeleteAllBookmarks(CAcrobatDoc& doc);
// Marks the document as needing a save.
void SetModified(CAcrobatDoc& doc);
