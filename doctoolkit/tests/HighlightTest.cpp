// Highlighting text: highlights land where pdftotext puts the words (checked with PyMuPDF's
// annotations), with the colour, note and author the item's directives give; the list
// file's directives; pattern highlights; merged selection quads; removing highlights.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <common/SystemFolders.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/Highlight.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

#include "PageTestSupport.h"
#include "WordObjects.h"

namespace highlight_test {

using qs::test::ObjectsOf;
using qs::test::PageObject;
using qs::test::ReadWordObjects;
using qs::test::TempFolder;
using qs::test::WordsUnder;
using Words = std::vector<std::string>;

// The expected counts below depend on this file's text: "Acme" stands twice on page 0 and once on
// page 1, so highlighting it everywhere gives 3.
std::string WordsPdf() { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/words.pdf"; }

// Page numbers are zero-based, and -1 lets the item match on every page in the range. The colour
// holds red in its lowest byte: the default 255 is read back as "ff0000", and 0xFF0000 as
// "0000ff".
CHighlightText Item(const CStringW& text, ASInt32 page = -1, std::uint32_t color = 255,
                    const CStringW& note = {}) {
  CHighlightText item;
  item.Text = text;
  item.PageNum = page;
  item.Color = color;
  item.Note = note;
  return item;
}

// Saves the document and reads its highlights back.
std::vector<PageObject> SavedObjects(CAcrobatDoc& doc, const TempFolder& folder) {
  const std::string path = folder / "out.pdf";
  // A fatal ASSERT needs a function returning void, so a failed save is only recorded here and the
  // reading still goes on. The name is fixed, so a second call with the same folder writes to the
  // same path.
  EXPECT_TRUE(doc.SaveAs(CString(path)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
  return ReadWordObjects(path);
}

// The "RRGGBB|CONTENTS|AUTHOR" of each highlight.
Words Details(const std::vector<PageObject>& highlights) {
  // Keeps the order of the highlights passed in, so entry i here belongs to entry i of WordsUnder
  // for the same list.
  Words out;
  for (const PageObject& h : highlights) out.push_back(h.rest);
  return out;
}

// Adds nothing to the base; it gives these tests a suite name of their own while they share the
// base's set-up.
class HighlightTest : public qs::test::PlugInTest {};

TEST_F(HighlightTest, ItemsAreHighlightedOverTheirWords) {
  // Both expected lists hold one entry for each highlight, not for each item, page by page. The
  // single item "split phrase" therefore has two entries, one for each line it touches.
  const struct {
    const char* name;
    std::vector<CHighlightText> items;
    bool addContents;
    Words under;    // "PAGE WORD" of each highlight
    Words details;  // "RRGGBB|CONTENTS|AUTHOR" of each
  } cases[] = {
      {"directives give colour and a note whose comma survives",
       {Item(u"Acme, {color:00FF00}, {note:call, later}")},
       false,
       {"0 Acme", "0 Acme", "1 Acme"},
       {"00ff00|call, later|", "00ff00|call, later|", "00ff00|call, later|"}},
      {"author and subject directives; the item's own note",
       {Item(u"again, {author:Ann, B}, {subject:S}", -1, 0xFF0000, u"seen")},
       false,
       {"1 again"},
       {"0000ff|seen|Ann, B"}},
      {"one word on two pages: the first item's colour on both",
       {Item(u"Acme", 1, 0x00FF00), Item(u"Acme", 0, 0xFF0000)},
       false,
       {"0 Acme", "0 Acme", "1 Acme"},
       {"00ff00||", "00ff00||", "00ff00||"}},
      {"a page of its own only", {Item(u"Acme", 1)}, false, {"1 Acme"}, {"ff0000||"}},
      {"matched text as contents", {Item(u"again")}, true, {"1 again"}, {"ff0000|again|"}},
      {"a phrase over two lines gives one highlight a line",
       {Item(u"split phrase")},
       false,
       {"0 split", "0 phrase"},
       {"ff0000||", "ff0000||"}},
      {"an item that is only directives is skipped, the other found",
       {Item(u", {color:00FF00}"), Item(u"tools")},
       false,
       {"0 tools"},
       {"ff0000||"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(WordsPdf())));
    // Left at its defaults, the selection covers the whole document: an "Acme" item without a page
    // of its own is found on pages 0 and 1.
    CPageRangeSelection all;
    // Starts at a value no run can give, so a call that leaves the count unwritten fails the
    // comparison.
    int count = -1;
    ASSERT_TRUE(HighlightTexts(doc, c.items, all, false, true, c.addContents, count, false));
    EXPECT_EQ(count, static_cast<int>(c.under.size()));
    // Highlighting again adds nothing over what is highlighted.
    int again = -1;
    ASSERT_TRUE(HighlightTexts(doc, c.items, all, false, true, c.addContents, again, false));
    EXPECT_EQ(again, 0);
    TempFolder folder;
    const auto objects = SavedObjects(doc, folder);
    const auto highlights = ObjectsOf(objects, "annot", "Highlight");
    EXPECT_EQ(WordsUnder(objects, highlights), c.under);
    EXPECT_EQ(Details(highlights), c.details);
  }
}

TEST_F(HighlightTest, RangesPatternsAndRefusals) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(WordsPdf())));
  int count = -1;
  // Pages 1 and 2 of three (zero-based 1..2): only the second page's Acme.
  ASSERT_TRUE(HighlightTextsOnPages(doc, {Item(u"Acme")}, 1, 2, false, true, false, count, true));
  // The range leaves out page 0 with its two matches, so one of the three remains.
  EXPECT_EQ(count, 1);

  CHighlightSettings pattern;
  pattern.Regex = u"[lr][a-z]+t";  // left, right
  pattern.Color = 0x00FF00;
  // Puts the matched word into the highlight's contents, which is why "left" appears in the
  // details below.
  pattern.AddComments = true;
  pattern.MatchWholeWords = true;  // not the "lit" of "split"
  ASSERT_TRUE(HighlightPattern(doc, pattern, count, false));
  EXPECT_EQ(count, 2);

  TempFolder folder;
  const auto objects = SavedObjects(doc, folder);
  const auto highlights = ObjectsOf(objects, "annot", "Highlight");
  // The list follows the pages, not the order of creation: "Acme" was highlighted before the
  // pattern ran, yet comes last because it is on page 1.
  EXPECT_EQ(WordsUnder(objects, highlights), (Words{"0 left", "0 right", "1 Acme"}));
  Words details = Details(highlights);
  // Fatal, because the lines below index entries 0 and 2.
  ASSERT_EQ(details.size(), 3U);
  EXPECT_EQ(details[0], "00ff00|left|");
  // The user's name as author when asked for.
  EXPECT_EQ(details[2], "ff0000||" + GetCurrentUserName());

  // Refusals: count 0, nothing added.
  CAcrobatDoc none(false);
  // The count still holds 2 from the pattern, so reading 0 afterwards shows that the refused call
  // reset it.
  EXPECT_FALSE(HighlightTexts(none, {Item(u"Acme")}, CPageRangeSelection(), false, true, false,
                              count, false));
  EXPECT_EQ(count, 0);
  // The count is already 0 here; without another value first, the check below would pass even if
  // the call never touched it.
  count = 5;
  EXPECT_FALSE(HighlightTexts(doc, {}, CPageRangeSelection(), false, true, false, count, false));
  EXPECT_EQ(count, 0);
  // The expression is left unset, which is refused just like the malformed one that follows.
  CHighlightSettings bad;
  EXPECT_FALSE(HighlightPattern(doc, bad, count, false));
  bad.Regex = u"([a-";
  EXPECT_FALSE(HighlightPattern(doc, bad, count, false));
}

TEST_F(HighlightTest, ListFilesHoldItemsAndDirectives) {
  // A file with items that match nothing still succeeds: "acme" under MATCHCASE=YES gives true
  // with a count of 0. Only a file without items gives false.
  const struct {
    const char* name;
    const char* lines;
    bool ok;  // false when the file holds no item
    Words details;
  } cases[] = {
      {"items after a colour line take it; the note joins the other fields",
       "Word,Note\nagain,first\ncolor=00FF00\nAcme,a note,more\n",
       true,
       {"00ff00|a note;more|", "00ff00|a note;more|", "0000ff|first|", "00ff00|a note;more|"}},
      {"the first line is the header", "Acme,x\n", false, {}},
      {"the last match-case line decides for every item",
       "Word\nacme,x\nMATCHCASE=YES\n",
       true,
       {}},
      {"whole words off finds a word inside another",
       "Word\nwholewords=no\nAcm,x\n",
       true,
       {"0000ff|x|", "0000ff|x|", "0000ff|x|"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string list = folder / "list.csv";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the list is read.
    std::ofstream(list) << c.lines;
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(WordsPdf())));
    CHighlightListFileSettings request;
    // Applies to items ahead of any colour line: "again" comes out as "0000ff", while "Acme" after
    // color=00FF00 comes out green.
    request.Color = 0xFF0000;
    // Only a starting value: wholewords=no in the last case overrides it, and "Acm" is then found
    // inside all three "Acme".
    request.WholeWords = true;
    request.FilePath = qs::platform::Utf8ToUtf16(list);
    int count = -1;
    EXPECT_EQ(HighlightTextsFromFile(doc, request, count), c.ok);
    EXPECT_EQ(count, static_cast<int>(c.details.size()));
    const auto highlights = ObjectsOf(SavedObjects(doc, folder), "annot", "Highlight");
    EXPECT_EQ(Details(highlights), c.details);
  }
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(WordsPdf())));
  CHighlightListFileSettings missing;
  missing.FilePath = u"/nonexistent/list.csv";
  int count = -1;
  EXPECT_FALSE(HighlightTextsFromFile(doc, missing, count));
  EXPECT_EQ(count, 0);
}

