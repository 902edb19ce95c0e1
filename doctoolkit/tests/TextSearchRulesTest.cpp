// Search rules: their stored form, and the rule-driven search over text-search.pdf
// (tests/data/make_text_pdfs.py), with match bounds checked against pdftotext -bbox.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <common/HostText.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/TextSearchRule.h>
#include <doctoolkit/TextSearchRules.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"

namespace text_search_rules_test {

using qs::test::Fixed;

std::string TextSearchPdf() { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/text-search.pdf"; }

// Holds one cabinet for a scope and destroys it on leaving, also when an ASSERT_ macro returns
// early. Keep it a local and don't copy it: a copy would hold the same handle and destroy it a
// second time.
struct CabOwner {
  ASCab cab = ASCabNew();
  ~CabOwner() { ASCabDestroy(cab); }
};

// Sets just the pattern; everything else stays at the constructor's defaults, under which the text
// is taken as a regular expression and all pages are searched. Tests change single switches on the
// returned copy.
CTextSearchRule Rule(const char16_t* pattern) {
  CTextSearchRule rule;
  rule.RegExp = pattern;
  return rule;
}

// "page:text" of each entry (with ":rule" when asked), joined with blanks.
std::string Describe(const std::vector<CFindTextEntryW>& found, bool withRule = false) {
  std::string out;
  for (const CFindTextEntryW& e : found) {
    if (!out.empty()) out += ' ';
    out += std::to_string(e.Page) + ":" + qs::platform::Utf16ToUtf8(e.FoundText);
    // RuleIndex is the position of the rule in the list that was searched, so "3:Closing:1" is a
    // hit of the second rule on the fourth page.
    if (withRule) out += ":" + std::to_string(e.RuleIndex);
  }
  return out;
}

// The box pdftotext gives a word of a page (one-based), in user space: left, top, right,
// bottom on a US Letter page.
bool PdftotextBox(const std::string& path, int page, const std::string& word, double box[4]) {
  int status = 0;
  const std::string html = qs::test::PdftotextPage(path, page, status, "-bbox");
  // The word goes into the pattern unescaped, so it must hold no regex metacharacters; "INV-1042"
  // has none. The first match on the page is taken, so the word should also occur there once.
  const std::regex line(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
      "yMax=\"([0-9.]+)\">" +
      word + "</word>");
  std::smatch m;
  if (!std::regex_search(html, m, line)) return false;
  box[0] = std::atof(m[1].str().c_str());
  // pdftotext measures y down from the top of the page, user space measures it up from the bottom.
  // On a page 792 points high a yMin of 72 becomes a top of 720, and yMax, the larger number,
  // becomes the lower edge.
  box[1] = 792.0 - std::atof(m[2].str().c_str());
  box[2] = std::atof(m[3].str().c_str());
  box[3] = 792.0 - std::atof(m[4].str().c_str());
  return true;
}

// Opens the search document afresh for each test, after the base class has set itself up. A failed
// open is fatal in SetUp, so gtest then skips the test body.
class TextSearchRulesTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(TextSearchPdf())));
  }
  CAcrobatDoc doc{false};
};

