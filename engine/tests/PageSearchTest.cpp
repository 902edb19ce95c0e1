// The page searches of a redacting dictionary over the host word finder's words: the page
// text and its index, match records and area filters, the dictionary search and the
// pattern searches, on search-text.pdf, planted.pdf and utf16-text.pdf (made by
// data/make_search_pdfs.py), with the match quadrilaterals checked against pdftotext -bbox.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <common/HostText.h>
#include <common/KeyValueFile.h>
#include <common/RegularExpression.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/FixedGeometry.h>
#include <engine/PatternMatchingSettings.h>
#include <engine/RedactingDictionary.h>
#include <host/HostError.h>
#include <host/HostTestHooks.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace page_search_test {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

std::string Data(const char* name) { return std::string(QS_ENGINE_TEST_DATA "/") + name; }

double Pt(ASFixed f) { return f / 65536.0; }

ASFixedRect BoxOf(const ASFixedQuad& quad) {
  ASFixedRect box;
  FixedQuadToRect(quad, box);
  return box;
}

// What a callback saw of one match.
struct Found {
  std::string text;
  int first = 0, count = 0, searchIndex = 0;
  std::string code;
  std::vector<CWordCharIndex> chars;
  std::vector<ASFixedQuad> quads;
  CMapStringToStringW groups;
};

bool Collect(CAcrobatPage&, const CPageTextMatch& match, const CStringW& text, const CStringW& code,
             const CStringW& pageText, void* clientData) {
  EXPECT_EQ(text,
            pageText.substr(static_cast<size_t>(match.First), static_cast<size_t>(match.Count)));
  static_cast<std::vector<Found>*>(clientData)
      ->push_back(Found{Utf16ToUtf8(text),
                        match.First,
                        match.Count,
                        match.SearchIndex,
                        Utf16ToUtf8(code),
                        match.Characters,
                        match.Quads,
                        {}});
  return true;
}

void CollectGroups(CAcrobatPage& page, const CPageTextMatch& match, const CStringW& text,
                   const CStringW& code, const CStringW& pageText,
                   const CMapStringToStringW& groups, void* clientData) {
  Collect(page, match, text, code, pageText, clientData);
  static_cast<std::vector<Found>*>(clientData)->back().groups = groups;
}

std::vector<std::string> Texts(const std::vector<Found>& found) {
  std::vector<std::string> texts;
  for (const Found& f : found) texts.push_back(f.text);
  return texts;
}

CRegularExpression Pattern(const char* pattern) {
  CRegularExpression regex;
  EXPECT_TRUE(regex.CompileSearchTextW(Utf8ToUtf16(pattern), true, true, false)) << pattern;
  return regex;
}

// A document search over one of the fixtures.
class PageSearch : public qs::test::PlugInTest {
 protected:
  void Open(const char* name) {
    ASSERT_TRUE(doc.Open(CString(Data(name))));
    path = Data(name);
  }
  void SetUp() override {
    PlugInTest::SetUp();
    Open("search-text.pdf");
  }
  void Begin() { ASSERT_TRUE(dictionary.BeginSearch(doc.HostDoc, pdWordFinderReadingOrder)); }

  std::string PageText(int page) {
    Begin();
    EXPECT_TRUE(dictionary.AcquirePageWords(page));
    const std::string text = Utf16ToUtf8(dictionary.GetPageText());
    return text;
  }

  std::vector<Found> Words(int page, std::vector<const char*> words) {
    dictionary.RemoveAllEntries();
    for (const char* word : words)
      dictionary.AddEntry(Utf8ToUtf16(word), u"code-" + Utf8ToUtf16(word));
    Begin();
    std::vector<Found> found;
    EXPECT_TRUE(dictionary.FindWordsOnPage(page, Collect, &found));
    return found;
  }

  std::vector<Found> Matches(int page, const char* pattern,
                             const CLocationFilterArray& areas = {}) {
    Begin();
    std::vector<Found> found;
    EXPECT_TRUE(
        dictionary.FindPatternInAreas(Pattern(pattern), u"P", page, Collect, areas, &found));
    return found;
  }

  // The union of the quadrilaterals of the page-text characters first..last.
  ASFixedRect Area(int page, int first, int last) {
    EXPECT_TRUE(dictionary.AcquirePageWords(page));
    CPageTextMatch match;
    EXPECT_TRUE(dictionary.BuildPageTextMatch(first, last, {}, match));
    ASFixedRect box;
    match.GetBoundingBox(box);
    dictionary.ReleasePageWords(page);
    return box;
  }

  CAcrobatDoc doc{false};
  std::string path;
  CRedactingDictionary dictionary;
};