TEST_F(HighlightTest, RemovingHighlightsKeepsOtherPagesAndAnnotations) {
  TempFolder folder;
  const std::string firstOut = folder / "first.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(WordsPdf())));
    int count = 0;
    ASSERT_TRUE(HighlightTexts(doc, {Item(u"Acme", -1, 255, u"n")}, CPageRangeSelection(), false,
                               true, false, count, false));
    ASSERT_EQ(count, 3);
    CPageRangeSelection firstPage;
    // The bounds are zero-based and inclusive, so 0 to 0 is the first page alone. Two of the three
    // highlights go and the one on page 1 stays.
    firstPage.PageSelection = CPageRangeSelection::kSelectRange;
    firstPage.FirstPage = 0;
    firstPage.LastPage = 0;
    ASSERT_TRUE(RemoveHighlights(doc, firstPage));
    ASSERT_TRUE(doc.SaveAs(CString(firstOut)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(firstOut));
  auto objects = ReadWordObjects(firstOut);
  EXPECT_EQ(WordsUnder(objects, ObjectsOf(objects, "annot", "Highlight")), Words{"1 Acme"});

  // Works on the saved file, so the highlights removed here were read from disk and not made in
  // this session.
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(firstOut)));
  ASSERT_TRUE(RemoveAllHighlights(doc));
  TempFolder again;
  objects = SavedObjects(doc, again);
  // Asks for annotations without naming a subtype, so nothing else may be left behind in a
  // highlight's place.
  EXPECT_TRUE(ObjectsOf(objects, "annot").empty());
  CAcrobatDoc none(false);
  EXPECT_FALSE(RemoveAllHighlights(none));
}

