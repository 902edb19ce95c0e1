// The page text of running text: which line ends lie inside a paragraph or a column (the
// lines' shapes as the word finder gives them), and leaders, which part words for every
// search as blanks do. The pages made by real producers that show both
// (qshost/tests/data/job/make_running_text_fixtures.py: a letter from LibreOffice Writer, a
// man page from groff, CSS columns from WeasyPrint, a form printed to PostScript and made a
// PDF by Ghostscript's pdfwrite) are searched as the pattern markup and the dictionary
// search them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <common/HostOwners.h>
#include <common/KeyValueFile.h>
#include <common/RegularExpression.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <engine/MarkupDictionaryWords.h>
#include <engine/MarkupTextPatterns.h>
#include <engine/PatternMatchingSettings.h>
#include <engine/RedactingDictionary.h>
#include <engine/RedactingSettings.h>
#include <engine/RunningTextLines.h>
#include <engine/WholeWordRule.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace running_text_test {

using qs::platform::Utf16ToUtf8;

// ---- Lines drawn by hand: their words' quadrilaterals ----

// A line of words `height` high standing on the baseline `y`, from `left`, each word
// `widths[i]` wide; with `right` the gaps are spread so that the line ends there (justified),
// otherwise they are 3 pt. Turned by `degrees` about (`pivotX`, `pivotY`).
struct DrawnLine {
  double left;
  double y;
  std::vector<double> widths;
  double right = 0;
  double height = 12;
  double degrees = 0;
  double pivotX = 0;
  double pivotY = 0;
};

std::vector<ASFixedQuad> WordQuads(const DrawnLine& line) {
  const double a = line.degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
  const auto at = [&](double along, double across) {
    const double x = along - line.pivotX, y = across - line.pivotY;
    return ASFixedPoint{static_cast<ASFixed>((line.pivotX + x * c - y * s) * 65536),
                        static_cast<ASFixed>((line.pivotY + x * s + y * c) * 65536)};
  };
  double total = 0;
  for (double w : line.widths) total += w;
  const size_t n = line.widths.size();
  const double gap = line.right > 0 && n > 1 ? (line.right - line.left - total) / (n - 1) : 3;
  std::vector<ASFixedQuad> quads;
  double x = line.left;
  for (double w : line.widths) {
    const double bottom = line.y - 0.2 * line.height, top = bottom + line.height;
    quads.push_back(ASFixedQuad{at(x, top), at(x + w, top), at(x, bottom), at(x + w, bottom)});
    x += w + gap;
  }
  return quads;
}

// The indexes of the lines whose ends the next line continues.
std::set<size_t> ContinuedLines(const std::vector<DrawnLine>& lines) {
  CRunningTextLines reading;
  for (size_t i = 0; i < lines.size(); ++i) {
    for (const ASFixedQuad& quad : WordQuads(lines[i])) reading.AddWord(quad, false);
    reading.EndLine(i, false);
  }
  std::vector<size_t> ends;
  reading.FindContinuedLineEnds(ends);
  return std::set<size_t>(ends.begin(), ends.end());
}

// A justified line of a 468 pt column at 72 (11 pt text, 12 pt high), and a ragged one.
DrawnLine Full(double y, double first = 40, double left = 72) {
  return DrawnLine{left, y, {first, 30, 55, 20, 48, 33, 61, 25, 40, 28}, 540};
}
DrawnLine Short(double y, double first = 40, double left = 72) {
  return DrawnLine{left, y, {first, 30, 55, 20}};
}

