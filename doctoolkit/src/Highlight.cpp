// Highlighting text (see doctoolkit/Highlight.h).
#include <doctoolkit/Highlight.h>

#include <cstdlib>
#include <set>

#include <common/DelimitedTextReader.h>
#include <common/Escaping.h>
#include <common/HostErrors.h>
#include <common/HostValues.h>
#include <common/Progress.h>
#include <common/RegularExpression.h>
#include <common/StringUtils.h>
#include <common/SystemFolders.h>
#include <common/TextDigest.h>
#include <common/TextFileBase.h>
#include <docmodel/ColorValue.h>
#include <docmodel/FixedGeometry.h>
#include <docmodel/PageAnnots.h>
#include <doctoolkit/WordSearchFrame.h>
#include <engine/RedactingDictionary.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

// Adds highlight annotations for listed texts, for a pattern or for the records of a delimited
// file, and removes them again. The entry points pack what a match needs into a code string of
// comma-separated fields (colour, page list, note, author, subject), or the colour alone for a
// pattern. The dictionary search passes that code to HighlightMatchProc, which unpacks it, checks
// the page and adds annotations. DefaultHighlightAuthor is shared by these runs: each sets it
// before searching, and AddHighlightAnnot falls back on it when a match has no author, so a direct
// call sees what the last run left.
CStringW DefaultHighlightAuthor;

namespace {

CStringW Decimal(long long value) { return qs::platform::Utf8ToUtf16(std::to_string(value)); }

// The text's value as a decimal number after leading blanks; 0 when it has none.
long ParseDecimal(const CStringW& text) {
  // Reading stops at the first character that is no digit, so "12x" gives 12. A minus sign is
  // kept, which the page test in HighlightMatchProc relies on.
  return std::strtol(qs::platform::Utf16ToUtf8(text).c_str(), nullptr, 10);
}

// Takes a directive out of the text: its group 1 goes into `value` (left as it is when the
// directive is absent) and every occurrence is removed.
void TakeDirective(const CRegularExpression& directive, CStringW& text, CStringW& value) {
  CStringW found;
  // Leaving `value` alone here is what lets an item's own note stand when its text has no note
  // directive.
  if (!directive.GetSubMatchW(text, 0, 1, found)) return;
  value = found;
  CStringW rest;
  // The match takes in the comma before the brace, so "word,{color:FF0000}" is left as "word".
  directive.ReplaceAllW(CStringW(), text, rest);
  text = rest;
}

}  // namespace

// ---- Text selections ----

bool CPageTextSelection::CanMergeWith(const CPageTextSelection& next,
                                      CPageTextSelection& merged) const {
  if (Page != next.Page) return false;
  // Coordinates are compared exactly, so quads that differ by a fraction of a unit in height or
  // edge stay apart. On a false result `merged` is not written.
  const bool sameLine = TopLeftV == next.TopLeftV && BottomLeftV == next.BottomLeftV;
  const bool touching = TopLeftH == next.TopLeftH && BottomRightH == next.BottomRightH;
  if (!sameLine && !touching) return false;
  // The left corners stay and the right ones come from `next`: on one line, a quad from 10 to 50
  // followed by one from 55 to 90 becomes one from 10 to 90.
  merged = *this;
  merged.TopRightH = next.TopRightH;
  merged.TopRightV = next.TopRightV;
  merged.BottomRightH = next.BottomRightH;
  merged.BottomRightV = next.BottomRightV;
  return true;
}

// Makes one pass in which `current` grows as long as the next quad merges with it, and is closed
// at the first that does not. Only neighbours are compared, so the quads must arrive in reading
// order: A and B on one line and C elsewhere give AB, C.
void MergeTextSelectionQuads(std::vector<CPageTextSelection>& quads) {
  if (quads.size() < 2) return;
  std::vector<CPageTextSelection> closed;
  CPageTextSelection current = quads.front();
  for (size_t i = 1; i < quads.size(); ++i) {
    CPageTextSelection merged;
    if (current.CanMergeWith(quads[i], merged)) {
      current = merged;
    } else {
      closed.push_back(current);
      current = quads[i];
    }
  }
  // The loop closes a quad only when a later one fails to merge, so the last one is still open
  // here.
  closed.push_back(current);
  quads = closed;
}