// A page that cannot be opened keeps its highlights; the pages after it are still cleared,
// and the result says that not every page was.
TEST_F(HighlightTest, RemovingHighlightsGoesOnPastAPageItCannotOpen) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(WordsPdf())));
  int count = 0;
  ASSERT_TRUE(HighlightTexts(doc, {Item(u"Acme", -1, 255, u"n")}, CPageRangeSelection(), false,
                             true, false, count, false));
  ASSERT_EQ(count, 3);
  // A copy of the host's function table in which a single entry is replaced; all other calls
  // behave as before.
  PDModelHFT refusing = *gPDModelHFT;
  // Static so that the lambda can use it without a capture; a capturing lambda would not convert
  // to the plain function pointer the table holds. It is assigned separately so that each run of
  // the test takes the current entry.
  static decltype(PDModelHFT::PDDocAcquirePage) original = nullptr;
  original = refusing.PDDocAcquirePage;
  refusing.PDDocAcquirePage = [](PDDoc d, ASInt32 index) -> PDPage {
    if (index == 0) throw HostError(kASErrGeneral);
    return original(d, index);
  };
  const PDModelHFT* saved = gPDModelHFT;
  gPDModelHFT = &refusing;
  const bool removed = RemoveAllHighlights(doc);
  // The table goes back before anything is checked or saved: saving needs the real calls, and the
  // replacement is a local that ends with this test.
  gPDModelHFT = saved;
  EXPECT_FALSE(removed);
  TempFolder folder;
  const auto objects = SavedObjects(doc, folder);
  const Words left = WordsUnder(objects, ObjectsOf(objects, "annot", "Highlight"));
  // Those of the first page only: the one on the second page went.
  EXPECT_EQ(left, Words(left.size(), "0 Acme"));
  // The comparison above builds its expected list from the actual length, so it would also accept
  // an empty result; this line fixes the number.
  EXPECT_EQ(left.size(), 2u);
}