// Only the lines of a paragraph or column that wrapped because the next line's first word
// did not fit continue onto the next line; an address, a table's rows or cells, the next
// column, a new paragraph or other text never do.
TEST(RunningTextLines, OnlyWrappedLinesOfABlockContinue) {
  const struct {
    const char* name;
    std::vector<DrawnLine> lines;
    std::set<size_t> continued;
  } cases[] = {
      {"a justified paragraph", {Full(700), Full(687), Full(674), Short(661)}, {0, 1, 2}},
      {"a ragged paragraph, each line ending where the next word did not fit",
       {DrawnLine{72, 700, {60, 80, 90, 70, 95, 50}, 0},
        DrawnLine{72, 687, {70, 90, 85, 60, 80, 55}, 0}, DrawnLine{72, 674, {90, 30}, 0}},
       {0, 1}},
      {"a first line set in by 18 pt", {Full(700, 40, 90), Full(687), Short(674)}, {0, 1}},
      {"a paragraph's last line, then the next paragraph at the same edge",
       {Full(700), Short(687), Full(674), Short(661)},
       {0, 2}},
      {"a paragraph, then one set in",
       {Full(700), Full(687, 40), Full(674, 40, 90), Short(661)},
       {0, 2}},
      {"a full last line, then the next paragraph after a space",
       {Full(700), Full(687), Full(667), Short(654)},
       {0, 2}},
      {"an address block of uneven lines",
       {DrawnLine{72, 700, {55, 30, 45, 38}}, DrawnLine{72, 687, {40, 10, 50, 22, 22, 40, 38}},
        DrawnLine{72, 674, {18, 22, 28, 45, 35, 22}}, DrawnLine{72, 661, {40, 18, 33}}},
       {}},
      {"a narrow block whose lines end at one edge (a table's column)",
       {DrawnLine{72, 700, {35, 40, 35}, 200}, DrawnLine{72, 687, {30, 45, 37}, 200},
        DrawnLine{72, 674, {33, 40, 38}, 200}},
       {}},
      {"rows of a table, further apart than the page's lines",
       {Full(700), Short(687), Full(660), Full(640), Full(620)},
       {0}},
      {"rows read along their cells (gaps of 60 pt)",
       {DrawnLine{72, 700, {90, 80, 120}, 540}, DrawnLine{72, 687, {90, 80, 120}, 540},
        DrawnLine{72, 674, {90, 80, 120}, 540}},
       {}},
      {"two columns, the second after the first",
       {DrawnLine{72, 700, {50, 40, 60, 45}, 290}, DrawnLine{72, 687, {50, 40, 60, 45}, 290},
        DrawnLine{72, 674, {50, 40}}, DrawnLine{320, 700, {50, 40, 60, 45}, 540},
        DrawnLine{320, 687, {50, 40, 60, 45}, 540}, DrawnLine{320, 674, {50, 40}}},
       {0, 1, 3, 4}},
      {"a next line set smaller",
       {Full(700), Full(687),
        [] {
          DrawnLine l = Short(676);
          l.height = 9;
          return l;
        }()},
       {0}},
      {"a next line turned against the line before it",
       {Full(700), Full(687),
        [] {
          DrawnLine l = Full(674);
          l.degrees = 3;
          l.pivotX = 72;
          l.pivotY = 674;
          return l;
        }()},
       {0}},
  };
  for (const auto& c : cases) EXPECT_EQ(ContinuedLines(c.lines), c.continued) << c.name;

  // A paragraph set upwards (a page turned by 90 degrees) is read in its own direction.
  std::vector<DrawnLine> turned = {Full(-100), Full(-113), Short(-126)};
  for (DrawnLine& l : turned) l.degrees = 90;
  EXPECT_EQ(ContinuedLines(turned), (std::set<size_t>{0, 1}));
}

// ---- Leaders ----