TEST_F(PageSearch, PageTextOfWordsBlanksAndLineEnds) {
  const struct {
    int page;
    bool countLineEnds;
    const char* text;
  } cases[] = {
      {0, false, "New York "},
      {0, true, "New York\n"},
      // A blank drawn after the line's last word: the line end decides.
      {1, false, "New York again "},
      {1, true, "New York\nagain\n"},
      {13, false, ""},
      {15, false, "Visit New York today "},
      {15, true, "Visit New\nYork today\n"},
      // A hyphenated line break stays as it is drawn: nothing joins the halves.
      {16, false, "a super- market here "},
      {16, true, "a super-\nmarket here\n"},
  };
  for (const auto& c : cases) {
    dictionary.CountLineEnds = c.countLineEnds;
    EXPECT_EQ(PageText(c.page), c.text) << c.page << " " << c.countLineEnds;
    // Every unit has its entry; the inserted ones have no word.
    const CStringW& text = dictionary.GetPageText();
    const auto& index = dictionary.GetCharIndex();
    ASSERT_EQ(index.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      const bool inserted = text[i] == u' ' || text[i] == u'\n';
      EXPECT_EQ(index[i].IsInserted(), inserted) << c.text << " " << i;
      EXPECT_EQ(index[i].Character, inserted ? 0 : text[i]);
      if (inserted) {
        EXPECT_EQ(index[i].Position, 0);
      }
    }
    dictionary.ReleasePageWords(c.page);
    EXPECT_TRUE(dictionary.GetPageText().empty());
  }
  // A font filter that rejects every style: the words add nothing, not even their blanks.
  dictionary.CountLineEnds = false;
  dictionary.WordFontFilter.MatchFontName = true;
  dictionary.WordFontFilter.FontName = "NoSuchFont";
  EXPECT_EQ(PageText(0), "");
  dictionary.WordFontFilter.FontName = "helvet";
  EXPECT_EQ(PageText(0), "New York ");
}

TEST_F(PageSearch, MatchRecordKeepsInsertedCharactersOnlyAfterKeptOnes) {
  ASSERT_EQ(PageText(0), "New York ");
  CPageTextMatch match;
  // "New York": the blank between the words is kept, without a quadrilateral.
  ASSERT_TRUE(dictionary.BuildPageTextMatch(0, 7, {}, match));
  EXPECT_EQ(match.First, 0);
  EXPECT_EQ(match.Count, 8);
  EXPECT_EQ(match.GetCharCount(), 8);
  EXPECT_EQ(match.GetQuadCount(), 7);
  EXPECT_EQ(match.WordFinder, dictionary.GetWordFinder());
  CStringW text;
  EXPECT_TRUE(match.GetText(0, 100, text));
  EXPECT_EQ(text, u"NewYork");
  // Starting on the inserted blank: the match starts at the next kept character.
  ASSERT_TRUE(dictionary.BuildPageTextMatch(3, 8, {}, match));
  EXPECT_EQ(match.First, 4);
  EXPECT_EQ(match.Count, 5);  // "York" and the blank after it
  EXPECT_EQ(match.GetQuadCount(), 4);
  // Only an inserted character: nothing is kept.
  EXPECT_FALSE(dictionary.BuildPageTextMatch(3, 3, {}, match));
  EXPECT_THROW(dictionary.BuildPageTextMatch(0, 9, {}, match), std::invalid_argument);
  EXPECT_THROW(match.GetQuad(-1), std::invalid_argument);
  EXPECT_THROW(match.GetQuad(match.GetQuadCount()), std::invalid_argument);
  // Quadrilaterals go left to right over the one line.
  ASSERT_TRUE(dictionary.BuildPageTextMatch(0, 7, {}, match));
  for (int i = 1; i < match.GetQuadCount(); ++i)
    EXPECT_GE(BoxOf(match.GetQuad(i)).left, BoxOf(match.GetQuad(i - 1)).left);
  ASFixedRect box;
  match.GetBoundingBox(box);
  EXPECT_EQ(box.left, BoxOf(match.GetQuad(0)).left);
  EXPECT_EQ(box.right, BoxOf(match.GetQuad(6)).right);
  CPageTextMatch empty;
  empty.GetBoundingBox(box);
  EXPECT_TRUE(box.left == 0 && box.top == 0 && box.right == 0 && box.bottom == 0);
  // An exclude word is no match.
  dictionary.UseExcludeWords = true;
  dictionary.SetExcludeWords(u"New York");
  EXPECT_FALSE(dictionary.BuildPageTextMatch(0, 7, {}, match));
  EXPECT_TRUE(dictionary.BuildPageTextMatch(0, 2, {}, match));
}

ASFixedRect Rect(double l, double t, double r, double b) {
  return ASFixedRect{ASFloatToFixed(l), ASFloatToFixed(t), ASFloatToFixed(r), ASFloatToFixed(b)};
}
ASFixedQuad QuadOf(double l, double t, double r, double b) {
  const ASFixedRect x = Rect(l, t, r, b);
  return ASFixedQuad{{x.left, x.top}, {x.right, x.top}, {x.left, x.bottom}, {x.right, x.bottom}};
}

// The geometry is the host's fixed-point arithmetic.
class PageSearchAreas : public qs::test::PlugInTest {};

