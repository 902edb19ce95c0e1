#pragma once
// The second reader: a page's text as the host's renderer reads it (its own text extraction,
// independent of the word finder that the searches read), used twice.
//
// Finding: the pattern and dictionary passes search each page's text as the second reader
// reads it too; a match there that no redaction mark or area of the page covers is marked
// from the second reader's character boxes, so that a value either reader finds is marked.
//
// Checking: before the redaction of a page, the text each mark covers is read as the
// searches read it; after it, a text of which the second reader still finds three characters
// in a row inside the mark's area on the redacted page fails the page: a value still (even
// partly) readable is never passed over in silence.

#include <functional>
#include <vector>

#include <host/HostCalls.h>
#include <platform/Strings.h>

#include <common/RegularExpression.h>
#include <docmodel/AcrobatDoc.h>
#include <engine/PageTextMatch.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingDictionary.h>

class CAcrobatPage;
class CRedactingSettings;
struct MarkupCallbackContext;

// A page's text as the renderer reads it: UTF-16 units, each with the box (user space) of the
// character it belongs to.
struct CRendererText {
  CStringW Text;
  std::vector<ASFixedRect> Boxes;
};

// Reads the page's content text (or, with `appearances`, its annotations' appearances).
// Host errors raise.
void ReadRendererText(PDPage page, bool appearances, CRendererText& out);
// Starts the second reader's reading of the page's content (0-based) in the background, for
// the next ReadRendererText of that page to take, while the caller reads it otherwise (the
// word finder's search). A page that cannot be copied for it is left to that call, which
// says why.
void ReadRendererTextAhead(CAcrobatDoc& document, int page);

// One match of a pass's search in a text: its first unit, its length and the code its mark
// takes.
struct CTextRangeMatch {
  int Start = 0;
  int Length = 0;
  CStringW Code;
};
using TextMatchFinder =
    std::function<void(const CStringW& text, std::vector<CTextRangeMatch>& matches)>;

// The finding step of a markup pass on one page, after the pass's own search of it: the
// matches `find` gives in the second reader's text that no redaction mark of the page (of a
// subtype the settings redact) nor area of a direct redaction covers are handed to the pass's
// own callback, their quadrilaterals the second reader's boxes; the log says they were
// "found by the second reader". Returns how many matches were marked. A page the second
// reader cannot read is a warning (the log and the summary name it): the pass's own search
// stands.
int MarkSecondReaderMatches(CRedactingSettings& settings, CAcrobatPage& page, int pageIndex,
                            const TextMatchFinder& find, PageMatchCallback callback,
                            MarkupCallbackContext& context);

// The finders of the two passes: the pattern pass's expression, the dictionary's words (its
// search must have begun: the keyword tree is built).
TextMatchFinder PatternFinder(const CRegularExpression& regex, const CStringW& code);
TextMatchFinder DictionaryFinder(const CRedactingDictionary& dictionary);

// The checking step of a redaction. Before a page is redacted, TakeCoveredTexts reads what
// each area covers as the searches read it (the characters whose centres lie inside the
// area, in the word finder's reading order); after it, FindTextsStillReadable looks for each
// such text in the redacted page's text as the second reader reads it (content and
// annotation appearances), inside the area's rectangle: any three characters in a row of a
// word of it still there make it readable. It answers one line for each kind of value still
// readable on the page, naming the page and the kind, never the value itself.
struct CCoveredText {
  ASFixedRect Rect{};
  CString Code;
  CStringW Text;  // the words covered, blanks between them
  // Where the word finder cannot tell what a covered glyph shows (U+FFFD, private use), what
  // the second reader reads inside the area on the page before its redaction.
  CStringW SecondText;
  bool DescribesFigure = false;  // the area removes a figure's descriptions only: no text
};
// The page text a CRedactionCheck read last, as the searches read it, with the area each
// unit lies under (the redaction's rule; -1 for none, and for an inserted blank or line end).
struct CPageReading {
  int Page = -1;  // 0-based; -1 before any
  CStringW Text;
  std::vector<int> AreaOfUnit;  // one for each unit of Text
  std::vector<bool> Inserted;   // the unit is a blank or line end the assembly inserted
};

class CRedactionCheck {
 public:
  CRedactionCheck(CRedactingSettings& settings, PDDoc document, unsigned short wordFinderFlags);
  // A check that reads the pages through the word finder of a running search of the document
  // with the same flags (the pass that has just searched the page it redacts): the page is
  // read once. The check ends before that search does.
  CRedactionCheck(CRedactingSettings& settings, PDDoc document, PDWordFinder searchWordFinder);
  ~CRedactionCheck();
  CRedactionCheck(const CRedactionCheck&) = delete;
  CRedactionCheck& operator=(const CRedactionCheck&) = delete;

  // The texts the areas cover on the page (0-based; `pageBox` its crop box), one for each
  // area, as the searches read them: each character goes to the area the redaction's rule
  // gives it. Host errors raise: a page whose words cannot be read is not checked.
  std::vector<CCoveredText> TakeCoveredTexts(int page, const ASFixedRect& pageBox,
                                             std::vector<CRedactingArea>& areas);
  // The page text TakeCoveredTexts read last, with the areas of its units.
  const CPageReading& LastReading() const { return m_reading; }
  // The lines of the texts still readable after the redaction of the page (empty when none),
  // as the second reader reads it, and as the word finder does where the covered text was
  // drawn in a font without a name (one the page lacks, which the second reader does not
  // read). A redacted page the readers cannot read raises.
  std::vector<CString> FindTextsStillReadable(int page, const std::vector<CCoveredText>& texts);

 private:
  CRedactingSettings& m_settings;
  PDDoc m_document;
  CRedactingDictionary m_reader;  // no words: its search reads the pages' text
  CPageReading m_reading;
  // The page whose covered text holds characters of a font the page names but does not
  // give (read in a standard font's stead) or of one without a name: the second reader may
  // not read them at all, so the redacted page is read by the word finder too. -1: none.
  int m_wordsCheckPage = -1;
};

// The kind of a value, as a phrase for a message: "a social security number", "a phone
// number", ..., by the built-in patterns it matches, else "marked text".
CString KindOfValue(const CStringW& value);
