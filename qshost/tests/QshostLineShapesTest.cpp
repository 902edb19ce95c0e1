// Lines that are not straight and rows of form boxes under captions
// (qshost/tests/data/job/make_line_fixtures.py): the invisible text layer of a curled page,
// each word on its own angle; lines on gentle arcs set one glyph at a time; a seal's
// circle; boxes on one baseline under one caption or under a caption each. qshost words
// reads each fixture's lines as pdftotext -raw does, and the main job (the built-in patterns
// and a dictionary of the names, in both orders the searches read pages in) leaves none of
// the planted values for pdftotext, MuPDF or the decoded file, while the words around them
// stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "QshostJobRun.h"
#include "QshostWordLines.h"

namespace qshost_line_shapes_test {

namespace fs = std::filesystem;
using qs::test::JobFixturePath;
using qs::test::QshostWordLines;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TextLines;

std::string ToolText(const std::string& command, const std::string& path) {
  int status = -1;
  const std::string out = RunCommand(command + " " + Quote(path) + " -", status, false);
  EXPECT_EQ(status, 0) << command;
  return out;
}

std::string PdftotextRaw(const std::string& path) {
  return ToolText("pdftotext -enc UTF-8 -raw", path);
}

// MuPDF's text (mutool draw -F txt, its messages left out).
std::string MupdfText(const std::string& path) {
  int status = -1;
  const std::string out =
      RunCommand("mutool draw -q -F txt -o - " + Quote(path) + " 2>/dev/null", status, false);
  EXPECT_EQ(status, 0);
  return out;
}

std::string Squashed(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\f' && c != '\t' && c != '\r') out += c;
  return out;
}

// pdftotext -raw reads the curled page's words, the arcs and the rows of boxes line for
// line as qshost words does. It reads a seal's circle a glyph or a few to a line, the same
// characters in the same order: qshost words reads each of its rings as one line. Every
// line MuPDF reads (pieces of the arcs, a seal's glyphs one to a line, each box on a line
// of its own) lies within one line of qshost words.
TEST(QshostLineShapes, WordsReadTheLinesAsPdftotextDoes) {
  const std::vector<std::string> files = {"curled-ocr.pdf", "arc.pdf", "seal.pdf",
                                          "form-captions.pdf", "form-fields.pdf"};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::vector<std::string> lines = QshostWordLines(JobFixturePath(file));
    if (file == "seal.pdf") {
      EXPECT_EQ(lines, (std::vector<std::string>{"NOTARY PUBLIC * THADDEUS HOLLOWAY",
                                                 "COMMISSION 690-15-4473", "STATE SEAL",
                                                 "Values kept on this page"}));
      std::string all;
      for (const std::string& line : lines) all += line;
      EXPECT_EQ(Squashed(all), Squashed(PdftotextRaw(JobFixturePath(file))));
    } else {
      const std::vector<std::string> expected = TextLines(PdftotextRaw(JobFixturePath(file)));
      ASSERT_GE(expected.size(), 5u);
      EXPECT_EQ(lines, expected);
    }
    for (const std::string& piece : TextLines(MupdfText(JobFixturePath(file)))) {
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return Squashed(line).find(Squashed(piece)) != std::string::npos;
      })) << piece;
    }
  }
}

class QshostLineShapesJob : public qs::test::QshostJobRun {
 protected:
  void SetUp() override {
    const std::string folder = temp_ / "data/Korvane/Quillshade";
    fs::create_directories(folder);
    fs::copy_file(JobFixturePath("lines-dictionary.cfs"), folder + "/QuillshadeDictLocal.cfs");
  }
};