TEST_F(PageSearchAreas, AreaFilterTakesTheAreasInOrder) {
  const CLocationFilter inA(true, Rect(0, 100, 100, 0));
  const CLocationFilter inB(true, Rect(200, 100, 300, 0));
  const CLocationFilter outA(false, Rect(0, 100, 100, 0));
  const ASFixedQuad inside = QuadOf(10, 20, 20, 10);
  const ASFixedQuad straddling = QuadOf(90, 20, 110, 10);
  const ASFixedQuad inBQuad = QuadOf(210, 20, 220, 10);
  const ASFixedQuad elsewhere = QuadOf(500, 20, 510, 10);
  const struct {
    const char* name;
    CLocationFilterArray areas;
    ASFixedQuad quad;
    bool accepted;
    int areaIndex;  // -2: untouched
  } cases[] = {
      {"no areas", {}, elsewhere, true, -2},
      {"inside", {inA}, inside, true, 0},
      // Wholly inside only: a box that crosses the edge is not covered.
      {"straddling", {inA}, straddling, false, -2},
      {"second inside area", {inA, inB}, inBQuad, true, 1},
      {"in no inside area", {inA, inB}, elsewhere, false, -2},
      {"exclude area covers", {outA}, inside, false, -2},
      {"exclude area elsewhere", {outA}, straddling, true, 0},
      // The last area tried decides when none decided at once.
      {"exclude then inside", {outA, inB}, elsewhere, false, 0},
      {"inside then exclude", {inB, outA}, elsewhere, true, 1},
  };
  CRedactingDictionary dictionary;
  for (const auto& c : cases) {
    int areaIndex = -2;
    EXPECT_EQ(dictionary.PassesAreaFilter(c.quad, c.areas, areaIndex), c.accepted) << c.name;
    EXPECT_EQ(areaIndex, c.areaIndex) << c.name;
  }
  // Below a ratio of 1.0 an overlap of that share covers: the straddling box is half in.
  EXPECT_TRUE(inA.Covers(straddling, 0.5));
  EXPECT_FALSE(inA.Covers(straddling, 0.6));
  EXPECT_TRUE(inA.Covers(straddling, 0.0001));
  EXPECT_FALSE(inA.Covers(elsewhere, 0.0001));
  // Edges are inclusive.
  EXPECT_TRUE(inA.Covers(QuadOf(0, 100, 100, 0), 1.0));
}

TEST_F(PageSearchAreas, MatchRunsSplitAtGapsAndAreaChanges) {
  using Runs = CDWordArray;
  const struct {
    std::vector<int> kept, areas;
    Runs runs;
  } cases[] = {
      {{}, {}, {}},
      {{4}, {0}, {0, 0}},
      {{4, 5, 6}, {0, 0, 0}, {0, 2}},
      {{4, 5, 8, 9}, {0, 0, 0, 0}, {0, 1, 2, 3}},
      {{4, 5, 6, 7}, {0, 0, 1, 1}, {0, 1, 2, 3}},
      // A character without a quadrilateral (-1) joins either side.
      {{4, 5, 6}, {0, -1, 1}, {0, 2}},
      {{4, 5, 6}, {-1, -1, 2}, {0, 2}},
  };
  for (const auto& c : cases) {
    Runs runs{99};
    EXPECT_TRUE(SplitMatchRuns(c.kept, c.areas, runs));
    Runs expected{99};
    expected.insert(expected.end(), c.runs.begin(), c.runs.end());
    EXPECT_EQ(runs, expected) << c.kept.size();
  }
}

TEST_F(PageSearch, WholeWordRuleOnThePageText) {
  const struct {
    int page;
    const char* word;
    bool wholeWords;
    std::vector<std::string> found;
  } cases[] = {
      {2, "art", true, {}},                             // party
      {3, "art", true, {}},                             // art_work
      {4, "art", true, {"art"}},                        // (art)
      {5, "art", true, {"art"}},                        // at the start of the page text
      {6, "art", true, {"art"}},                        // at its end
      {2, "art", false, {"art"}}, {7, "12", true, {}},  // 3.12
      {8, "12", true, {}},                              // 12-5
      {9, "12", true, {}},                              // x12
      {10, "12", true, {"12"}},                         // a.12
      {11, "12", true, {"12"}},                         // "12." ends a sentence
  };
  for (const auto& c : cases) {
    dictionary.WholeWords = c.wholeWords;
    EXPECT_EQ(Texts(Words(c.page, {c.word})), c.found) << c.page << " " << c.word;
  }
}

