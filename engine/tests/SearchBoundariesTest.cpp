// The boundaries and foldings of the page searches: a footnote mark after a value parts it
// from the value for every search of the page text (qshost/tests/data/job/
// footnote-marks.pdf), and the dictionary compares letters in their compatibility forms,
// placing each match on the page's own characters (folded-letters.pdf); both made by
// make_search_fixtures.py beside them. The folding itself on texts.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <common/KeyValueFile.h>
#include <common/RegularExpression.h>
#include <docmodel/AcrobatDoc.h>
#include <engine/FoldedText.h>
#include <engine/PatternMatchingSettings.h>
#include <engine/RedactingDictionary.h>
#include <engine/WholeWordRule.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace search_boundaries_test {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

std::string Fixture(const char* name) {
  return std::string(QS_SOURCE_DIR "/qshost/tests/data/job/") + name;
}

// What a callback saw of one match: its text, the page-text units it covers, the entries of
// the characters it kept and their quadrilaterals.
struct Found {
  CStringW text;
  int count = 0;
  size_t characters = 0;
  size_t quads = 0;
};

bool Collect(CAcrobatPage&, const CPageTextMatch& match, const CStringW& text, const CStringW&,
             const CStringW&, void* clientData) {
  static_cast<std::vector<Found>*>(clientData)
      ->push_back(Found{text, match.Count, match.Characters.size(), match.Quads.size()});
  return true;
}

std::vector<CStringW> Texts(const std::vector<Found>& found) {
  std::vector<CStringW> texts;
  for (const Found& f : found) texts.push_back(f.text);
  return texts;
}

// The built-in SSN and phone patterns, composed as the pattern markup composes them.
CRegularExpression NumberPatterns() {
  CMapStringToString patterns;
  EXPECT_TRUE(LoadKeyValueFile(patterns, QS_SOURCE_DIR "/resources/shipped/Patterns.txt"));
  CPatternMatchingSettings settings;
  settings.MarkupSSN = settings.MarkupPhones = true;
  CRegularExpression regex;
  CString error;
  EXPECT_TRUE(BuildPatternExpression(settings, patterns, regex, error)) << error;
  return regex;
}

class SearchBoundaries : public qs::test::PlugInTest {
 protected:
  void Open(const char* name) {
    ASSERT_TRUE(doc.Open(CString(Fixture(name))));
    ASSERT_TRUE(dictionary.BeginSearch(doc.HostDoc, pdWordFinderReadingOrder));
  }
  std::vector<Found> Words(const std::vector<CStringW>& words) {
    dictionary.EndSearch();
    dictionary.RemoveAllEntries();
    for (const CStringW& word : words) dictionary.AddEntry(word, u"b6");
    EXPECT_TRUE(dictionary.BeginSearch(doc.HostDoc, pdWordFinderReadingOrder));
    std::vector<Found> found;
    EXPECT_TRUE(dictionary.FindWordsOnPage(0, Collect, &found));
    return found;
  }
  std::vector<Found> Matches(const CRegularExpression& regex) {
    std::vector<Found> found;
    EXPECT_TRUE(dictionary.FindPatternOnPage(regex, u"P", 0, Collect, &found));
    return found;
  }

  CAcrobatDoc doc{false};
  CRedactingDictionary dictionary;
};

// Where a mark split off by its baseline (raised by Ts, in its own BT raised by Tm, lowered
// by Ts) or a superscript or subscript character touches a word, the page text holds a
// boundary, and nowhere else: not where a word was cut at 255 positions, nor where a number
// is drawn over the end of the word before it.
TEST_F(SearchBoundaries, MarksArePartedFromTheWordsTheyTouch) {
  Open("footnote-marks.pdf");
  ASSERT_TRUE(dictionary.AcquirePageWords(0));
  const CStringW text = dictionary.GetPageText();
  const CStringW b(1, kSearchBoundary);
  for (const CStringW& part :
       {u"SSN 579-26-3381" + b + u"2 on file", u"Brandt" + b + u"3 signed",
        u"555-0251" + b + u"4" + b + u", after noon", u"646-555-0123" + b + u"5 only",
        u"Kettering" + b + u"\u00B9 holds 306-52-4471" + b + u"\u00B2 today",
        u"555-0159" + b + u"\u00B3 or 415.555.0142" + b + u"\u2074 evenings",
        u"219-09-9999" + b + u"\u2082 of Marisol Vega" + b + u"\u2082 issued",
        CStringW(u"ZZZZ123-45-6789 "), CStringW(u"Item246-80-1357 stays")})
    EXPECT_NE(text.find(part), CStringW::npos) << Utf16ToUtf8(part) << "\n" << Utf16ToUtf8(text);
  EXPECT_EQ(std::count(text.begin(), text.end(), kSearchBoundary), 11) << Utf16ToUtf8(text);
  // Each boundary stands for no character of the page.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == kSearchBoundary) {
      EXPECT_TRUE(dictionary.GetCharIndex()[i].IsInserted()) << i;
    }

  // The exported page text reads as the page does.
  qs::test::TempFolder folder;
  ASSERT_TRUE(dictionary.ExportPageText(folder / "page.txt"));
  const std::string exported = qs::test::Slurp(folder / "page.txt");
  EXPECT_NE(exported.find("Brandt3 signed"), std::string::npos) << exported;
  EXPECT_EQ(exported.find("\u2063"), std::string::npos) << exported;
  dictionary.ReleasePageWords(0);
}

