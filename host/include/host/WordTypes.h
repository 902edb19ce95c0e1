#pragma once
// The host's word finder (PDModel): the words a reader sees on a page, in reading order,
// each with its text, quadrilaterals, attributes and character positions. The rules it
// follows are in docs/word-finder.md.

#include <host/HostTypes.h>

// A word finder of one document (PDDocCreateWordFinder, PDDocCreateWordFinderUCS), given
// back with PDWordFinderDestroy. It holds a reference on its document.
using PDWordFinder = struct PDWordFinderRec*;
// A word of a page: borrowed from its word finder, valid during the enumeration that
// reports it, or until PDWordFinderReleaseWordList for a list acquired.
using PDWord = struct PDWordRec*;
// A text style (font and size) of a word's characters, borrowed like the word.
using PDStyle = struct PDStyleRec*;

// The enumeration callback of PDWordFinderEnumWords: false stops the enumeration.
using PDWordProc = ASBool (*)(PDWordFinder finder, PDWord word, ASInt32 pageNum, void* clientData);

// Ordering flags of a word finder.
using PDWordFinderFlags = ASUns16;
enum : PDWordFinderFlags {
  // Reading order (also with no flag): words along their lines, lines in the order the
  // page's content draws them, each run of text in its own direction.
  pdWordFinderReadingOrder = 0x04,
  // Words sorted by position: for each direction of text (in the order they first occur),
  // lines from top to bottom, words along their line.
  pdWordFinderXYSort = 0x02,
};

// The word finder's algorithm version: the host has one, whatever the caller asks for.
constexpr ASInt16 pdWordFinderLatestAlgVersion = 0;

// Attribute bits of a word (PDWordGetAttr).
using PDWordAttr = ASUns16;
enum : PDWordAttr {
  pdWordSpaceFollows = 0x0800,  // a blank or a gap follows it on its line
  pdWordLastOnLine = 0x8000,    // the last word of its line
  // A word of the texts that describe a figure (a marked-content sequence that draws no
  // glyphs): it lies over the figure's box, and what it says is in no glyph.
  pdWordDescribesFigure = 0x0200,
};

// Flags of a character position (PDWordGetCharFlags).
using PDWordCharFlags = ASUns16;
enum : PDWordCharFlags {
  // The position starts a character of several UTF-16 units (a ligature expanded into
  // its letters, a character outside the BMP): it spans 2 positions per unit, and its
  // step (PDWordGetCharStep) is that count.
  pdWordCharMultiUnit = 0x0080,
  // A position inside such a character: nothing of its own to add.
  pdWordCharSkip = 0x1000,
};

// PDWordFinderEnumUnreadableText: the characters of a page in one font that the word finder
// reads as U+FFFD (the font tells no text for them) or as private-use characters (it tells
// one that means nothing outside the font), with why. Borrowed for the call.
struct PDUnreadableText {
  // How the page names the font, UTF-8: `font "F1"` (its name in the page's resources),
  // `font "F1" of form "Fm0"`, `font "F1" of form "Fm1" in form "Fm0"`, `font "F1" of
  // pattern "P0"`, `the font of graphics state "GS0"`, `no font (text shown before any Tf)`.
  const char* font;
  // Why their text cannot be told, UTF-8: "no ToUnicode and no glyph names", ...
  const char* reason;
  ASInt32 count;  // the characters
  // Each character's box (user space), and the character itself: U+FFFD or a private-use
  // code point (a glyph whose text holds several has one entry for each, the same box).
  const ASFixedRect* boxes;
  const ASUns32* characters;
};
// Called once for each font and reason, in the order the page first shows them; false stops.
using PDUnreadableTextProc = ASBool (*)(const PDUnreadableText* text, void* clientData);

// PDWordFinderEnumUnreadContent: content of a page whose text the word finder never read,
// as UTF-8 text that says what it is ("forms nested deeper than 256"). Borrowed for the
// call; false stops.
using PDUnreadContentProc = ASBool (*)(const char* what, void* clientData);