TEST_F(PageSearch, CaseFoldingReportsThePagesLetters) {
  dictionary.MatchCase = false;
  std::vector<Found> found = Words(12, {"Smith"});
  ASSERT_EQ(Texts(found), std::vector<std::string>{"SMITH"});
  EXPECT_EQ(found[0].code, "code-Smith");
  EXPECT_EQ(found[0].first, 0);
  EXPECT_EQ(found[0].searchIndex, 0);
  EXPECT_EQ(found[0].quads.size(), 5u);
  dictionary.MatchCase = true;
  EXPECT_TRUE(Words(12, {"Smith"}).empty());
  EXPECT_EQ(Texts(Words(12, {"SMITH"})), std::vector<std::string>{"SMITH"});
}

TEST_F(PageSearch, PhrasesAndInnerWordsLongestFirst) {
  const std::vector<Found> found = Words(0, {"York", "New York", "New"});
  ASSERT_EQ(Texts(found), (std::vector<std::string>{"New York", "York", "New"}));
  EXPECT_EQ(found[0].code, "code-New York");
  EXPECT_EQ(found[0].quads.size(), 7u);
  EXPECT_EQ(found[0].chars.size(), 8u);
  EXPECT_EQ(found[1].first, 4);
  EXPECT_EQ(found[1].searchIndex, 4);
  // An exclude word of the dictionary is never reported.
  dictionary.UseExcludeWords = true;
  dictionary.SetExcludeWords(u"York");
  EXPECT_EQ(Texts(Words(0, {"York", "New York"})), std::vector<std::string>{"New York"});
  // A page without text reports nothing and succeeds.
  EXPECT_TRUE(Words(13, {"York"}).empty());
}

TEST_F(PageSearch, PhraseAcrossALineEndFollowsTheSwitch) {
  dictionary.CountLineEnds = false;
  std::vector<Found> found = Words(15, {"New York"});
  ASSERT_EQ(Texts(found), std::vector<std::string>{"New York"});
  // Its characters lie on two lines.
  EXPECT_GT(BoxOf(found[0].quads.front()).bottom, BoxOf(found[0].quads.back()).top);
  dictionary.CountLineEnds = true;
  EXPECT_TRUE(Words(15, {"New York"}).empty());
  // A pattern may cross the line feed; the line feed stays in the match.
  found = Matches(15, "New\\sYork");
  ASSERT_EQ(Texts(found), std::vector<std::string>{"New\nYork"});
  EXPECT_EQ(found[0].chars.size(), 8u);
  EXPECT_TRUE(found[0].chars[3].IsInserted());
  EXPECT_EQ(found[0].quads.size(), 7u);
  // A word hyphenated across a line end is two words either way.
  for (bool countLineEnds : {false, true}) {
    dictionary.CountLineEnds = countLineEnds;
    EXPECT_TRUE(Words(16, {"supermarket", "super-market"}).empty()) << countLineEnds;
    EXPECT_EQ(Texts(Words(16, {"market"})), std::vector<std::string>{"market"});
  }
}

TEST_F(PageSearch, SuccessiveAndEmptyPatternMatches) {
  std::vector<Found> found = Matches(14, "ab");
  ASSERT_EQ(Texts(found), (std::vector<std::string>{"ab", "ab"}));
  EXPECT_EQ(found[0].first, 0);
  EXPECT_EQ(found[0].searchIndex, 0);
  EXPECT_EQ(found[1].first, 2);
  EXPECT_EQ(found[1].searchIndex, 2);
  EXPECT_EQ(found[1].code, "P");
  // Where a pattern matches the empty string the search moves on by a character and goes on:
  // it finds what it holds further on, each search from the end of the last match.
  found = Matches(14, "b*");
  ASSERT_EQ(Texts(found), (std::vector<std::string>{"b", "b"}));
  EXPECT_EQ(found[0].first, 1);
  EXPECT_EQ(found[0].searchIndex, 0);
  EXPECT_EQ(found[1].first, 3);
  EXPECT_EQ(found[1].searchIndex, 2);
  EXPECT_EQ(Texts(Matches(11, "[0-9]*")), std::vector<std::string>{"12"});
  EXPECT_TRUE(Matches(14, "x*").empty());
  EXPECT_TRUE(Matches(13, "x*").empty());
  // A pattern that is not compiled finds nothing.
  Begin();
  found.clear();
  EXPECT_TRUE(dictionary.FindPatternOnPage(CRegularExpression(), u"", 14, Collect, &found));
  EXPECT_TRUE(found.empty());
  // A match whose text is an exclude word is not reported by this form.
  dictionary.UseExcludeWords = true;
  dictionary.SetExcludeWords(u"ab");
  EXPECT_TRUE(Matches(14, "ab").empty());
}

