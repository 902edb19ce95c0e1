#pragma once
// The text of a document's pages through the host's word finder, and searches of that text
// with regular expressions: one page's text (whole or within areas), the whole document's
// text, and searches of several texts over a page range with one entry per found text.
//
// Each operation creates its own word finder for the document (reading order, flags 4) and
// destroys it before it returns: the narrow operations a host-encoded one, the UTF-16
// operations a Unicode one. Areas are in view coordinates. With `withAnnots` the page text
// is followed by CR LF and the text of the page's annotations.
//
// Host errors: running out of memory and cancelling reach the caller; any other host error
// makes the operation answer false (list outputs keep what was found before it).

#include <cstdint>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/FindTextEntry.h>
#include <host/HostTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// One text of the UTF-16 multi-text search.
class CTextSearchItem {
 public:
  CStringW Text;  // a regular expression
  bool MatchCase = false;
  bool WholeWords = false;
  std::uint64_t UserValue = 0;  // copied into each entry found by this item
};

// The text of one page (the area always applies). The text is cleared first; false without
// a document or for an index outside 0 .. page count - 1, else the page-text reader's answer.
bool GetPageText(CAcrobatDoc& doc, int pageIndex, const ASFixedRect& area, CString& text,
                 bool withAnnots);
// The same with a list of areas (a word in any of them is taken).
bool GetPageTextInAreas(CAcrobatDoc& doc, int pageIndex, const std::vector<ASFixedRect>& areas,
                        CString& text, bool withAnnots);

// The text of every page in order; the separator goes between pages (an empty page still
// gets its separator, so three pages "A", "", "C" with "|" give "A||C"). Drives the
// document's progress monitor. False without a document.
bool GetDocumentText(CAcrobatDoc& doc, CString& text, const ASFixedRect& area, bool useArea,
                     bool withAnnots, const CString& separator);

// Every non-overlapping match of each text on pages first..last (a first page above the
// last searches nothing; pages outside the document are passed over), in page order, then
// list order, then position. The texts are always regular expressions; an empty text, or
// one that does not compile, is passed over, but still counts in the entries' TextIndex.
// `area` null searches the whole page. The list is emptied first; false without a document.
bool FindTextsOnPages(CAcrobatDoc& doc, int first, int last, const ASFixedRect* area,
                      bool matchCase, bool wholeWords, bool withAnnots, const CStringArray& texts,
                      std::vector<CFindTextEntry>& found);
// One text; a null text answers false (the list emptied).
bool FindTextOnPages(CAcrobatDoc& doc, int first, int last, const ASFixedRect* area, bool matchCase,
                     bool wholeWords, bool withAnnots, const char* text,
                     std::vector<CFindTextEntry>& found);
// The UTF-16 form: each item with its own switches; entries carry the item's text, position
// and user value, zero bounds and rule index -1.
bool FindTextsOnPagesW(CAcrobatDoc& doc, int first, int last, const ASFixedRect* area,
                       bool withAnnots, const std::vector<CTextSearchItem>& items,
                       std::vector<CFindTextEntryW>& found);