// Gives the fields values that differ from their defaults, so that a field missed by the save or
// the load shows up as a default in the second record.
TEST_F(TextSearchRulesTest, StoredFormKeepsEveryFieldAndReadsDefaults) {
  CTextSearchRule rule;
  rule.MatchCase = rule.WholeWords = rule.CountLineEnds = true;
  // The default is true, so false has to be stored explicitly to survive the trip.
  rule.UseRegExp = false;
  rule.PageRange.PageSelection = CPageRangeSelection::kSelectRange;
  rule.PageRange.FirstPage = 2;
  rule.PageRange.LastPage = 5;
  rule.RegExp = u"INV-\\d+";
  rule.Format = u"No. \\0";
  // Holds quotes, a "<" and a vertical tab; the first two must come back as they are, and only the
  // tab may change.
  rule.ActionCode = u"app.alert(\"a<b\");\vnext";
  rule.UserData = 42;
  rule.Description = u"Invoices";
  rule.FontFilter.MatchFontName = true;
  rule.FontFilter.FontName = "Helvetica";
  rule.Area = ASFixedRect{Fixed(10), Fixed(20), Fixed(300), Fixed(400)};
  rule.UseArea = rule.ExecuteCode = rule.StopSearchOnMatch = rule.CopyFile = true;
  rule.CopyFolder = u"/tmp/out";
  rule.Suffix = u"-s";
  rule.Prefix = u"p-";
  CabOwner cab;
  ASSERT_TRUE(SaveTextSearchRule(rule, "Rule0", cab.cab));
  // The vertical tab is stored as a blank; the rule keeps its own.
  EXPECT_EQ(rule.ActionCode, u"app.alert(\"a<b\");\vnext");

  CTextSearchRule read;
  ASSERT_TRUE(LoadTextSearchRule(read, "Rule0", cab.cab));
  EXPECT_TRUE(read.MatchCase && read.WholeWords && read.CountLineEnds);
  EXPECT_FALSE(read.UseRegExp);
  EXPECT_EQ(read.PageRange.PageSelection, CPageRangeSelection::kSelectRange);
  EXPECT_EQ(read.PageRange.FirstPage, 2);
  EXPECT_EQ(read.PageRange.LastPage, 5);
  EXPECT_EQ(read.RegExp, rule.RegExp);
  EXPECT_EQ(read.Format, rule.Format);
  // The one field that does not come back as it was set: the vertical tab before "next" now reads
  // as a blank.
  EXPECT_EQ(read.ActionCode, u"app.alert(\"a<b\"); next");
  EXPECT_EQ(read.UserData, 42);
  EXPECT_EQ(read.Description, rule.Description);
  EXPECT_TRUE(read.FontFilter.MatchFontName);
  EXPECT_EQ(read.FontFilter.FontName, "Helvetica");
  EXPECT_EQ(read.Area.left, rule.Area.left);
  EXPECT_EQ(read.Area.bottom, rule.Area.bottom);
  EXPECT_TRUE(read.UseArea && read.ExecuteCode && read.StopSearchOnMatch && read.CopyFile);
  EXPECT_EQ(read.CopyFolder, rule.CopyFolder);
  EXPECT_EQ(read.Suffix, rule.Suffix);
  EXPECT_EQ(read.Prefix, rule.Prefix);

  // An empty cabinet gives the defaults: a pattern search over all pages.
  CabOwner empty;
  read.UseRegExp = false;
  // The record still holds the values loaded above, so this also shows that missing keys overwrite
  // old values instead of leaving them. Area.right, for example, goes from 300 points to 0.
  ASSERT_TRUE(read.ReadFromCab(empty.cab));
  EXPECT_TRUE(read.UseRegExp);
  EXPECT_FALSE(read.MatchCase || read.UseArea || read.StopSearchOnMatch);
  EXPECT_TRUE(read.RegExp.empty() && read.ActionCode.empty());
  EXPECT_EQ(read.Area.right, 0);
  EXPECT_EQ(read.PageRange.PageSelection, CPageRangeSelection::kSelectAll);

  // No rule under the key: reset and false.
  read.RegExp = u"x";
  // The cabinet itself is filled, but only under "Rule0". The caller's old pattern is gone after
  // the failure, so a caller who needs it must keep a copy.
  EXPECT_FALSE(LoadTextSearchRule(read, "Missing", cab.cab));
  EXPECT_TRUE(read.RegExp.empty());
}

// The whole-page wording appears both when the area is switched off and when it is switched on but
// has no width.
TEST_F(TextSearchRulesTest, DescribesItsArea) {
  CTextSearchRule rule;
  CString text;
  rule.DescribeArea(text);
  EXPECT_EQ(text, "Search Whole Page For Text");
  rule.UseArea = true;
  rule.Area = ASFixedRect{Fixed(72), Fixed(0), Fixed(72), Fixed(100)};  // no width
  rule.DescribeArea(text);
  EXPECT_EQ(text, "Search Whole Page For Text");
  // Left 72 and right 144 now give a width of 72 points, enough for the edges to be described.
  rule.Area.right = Fixed(144);
  rule.DescribeArea(text);
  // Any of the four units is accepted, so the test does not depend on which one is in use. Only
  // the top has a fixed value, because zero is 0.0 in each of them.
  EXPECT_TRUE(std::regex_match(text, std::regex("Left: +[0-9.]+, Right: +[0-9.]+, Top: +0\\.0, "
                                                "Bottom: +[0-9.]+ (mm|cm|in|pt)")))
      << text;
}