// ---- Annotations ----

bool AddHighlightAnnot(CAcrobatPage& page, const CStringW& author, std::uint32_t color,
                       const ASFixedRect& rect, const CStringW& subject, const CStringW& contents) {
  CColorValue value;
  value.SetFromCOLORREF(color);
  return page.AddMarkupAnnotForRect(Atom("Highlight"),
                                    author.empty() ? DefaultHighlightAuthor : author, subject,
                                    contents, value, 0, rect, true);
}

// Returns false only when the client data is null. A match turned away because of its page still
// returns true, so it does not look like a failure to the search.
bool HighlightMatchProc(CAcrobatPage& page, const CPageTextMatch& match,
                        const CStringW& matchedText, const CStringW& code,
                        const CStringW& /*pageText*/, void* clientData) {
  auto* client = static_cast<CHighlightMatchClient*>(clientData);
  if (client == nullptr) return false;
  // In a COLORREF the low byte is red, so 255 is pure red; it stays when the code has no fields.
  std::uint32_t color = 255;
  CStringW contents = client->AddContents ? matchedText : CStringW();
  CStringW author;
  CStringW subject;

  CStringArrayW fields;
  SplitFieldsW(code, ',', fields, true);
  if (!fields.empty()) color = static_cast<std::uint32_t>(ParseDecimal(fields[0]));
  // The second field lists page numbers split by semicolons: "5;2" accepts pages 5 and 2, and a
  // negative number accepts any page. A code without this field, as HighlightPattern builds, sets
  // no page limit.
  if (fields.size() > 1) {
    CStringArrayW pages;
    TokenizeToArrayW(fields[1], u";", pages);
    bool accepted = false;
    for (const CStringW& number : pages) {
      const long p = ParseDecimal(number);
      if (p < 0 || p == page.GetPageNumber()) {
        accepted = true;
        break;
      }
    }
    if (!accepted) return true;
  }
  // Blanks are trimmed before entities are decoded, so a character that was stored as an entity is
  // not lost to the trimming.
  const auto decoded = [](const CStringW& field) {
    CStringW text = TrimBlanksW(field);
    DecodeNumericEntitiesW(text);
    return text;
  };
  // An empty note keeps the matched text as contents, if that was asked for. Author and subject
  // are taken even when empty; an empty author then leads to the default one.
  if (fields.size() > 2 && !fields[2].empty()) contents = decoded(fields[2]);
  if (fields.size() > 3) author = decoded(fields[3]);
  if (fields.size() > 4) subject = decoded(fields[4]);

  // Boxes in the same column or on the same line are joined first, and each resulting rectangle
  // gets its own annotation. Count therefore counts annotations added, not matches.
  MergeMatchBoxes(
      match,
      [](const ASFixedRect& c, const ASFixedRect& n) {
        return IsSameTextColumn(c, n) || IsSameTextLine(c, n);
      },
      [&](const ASFixedRect& rect) {
        if (AddHighlightAnnot(page, author, color, rect, subject, contents)) ++client->Count;
      });
  return true;
}

// ---- Highlighting ----