// Leaders of three or more dots, dashes or underscores (blanks between them or not) part
// words on either side; one or two, and leaders beside a blank or a line end, add nothing.
TEST(Leaders, ThreeOrMoreLeaderCharactersPartWords) {
  const CStringW b(1, kSearchBoundary);
  const struct {
    const char16_t* text;
    CStringW parted;  // empty: nothing to part
  } cases[] = {
      {u"Social Security No.......529-38-1047",
       u"Social Security No" + b + u"......." + b + u"529-38-1047"},
      {u"Employer ID-----84-3051927", u"Employer ID" + b + u"-----" + b + u"84-3051927"},
      {u"Signed for____Horatio Quennell", u"Signed for" + b + u"____" + b + u"Horatio Quennell"},
      {u"Born . . . .03/14/1971", u"Born . . . ." + b + u"03/14/1971"},
      {u"Total\u2026\u202612.50", u"Total" + b + u"\u2026\u2026" + b + u"12.50"},
      {u"Call\u2014\u2014\u2014555-0153", u"Call" + b + u"\u2014\u2014\u2014" + b + u"555-0153"},
      {u"Date of birth ........ 1971", CStringW()},
      {u"3.12 and 12-5 and 1..2 and 2024-03-15 and 10\u201320", CStringW()},
      {u"etc..\nnext", CStringW()},
      {u"rule.\n..next", CStringW()},
  };
  for (const auto& c : cases) {
    CStringW out;
    std::vector<int> sourceOf;
    const bool parted = WithLeaderBoundaries(c.text, out, sourceOf);
    EXPECT_EQ(parted, !c.parted.empty()) << Utf16ToUtf8(c.text);
    if (!parted) continue;
    EXPECT_EQ(out, c.parted) << Utf16ToUtf8(c.text);
    ASSERT_EQ(sourceOf.size(), out.size());
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] != kSearchBoundary) {
        EXPECT_EQ(out[i], c.text[static_cast<size_t>(sourceOf[i])]);
      }
    }
  }

  // The whole-word rule on a text without boundaries (the second reader's): a name after or
  // before a line of underscores stands alone; a number after one dot does not.
  const std::u16string signed_ = u"Signed for____Horatio Quennell____";
  EXPECT_TRUE(IsWholeWordOccurrence(signed_, 14, 29));
  const std::u16string twoLines = u"for__Horatio";
  EXPECT_FALSE(IsWholeWordOccurrence(twoLines, 5, 11));
  const std::u16string decimal = u"3.12";
  EXPECT_FALSE(IsWholeWordOccurrence(decimal, 2, 3));
  const std::u16string dotted = u"No...12";
  EXPECT_TRUE(IsWholeWordOccurrence(dotted, 5, 6));
}

// ---- Pages made by the producers ----

std::string JobFixture(const char* name) {
  return std::string(QS_SOURCE_DIR "/qshost/tests/data/job/") + name;
}

// What the pattern or dictionary markup found on a page, as its log names it, and the marks
// it made there (their rectangles' bottoms, a mark for each line).
struct Found {
  std::vector<std::string> texts;   // the word finder's, in the order found
  std::vector<std::string> second;  // found by the second reader
  std::vector<double> bottoms;      // of every mark of the page
};

class RunningTextPages : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    CMapStringToString patterns;
    ASSERT_TRUE(LoadKeyValueFile(patterns, QS_SOURCE_DIR "/resources/shipped/Patterns.txt"));
    SetBuiltInPatterns(patterns);
    settings_ = std::make_unique<CRedactingSettings>();
    settings_->SaveLogFile = true;  // the log names what was found
    settings_->PageSelection = 0;
    settings_->AnnotationType = "Square";
    CPatternMatchingSettings& p = settings_->PatternMatchingSettings;
    p.MarkupSSN = p.MarkupPhones = p.MarkupEmails = p.MarkupDates = p.MarkupAddress = true;
    p.MarkupTextInBrackets = p.MarkupCompanyNames = p.m_bMarkupAccountNumbers12digits = true;
    SetUserDictionaryFile(JobFixture("running-dictionary.cfs").c_str());
    settings_->DictionaryToUse = "Running text names";
  }
  void TearDown() override { SetUserDictionaryFile(""); }

  // Marks a copy of the fixture (its log is written beside it).
  Found Mark(const char* file, bool patterns) {
    Found found;
    const std::string copy = folder_ / file;
    std::filesystem::copy_file(JobFixture(file), copy,
                               std::filesystem::copy_options::overwrite_existing);
    CAcrobatDoc doc(false);
    EXPECT_TRUE(doc.Open(CString(copy)));
    EXPECT_TRUE(patterns ? MarkupTextPatterns(*settings_, doc)
                         : MarkupDictionaryWords(*settings_, doc, true, false));
    for (const CString& line : settings_->Log.GetLines()) {
      const size_t at = line.find("Keyword: \"");
      if (at == CString::npos) continue;
      const std::string text = line.substr(at + 10, line.size() - at - 11);
      (line.find("second reader") != CString::npos ? found.second : found.texts).push_back(text);
    }
    const PageOwner page(PDDocAcquirePage(doc.HostDoc, 0));
    for (ASInt32 i = 0; i < PDPageGetNumAnnots(page.get()); ++i) {
      ASFixedRect rect{};
      PDAnnotGetRect(PDPageGetAnnot(page.get(), i), &rect);
      found.bottoms.push_back(ASFixedToFloat(rect.bottom));
    }
    return found;
  }

  qs::test::TempFolder folder_;
  std::unique_ptr<CRedactingSettings> settings_;
};