// Every search that reads the page text honours the boundary: the built-in patterns (their
// "no word character next to it"), the regex searches of an acquired page (used by the
// toolkit's rules and templates), a custom expression with whole words and the dictionary's
// whole-word rule find the values before the marks; each match covers the value's own
// characters, never the mark. A match across a boundary reads as the page does.
TEST_F(SearchBoundaries, EverySearchFindsTheValueBeforeAMark) {
  Open("footnote-marks.pdf");
  const std::vector<CStringW> numbers = {u"579-26-3381", u"(512) 555-0251", u"646-555-0123",
                                         u"306-52-4471", u"(617) 555-0159", u"415.555.0142",
                                         u"219-09-9999"};
  const CRegularExpression regex = NumberPatterns();
  const std::vector<Found> found = Matches(regex);
  EXPECT_EQ(Texts(found), numbers);
  for (const Found& f : found) {
    EXPECT_EQ(f.quads, f.text.size() - std::count(f.text.begin(), f.text.end(), u' '))
        << Utf16ToUtf8(f.text);
  }

  ASSERT_TRUE(dictionary.AcquirePageWords(0));
  std::vector<Found> runs;
  EXPECT_TRUE(dictionary.FindRegexMatchesOnPage(regex, 0, Collect, {}, &runs));
  EXPECT_EQ(Texts(runs), numbers);
  dictionary.ReleasePageWords(0);

  CRegularExpression custom;
  ASSERT_TRUE(custom.CompileSearchTextW(u"Brandt|Kettering|Vega", true, false, true));
  EXPECT_EQ(Texts(Matches(custom)), (std::vector<CStringW>{u"Brandt", u"Kettering", u"Vega"}));

  const std::vector<Found> names =
      Words({u"Anneliese Brandt", u"Tobias Kettering", u"Marisol Vega", u"Item"});
  EXPECT_EQ(Texts(names),
            (std::vector<CStringW>{u"Anneliese Brandt", u"Tobias Kettering", u"Marisol Vega"}));
  for (const Found& f : names) EXPECT_EQ(f.quads, f.text.size() - 1) << Utf16ToUtf8(f.text);

  CRegularExpression across;
  ASSERT_TRUE(across.CompileSearchTextW(u"Brandt.3", true, true, false));
  const std::vector<Found> spanning = Matches(across);
  ASSERT_EQ(spanning.size(), 1u);
  EXPECT_EQ(spanning[0].text, u"Brandt3");
  EXPECT_EQ(spanning[0].count, 8);
  EXPECT_EQ(spanning[0].quads, 7u);
}

// The dictionary's entries as typed find the names in the forms the page writes them, and
// each match covers exactly the page's characters of the name (one quadrilateral each, the
// blank between words aside).
TEST_F(SearchBoundaries, DictionaryFindsLettersInOtherForms) {
  Open("folded-letters.pdf");
  const CStringW arabic = u"\u0643\u0631\u064A\u0645 \u062D\u062F\u0627\u062F";
  const std::vector<Found> found =
      Words({u"O'Rourke", u"Lindqvist-Berg", arabic, u"Marisol Vega", u"Lindqvist-Ber"});
  const std::vector<CStringW> expected = {
      u"Lindqvist\u2011Berg",
      u"\uFF2D\uFF41\uFF52\uFF49\uFF53\uFF4F\uFF4C \uFF36\uFF45\uFF47\uFF41",
      u"\uFEDB\uFEAE\uFEF3\uFEE2 \uFEA3\uFEAA\uFE8D\uFEA9", u"O\u2019Rourke"};
  EXPECT_EQ(Texts(found), expected);
  for (const Found& f : found) {
    const size_t blanks = std::count(f.text.begin(), f.text.end(), u' ');
    EXPECT_EQ(f.characters, f.text.size()) << Utf16ToUtf8(f.text);
    EXPECT_EQ(f.quads, f.text.size() - blanks) << Utf16ToUtf8(f.text);
  }
  // With the letter case matched, the case still counts; the forms still fold.
  dictionary.MatchCase = true;
  EXPECT_EQ(Texts(Words({u"o'rourke", u"O'Rourke"})), (std::vector<CStringW>{u"O\u2019Rourke"}));
}

// The quadrilateral the word finder gives a character of Helvetica's ascent and descent:
// drawn at `x` along a line turned by `degrees` through (72, 700), `size` points, raised by
// `rise`, `width` along the line.
ASFixedQuad GlyphQuad(double x, double size, double rise, double width, double degrees = 0) {
  const double a = degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
  const auto at = [&](double along, double across) {
    return ASFixedPoint{static_cast<ASFixed>((72 + along * c - across * s) * 65536),
                        static_cast<ASFixed>((700 + along * s + across * c) * 65536)};
  };
  const double bottom = rise - 0.207 * size, top = rise + 0.718 * size;
  return ASFixedQuad{at(x, top), at(x + width, top), at(x, bottom), at(x + width, bottom)};
}