bool HighlightTexts(CAcrobatDoc& doc, const std::vector<CHighlightText>& items,
                    const CPageRangeSelection& range, bool matchCase, bool wholeWords,
                    bool addContents, int& count, bool authorIsUser) {
  // Reset before any check, so a caller reads 0 after an early failure.
  count = 0;
  if (doc.HostDoc == nullptr || items.empty()) return false;
  CWordSearchFrame frame(doc, matchCase, wholeWords);
  CPageRangeSelection pages = range;
  int first = 0;
  int last = -1;
  if (!frame.Guard([&] { return pages.GetPageBounds(doc.HostDoc, first, last); })) return false;
  // Without authorIsUser the default is emptied, or the name set by an earlier run would carry
  // over.
  DefaultHighlightAuthor =
      authorIsUser ? qs::platform::Utf8ToUtf16(GetCurrentUserName()) : CStringW();

  CRegularExpression colorDirective, noteDirective, authorDirective, subjectDirective;
  // Directives follow the text, as in "word,{color:FF0000},{note:see below}", in any letter case.
  // A value ends at the closing brace, so a note may hold commas but no "}".
  colorDirective.CompileNoCaseW(u",[ ]*{color:([A-Z0-9]+)}");
  noteDirective.CompileNoCaseW(u",[ ]*{note:([^}]+)}");
  authorDirective.CompileNoCaseW(u",[ ]*{author:([^}]+)}");
  subjectDirective.CompileNoCaseW(u",[ ]*{subject:([^}]+)}");

  CRedactingDictionary& dictionary = frame.Dictionary();
  for (const CHighlightText& item : items) {
    CStringW text = item.Text;
    std::uint32_t color = item.Color;
    CStringW colorText;
    TakeDirective(colorDirective, text, colorText);
    if (!colorText.empty()) color = ParseHexColor(qs::platform::Utf16ToUtf8(colorText).c_str());
    CStringW note = item.Note;
    CStringW author;
    CStringW subject;
    TakeDirective(noteDirective, text, note);
    TakeDirective(authorDirective, text, author);
    TakeDirective(subjectDirective, text, subject);
    // A comma left in the note would be read as a field boundary and push author and subject one
    // place along. HighlightMatchProc decodes the entities again.
    ReplaceCharWithEntityW(u',', note);
    ReplaceCharWithEntityW(u',', author);
    ReplaceCharWithEntityW(u',', subject);

    // Colour 255 for any page with the note "x" and nothing else gives "255,-1,x,,".
    const CStringW code = Decimal(color) + u"," + Decimal(item.PageNum < 0 ? -1 : item.PageNum) +
                          u"," + note + u"," + author + u"," + subject;
    const CStringW word = TrimBlanksW(text);
    // An item made up of directives alone leaves no text to search for.
    if (word.empty()) continue;
    CStringW stored;
    // A word listed before gets its page added right after the first comma: "255,2,,," with page 5
    // becomes "255,5;2,,,". An item with a negative page opens the word to all pages in the range.
    if (dictionary.LookupCode(word, stored) && stored.find(u',') != CStringW::npos) {
      // The page joins the first entry's list; its colour, note, author and subject stay.
      stored.insert(stored.find(u',') + 1, Decimal(item.PageNum) + u";");
      dictionary.AddEntry(word, stored);
    } else {
      dictionary.AddEntry(word, code);
    }
  }

  CHighlightMatchClient client;
  client.AddContents = addContents;
  return frame.Run(first, last, &pages, [&](int page) {
    client.Count = 0;
    const bool read = dictionary.FindWordsOnPage(page, HighlightMatchProc, &client);
    // Added even when the page was not read to the end, so annotations already made stay in the
    // total. Count starts again at 0 for each page.
    count += client.Count;
    return read;
  });
}

bool HighlightTextsFromSettings(CAcrobatDoc& doc, const CHighlightSettings& settings, int& count,
                                bool authorIsUser) {
  return HighlightTexts(doc, settings.Items, settings.PageRange, settings.MatchCase,
                        settings.MatchWholeWords, settings.AddComments, count, authorIsUser);
}

bool HighlightTextsOnPages(CAcrobatDoc& doc, const std::vector<CHighlightText>& items, int first,
                           int last, bool matchCase, bool wholeWords, bool addContents, int& count,
                           bool authorIsUser) {
  CPageRangeSelection range;
  // The range is given by numbers alone, so both page expressions are emptied.
  range.PageSelection = CPageRangeSelection::kSelectRange;
  range.PageSubset = CPageRangeSelection::kAllPages;
  range.FirstPage = first;
  range.LastPage = last;
  range.FirstPageExpression.clear();
  range.LastPageExpression.clear();
  return HighlightTexts(doc, items, range, matchCase, wholeWords, addContents, count, authorIsUser);
}