TEST_F(PageSearch, AreaFiltersOfThePatternForms) {
  ASSERT_EQ(PageText(17), "Alpha Beta Gamma ");
  dictionary.ReleasePageWords(17);
  const ASFixedRect beta = Area(17, 6, 9), gamma = Area(17, 11, 15);
  const CLocationFilter inBeta(true, beta), inGamma(true, gamma), outBeta(false, beta);

  // One inside area over the second half: the match is cut to the kept characters.
  std::vector<Found> found = Matches(17, "Beta Gamma", {inGamma});
  ASSERT_EQ(Texts(found), std::vector<std::string>{"Gamma"});
  EXPECT_EQ(found[0].first, 11);
  EXPECT_EQ(found[0].quads.size(), 5u);
  // An exclude area: the blank after an excluded character is not kept either.
  found = Matches(17, "Beta Gamma", {outBeta});
  ASSERT_EQ(Texts(found), std::vector<std::string>{"Gamma"});
  // Two inside areas: SearchPattern reports one match over both.
  found = Matches(17, "Beta Gamma", {inBeta, inGamma});
  ASSERT_EQ(Texts(found), std::vector<std::string>{"Beta Gamma"});

  // The runs form, on a page assembled first.
  const auto runs = [&](const CLocationFilterArray& areas) {
    std::vector<Found> out;
    EXPECT_TRUE(dictionary.AcquirePageWords(17));
    EXPECT_TRUE(dictionary.FindRegexMatchesOnPage(Pattern("Beta Gamma"), 17, Collect, areas, &out));
    // The page stays assembled.
    EXPECT_EQ(dictionary.GetPageText(), u"Alpha Beta Gamma ");
    dictionary.ReleasePageWords(17);
    return out;
  };
  found = runs({inGamma});
  ASSERT_EQ(Texts(found), std::vector<std::string>{"Gamma"});
  EXPECT_EQ(found[0].code, "");
  EXPECT_EQ(found[0].searchIndex, 0);
  // Two areas: two runs, each with the whole match's quadrilaterals (the kept blank repeats
  // the quadrilateral before it).
  found = runs({inBeta, inGamma});
  ASSERT_EQ(Texts(found), (std::vector<std::string>{"Beta ", "Gamma"}));
  for (const Found& f : found) EXPECT_EQ(f.quads.size(), 10u);
  EXPECT_EQ(found[0].quads[4].tl.h, found[0].quads[3].tl.h);
  // No areas: one run over the match.
  EXPECT_EQ(Texts(runs({})), std::vector<std::string>{"Beta Gamma"});
  // Without an assembled page the form finds nothing and succeeds.
  found.clear();
  EXPECT_TRUE(dictionary.FindRegexMatchesOnPage(Pattern("Beta"), 17, Collect, {}, &found));
  EXPECT_TRUE(found.empty());
}

