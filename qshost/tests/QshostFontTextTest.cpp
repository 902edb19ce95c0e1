// Fonts whose codes say little about their text (qshost/tests/data/job/make_font_fixtures.py):
// symbolic TrueType subsets without glyph names or ToUnicode, read as poppler and MuPDF read
// them, and clusters whose further glyphs ToUnicode maps to no character, read whole. qshost
// words reads each line as pdftotext does (or, where pdftotext parts a cluster, whole), and
// the main job (the built-in patterns and a dictionary of the planted names) leaves none of
// the values for pdftotext, MuPDF or the decoded file, while the words around them stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QshostJobRun.h"
#include "QshostWordLines.h"

namespace qshost_font_text_test {

namespace fs = std::filesystem;
using qs::test::CountOf;
using qs::test::JobFixturePath;
using qs::test::QshostWordLines;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TextLines;

// What a tool prints for `path`: `before` and `after` go around the quoted path.
std::string ToolText(const std::string& before, const std::string& path,
                     const std::string& after = "") {
  int status = -1;
  const std::string out =
      RunCommand(before + " " + Quote(path) + after + " 2>/dev/null", status, false);
  EXPECT_EQ(status, 0) << before;
  return out;
}

std::string PopplerText(const std::string& path) {
  return ToolText("pdftotext -raw -enc UTF-8", path, " -");
}

std::string MupdfText(const std::string& path) {
  return ToolText("mutool draw -q -F txt -o -", path);
}

// Text without blanks and without U+FFFD (what MuPDF shows for a glyph of no character).
std::string Squashed(std::string text) {
  for (size_t at; (at = text.find("\xEF\xBF\xBD")) != std::string::npos;) text.erase(at, 3);
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\f' && c != '\t' && c != '\r') out += c;
  return out;
}

// Each fixture's lines as qshost words reads them, and where pdftotext -raw reads them alike.
// pdftotext reads the symbolic fonts' codes as the host does; it drops the glyphs that
// ToUnicode maps to no character and parts the word at the gap their advance leaves, where
// the word finder reads the cluster whole.
TEST(QshostFontText, WordsReadTheLinesAsPdftotextDoes) {
  struct Case {
    const char* file;
    std::vector<std::pair<int, std::string>> differ;  // line, and qshost's reading of it
  };
  const std::vector<Case> cases = {
      {"symbolic-fonts.pdf", {}},
      {"cluster-codes.pdf",
       {{0, "Counsel Leopold Sauvage present"},
        {1, "SSN 179-44-6035 verified"},
        {2, "Mail d.nakamura@example.jp today"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> expected = TextLines(PopplerText(JobFixturePath(c.file)));
    ASSERT_GE(expected.size(), 5u);
    for (const auto& [line, text] : c.differ) {
      EXPECT_NE(expected[static_cast<size_t>(line)], text) << "pdftotext now reads it whole";
      expected[static_cast<size_t>(line)] = text;
    }
    EXPECT_EQ(QshostWordLines(JobFixturePath(c.file)), expected);
  }
}

class QshostFontJob : public qs::test::QshostJobRun {
 protected:
  void SetUp() override {
    const std::string folder = temp_ / "data/Korvane/Quillshade";
    fs::create_directories(folder);
    fs::copy_file(JobFixturePath("font-names.cfs"), folder + "/QuillshadeDictLocal.cfs");
  }
};

// Marked up (every built-in pattern and the names of "Font names"), then redacted in a
// second run; tests/e2e/check_job.py finds the values on the input and checks the output
// with pdftotext, MuPDF, every decoded stream and string, qpdf --check and pdftoppm. Where
// pdftotext and MuPDF read a cluster's value only in pieces, the pieces are what it looks
// for. MuPDF shows each glyph of no character as U+FFFD: the output keeps exactly those of
// the words that stay, so every such glyph of a value went with it and no other did.
TEST_F(QshostFontJob, ValuesAreGoneAndTheirNeighboursStay) {
  struct Case {
    const char* file;
    std::vector<std::string> found;  // each value (or piece) the checker must have seen
    std::vector<std::string> kept;
    std::vector<std::string> gone;  // values no tool reads whole: not in the output's text
    size_t unmapped;                // glyphs of no character in the words that stay
  };
  const std::vector<Case> cases = {
      {"symbolic-fonts.pdf",
       {"Imogen Castellanos", "d.okafor@example.net", "(303) 555-0187", "482-71-9035",
        "Rosalind Achterberg", "617-55-2930"},
       {"Witness", "signed", "Mail", "today", "Phone", "evenings", "SSN", "on file", "Payee",
        "paid", "Values kept on this page"},
       {},
       0},
      {"cluster-codes.pdf",
       {"opold", "Sauvage", "179-4", "4-6035", "d.naka", "mura@e", "xample.jp", "Ines", "Moreau"},
       {"Counsel", "present", "SSN", "verified", "Mail", "today", "Witness", "signed",
        "Values kept on this page"},
       {"Leopold", "Sauvage", "179-44-6035", "nakamura", "example.jp", "InesMoreau"},
       1},  // the "p" of "present"
  };
  std::string switches;
  for (const char* key : {"MarkupSSN", "MarkupPhones", "MarkupEmails"})
    switches += " --set PatternMatchingSettings/" + std::string(key) + "=true";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string input = temp_ / c.file;
    fs::copy_file(JobFixturePath(c.file), input, fs::copy_options::overwrite_existing);
    int status = -1;
    std::string out = Batch(
        "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
        "--set 'DictionaryToUse=Font names'" +
            switches + " --output-folder marked " + Quote(input),
        status);
    ASSERT_EQ(status, 0) << out;
    const std::string marked = temp_ / ("marked/" + std::string(c.file));
    out = Batch("--command 'Redact Document' --output-folder out " + Quote(marked), status);
    ASSERT_EQ(status, 0) << out;
    const std::string output = temp_ / ("out/" + std::string(c.file));
    std::string extra = "--marks " + Quote(marked);
    for (const std::string& word : c.found) extra += " " + Quote(word);
    for (const std::string& word : c.kept) extra += " --keep " + Quote(word);
    bool passed = false;
    const std::string report = CheckJob(input, output, extra, passed);
    EXPECT_TRUE(passed) << report;
    for (const std::string& value : c.found)
      EXPECT_NE(report.find("found: " + value), std::string::npos) << value << "\n" << report;
    // MuPDF draws the output without a complaint.
    int drawn = -1;
    const std::string said =
        RunCommand("mutool draw -q -F txt -o /dev/null " + Quote(output) + " 2>&1", drawn, false);
    EXPECT_EQ(drawn, 0) << said;
    EXPECT_EQ(said.find("error"), std::string::npos) << said;
    const std::string mupdf = MupdfText(output);
    EXPECT_EQ(CountOf(mupdf, "\xEF\xBF\xBD"), c.unmapped) << mupdf;
    const std::string read = Squashed(PopplerText(output)) + "\n" + Squashed(mupdf);
    for (const std::string& value : c.gone)
      EXPECT_EQ(read.find(value), std::string::npos) << value << "\n" << read;
  }
}

}  // namespace qshost_font_text_test
