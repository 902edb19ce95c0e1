#pragma once
// The characters of a page whose text its fonts cannot tell: those the word finder reads as
// U+FFFD (no ToUnicode entry, glyph name or program that says what they show) or as
// private-use characters (a text that means nothing outside the font), by font and reason,
// so that whoever searches the page can say what the search could not read.

#include <string>
#include <vector>

#include <host/HostTypes.h>
#include <host/PDTypes.h>

#include "content/PDEImpl.h"

namespace qs::host::words {

// The characters of one font and one reason, in the order the content shows them.
struct UnreadableText {
  std::string font;    // as PDUnreadableText::font says it
  std::string reason;  // Font::UnreadableReason
  std::vector<ASFixedRect> boxes;
  std::vector<ASUns32> characters;  // U+FFFD or private-use, one for each box
};

// True for U+FFFD and the private-use code points (U+E000 to U+F8FF, planes 15 and 16).
bool IsUnreadableCharacter(char32_t c);

// The content's characters (its forms' and its patterns' cells' as the word finder reads
// them) that no text can be told for, grouped by font and reason in the order first shown.
// Characters under a replacement text (/ActualText, /E, /Alt) are read as that text: none of
// them is listed. Raises as ExtractText does.
std::vector<UnreadableText> FindUnreadableText(PDEContentRec& content);
// The same for a page (0-based) of the document, read from its content (which goes back to
// how it was: a content nobody held is not kept in memory).
std::vector<UnreadableText> FindUnreadableText(PDDoc doc, ASInt32 number);

}  // namespace qs::host::words