TEST_F(PageSearch, RegionsGroupsAndWordsForms) {
  Begin();
  std::vector<Found> found;
  // Matches inside the regions only; search indexes count from the page text's start.
  ASSERT_TRUE(dictionary.SearchPatternInRegions(false, Pattern("a"), Pattern("Beta Gamma"), u"R",
                                                17, Collect, {}, &found));
  ASSERT_EQ(Texts(found), (std::vector<std::string>{"a", "a", "a"}));
  EXPECT_EQ(found[0].first, 9);
  EXPECT_EQ(found[0].searchIndex, 6);
  EXPECT_EQ(found[1].first, 12);
  EXPECT_EQ(found[1].searchIndex, 10);
  EXPECT_EQ(found[2].first, 15);
  // A region pattern that finds nothing: nothing, though "a" occurs elsewhere.
  found.clear();
  ASSERT_TRUE(dictionary.SearchPatternInRegions(false, Pattern("a"), Pattern("Delta"), u"R", 17,
                                                Collect, {}, &found));
  EXPECT_TRUE(found.empty());
  // Without a region pattern: the plain search.
  ASSERT_TRUE(dictionary.SearchPatternInRegions(false, Pattern("a"), CRegularExpression(), u"R", 17,
                                                Collect, {}, &found));
  EXPECT_EQ(found.size(), 4u);

  // Named groups.
  found.clear();
  ASSERT_TRUE(dictionary.AcquirePageWords(17));
  ASSERT_TRUE(dictionary.FindNamedGroupMatchesOnPage(Pattern("(?<first>B\\w+) (?<second>G\\w+)"),
                                                     17, CollectGroups, {},
                                                     {u"first", u"second", u"none"}, &found));
  dictionary.ReleasePageWords(17);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].groups, (CMapStringToStringW{{u"first", u"Beta"}, {u"second", u"Gamma"}}));
  // A pattern that can match the empty string: its match further on, with its group.
  found.clear();
  ASSERT_TRUE(dictionary.AcquirePageWords(17));
  ASSERT_TRUE(dictionary.FindNamedGroupMatchesOnPage(Pattern("(?<g>G\\w+)?"), 17, CollectGroups, {},
                                                     {u"g"}, &found));
  dictionary.ReleasePageWords(17);
  ASSERT_EQ(Texts(found), std::vector<std::string>{"Gamma"});
  EXPECT_EQ(found[0].groups, (CMapStringToStringW{{u"g", u"Gamma"}}));

  // The words a match touches.
  struct Words {
    std::vector<std::string> texts;
    std::vector<std::string> matched;
    void* arg = nullptr;
  } words;
  const PageWordsCallback collectWords = [](CAcrobatPage&, const std::vector<CWordCharIndex>& list,
                                            const CStringW& text, void* arg, const CStringW&,
                                            void* clientData) {
    auto* out = static_cast<Words*>(clientData);
    out->matched.push_back(Utf16ToUtf8(text));
    out->arg = arg;
    for (const CWordCharIndex& entry : list) {
      CStringW word;
      GetWordTextW(entry.Word, 0, word);
      out->texts.push_back(Utf16ToUtf8(word));
    }
  };
  int arg = 0;
  ASSERT_TRUE(dictionary.FindPatternWordsOnPage(Pattern("ha Be"), &arg, 17, collectWords, &words));
  EXPECT_EQ(words.texts, (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(words.matched, std::vector<std::string>{"ha Be"});
  EXPECT_EQ(words.arg, &arg);
}

TEST_F(PageSearch, EverySearchNeedsARunningSearchAndACallback) {
  std::vector<Found> found;
  const CRegularExpression regex = Pattern("a");
  EXPECT_FALSE(dictionary.AcquirePageWords(0));
  EXPECT_FALSE(dictionary.FindWordsOnPage(0, Collect, &found));
  EXPECT_FALSE(dictionary.FindPatternOnPage(regex, u"", 0, Collect, &found));
  EXPECT_FALSE(dictionary.FindRegexMatchesOnPage(regex, 0, Collect, {}, &found));
  EXPECT_FALSE(dictionary.BeginSearch(nullptr, 0));
  Begin();
  EXPECT_FALSE(dictionary.FindWordsOnPage(0, nullptr, &found));
  EXPECT_FALSE(dictionary.FindPatternOnPage(regex, u"", 0, nullptr, &found));
  EXPECT_FALSE(dictionary.FindPatternWordsOnPage(regex, nullptr, 0, nullptr, &found));
  EXPECT_TRUE(dictionary.EndSearch());
  EXPECT_FALSE(dictionary.IsSearching());
  EXPECT_EQ(dictionary.GetWordFinder(), nullptr);
  EXPECT_FALSE(dictionary.FindPatternOnPage(regex, u"", 0, Collect, &found));
  EXPECT_TRUE(found.empty());
}

// A pattern search the engine gives up on raises: it never passes for a page without
// matches. The page is released all the same, and the next search works.
TEST_F(PageSearch, AnUnfinishedPatternSearchRaises) {
  Begin();
  std::vector<Found> found;
  EXPECT_THROW(dictionary.FindPatternOnPage(Pattern("(a+)+$"), u"", 18, Collect, &found),
               HostError);
  EXPECT_TRUE(dictionary.GetPageText().empty());
  ASSERT_TRUE(dictionary.AcquirePageWords(18));
  EXPECT_THROW(dictionary.FindRegexMatchesOnPage(Pattern("(a+)+$"), 18, Collect, {}, &found),
               HostError);
  dictionary.ReleasePageWords(18);
  EXPECT_TRUE(dictionary.FindPatternOnPage(Pattern("a+b"), u"", 18, Collect, &found));
  EXPECT_EQ(found.size(), 1u);
}

// A page the host cannot give fails its search (false) and is released; the document
// search goes on with the next page.
TEST_F(PageSearch, AHostErrorFailsThePage) {
  Begin();
  std::vector<Found> found;
  EXPECT_FALSE(dictionary.FindPatternOnPage(Pattern("York"), u"", 99, Collect, &found));
  EXPECT_FALSE(dictionary.FindWordsOnPage(-1, Collect, &found));
  EXPECT_FALSE(dictionary.AcquirePageWords(99));
  EXPECT_TRUE(dictionary.GetPageText().empty());
  EXPECT_TRUE(found.empty());
  EXPECT_TRUE(dictionary.FindPatternOnPage(Pattern("York"), u"", 1, Collect, &found));
  EXPECT_EQ(Texts(found), std::vector<std::string>{"York"});
  // Running out of memory is never a failed page: it propagates.
  qs::host::InjectHostFault(qs::host::HostFault::StreamRead, kASErrNoMemory);
  try {
    dictionary.FindWordsOnPage(2, Collect, &found);
    ADD_FAILURE() << "no error";
  } catch (const HostError& error) {
    EXPECT_EQ(error.Code(), kASErrNoMemory);
  }
  qs::host::ClearHostFault();
  EXPECT_TRUE(dictionary.GetPageText().empty());
}

// A page whose content stream cannot be read is a failed search, never a page without
// the words: both searches answer false; read again, the page gives its words.
TEST_F(PageSearch, UnreadableContentFailsTheSearch) {
  Begin();
  std::vector<Found> found;
  qs::host::InjectHostFault(qs::host::HostFault::StreamRead, kASErrFileRead);
  EXPECT_FALSE(dictionary.FindPatternOnPage(Pattern("York"), u"", 0, Collect, &found));
  qs::host::InjectHostFault(qs::host::HostFault::StreamRead, kASErrFileRead);
  EXPECT_FALSE(dictionary.AcquirePageWords(0));
  qs::host::ClearHostFault();
  EXPECT_TRUE(found.empty());
  EXPECT_TRUE(dictionary.FindPatternOnPage(Pattern("York"), u"", 0, Collect, &found));
  EXPECT_EQ(Texts(found), std::vector<std::string>{"York"});
}

// Lower-casing maps every UTF-16 unit to one unit, so a position found in the folded copy
// is a position in the page text, for every character there is.
TEST(PageSearchCase, LowerCasingKeepsEveryIndex) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    CStringW text;
    qs::platform::AppendUtf16(text, cp);
    const size_t units = text.size();
    LowerCaseKeepingIndexes(text);
    ASSERT_EQ(text.size(), units) << std::hex << static_cast<unsigned>(cp);
  }
  const struct {
    std::u16string in, out;
  } cases[] = {
      {u"SMITH Ærø", u"smith ærø"},
      // The full mapping of U+0130 is two characters; the simple one is "i".
      {u"\u0130STANBUL", u"istanbul"},
      // Deseret capitals (outside the Basic Multilingual Plane) keep their two units.
      {u"\U00010400x", u"\U00010428x"},
      // Case folding: a final sigma is a sigma, the long s an s.
      {u"\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3 \u03BF\u03C2 \u017F",
       u"\u03BF\u03B4\u03C5\u03C3\u03C3\u03B5\u03C5\u03C3 \u03BF\u03C3 s"},
      // Lone surrogates stay.
      {std::u16string(1, u'\xD800') + u"A", std::u16string(1, u'\xD800') + u"a"},
  };
  for (const auto& c : cases) {
    CStringW text = c.in;
    LowerCaseKeepingIndexes(text);
    EXPECT_EQ(text, c.out);
  }
}