// Checks text, page, source and box of the hits. Results collect in the rule itself, which is why
// the list is passed as a variable and read afterwards.
TEST_F(TextSearchRulesTest, RulesFindTextWithItsBounds) {
  std::vector<CTextSearchRule> rules{Rule(u"INV-\\d+")};
  ASSERT_TRUE(SearchTextWithProgress(doc, rules, false));
  const auto& found = rules[0].Results;
  ASSERT_EQ(Describe(found), "0:INV-1042 2:INV-2077");
  CString path;
  doc.GetFilePath(path);
  EXPECT_EQ(found[0].Source, qs::platform::Utf8ToUtf16(path));
  for (const auto& [entry, word] :
       {std::pair{&found[0], "INV-1042"}, std::pair{&found[1], "INV-2077"}}) {
    double box[4];
    // Entries count pages from 0 and pdftotext from 1, so the hit on page 2 is looked up on page
    // 3.
    ASSERT_TRUE(PdftotextBox(TextSearchPdf(), entry->Page + 1, word, box)) << word;
    const ASFixedRect& b = entry->Bounds;
    // Bounds are 16.16 fixed-point numbers: 4718592 / 65536 is 72 points. The sides must agree
    // within one point.
    EXPECT_NEAR(b.left / 65536.0, box[0], 1.0) << word;
    EXPECT_NEAR(b.right / 65536.0, box[2], 1.0) << word;
    // Heights differ by the fonts' ascent and descent as each reader takes them.
    EXPECT_NEAR(b.top / 65536.0, box[1], 4.0) << word;
    EXPECT_NEAR(b.bottom / 65536.0, box[3], 4.0) << word;
    // In user space y grows upwards, so the top edge has the larger number.
    EXPECT_GT(b.top, b.bottom);
  }

  // Running again without a reset appends the same results.
  ASSERT_TRUE(SearchTextWithProgress(doc, rules, false));
  EXPECT_EQ(Describe(rules[0].Results), "0:INV-1042 2:INV-2077 0:INV-1042 2:INV-2077");

  std::vector<CTextSearchRule> none;
  // An empty rule list is refused, and so is a document object with nothing open in it, even when
  // the rules are good.
  EXPECT_FALSE(SearchTextWithProgress(doc, none, false));
  CAcrobatDoc empty{false};
  EXPECT_FALSE(SearchTextWithProgress(empty, rules, false));
}