TEST(TextSelectionQuads, NeighboursOnALineMerge) {
  // Builds an upright rectangle whose top is the larger number, as vertical positions grow
  // upwards.
  const auto quad = [](ASInt32 page, int left, int right, int top, int bottom) {
    CPageTextSelection q;
    q.Page = page;
    q.TopLeftH = q.BottomLeftH = left;
    q.TopRightH = q.BottomRightH = right;
    q.TopLeftV = q.TopRightV = top;
    q.BottomLeftV = q.BottomRightV = bottom;
    return q;
  };
  // Gaps of 2, as between 10 and 12, are bridged: 0-10, 12-20 and 22-30 become 0-30. The same gap
  // across two pages is not, nor are quads whose heights do not overlap (20-10 and 40-30).
  // Unmerged quads keep their input order.
  const struct {
    const char* name;
    std::vector<CPageTextSelection> quads;
    std::vector<std::pair<int, int>> spans;  // left and right of each result
  } cases[] = {
      {"three on one line",
       {quad(0, 0, 10, 20, 10), quad(0, 12, 20, 20, 10), quad(0, 22, 30, 20, 10)},
       {{0, 30}}},
      {"two pages", {quad(0, 0, 10, 20, 10), quad(1, 12, 20, 20, 10)}, {{0, 10}, {12, 20}}},
      {"two lines", {quad(0, 0, 10, 20, 10), quad(0, 0, 8, 40, 30)}, {{0, 10}, {0, 8}}},
      {"one alone", {quad(0, 5, 9, 20, 10)}, {{5, 9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Merging changes the vector in place, and the case itself is const.
    auto quads = c.quads;
    MergeTextSelectionQuads(quads);
    std::vector<std::pair<int, int>> spans;
    for (const auto& q : quads) spans.emplace_back(q.TopLeftH, q.TopRightH);
    EXPECT_EQ(spans, c.spans);
  }
}

}  // namespace highlight_test