// Marked up (SSNs, phone numbers, e-mails and the dictionary "Line names") in the sorted
// order the settings give by default (2) and in reading order (4), then redacted in a second
// run. tests/e2e/check_job.py finds the values that pdftotext or MuPDF reads on one line of
// the input and checks the output with pdftotext, MuPDF, every decoded stream and string,
// qpdf --check and pdftoppm. Both read the arcs and the seal in pieces, pdftotext's layout
// out of order: every value is also looked for in the whole text of pdftotext -raw and of
// MuPDF, blanks and line ends taken out (where the input has it), and so are the words that
// stay. MuPDF reports no error on the output.
TEST_F(QshostLineShapesJob, ValuesAreGoneAndTheirNeighboursStay) {
  struct Case {
    const char* file;
    std::vector<std::string> values;
    std::vector<std::string> found;  // the values the checker reads on a line of the input
    std::vector<std::string> kept;
    bool readingOrder = true;  // also marked in reading order
  };
  const std::vector<Case> cases = {
      {"curled-ocr.pdf",
       {"Thaddeus Holloway", "(303) 555-0264", "690-15-4473", "Rosalind Achterberg"},
       {"Thaddeus Holloway", "(303) 555-0264", "690-15-4473", "Rosalind Achterberg"},
       {"Witness", "signed the deed", "Daytime phone", "after nine", "Social security",
        "was checked", "Countersigned by", "of the county office", "Values kept on this page"}},
      {"arc.pdf",
       {"Ignatius Pemberton", "(303) 555-0264", "690-15-4473", "Cordelia Fairweather"},
       {"(303) 555-0264", "Cordelia Fairweather"},
       {"This certificate is awarded to", "for service to the county since 1998", "Registrar phone",
        "on weekdays", "Record", "filed by", "Values kept on this page"}},
      {"seal.pdf",
       {"THADDEUS HOLLOWAY", "690-15-4473"},
       {},
       {"NOTARY PUBLIC *", "COMMISSION", "STATE SEAL", "Values kept on this page"}},
      // pdftotext's layout and MuPDF read each box on a line of its own.
      {"form-captions.pdf",
       {"(404)", "555-0238", "(212)", "555-0177", "Thaddeus", "Holloway", "690", "4473", "Rosalind",
        "Achterberg"},
       {"(404)", "555-0238", "(212)", "555-0177", "Thaddeus", "Holloway", "690", "4473", "Rosalind",
        "Achterberg"},
       {"Daytime telephone (area code, number):", "Evening telephone (area code, number):",
        "Name of the applicant (first, last):", "Social security number:",
        "Area code Number Extension", "12", "First name Last name", "Area Group Serial",
        "Values kept on this page"}},
      // Drawn field by field, each caption between the boxes in the content: only the sorted
      // order reads the row.
      {"form-fields.pdf",
       {"(404)", "555-0238", "Rosalind", "Achterberg", "690", "4473"},
       {"(404)", "555-0238", "Rosalind", "Achterberg", "690", "4473"},
       {"Area code", "Number", "Extension", "12", "First name", "Last name", "Area", "Group",
        "Serial", "Values kept on this page"},
       false},
  };
  const std::vector<std::string> names = {"Thaddeus Holloway", "Rosalind Achterberg",
                                          "Ignatius Pemberton", "Cordelia Fairweather"};
  std::string switches;
  for (const char* key : {"MarkupSSN", "MarkupPhones", "MarkupEmails"})
    switches += " --set PatternMatchingSettings/" + std::string(key) + "=true";
  for (const Case& c : cases) {
    const std::string input = temp_ / c.file;
    fs::copy_file(JobFixturePath(c.file), input, fs::copy_options::overwrite_existing);
    const std::string before = Squashed(PdftotextRaw(input)) + Squashed(MupdfText(input));
    for (const int order : {2, 4}) {
      if (order == 4 && !c.readingOrder) continue;
      SCOPED_TRACE(std::string(c.file) + ", order " + std::to_string(order));
      const std::string run = "order" + std::to_string(order);
      int status = -1;
      std::string out = Batch(
          "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
          "--set 'DictionaryToUse=Line names' --set SortOrder=" +
              std::to_string(order) + switches + " --output-folder " + run + "/marked " +
              Quote(input),
          status);
      ASSERT_EQ(status, 0) << out;
      const std::string marked = temp_ / (run + "/marked/" + c.file);
      out = Batch("--command 'Redact Document' --output-folder " + run + "/out " + Quote(marked),
                  status);
      ASSERT_EQ(status, 0) << out;
      const std::string output = temp_ / (run + "/out/" + c.file);
      std::string extra = "--marks " + Quote(marked);
      for (const std::string& name : names) extra += " " + Quote(name);
      for (const std::string& value : c.values) extra += " " + Quote(value);
      bool passed = false;
      const std::string report = CheckJob(input, output, extra, passed);
      EXPECT_TRUE(passed) << report;
      for (const std::string& value : c.found)
        EXPECT_NE(report.find("found: " + value), std::string::npos) << value << "\n" << report;
      for (const std::string& text : {PdftotextRaw(output), MupdfText(output)}) {
        const std::string after = Squashed(text);
        for (const std::string& value : c.values) {
          EXPECT_NE(before.find(Squashed(value)), std::string::npos) << value;
          EXPECT_EQ(after.find(Squashed(value)), std::string::npos) << value << "\n" << text;
        }
        for (const std::string& word : c.kept)
          EXPECT_NE(after.find(Squashed(word)), std::string::npos) << word << "\n" << text;
      }
      const std::string mutool =
          RunCommand("mutool draw -o /dev/null -F txt " + Quote(output) + " 2>&1", status, false);
      EXPECT_EQ(status, 0) << mutool;
      EXPECT_EQ(mutool.find("error"), std::string::npos) << mutool;
    }
  }
}

}  // namespace qshost_line_shapes_test
