#pragma once
// Links and caption buttons over found words: a Link annotation over every occurrence of a
// word, with the word's action given in the one-line action text form, or a push button
// whose caption is the word's text. One object per rectangle of a match: the match's
// character boxes are joined while they run on along a line (or down a column, for links).

#include <utility>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/LinkProperties.h>
#include <doctoolkit/ToolkitRecords.h>
#include <engine/PageTextMatch.h>
#include <host/HostCalls.h>
#include <platform/Strings.h>

// A word and its action text.
using CWordAction = std::pair<CStringW, CStringW>;

// The client record of the word-link procedure.
struct CWordLinkClient {
  CLinkProperties Properties;
  ASInt32 Count = 0;  // links made
};

// The client record of the caption-button procedure.
struct CWordButtonClient {
  ASInt32 Count = 0;  // buttons made
};

// Links over every occurrence of the words on the pages first..last; the first pair of a
// word gives its action. False without a document or words, when last is before first, or
// when the search cannot start or stops on a host error.
bool CreateLinksForWords(CAcrobatDoc& doc, const std::vector<CWordAction>& words,
                         const CLinkProperties& properties, int first, int last, bool matchCase,
                         bool wholeWords, int& count);
// Caption buttons: each item's Text is the word and its Note the caption (a later item of
// the same word replaces the caption).
bool CreateTooltipButtonsForWords(CAcrobatDoc& doc, const std::vector<CHighlightText>& items,
                                  int first, int last, bool matchCase, bool wholeWords, int& count);

// A link over the rectangle of the page whose action is built from the one-line text (","
// separated), with the look applied. With `check` nothing is made over a link already
// there. False when the page cannot be read, the text does not parse, no link was made or
// the action could not be set.
bool CreateLinkWithActionText(PDDoc doc, int pageNumber, const ASFixedRect& rect,
                              const CStringW& actionText, const CLinkProperties& properties,
                              bool check);

// The per-match procedures; the client records above.
bool AddLinkForMatchProc(CAcrobatPage& page, const CPageTextMatch& match,
                         const CStringW& matchedText, const CStringW& code,
                         const CStringW& pageText, void* clientData);
bool AddTooltipButtonForMatchProc(CAcrobatPage& page, const CPageTextMatch& match,
                                  const CStringW& matchedText, const CStringW& code,
                                  const CStringW& pageText, void* clientData);