// ---- Positions in UTF-16 units ----

class PageSearchUtf16 : public PageSearch {
 protected:
  void SetUp() override {
    qs::test::PlugInTest::SetUp();
    Open("utf16-text.pdf");
  }
};

TEST_F(PageSearchUtf16, PositionsCountUtf16Units) {
  ASSERT_EQ(PageText(0), "caf\u00e9 \U0001D538x target ");
  dictionary.ReleasePageWords(0);
  // "café " is 5 units, the mathematical capital two more: "target" starts at 9 (at byte 13
  // of the UTF-8 text).
  std::vector<Found> found = Matches(0, "target");
  ASSERT_EQ(Texts(found), std::vector<std::string>{"target"});
  EXPECT_EQ(found[0].first, 9);
  EXPECT_EQ(found[0].quads.size(), 6u);
  // The character of two units: both have the one position and quadrilateral.
  found = Matches(0, "\\x{1D538}x");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].first, 5);
  EXPECT_EQ(found[0].count, 3);
  ASSERT_EQ(found[0].quads.size(), 3u);
  EXPECT_EQ(found[0].chars[0].Position, found[0].chars[1].Position);
  EXPECT_EQ(BoxOf(found[0].quads[0]).left, BoxOf(found[0].quads[1]).left);
  // A search that matches the empty string moves on by whole characters: over the pair of
  // units in one step, to the "x" after it and the "t"s of "target".
  found = Matches(0, "x*");
  ASSERT_EQ(Texts(found), std::vector<std::string>{"x"});
  EXPECT_EQ(found[0].first, 7);
  found = Matches(0, "[\\x{1D538}t]*");
  ASSERT_EQ(Texts(found), (std::vector<std::string>{"\U0001D538", "t", "t"}));
  EXPECT_EQ(found[0].first, 5);
  EXPECT_EQ(found[0].count, 2);
  EXPECT_EQ(found[2].first, 14);
  dictionary.MatchCase = false;
  found = Words(0, {"TARGET", "CAFÉ"});
  ASSERT_EQ(Texts(found), (std::vector<std::string>{"target", "caf\u00e9"}));
  EXPECT_EQ(found[0].first, 9);
}

// ---- The shipped patterns on planted values ----

struct Planted {
  int page;
  std::string kind;
  bool split;
  std::string value;
};

std::vector<Planted> PlantedValues() {
  std::vector<Planted> planted;
  std::ifstream in(Data("planted.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Planted p;
    std::string split;
    std::getline(fields, split, '\t');
    p.page = std::stoi(split);
    std::getline(fields, p.kind, '\t');
    std::getline(fields, split, '\t');
    p.split = split == "1";
    std::getline(fields, p.value);
    planted.push_back(p);
  }
  return planted;
}

// pdftotext's word boxes of a page, in page space (bottom-up).
struct WordBox {
  std::string text;
  double left, top, right, bottom;
};
std::vector<WordBox> PdfToTextWords(const std::string& pdf, int page, double pageHeight) {
  int status = 0;
  const std::string html = qs::test::PdftotextPage(pdf, page + 1, status, "-bbox -enc UTF-8");
  EXPECT_EQ(status, 0);
  std::vector<WordBox> words;
  size_t at = 0;
  while ((at = html.find("<word ", at)) != std::string::npos) {
    double xMin, yMin, xMax, yMax;
    std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                &xMin, &yMin, &xMax, &yMax);
    const size_t open = html.find('>', at) + 1;
    const size_t close = html.find("</word>", open);
    std::string text = html.substr(open, close - open);
    for (size_t amp; (amp = text.find("&amp;")) != std::string::npos;) text.replace(amp, 5, "&");
    words.push_back({text, xMin, pageHeight - yMin, xMax, pageHeight - yMax});
    at = close;
  }
  return words;
}

