// Text in fonts that no reader can read, or that the page does not have
// (qshost/tests/data/job/make_unreadable_fixtures.py). A font the page names but lacks is
// read as MuPDF reads and shows it (Times-Roman, the standard encoding), so its values are
// found and gone for pdftotext, MuPDF and PyMuPDF, and the words around them stay where
// MuPDF draws them. Characters that neither reader can read are a warning of the search
// passes, page by page and font by font, once a file: the file is written and counted "with
// warnings".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QshostJobRun.h"
#include "QshostWordLines.h"

namespace qshost_unreadable_text_test {

namespace fs = std::filesystem;
using qs::test::CountOf;
using qs::test::JobFixturePath;
using qs::test::Quote;
using qs::test::RunCommand;

// The warning lines of a summary (without their indentation), in order.
std::vector<std::string> WarningLines(const std::string& out) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    line.erase(0, line.find_first_not_of(' '));
    if (line.rfind("warning: ", 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Unread(int page, int count, const std::string& font, const std::string& reason) {
  return "warning: page " + std::to_string(page) + ": " + std::to_string(count) +
         " characters in " + font + " cannot be read (" + reason + "); they were not searched";
}

class QshostUnreadableText : public qs::test::QshostJobRun {
 protected:
  void SetUp() override { InstallSampleDictionary(); }

  // Runs the job (the SSN and phone patterns, the sample's names, then "Redact Document")
  // on a copy of the fixture; the output is out/FILE.
  std::string RunJob(const std::string& file, int& status) {
    fs::copy_file(JobFixturePath(file), temp_ / file, fs::copy_options::overwrite_existing);
    return Batch(
        "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
        "--command 'Redact Document' --set 'DictionaryToUse=Sample names' "
        "--set PatternMatchingSettings/MarkupSSN=true "
        "--set PatternMatchingSettings/MarkupPhones=true --output-folder out " +
            Quote(temp_ / file),
        status);
  }
};

// Hand-written: a value and the words around it drawn in F1, which the page's fonts lack
// (page 1), name an object not in the file (page 2), give as a name (page 3), or which a
// form's fonts lack (page 4). Poppler draws none of it; MuPDF draws it in Times-Roman.
TEST_F(QshostUnreadableText, AMissingFontIsReadAsMuPDFReadsIt) {
  int status = -1;
  const std::string out = RunJob("missing-fonts.pdf", status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("written to out/missing-fonts.pdf"), std::string::npos) << out;
  // Codes 0x80 and 0x81 (page 5) have no character in the standard encoding: nothing else
  // of the missing font is unreadable.
  EXPECT_EQ(WarningLines(out),
            std::vector<std::string>{Unread(5, 2, "font \"F1\"",
                                            "no such font, and the standard encoding it is read "
                                            "with has no character for their codes")})
      << out;
  const std::string input = temp_ / "missing-fonts.pdf";
  const std::string output = temp_ / "out/missing-fonts.pdf";
  // check_job.py finds the values in MuPDF's reading of the input and looks for them in
  // pdftotext's and MuPDF's readings of the output, its strings and decoded streams.
  bool passed = false;
  const std::string report =
      CheckJob(input, output, "--keep 'Claimant record' --keep 'Values kept on this page'", passed);
  EXPECT_TRUE(passed) << report;
  EXPECT_EQ(CountOf(report, "found: 529-38-1047"), 1u) << report;
  EXPECT_EQ(CountOf(report, "found: (718) 555-0153"), 1u) << report;
  // PyMuPDF's words of each page of the output are those of the input but for the values,
  // each at its place: the words kept in F1 are drawn where MuPDF drew them (the glyphs
  // after a value are placed by the stand-in font's widths).
  const std::string script = temp_ / "words.py";
  std::ofstream(script) << R"(import sys, fitz
a, b = fitz.open(sys.argv[1]), fitz.open(sys.argv[2])
for n in range(len(a)):
    key = lambda w: (w[4], tuple(round(x, 1) for x in w[:4]))
    before = [key(w) for w in a[n].get_text("words")]
    after = [key(w) for w in b[n].get_text("words")]
    print(n + 1, "lost", " ".join(w[0] for w in before if w not in after),
          "| new", " ".join(w[0] for w in after if w not in before))
)";
  const std::string words = RunCommand(
      "/usr/bin/python3 " + Quote(script) + " " + Quote(input) + " " + Quote(output), status);
  ASSERT_EQ(status, 0) << words;
  const std::string all = "lost 529-38-1047 (718) 555-0153 | new \n";
  EXPECT_EQ(words,
            "1 " + all + "2 " + all + "3 " + all + "4 " + all + "5 lost 529-38-1047 | new \n");
}

// LibreOffice Writer's letter, printed through pdftops and ps2pdf: its two fonts (the bold
// heading's and the text's) lost their ToUnicode and glyph names, and pdftotext and MuPDF
// read none of its values. Both search passes read the page; each font is said once.
TEST_F(QshostUnreadableText, TextNoReaderCanReadIsReportedFontByFont) {
  const std::string letter = JobFixturePath("unreadable-letter.pdf");
  int status = -1;
  const std::string read =
      RunCommand("pdftotext " + Quote(letter) + " - 2>/dev/null; mutool draw -q -F txt -o - " +
                     Quote(letter) + " 2>/dev/null",
                 status, false);
  for (const char* value : {"529-38-1047", "555-0153", "quennell", "Quennell", "Harrowgate"})
    ASSERT_EQ(read.find(value), std::string::npos) << value << "\n" << read;

  const std::string out = RunJob("unreadable-letter.pdf", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("written to out/unreadable-letter.pdf"), std::string::npos) << out;
  EXPECT_EQ(
      WarningLines(out),
      (std::vector<std::string>{Unread(1, 26, "font \"R8\"", "no ToUnicode and no glyph names"),
                                Unread(1, 225, "font \"R10\"", "no ToUnicode and no glyph names")}))
      << out;
  EXPECT_NE(out.find("1 of 1 files written, 1 with warnings"), std::string::npos) << out;
  // The log of each pass says it.
  std::ifstream log(temp_ / "unreadable-letter.htm");
  const std::string html((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(CountOf(html,
                    "Warning: page 1: 225 characters in font &quot;R10&quot; cannot be "
                    "read (no ToUnicode and no glyph names); they were not searched"),
            2u);
}

// Hand-written: a CID font of the Adobe-Identity ordering without ToUnicode, a font whose
// ToUnicode gives private-use characters (poppler reads them so too), and a Type 3 font in
// a form whose glyph names say nothing; the lines in Helvetica between them are read.
TEST_F(QshostUnreadableText, EachFontSaysWhyItsTextCannotBeRead) {
  int status = -1;
  const std::string out = RunJob("unreadable-fonts.pdf", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(WarningLines(out),
            (std::vector<std::string>{
                Unread(1, 4, "font \"C0\"",
                       "a CID font with no ToUnicode and a non-Unicode ordering, Adobe-Identity"),
                Unread(1, 6, "font \"P1\"", "its ToUnicode maps them to private-use characters"),
                Unread(1, 5, "font \"T1\" of form \"Fm0\"",
                       "no ToUnicode and glyph names of no known character")}))
      << out;
  EXPECT_NE(out.find("1 of 1 files written, 1 with warnings"), std::string::npos) << out;
}

// Hand-written (host/tests/data/hostile/make_nesting_files.py): 300 forms, each drawing the
// next, the last showing an SSN, and the same with 20,000 forms (made here). Neither reader
// reads forms deeper than 256 (poppler no deeper than 100): the SSN is not found, and each
// search says that the text inside was not searched. The files are written, counted "with
// warnings".
TEST_F(QshostUnreadableText, TextNestedTooDeepIsAWarning) {
  const std::string script =
      std::string(QS_SOURCE_DIR) + "/host/tests/data/hostile/make_nesting_files.py";
  int status = -1;
  const std::string made =
      RunCommand("/usr/bin/python3 " + Quote(script) + " --deep " + Quote(temp_.Path()), status);
  ASSERT_EQ(status, 0) << made;
  fs::copy_file(fs::path(script).parent_path() / "forms-300.pdf", temp_ / "forms-300.pdf");
  const std::string out = Batch(
      "--command 'Mark Up Text Patterns' --command 'Redact Document' "
      "--set PatternMatchingSettings/MarkupSSN=true --output-folder out forms-300.pdf "
      "forms-20000.pdf",
      status);
  EXPECT_EQ(status, 0) << out;
  const std::string warning =
      "warning: page 1: forms nested deeper than 256; the text inside was not searched";
  EXPECT_EQ(WarningLines(out), (std::vector<std::string>{warning, warning})) << out;
  EXPECT_NE(out.find("2 of 2 files written, 2 with warnings"), std::string::npos) << out;
  std::ifstream log(temp_ / "forms-300.htm");
  const std::string html((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(CountOf(html,
                    "Warning: page 1: forms nested deeper than 256; the text inside was "
                    "not searched"),
            1u)
      << html.substr(0, 3000);
}

}  // namespace qshost_unreadable_text_test