bool Holds(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The pattern markup reads a value wrapped at a blank inside a paragraph or a column as one
// value and marks it on both lines, as Writer, groff and WeasyPrint wrap them; the lines of
// an address block and the rows of a table stay apart.
TEST_F(RunningTextPages, ValuesWrappedInRunningTextAreFoundWhole) {
  const struct {
    const char* file;
    std::vector<std::string> wrapped;
    std::vector<std::string> apart;  // parts of texts no match may hold
  } cases[] = {
      {"running-letter.pdf",
       {"Affleck & Offerman LLP", "(718) 555-0153", "Duluth, MN 55802", "1 March 2025",
        "PO Box 2291", "Suite 410"},
       {"Marguerite", "Osei", "55806 12", "Park Lane"}},
      {"running-lease.pdf", {"(612) 555-0188", "Quennell Holdings Inc."}, {"LEASE"}},
      {"running-columns.pdf",
       {"(503) 555-0162", "Harbridge Roofing Ltd."},
       {"Reviewed", "March 2025", "budget"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Found found = Mark(c.file, true);
    for (const std::string& value : c.wrapped) {
      EXPECT_TRUE(Holds(found.texts, value)) << value;
    }
    for (const std::string& text : found.texts)
      for (const std::string& part : c.apart) EXPECT_EQ(text.find(part), std::string::npos) << text;
    EXPECT_TRUE(found.second.empty());
    // A mark for each line of each wrapped value.
    EXPECT_GE(found.bottoms.size(), found.texts.size() + c.wrapped.size());
  }
}

// A value after a leader of dots, dashes or underscores, drawn as one string with it
// (Ghostscript's pdfwrite) or as two (Writer's tab leaders), is found by the patterns, the
// dictionary's whole words and the second reader, and the leader stays outside its match;
// numbers after a single dot or dash are still no values.
TEST_F(RunningTextPages, ValuesAfterLeadersAreFound) {
  const Found printed = Mark("leaders.pdf", true);
  EXPECT_EQ(printed.texts,
            (std::vector<std::string>{"529-38-1047", "84-3051927", "03/14/1971", "312-555-0147",
                                      "h.quennell@example.com", "4821 7730 1956"}));
  EXPECT_TRUE(printed.second.empty());
  const Found names = Mark("leaders.pdf", false);
  EXPECT_EQ(names.texts, (std::vector<std::string>{"Horatio Quennell", "Horatio Quennell"}));
  const Found letter = Mark("running-letter.pdf", false);
  EXPECT_EQ(letter.texts, (std::vector<std::string>{"Horatio Quennell", "Horatio Quennell"}));

  // A search of the toolkit's over the same page text.
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(JobFixture("leaders.pdf"))));
  CRedactingDictionary reader;
  ASSERT_TRUE(reader.BeginSearch(doc.HostDoc, pdWordFinderReadingOrder));
  ASSERT_TRUE(reader.AcquirePageWords(0));
  CRegularExpression ssn;
  ASSERT_TRUE(ssn.CompileSearchTextW(qs::platform::Utf8ToUtf16(BuiltInPatterns().at("SSN")), true,
                                     true, false));
  std::vector<std::string> runs;
  EXPECT_TRUE(reader.FindRegexMatchesOnPage(
      ssn, 0,
      [](CAcrobatPage&, const CPageTextMatch&, const CStringW& text, const CStringW&,
         const CStringW&, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(Utf16ToUtf8(text));
        return true;
      },
      {}, &runs));
  EXPECT_EQ(runs, (std::vector<std::string>{"529-38-1047"}));
  reader.ReleasePageWords(0);
}

}  // namespace running_text_test