// Each case runs its rules over the whole document and compares the one merged list. A search
// without hits still returns true, as the literal case shows.
TEST_F(TextSearchRulesTest, RuleSwitchesShapeWhatIsFound) {
  struct Case {
    const char* name;
    std::vector<CTextSearchRule> rules;
    const char* expected;  // page:text:rule
  };
  // With patterns off the dot stands for itself, and the text "a.c" is not in the document, so
  // nothing is expected.
  CTextSearchRule literal = Rule(u"a.c");
  literal.UseRegExp = false;
  // The dot matches one character, so "abc" and "aXc" are found, while "Abc" drops out because of
  // its capital.
  CTextSearchRule caseKept = Rule(u"a.c");
  caseKept.MatchCase = true;
  // The pattern would match every word, so the area alone decides what is left: three words on
  // page 0.
  CTextSearchRule inArea = Rule(u"\\w+");
  inArea.UseArea = true;
  // The order is left, top, right, bottom. The top is the smaller number here, unlike in the
  // Bounds of a found entry, where it is the larger.
  inArea.Area = ASFixedRect{Fixed(290), Fixed(370), Fixed(450), Fixed(410)};
  // First and last page are zero-based and inclusive, so 2 to 2 is the third page alone. In the
  // date 2024-04-01 the match is "2024-04"; the remaining "-01" has no word character before its
  // hyphen and gives no second hit.
  CTextSearchRule onPage3 = Rule(u"\\w+-\\d+");
  onPage3.PageRange.PageSelection = CPageRangeSelection::kSelectRange;
  onPage3.PageRange.FirstPage = 2;
  onPage3.PageRange.LastPage = 2;
  // "Invoice" is on pages 0 and 2, so the second rule is not applied there and its only hit is
  // "Closing" on page 3.
  CTextSearchRule stops = Rule(u"Invoice");
  stops.StopSearchOnMatch = true;
  // The format sits inside the pattern as a regex comment group. It replaces the reported text:
  // INV-1042 has group 1 "1042" and is listed as "No. 1042".
  CTextSearchRule formatted = Rule(u"INV-(\\d+)(?#format=No. \\1)");
  // Three groups put back in reverse order turn 2024-03-15 into 15.03.2024.
  CTextSearchRule withFormat = Rule(u"(\\d{4})-(\\d\\d)-(\\d\\d)");
  withFormat.Format = u"\\3.\\2.\\1";
  // "Closing" is not set in Courier, so this rule finds nothing, while the same pattern without
  // the filter, as rule 1, does.
  CTextSearchRule courier = Rule(u"Closing");
  courier.FontFilter.MatchFontName = true;
  courier.FontFilter.FontName = "Courier";
  // Indexes count all the rules given, also those that find nothing or do not compile. After the
  // broken "(" the next rule still runs and reports itself as 1.
  const Case cases[] = {
      {"literal text", {literal}, ""},
      {"case kept", {caseKept}, "0:abc:0 0:aXc:0"},
      {"within an area", {inArea}, "0:abc:0 0:Abc:0 0:aXc:0"},
      {"a page range", {onPage3}, "2:INV-2077:0 2:2024-04:0 2:ABC-9:0"},
      {"a stopping rule keeps later rules off its pages",
       {stops, Rule(u"dated|Closing")},
       "0:Invoice:0 2:Invoice:0 3:Closing:1"},
      {"a format directive", {formatted}, "0:No. 1042:0 2:No. 2077:0"},
      {"a format", {withFormat}, "0:15.03.2024:0 2:01.04.2024:0"},
      {"a font filter", {courier, Rule(u"Closing")}, "3:Closing:1"},
      {"a pattern that does not compile", {Rule(u"("), Rule(u"Closing")}, "3:Closing:1"},
  };
  for (const Case& c : cases) {
    // A search writes into its rules, so each case runs on its own copy and the table stays
    // unchanged.
    std::vector<CTextSearchRule> rules = c.rules;
    // Starts with one leftover entry; if the search did not clear the list, the entry would show
    // up in the description.
    std::vector<CFindTextEntryW> found(1);
    ASSERT_TRUE(RunSearchRules(doc, rules, found)) << c.name;
    EXPECT_EQ(Describe(found, true), c.expected) << c.name;
  }
  std::vector<CTextSearchRule> rules{formatted};
  ASSERT_TRUE(SearchTextWithProgress(doc, rules, false));
  // The directive found in the pattern has been written to the rule's Format, which was empty
  // before the search.
  EXPECT_EQ(rules[0].Format, u"No. \\1");
}

// A text list holds one search text per line, and each line acts as a rule of its own.
TEST_F(TextSearchRulesTest, TextListsAndFoundPages) {
  std::vector<CFindTextEntryW> found;
  ASSERT_TRUE(FindTextList(doc, u"Closing\r\n\r\nINV-\\d+\n", true, true, false, found));
  // The blank line takes no index, so the pattern on the third line is rule 1. Hits are grouped by
  // line and then by page, which puts page 3 before page 0.
  EXPECT_EQ(Describe(found, true), "3:Closing:0 0:INV-1042:1 2:INV-2077:1");
  ASSERT_TRUE(FindTextList(doc, u"INV-1042\nABC", false, true, true, found));
  // Only the capital "ABC" of page 2 is found, not the "abc" and "Abc" of page 0. The entries of
  // the previous call are gone.
  EXPECT_EQ(Describe(found, true), "0:INV-1042:0 2:ABC:1");
  // A list of nothing but line breaks has no text to look for: the call fails and empties the
  // result.
  EXPECT_FALSE(FindTextList(doc, u"\r\n\n", true, true, false, found));
  EXPECT_TRUE(found.empty());

  CDWordArray pages;
  ASSERT_TRUE(FindPagesWithTextList(doc, u"Closing\nInvoice", true, false, false, pages));
  // Unlike the entry list, the pages come in ascending order whatever the order of the lines:
  // "Closing" comes first in the list but its page 3 is last.
  EXPECT_EQ(pages, (CDWordArray{0, 2, 3}));
  // Finding nothing is a success with an empty list, unlike a list without any text.
  ASSERT_TRUE(FindPagesWithTextList(doc, u"nothing like this", true, false, false, pages));
  EXPECT_TRUE(pages.empty());
}

