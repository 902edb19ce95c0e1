#pragma once
// Page labels set from text found on the pages, set to a text, and removed; document
// information put into the placeholders of a text; the text of pages split into runs of
// one character.

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <host/HostTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// What LabelPagesFromText looks for and how it makes the label.
struct CPageLabelTextSettings {
  CStringW Pattern;  // a regular expression
  bool MatchCase = false;
  bool WholeWords = false;
  std::vector<ASFixedRect> Areas;  // view coordinates; empty: the whole page
  CStringW Prefix;
  CStringW Suffix;
  bool RemoveBlanks = false;  // every U+0020 taken out of the new label
  bool KeepOldLabel = false;  // the page's previous label put in front
};

// Labels every page with prefix + the first match of the pattern in the page's text (in
// the areas) + suffix; a page without a match is labelled with its one-based number, which
// is also listed (with " (search area is blank)" when the area holds no text); a page
// whose text cannot be read is passed over (no label set, not listed). False
// without a document, when the pattern does not compile, when the user cancels (the labels
// set stay) or the host raised.
bool LabelPagesFromText(CAcrobatDoc& doc, const CPageLabelTextSettings& settings,
                        CStringArray& unmatched);
// The page's label becomes the text (no number of its own); false without a document or
// when the host raised.
bool SetPageLabelText(CAcrobatDoc& doc, int pageIndex, const CStringW& text);
// Removes every page label; pagesSeen counts the pages walked, labelsRemoved the labels
// taken away. False without a document or when the host raised.
bool RemovePageLabels(CAcrobatDoc& doc, int& pagesSeen, int& labelsRemoved);

// Replaces each "{Key}" (word characters, found ignoring case) by the document-information
// entry of that key when the document has one; keys without an entry stay as written. False
// when the text holds no brace or no placeholder.
bool ExpandInfoPlaceholders(const CAcrobatDoc& doc, CStringW& text);
// Splits every text element of pages first..last into runs of one character; false
// without a document or when a page's content could not be changed.
bool SplitTextRunsOnPages(CAcrobatDoc& doc, int first, int last);
