#pragma once
// Highlighting text: "Highlight" annotations over every occurrence of listed words and
// phrases (each with its colour, pages, note, author and subject), over every match of a
// regular expression, over the words of a delimited list file; merging the quadrilaterals of
// a text selection; removing highlights again.
//
// The word searches run on the redacting dictionary: each word carries a match code
// "COLOUR,PAGES,NOTE,AUTHOR,SUBJECT" (pages separated by ";", a negative one meaning every
// page; commas inside the texts written "&#44;"). A code of the colour alone applies to
// every page.
//
// A search that stops on a host error (a page whose words cannot be read, an annotation the
// host refuses) answers false; the annotations made before it stay and the count covers
// them. A cancel ends the page loop with true.

#include <cstdint>
#include <vector>

#include <common/PageRangeSelection.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <doctoolkit/ToolkitRecords.h>
#include <doctoolkit/ToolkitSettings.h>
#include <engine/PageTextMatch.h>
#include <host/HostCalls.h>
#include <platform/Strings.h>

// The author of every highlight whose code names none; empty at load. The highlighting
// operations set it to the user's name or to empty, the word link and button operations to
// the user's name.
extern CStringW DefaultHighlightAuthor;

// A request to highlight the words of a delimited list file.
struct CHighlightListFileSettings {
  char16_t Separator = u',';
  std::uint32_t Color = 0x0000FFFF;
  bool MatchCase = false;
  bool WholeWords = false;
  CPageRangeSelection PageRange;
  CStringW FilePath;
};

// One quadrilateral of a text selection, in 16.16 fixed values.
struct CPageTextSelection {
  ASInt32 Page = 0;
  ASFixed TopLeftH = 0, TopLeftV = 0, TopRightH = 0, TopRightV = 0;
  ASFixed BottomLeftH = 0, BottomLeftV = 0, BottomRightH = 0, BottomRightV = 0;

  // Joins `next` (same page, and on the same line or touching edge to edge) into `merged`:
  // this record's left corners with the next one's right corners.
  bool CanMergeWith(const CPageTextSelection& next, CPageTextSelection& merged) const;
};

// Joins neighbouring quadrilaterals of one line into one, in order.
void MergeTextSelectionQuads(std::vector<CPageTextSelection>& quads);

// ---- Text selections of a view document (HighlightSelection.cpp) ----
// A host error makes these answer false; highlights made before it stay.

// Highlights the view document's selection when it is a text selection ("Text"); false for
// no view, no selection or another kind.
bool HighlightViewSelection(CAcrobatDoc& doc, AVDoc view, std::uint32_t color);
// One highlight for each run of the selection's quadrilaterals along a line (pages whose
// rotation is not a multiple of 90 get none), then the view's selection is cleared. False
// without a document, a view or a selection.
bool HighlightTextSelection(CAcrobatDoc& doc, AVDoc view, PDTextSelect selection,
                            std::uint32_t color);
// The page and bounding box of the view's text selection; false for no view or a
// selection that is not text.
bool GetViewTextSelectionPage(AVDoc view, ASInt32& page, ASFixedRect& bounds);
// The quadrilaterals of the view's text selection, unmerged; false as above.
bool GetViewTextSelectionQuads(AVDoc view, std::vector<CPageTextSelection>& quads);
// Empties the list, then appends each quadrilateral of the selection with its page; false
// without a view or a selection.
bool CollectTextSelectionQuads(AVDoc view, PDTextSelect selection,
                               std::vector<CPageTextSelection>& quads);
// The enumeration procedure: appends the quadrilateral to the std::vector<CPageTextSelection>
// it is given; false (stop) without one.
ASBool AddTextSelectionQuadProc(void* procObj, ASInt32 page, ASFixedQuad* quad);

// The client record of HighlightMatchProc.
struct CHighlightMatchClient {
  ASInt32 Count = 0;         // annotations added
  bool AddContents = false;  // the matched text as Contents when the code has no note
};

// The per-match procedure of the highlighting searches; the client is a
// CHighlightMatchClient. False without a client.
bool HighlightMatchProc(CAcrobatPage& page, const CPageTextMatch& match,
                        const CStringW& matchedText, const CStringW& code, const CStringW& pageText,
                        void* clientData);

// A highlight over the rectangle, unless a highlight of the page already encloses it; the
// author is DefaultHighlightAuthor when none is given. Host errors raise.
bool AddHighlightAnnot(CAcrobatPage& page, const CStringW& author, std::uint32_t color,
                       const ASFixedRect& rect, const CStringW& subject, const CStringW& contents);

// The items' texts may carry the directives ", {color:RRGGBB}", ", {note:...}",
// ", {author:...}" and ", {subject:...}". False without a document or items, or when the
// search cannot start or stops on a host error.
bool HighlightTexts(CAcrobatDoc& doc, const std::vector<CHighlightText>& items,
                    const CPageRangeSelection& range, bool matchCase, bool wholeWords,
                    bool addContents, int& count, bool authorIsUser);
bool HighlightTextsFromSettings(CAcrobatDoc& doc, const CHighlightSettings& settings, int& count,
                                bool authorIsUser);
bool HighlightTextsOnPages(CAcrobatDoc& doc, const std::vector<CHighlightText>& items, int first,
                           int last, bool matchCase, bool wholeWords, bool addContents, int& count,
                           bool authorIsUser);
// Every match of the settings' Regex in the settings' Color; the font filter leaves out the
// words it does not accept. False for an empty or bad expression.
bool HighlightPattern(CAcrobatDoc& doc, const CHighlightSettings& settings, int& count,
                      bool authorIsUser);
// The file's first record is its header. A record of one field may be a directive
// ("color=RRGGBB" for the items after it; "matchcase=yes|no", "wholewords=yes|no" for the
// whole search); a record of two or more fields is an item: the word, then the note (the
// remaining fields joined with ";").
bool HighlightTextsFromFile(CAcrobatDoc& doc, const CHighlightListFileSettings& request,
                            int& count);

// Removes the highlights (subtype "Highlight" or intent "InkHighlight") of the pages and
// their pop-ups; false after a host error. A page that cannot be opened is passed over and
// the pages after it are still cleared; the result is then false.
bool RemoveHighlights(CAcrobatDoc& doc, const CPageRangeSelection& range);
bool RemoveAllHighlights(CAcrobatDoc& doc);
