// Text drawn the way real producers draw it (qshost/tests/data/job/make_producer_fixtures.py):
// letters placed by TJ numbers, glyphs drawn out of reading order or struck twice, tight and
// wrapped table cells, numbers written with dashes other than the hyphen; and as LibreOffice
// Calc and pdfTeX with microtype draw it (make_cells_and_spacing_fixtures.sh there): cells
// whose text fills them, names letter-spaced in running text. qshost words reads
// each line as pdftotext does, and the main job (the built-in patterns and the sample's
// names) leaves none of the planted values for pdftotext, MuPDF or the decoded file, while
// the words around them stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QshostJobRun.h"
#include "QshostWordLines.h"

namespace qshost_producer_text_test {

namespace fs = std::filesystem;
using qs::test::JobFixturePath;
using qs::test::QshostWordLines;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TextLines;

const std::string kSource = QS_SOURCE_DIR;

std::vector<std::string> PopplerLines(const std::string& path, bool raw) {
  int status = -1;
  const std::string out =
      RunCommand(std::string("pdftotext -enc UTF-8 ") + (raw ? "-raw " : "") + Quote(path) + " -",
                 status, false);
  EXPECT_EQ(status, 0);
  return TextLines(out);
}

// Each fixture's lines as qshost words reads them, and where pdftotext reads them alike.
// pdftotext -raw keeps the content's order, as the word finder does, but parts letters
// placed by TJ numbers and glyphs drawn out of order, which its layout analysis (without
// -raw) reads whole; it joins two table cells 0.5 pt apart, which the word finder parts.
TEST(QshostProducerText, WordsReadTheLinesAsPdftotextDoes) {
  struct Case {
    const char* file;
    bool raw;                                         // compared with pdftotext -raw, or without
    std::vector<std::pair<int, std::string>> differ;  // line, and qshost's reading of it
    // Lines qshost reads that pdftotext does not print (the descriptions of figures), with
    // the place they take, in order.
    std::vector<std::pair<int, std::string>> added = {};
  };
  const std::vector<Case> cases = {
      {"tj-spacing.pdf", false, {}},
      {"drawn-order.pdf", false, {}},
      {"dashes.pdf", false, {}},
      // pdftotext sets the Hebrew name between embedding marks, with the blank after it
      // inside them, and keeps letters and combining marks apart, which the word finder
      // composes.
      {"scripts.pdf",
       false,
       {{0, "Witness \u05D3\u05D5\u05D3 \u05DB\u05D4\u05DF signed"},
        {1, "Client Zo\u00EB Lef\u00E8vre today"}}},
      // pdftotext reads the words of a right-to-left line in the order they are read but
      // keeps each bracket as drawn; the word finder mirrors the brackets of a right-to-left
      // run, as ICU's bidi does, and keeps the number's order.
      {"bidi-brackets.pdf",
       false,
       {{0, "\u05D4\u05E2\u05D3 (\u05D3\u05D5\u05D3 \u05DB\u05D4\u05DF) \u05D7\u05EA\u05DD"},
        {1,
         "\u05D4\u05E2\u05E8\u05D4 [\u05E9\u05E8\u05D4 \u05DC\u05D5\u05D9] "
         "\u05E0\u05DE\u05E1\u05E8\u05D4"},
        {2, "\u05EA\u05D9\u05E7 (2023) \u05E0\u05E1\u05D2\u05E8"},
        {3, "\u05D8\u05DC\u05E4\u05D5\u05DF: (312) 555-0199"}}},
      {"table-cells.pdf",
       true,
       {{0, "306-52-4471 (617) 555-0159"}, {1, "lena.vasquez@example.org March 14, 2023"}}},
      // LibreOffice Calc clips a cell's text that fills its cell to the cell's box and draws
      // the next cell's text from where the box ends: pdftotext (and MuPDF) read
      // "u.hasselbach@example.de4" and "Way(718)", the word finder parts them at the edge.
      {"touching-cells.pdf",
       true,
       {{3, "Hasselbach u.hasselbach@example.de 4 Kestrel Way (718) 555-0153 Bremen"}}},
      // pdftotext (and MuPDF) read the names letter-spaced by microtype a letter at a time;
      // the lines that are not letter-spaced read alike.
      {"letterspaced-name.pdf",
       true,
       {{1, "we write on behalf of Effie Gaffney about the claim of May. Our client"},
        {2, "Horatio Quennell keeps his policy."}}},
      // Each figure's description is a line of its own where the figure is drawn.
      {"../leaks/figure-alt.pdf",
       true,
       {},
       {{1, "ID photo of Marisol Vandermeer, SSN 231-54-8796"},
        {4, "Bar chart prepared by Priya Raman"},
        {6, "Company logo"},
        {9, "Signature of Tobias Kettering"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> expected = PopplerLines(JobFixturePath(c.file), c.raw);
    ASSERT_GE(expected.size(), 5u);
    for (const auto& [line, text] : c.differ) expected[static_cast<size_t>(line)] = text;
    for (const auto& [line, text] : c.added)
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(line), text);
    EXPECT_EQ(QshostWordLines(JobFixturePath(c.file)), expected);
  }
}

class QshostProducerJob : public qs::test::QshostJobRun {
 protected:
  void SetUp() override { InstallSampleDictionary(); }
};

// Marked up (every built-in pattern and the sample's names), then redacted in a second run;
// tests/e2e/check_job.py finds the values on the input and checks the output with
// pdftotext, MuPDF, every decoded stream and string, qpdf --check and pdftoppm.
TEST_F(QshostProducerJob, ValuesAreGoneAndTheirNeighboursStay) {
  struct Case {
    const char* file;
    std::vector<std::string> found;  // each planted value the checker must have seen
    std::vector<std::string> kept;
    std::vector<std::string> words;  // values pdftotext's reading does not give the patterns
  };
  const std::vector<Case> cases = {
      {"tj-spacing.pdf",
       {"Jordan Whitcombe", "219-09-9999", "(415) 555-0142", "lena.vasquez@example.org",
        "Priya Raman"},
       {"Payee", "by cheque", "Phone", "evenings only", "Mail", "this week", "Claims of", "12",
        "Values kept on this page"},
       {}},
      // MuPDF reads the glyphs drawn out of order one to a line, and every glyph struck
      // twice: only what it reads as words is checked as kept.
      {"drawn-order.pdf",
       {"Lena Vasquez", "219-09-9999", "(415) 555-0142", "Marcus Okonkwo", "306-52-4471"},
       {"SSN", "Phone", "evenings", "on record", "Values kept on this page"},
       {}},
      {"table-cells.pdf",
       {"306-52-4471", "(617) 555-0159", "lena.vasquez@example.org", "March 14, 2023", "Tobias",
        "Kettering", "Amelia", "Hartsfield", "(415) 555-0142", "Priya", "Raman", "(646) 555-0123"},
       {"Name", "Account", "Phone", "Savings", "Current", "Values kept", "Checking", "Joint"},
       // pdftotext joins the cells 0.5 pt apart and reads the wrapped names line by line.
       {"(617) 555-0159", "March 14, 2023", "Tobias", "Kettering", "Amelia", "Hartsfield", "Priya",
        "Raman"}},
      {"dashes.pdf",
       {"614\u201320\u20138835", "473\u201138\u20111926", "531\u201044\u20107702",
        "532\u221245\u22127703", "533\u201246\u20127704", "534\u201447\u20147705",
        "535\u201548\u20157706", "536\u201349\u20137707", "(312) 555\u20110199", "312/555-0155",
        "646\u2013555\u20130177"},
       {"with en dashes", "with non-breaking hyphens", "today", "now or", "Near",
        "614\u201320\u2013883", "192.168.100.200", "2023\u201311\u201303", "31/555-0155"},
       {}},
  };
  const std::vector<std::string> names = {"Jordan Whitcombe", "Amelia Hartsfield",
                                          "Marcus Okonkwo",   "Lena Vasquez",
                                          "Priya Raman",      "Tobias Kettering"};
  std::string switches;
  for (const char* key : {"MarkupSSN", "MarkupPhones", "MarkupEmails", "MarkupDates"})
    switches += " --set PatternMatchingSettings/" + std::string(key) + "=true";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string input = temp_ / c.file;
    fs::copy_file(JobFixturePath(c.file), input, fs::copy_options::overwrite_existing);
    int status = -1;
    std::string out = Batch(
        "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
        "--set 'DictionaryToUse=Sample names'" +
            switches + " --output-folder marked " + Quote(input),
        status);
    ASSERT_EQ(status, 0) << out;
    const std::string marked = temp_ / ("marked/" + std::string(c.file));
    out = Batch("--command 'Redact Document' --output-folder out " + Quote(marked), status);
    ASSERT_EQ(status, 0) << out;
    std::string extra = "--marks " + Quote(marked);
    for (const std::string& name : names) extra += " " + Quote(name);
    for (const std::string& word : c.words) extra += " " + Quote(word);
    for (const std::string& word : c.kept) extra += " --keep " + Quote(word);
    const std::string report =
        RunCommand("/usr/bin/python3 " + Quote(kSource + "/qshost/tests/e2e/check_job.py") + " " +
                       Quote(kSource + "/resources/shipped/Patterns.txt") + " " + Quote(input) +
                       " " + Quote(temp_ / ("out/" + std::string(c.file))) + " " + extra,
                   status);
    EXPECT_EQ(status, 0) << report;
    for (const std::string& value : c.found)
      EXPECT_NE(report.find("found: " + value), std::string::npos) << value << "\n" << report;
  }
}

// Names in other scripts, with a dictionary of them: a Hebrew name drawn in the order it is
// shown, a name drawn with combining marks, Chinese and Japanese names inside running text
// (the whole-word rule on).
TEST_F(QshostProducerJob, NamesInOtherScriptsAreGone) {
  const std::string folder = temp_ / "data/Korvane/Quillshade";
  fs::copy_file(JobFixturePath("scripts-dictionary.cfs"), folder + "/QuillshadeDictLocal.cfs",
                fs::copy_options::overwrite_existing);
  const std::string input = temp_ / "scripts.pdf";
  fs::copy_file(JobFixturePath("scripts.pdf"), input);
  int status = -1;
  const std::string out = Batch(
      "--command 'Mark Up Text From Dictionary' --command 'Redact Document' "
      "--set 'DictionaryToUse=Script names' --output-folder out " +
          Quote(input),
      status);
  ASSERT_EQ(status, 0) << out;
  const std::string output = temp_ / "out/scripts.pdf";
  EXPECT_EQ(RunCommand("qpdf --check " + Quote(output) + " >/dev/null 2>&1; echo $?", status),
            "0\n");
  // pdftotext reads the Hebrew in the order it is read, MuPDF as it is shown.
  for (const std::string& tool : {"pdftotext -enc UTF-8 " + Quote(output) + " -",
                                  "mutool draw -q -F txt -o - " + Quote(output)}) {
    SCOPED_TRACE(tool);
    std::string text = RunCommand(tool, status, false);
    for (const char* name :
         {"\u05D3\u05D5\u05D3", "\u05DB\u05D4\u05DF", "\u05DF\u05D4\u05DB", "Zo\u00EB", "Zoe\u0308",
          "Lef\u00E8vre", "Lefe\u0300vre", "\u5C71\u7530\u592A\u90CE", "\u5F20\u4F1F"})
      EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
    for (const char* kept :
         {"Witness", "signed", "Client", "today", "\u62C5\u5F53\u306F", "\u3067\u3059",
          "\u8054\u7CFB\u4EBA", "\u5148\u751F", "Values kept on this page"})
      EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
  }
}

// Right-to-left lines drawn as shown, with brackets: the name in parentheses goes with the
// dictionary, and the phone number and the text in square brackets (found by their patterns
// only when the brackets read as written) with the built-in patterns, while the words
// around them stay.
TEST_F(QshostProducerJob, BracketsOfRightToLeftLinesReadAsWritten) {
  const std::string folder = temp_ / "data/Korvane/Quillshade";
  fs::copy_file(JobFixturePath("scripts-dictionary.cfs"), folder + "/QuillshadeDictLocal.cfs",
                fs::copy_options::overwrite_existing);
  const std::string input = temp_ / "bidi-brackets.pdf";
  fs::copy_file(JobFixturePath("bidi-brackets.pdf"), input);
  int status = -1;
  std::string out = Batch(
      "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
      "--set 'DictionaryToUse=Script names' --set PatternMatchingSettings/MarkupPhones=true "
      "--set PatternMatchingSettings/MarkupTextInBrackets=true --output-folder marked " +
          Quote(input),
      status);
  ASSERT_EQ(status, 0) << out;
  const std::string marked = temp_ / "marked/bidi-brackets.pdf";
  out = Batch("--command 'Redact Document' --output-folder out " + Quote(marked), status);
  ASSERT_EQ(status, 0) << out;
  const std::string output = temp_ / "out/bidi-brackets.pdf";
  const std::string report = RunCommand(
      "/usr/bin/python3 " + Quote(kSource + "/qshost/tests/e2e/check_job.py") + " " +
          Quote(kSource + "/resources/shipped/Patterns.txt") + " " + Quote(input) + " " +
          Quote(output) + " --marks " + Quote(marked) +
          " 555-0199 312 \u05D3\u05D5\u05D3 \u05DB\u05D4\u05DF \u05E9\u05E8\u05D4 --keep 2023 "
          "--keep 'Reviewed (twice) by the desk' --keep 'Values kept on this page'",
      status);
  EXPECT_EQ(status, 0) << report;
  const std::string text = RunCommand("pdftotext -enc UTF-8 " + Quote(output) + " -", status);
  for (const char* kept : {"\u05D4\u05E2\u05D3", "\u05D7\u05EA\u05DD", "\u05EA\u05D9\u05E7",
                           "\u05D8\u05DC\u05E4\u05D5\u05DF", "\u05E0\u05DE\u05E1\u05E8\u05D4"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
}

}  // namespace qshost_producer_text_test