class PlantedPatterns : public PageSearch {
 protected:
  void SetUp() override {
    qs::test::PlugInTest::SetUp();
    Open("planted.pdf");
    CMapStringToString patterns;
    ASSERT_TRUE(LoadKeyValueFile(patterns, QS_SOURCE_DIR "/resources/shipped/Patterns.txt"));
    CPatternMatchingSettings settings;
    settings.MarkupSSN = settings.MarkupPhones = settings.MarkupEmails = true;
    settings.MarkupTextInBrackets = settings.MarkupAddress = settings.MarkupCompanyNames = true;
    settings.MarkupDates = settings.m_bMarkupAccountNumbers12digits = true;
    CString error;
    ASSERT_TRUE(BuildPatternExpression(settings, patterns, regex, error)) << error;
  }

  std::vector<Found> Search(int page, bool countLineEnds) {
    dictionary.CountLineEnds = countLineEnds;
    Begin();
    std::vector<Found> found;
    EXPECT_TRUE(dictionary.FindPatternOnPage(regex, u"(b)(6)", page, Collect, &found));
    return found;
  }

  CRegularExpression regex;
};

TEST_F(PlantedPatterns, EveryPlantedValueIsFoundOverItsWords) {
  const std::vector<Planted> planted = PlantedValues();
  ASSERT_EQ(planted.size(), 20u);
  for (int page = 0; page < 3; ++page) {
    const std::vector<Found> joined = Search(page, false);
    const std::vector<Found> lines = Search(page, true);
    CAcrobatPage acquired;
    ASSERT_TRUE(doc.AcquirePage(acquired, page));
    ASFixedRect media;
    ASSERT_TRUE(acquired.GetMediaBox(media));
    const std::vector<WordBox> boxes = PdfToTextWords(path, page, Pt(media.top));
    for (const Planted& p : planted) {
      if (p.page != page) continue;
      SCOPED_TRACE(p.kind + " " + p.value);
      const Found* match = nullptr;
      for (const Found& f : joined)
        if (f.text == p.value) match = &f;
      ASSERT_NE(match, nullptr) << "not found with line ends as blanks";
      EXPECT_EQ(match->code, "(b)(6)");
      // With line ends counted the split values are not found whole (the shipped patterns
      // join their parts with blanks); the others are found as before.
      bool foundOnLines = false;
      for (const Found& f : lines) foundOnLines |= f.text == p.value;
      EXPECT_EQ(foundOnLines, !p.split);

      // One box per word of the match (its quadrilaterals' union), against pdftotext's
      // boxes of the same words.
      std::vector<PDWord> words;
      std::vector<ASFixedRect> ours;
      size_t q = 0;
      for (const CWordCharIndex& entry : match->chars) {
        if (entry.IsInserted()) continue;
        const ASFixedRect box = BoxOf(match->quads.at(q++));
        if (words.empty() || words.back() != entry.Word) {
          words.push_back(entry.Word);
          ours.push_back(box);
        } else {
          FixedRectUnion(ours.back(), box, ours.back());
        }
      }
      EXPECT_EQ(q, match->quads.size());
      std::vector<std::string> tokens;
      std::istringstream split(p.value);
      for (std::string token; split >> token;) tokens.push_back(token);
      ASSERT_EQ(ours.size(), tokens.size());
      size_t start = 0;
      for (; start + tokens.size() <= boxes.size(); ++start) {
        bool same = true;
        for (size_t k = 0; k < tokens.size() && same; ++k)
          same = boxes[start + k].text == tokens[k];
        if (same) break;
      }
      ASSERT_LT(start + tokens.size(), boxes.size() + 1) << "pdftotext lacks the words";
      for (size_t k = 0; k < tokens.size(); ++k) {
        const WordBox& theirs = boxes[start + k];
        SCOPED_TRACE(theirs.text);
        EXPECT_NEAR(Pt(ours[k].left), theirs.left, 1.0);
        EXPECT_NEAR(Pt(ours[k].right), theirs.right, 1.0);
        EXPECT_NEAR(Pt(ours[k].top), theirs.top, 1.0);
        EXPECT_NEAR(Pt(ours[k].bottom), theirs.bottom, 1.0);
      }
    }
  }
}

}  // namespace page_search_test