// A character continues the one before it on another baseline only where it was raised or
// lowered by more than a tenth of the size, in the same direction, and is set smaller or
// moved well off the line; not where the size alone changed, a glyph of the same size
// wandered a little, an overlap set it back, or the line turned.
TEST(SearchBoundaryRule, OnlyAMovedBaselineIsABoundary) {
  const struct {
    const char* name;
    ASFixedQuad next;
    bool boundary;
  } cases[] = {
      {"the same baseline (a word cut at 255 positions)", GlyphQuad(6, 11, 0, 6), false},
      {"set back over the previous glyph (an overlap)", GlyphQuad(3.4, 11, 0, 6), false},
      {"smaller on the same baseline (small capitals)", GlyphQuad(6, 8.8, 0, 5), false},
      {"raised by 4 pt at 7 pt (a footnote mark)", GlyphQuad(6, 7, 4, 4), true},
      {"lowered by 2.5 pt at 7 pt", GlyphQuad(6, 7, -2.5, 4), true},
      {"raised by 3 pt at 11 pt", GlyphQuad(6, 11, 3, 6), true},
      {"wandering by 1.5 pt at 11 pt (a scan's text layer)", GlyphQuad(6, 11, -1.5, 6), false},
      {"raised by 0.8 pt, as the word finder joins it", GlyphQuad(6, 11, 0.8, 6), false},
      {"turned by 12 degrees along a seal's circle", GlyphQuad(6, 11, 0, 6, 12), false},
  };
  const ASFixedQuad previous = GlyphQuad(0, 11, 0, 6);
  for (const auto& c : cases) EXPECT_EQ(OnAnotherBaseline(previous, c.next), c.boundary) << c.name;
  // The same on a line turned by 90 degrees (a page's vertical text).
  EXPECT_TRUE(OnAnotherBaseline(GlyphQuad(0, 11, 0, 6, 90), GlyphQuad(6, 7, 4, 4, 90)));
  EXPECT_FALSE(OnAnotherBaseline(GlyphQuad(0, 11, 0, 6, 90), GlyphQuad(6, 11, 0, 6, 90)));
}

// The folding of a text: each character's compatibility form, apostrophes and dashes, the
// boundary left out, case; and where each folded unit came from.
TEST(FoldedText, FoldsEachCharacterAndKnowsWhereItCameFrom) {
  const struct {
    const char16_t* text;
    bool foldCase;
    const char16_t* folded;
    std::vector<int> first;  // each folded unit's source character's first unit
  } cases[] = {
      {u"Plain Text", true, u"plain text", {}},
      {u"Plain Text", false, u"Plain Text", {}},
      {u"O\u2019R \u2018a\u02BCb\uFF07", true, u"o'r 'a'b'", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {u"a\u2010\u2011\u2012\u2013\u2014\u2015\u2212\u00ADb",
       false,
       u"a--------b",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {u"\uFEDB\uFEAE", false, u"\u0643\u0631", {0, 1}},
      {u"\uFF2D\uFF41", true, u"ma", {0, 1}},
      {u"\uFB01x", false, u"fix", {0, 0, 1}},             // a ligature: two letters
      {u"Zoe\u0308!", true, u"zo\u00EB!", {0, 1, 2, 4}},  // a letter and its mark
      {u"a\u2063\u00B2", false, u"a2", {0, 2}},           // the boundary left out
      {u"\U0001D400b", true, u"ab", {0, 2}},              // beyond the BMP
      {u"\u00BD", false, u"1\u20442", {0, 0, 0}},         // one half
      {u"STRASSE \u03A3\u039F\u03A3", true, u"strasse \u03C3\u03BF\u03C3", {}},  // sigma
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.text));
    CFoldedText folded;
    folded.Fold(c.text, c.foldCase);
    EXPECT_EQ(folded.Text(), c.folded);
    EXPECT_EQ(FoldedForMatching(c.text, c.foldCase), c.folded);
    for (size_t k = 0; k < c.first.size(); ++k)
      EXPECT_EQ(folded.SourceFirst(static_cast<int>(k)), c.first[k]) << k;
  }
  // "½" folds to three units of one character: a match of its "2" holds part of it.
  CFoldedText half;
  half.Fold(u"x \u00BD", false);
  EXPECT_TRUE(half.StartsCharacter(2));
  EXPECT_FALSE(half.StartsCharacter(4));
  EXPECT_TRUE(half.EndsCharacter(4));
  EXPECT_FALSE(half.EndsCharacter(2));
  EXPECT_EQ(half.SourceLast(4), 2);
  // A letter and its combining mark fold as one character, its last unit the mark's.
  CFoldedText mark;
  mark.Fold(u"e\u0301x", false);
  EXPECT_EQ(mark.Text(), u"\u00E9x");
  EXPECT_EQ(mark.SourceLast(0), 1);
  EXPECT_EQ(mark.SourceFirst(1), 2);
}

}  // namespace search_boundaries_test