bool HighlightPattern(CAcrobatDoc& doc, const CHighlightSettings& settings, int& count,
                      bool authorIsUser) {
  count = 0;
  if (doc.HostDoc == nullptr || settings.Regex.empty()) return false;
  CWordSearchFrame frame(doc, settings.MatchCase, settings.MatchWholeWords);
  CPageRangeSelection pages = settings.PageRange;
  int first = 0;
  int last = -1;
  if (!frame.Guard([&] { return pages.GetPageBounds(doc.HostDoc, first, last); })) return false;
  CRedactingDictionary& dictionary = frame.Dictionary();
  dictionary.WordFontFilter = settings.FontFilter;
  CRegularExpression regex;
  if (!regex.CompileSearchTextW(settings.Regex, true, settings.MatchCase, settings.MatchWholeWords))
    return false;
  // With the colour as its only field, the code brings no page list, note, author or subject, so
  // HighlightMatchProc keeps its defaults for them.
  const CStringW code = Decimal(settings.Color);
  DefaultHighlightAuthor =
      authorIsUser ? qs::platform::Utf8ToUtf16(GetCurrentUserName()) : CStringW();

  CHighlightMatchClient client;
  client.AddContents = settings.AddComments;
  return frame.Run(first, last, &pages, [&](int page) {
    client.Count = 0;
    const bool read = dictionary.FindPatternOnPage(regex, code, page, HighlightMatchProc, &client);
    count += client.Count;
    return read;
  });
}

bool HighlightTextsFromFile(CAcrobatDoc& doc, const CHighlightListFileSettings& request,
                            int& count) {
  count = 0;
  std::vector<CHighlightText> items;
  std::uint32_t color = request.Color;
  bool matchCase = request.MatchCase;
  bool wholeWords = request.WholeWords;
  try {
    CDelimitedTextReader reader;
    if (!reader.Open(request.FilePath, request.Separator)) return false;
    CRegularExpression colorLine;
    colorLine.CompileNoCaseW(u"^color=([A-Z0-9]+)");
    CStringArrayW fields;
    while (reader.ReadRecord(fields)) {
      // A record with one field is a directive line and one with more is a text to highlight; a
      // record without fields is passed over.
      if (fields.size() == 1) {
        CStringW hex;
        // A colour line such as "color=FF0000" applies to the items after it, as each item copies
        // the current colour. The case and whole-word settings are handed over once at the end, so
        // their last line in the file governs all items.
        if (colorLine.GetSubMatchW(fields[0], 0, 1, hex))
          color = ParseHexColor(qs::platform::Utf16ToUtf8(hex).c_str());
        const CStringW directive = TrimBlanksW(fields[0]);
        if (EqualsIgnoringCaseW(directive, u"matchcase=yes")) matchCase = true;
        if (EqualsIgnoringCaseW(directive, u"matchcase=no")) matchCase = false;
        if (EqualsIgnoringCaseW(directive, u"wholewords=yes")) wholeWords = true;
        if (EqualsIgnoringCaseW(directive, u"wholewords=no")) wholeWords = false;
      } else if (fields.size() >= 2) {
        CHighlightText item;
        item.Text = fields[0];
        item.Color = color;
        item.PageNum = -1;
        // The fields after the text form the note, joined by semicolons: "cat", "a", "b" gives the
        // note "a;b".
        for (size_t i = 1; i < fields.size(); ++i) {
          if (i > 1) item.Note += u";";
          item.Note += fields[i];
        }
        items.push_back(item);
      }
    }
  } catch (const CTextFileException&) {
    // Items read before the error are dropped, so an unreadable file highlights nothing.
    return false;
  }
  return HighlightTexts(doc, items, request.PageRange, matchCase, wholeWords, true, count, false);
}

// ---- Removing highlights ----

bool RemoveHighlights(CAcrobatDoc& doc, const CPageRangeSelection& range) {
  if (doc.HostDoc == nullptr) return false;
  CPageRangeSelection pages = range;
  try {
    int first = 0;
    int last = -1;
    if (!pages.GetPageBounds(doc.HostDoc, first, last)) return false;
    const std::set<CStringW> subtypes{u"Highlight"};
    const std::set<CStringW> intents{u"InkHighlight"};
    // A page that cannot be opened keeps its highlights; the pages after it are still
    // cleared, and the result says that not every page was.
    bool every = true;
    for (int i = first; i <= last; ++i) {
      // The bounds only enclose the range; pages between them can still be left out by the
      // selection.
      if (!pages.IsPageIncluded(i)) continue;
      CAcrobatPage page;
      if (!doc.AcquirePage(page, i)) {
        every = false;
        continue;
      }
      RemovePageAnnotsByType(page, subtypes, intents, {}, true);
    }
    return every;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool RemoveAllHighlights(CAcrobatDoc& doc) { return RemoveHighlights(doc, CPageRangeSelection()); }
