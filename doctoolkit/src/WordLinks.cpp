// Links and caption buttons over found words (see doctoolkit/WordLinks.h).
#include <doctoolkit/WordLinks.h>

#include <cmath>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/LinkAnnotations.h>
#include <common/HostErrors.h>
#include <common/HostValues.h>
#include <common/SystemFolders.h>
#include <docmodel/FixedGeometry.h>
#include <docmodel/LinkAnnot.h>
#include <doctoolkit/Highlight.h>
#include <doctoolkit/WordSearchFrame.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// Links join boxes less than 10 points apart both ways, in one column or on one line.
bool LinkBoxesJoin(const ASFixedRect& current, const ASFixedRect& next) {
  // The gaps alone would also join boxes that touch only at a corner, so the boxes must line up as
  // well.
  return FixedRectHorizontalGap(current, next) < 10 && FixedRectVerticalGap(current, next) < 10 &&
         (IsSameTextColumn(current, next) || IsSameTextLine(current, next));
}

// Buttons join boxes of one line whose facing edges are less than 10 points apart.
bool ButtonBoxesJoin(const ASFixedRect& current, const ASFixedRect& next) {
  if (!IsSameTextLine(current, next)) return false;
  // Both pairs of facing edges are tested, so it does not matter which box stands on the left. A
  // box ending at 200 joins one starting at 206, but not one starting at 215.
  return std::fabs(FixedToDouble(next.left) - FixedToDouble(current.right)) < 10 ||
         std::fabs(FixedToDouble(current.left) - FixedToDouble(next.right)) < 10;
}

// The frame both operations share: the page loop over the loaded dictionary.
bool SearchWords(CWordSearchFrame& frame, int first, int last, PageMatchCallback procedure,
                 void* client, ASInt32& clientCount, int& count) {
  // The author name is shared state outside this function and stays set after the search.
  DefaultHighlightAuthor = qs::platform::Utf8ToUtf16(GetCurrentUserName());
  return frame.Run(first, last, nullptr, [&](int page) {
    // clientCount refers to the Count inside the client that the callback raises. It starts at
    // zero for a page and is added to the total afterwards: 2 matches on one page and 3 on the
    // next give 5. The sum is taken before the result is returned, so a page that fails still
    // counts what it made.
    clientCount = 0;
    const bool read = frame.Dictionary().FindWordsOnPage(page, procedure, client);
    count += clientCount;
    return read;
  });
}

}  // namespace

// Puts a link over rect on the page and gives it the action described by the text. A host error
// that is not fatal becomes false, so one failed link does not end the search that called for it.
bool CreateLinkWithActionText(PDDoc doc, int pageNumber, const ASFixedRect& rect,
                              const CStringW& actionText, const CLinkProperties& properties,
                              bool check) {
  try {
    CAcrobatDoc wrapper(doc, true);
    CAcrobatPage page;
    if (!wrapper.AcquirePage(page, pageNumber)) return false;
    CAcrobatAction action;
    // The action is made before the link, so a text that gives no action leaves no annotation
    // behind.
    if (!action.CreateFromText(doc, actionText, u',')) return false;
    CLinkAnnot link;
    if (!Create(link, page.HostPage, rect, check) || !link.IsValid()) return false;
    ApplyProperties(link, page, properties);
    return SetAction(link, action.HostAction);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Called for a match, with the action text of the word as code. It returns true even when a link
// could not be made; only Count tells how many were.
bool AddLinkForMatchProc(CAcrobatPage& page, const CPageTextMatch& match,
                         const CStringW& /*matchedText*/, const CStringW& code,
                         const CStringW& /*pageText*/, void* clientData) {
  auto* client = static_cast<CWordLinkClient*>(clientData);
  if (client == nullptr) return true;
  // A match may consist of several boxes. Those that join share one link, so a phrase broken
  // across distant lines can add more than one to Count.
  MergeMatchBoxes(match, LinkBoxesJoin, [&](const ASFixedRect& rect) {
    if (CreateLinkWithActionText(page.GetDocument(), page.GetPageNumber(), rect, code,
                                 client->Properties, false))
      ++client->Count;
  });
  return true;
}

// Works like AddLinkForMatchProc, but code is the tooltip text, boxes join only along one line,
// and a missing client returns false instead of true.
bool AddTooltipButtonForMatchProc(CAcrobatPage& page, const CPageTextMatch& match,
                                  const CStringW& /*matchedText*/, const CStringW& code,
                                  const CStringW& /*pageText*/, void* clientData) {
  auto* client = static_cast<CWordButtonClient*>(clientData);
  if (client == nullptr) return false;
  MergeMatchBoxes(match, ButtonBoxesJoin, [&](const ASFixedRect& rect) {
    if (page.AddTooltip(rect, code)) ++client->Count;
  });
  return true;
}

// Loads the words with their action texts into the dictionary, then searches pages first to last
// and links the matches. No document, no words or an empty range, such as first 3 and last 2,
// gives false with a count of 0.
bool CreateLinksForWords(CAcrobatDoc& doc, const std::vector<CWordAction>& words,
                         const CLinkProperties& properties, int first, int last, bool matchCase,
                         bool wholeWords, int& count) {
  count = 0;
  if (doc.HostDoc == nullptr || words.empty() || last - first + 1 < 1) return false;
  CWordSearchFrame frame(doc, matchCase, wholeWords);
  for (const CWordAction& pair : words) {
    // The word is trimmed before the lookup, so "Smith " and "Smith" count as the same entry.
    const CStringW word = TrimBlanksW(pair.first);
    // The first pair of a word gives its action.
    if (word.empty() || frame.Dictionary().ContainsWord(word)) continue;
    frame.Dictionary().AddEntry(word, pair.second);
  }
  CWordLinkClient client;
  client.Properties = properties;
  // The client is passed twice, as the callback's data and through its Count, so that SearchWords
  // sees what the callback adds.
  return SearchWords(frame, first, last, AddLinkForMatchProc, &client, client.Count, count);
}

// Same course as CreateLinksForWords, with the note of an item as the tooltip. Repeated words are
// not filtered here: each item whose text is not blank is added to the dictionary.
bool CreateTooltipButtonsForWords(CAcrobatDoc& doc, const std::vector<CHighlightText>& items,
                                  int first, int last, bool matchCase, bool wholeWords,
                                  int& count) {
  count = 0;
  if (doc.HostDoc == nullptr || items.empty() || last - first + 1 < 1) return false;
  CWordSearchFrame frame(doc, matchCase, wholeWords);
  for (const CHighlightText& item : items) {
    const CStringW word = TrimBlanksW(item.Text);
    if (word.empty()) continue;
    frame.Dictionary().AddEntry(word, item.Note);
  }
  CWordButtonClient client;
  return SearchWords(frame, first, last, AddTooltipButtonForMatchProc, &client, client.Count,
                     count);
}