// The pages qpdf put together: text-search.pdf seven times and its first three pages (31
// pages), so "Closing" is on pages 3, 7, ... 27.
TEST_F(TextSearchRulesTest, LongSearchRebuildsTheWordFinderAndReportsProgress) {
  qs::test::TempFolder folder;
  const std::string path = folder / "long.pdf";
  const std::string f = qs::test::Quote(TextSearchPdf());
  std::string pages;
  // In qpdf "1-z" means the first to the last page. Seven copies of four pages make 28, and three
  // more make 31; the last, shorter part lacks the page with "Closing".
  for (int k = 0; k < 7; ++k) pages += " " + f + " 1-z";
  int status = 0;
  qs::test::RunCommand(
      "qpdf --empty --pages" + pages + " " + f + " 1-3 -- " + qs::test::Quote(path), status);
  ASSERT_EQ(status, 0);
  CAcrobatDoc long31{false};
  ASSERT_TRUE(long31.Open(CString(path)));
  ASSERT_EQ(long31.GetPageCount(), 31);

  struct Log {
    std::vector<ASInt32> values;
    std::vector<std::string> texts;
  } log;
  // Only the two callbacks set below exist; the rest stay null, so the search must get by without
  // them.
  ASProgressMonitorRec monitor{
      sizeof(ASProgressMonitorRec), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  // The callbacks are plain function pointers and cannot capture, so the log reaches them through
  // the data pointer given to SetProgressMonitor.
  monitor.setCurrValue = [](ASInt32 value, void* data) {
    static_cast<Log*>(data)->values.push_back(value);
  };
  monitor.setText = [](ASText text, void* data) {
    static_cast<Log*>(data)->texts.push_back(qs::platform::Utf16ToUtf8(HostTextToWide(text)));
  };
  long31.SetProgressMonitor(&monitor, &log);

  // Word finders made, counted through the table.
  static const PDModelHFT* real = nullptr;
  static int created = 0;
  real = gPDModelHFT;
  PDModelHFT counting = *real;
  // Counts the call and passes it on to the real table, so the search itself works as usual.
  counting.PDDocCreateWordFinderUCS = [](PDDoc d, ASInt16 v, PDWordFinderFlags flags, void* c) {
    ++created;
    return real->PDDocCreateWordFinderUCS(d, v, flags, c);
  };
  created = 0;
  gPDModelHFT = &counting;
  std::vector<CTextSearchRule> rules{Rule(u"Closing")};
  const bool searched = SearchTextWithProgress(long31, rules, false);
  // The real table goes back before any assertion. An ASSERT_ that returned earlier would leave
  // the global pointing at a local that no longer exists.
  gPDModelHFT = real;
  ASSERT_TRUE(searched);
  EXPECT_EQ(created, 3);  // before pages 0, 15 and 30
  std::vector<ASInt32> values;
  std::vector<std::string> texts{"Searching text..."};
  // Progress is reported on every fourth page, counted from 1: 1, 5, 9 up to 29. That makes eight
  // values and, with the opening message, nine texts.
  for (int t = 0; t < 31; t += 4) {
    values.push_back(t + 1);
    texts.push_back("Processing page " + std::to_string(t + 1) + " out of 31");
  }
  EXPECT_EQ(log.values, values);
  EXPECT_EQ(log.texts, texts);
  EXPECT_EQ(Describe(rules[0].Results),
            "3:Closing 7:Closing 11:Closing 15:Closing 19:Closing "
            "23:Closing 27:Closing");
}

}  // namespace text_search_rules_test
