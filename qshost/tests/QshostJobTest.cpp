// The main job end to end: qshost batch marks up every built-in text pattern (and, for the
// sample, its names from a dictionary) and redacts, over the shipped sample and over a folder
// of real files. tests/e2e/check_job.py finds the texts on the input with pdftotext and
// Python's re, then checks the output with pdftotext, qpdf --qdf's strings and decoded
// streams, qpdf --check and pdftoppm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QshostJobRun.h"

namespace qshost_job_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;

const std::string kSource = QS_SOURCE_DIR;
const std::vector<std::string> kNames = {"Jordan Whitcombe", "Amelia Hartsfield",
                                         "Marcus Okonkwo",   "Lena Vasquez",
                                         "Priya Raman",      "Tobias Kettering"};

std::string PatternSwitches() {
  std::string args;
  for (const char* key :
       {"MarkupSSN", "MarkupPhones", "MarkupEmails", "MarkupDates", "MarkupAddress",
        "MarkupTextInBrackets", "MarkupCompanyNames", "m_bMarkupAccountNumbers12digits"})
    args += " --set PatternMatchingSettings/" + std::string(key) + "=true";
  return args;
}

std::string CorpusDir() {
  if (const char* dir = std::getenv("QS_CORPUS_DIR"); dir != nullptr && *dir != '\0')
    return fs::is_directory(dir) ? dir : "";
  const fs::path corpus = fs::path(kSource) / ".." / "shared" / "corpus";
  return fs::is_directory(corpus) ? fs::canonical(corpus).string() : "";
}

class QshostJob : public qs::test::QshostJobRun {
 protected:
  void SetUp() override {
    // The per-user dictionary is the sample's.
    InstallSampleDictionary();
  }
  // Runs the checker; answers its report, `passed` whether it found nothing wrong.
  static std::string Check(const std::string& input, const std::string& output,
                           const std::string& extra, bool& passed) {
    return CheckJob(input, output, extra, passed);
  }
  static std::string Names() {
    std::string args;
    for (const std::string& name : kNames) args += " " + Quote(name);
    return args;
  }
};

TEST_F(QshostJob, TheSampleKeepsNoneOfItsPlantedItems) {
  const std::string input = temp_ / "sample.pdf";
  fs::copy_file(kSource + "/resources/sample/sample.pdf", input);
  int status = -1;
  const std::string out = Batch(
      "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
      "--command 'Redact Document' --set 'DictionaryToUse=Sample names'" +
          PatternSwitches() + " --output-folder out " + Quote(input),
      status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("written to out/sample.pdf"), std::string::npos) << out;
  // The log stays beside the input, never beside the output.
  EXPECT_TRUE(fs::exists(temp_ / "sample.htm")) << out;
  EXPECT_FALSE(fs::exists(temp_ / "out/sample.htm"));
  bool passed = false;
  const std::string report = Check(input, temp_ / "out/sample.pdf", Names(), passed);
  EXPECT_TRUE(passed) << report;
  // The checker saw every kind of planted item, so its silence means something.
  for (const char* item :
       {"found: 219-09-9999", "found: (415) 555-0142", "found: +44 20 7946 0958",
        "found: jordan.whitcombe@example.org", "found: March 14, 2023", "found: 2021-11-03",
        "found: 1420 Larkspur Avenue", "found: Springfield, IL 62704", "found: PO Box 7731",
        "found: 47-1234567", "found: 4821 7730 1956", "found: [terms agreed with the claimant]",
        "found: Jordan Whitcombe", "found: Priya Raman"})
    EXPECT_NE(report.find(item), std::string::npos) << item << "\n" << report;
}

// Marked up first (a reviewer could look at the marks), redacted in a second run.
TEST_F(QshostJob, MarkUpThenRedactRoundTripWithTheDictionary) {
  const std::string input = temp_ / "sample.pdf";
  fs::copy_file(kSource + "/resources/sample/sample.pdf", input);
  int status = -1;
  std::string out = Batch(
      "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
      "--set 'DictionaryToUse=Sample names'" +
          PatternSwitches() + " --output-folder marked " + Quote(input),
      status);
  ASSERT_EQ(status, 0) << out;
  const std::string marked = temp_ / "marked/sample.pdf";
  // The marks are there and nothing is removed yet.
  const std::string text = RunCommand("pdftotext " + Quote(marked) + " -", status);
  for (const std::string& name : kNames) EXPECT_NE(text.find(name), std::string::npos) << name;
  const std::string annots = RunCommand("qpdf --qdf --object-streams=disable " + Quote(marked) +
                                            " - | grep -acE '/Subtype /(Square|Highlight)'",
                                        status);
  EXPECT_GE(std::atoi(annots.c_str()), 30) << annots;
  out = Batch("--command 'Redact Document' --output-folder out " + Quote(marked), status);
  ASSERT_EQ(status, 0) << out;
  bool passed = false;
  const std::string report =
      Check(input, temp_ / "out/sample.pdf", "--marks " + Quote(marked) + Names(), passed);
  EXPECT_TRUE(passed) << report;
  EXPECT_NE(report.find("found: Amelia Hartsfield"), std::string::npos) << report;
}

// The corpus files that open, with an encrypted one and a damaged one among them: those two
// fail with their reason and no output, every other file is written and checked.
TEST_F(QshostJob, AFolderOfRealFiles) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus folder (QS_CORPUS_DIR or ../shared/corpus)";
  const std::vector<std::string> files = {
      "002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf",
      "004-pdflatex-4-pages/pdflatex-4-pages.pdf",
      "005-libreoffice-writer-password/libreoffice-writer-password.pdf",
      "007-imagemagick-images/imagemagick-images.pdf",
      "009-pdflatex-geotopo/GeoTopo-komprimiert.pdf",
      "010-pdflatex-forms/pdflatex-forms.pdf",
      "011-google-doc-document/google-doc-document.pdf",
      "012-libreoffice-form/libreoffice-form.pdf",
      "015-arabic/habibi-rotated.pdf",
      "016-libre-office-link/libre-office-link.pdf",
      "017-unreadable-meta-data/unreadablemetadata.pdf",
      "021-pdfa/crazyones-pdfa.pdf",
      "022-pdfkit/pdfkit.pdf",
      "025-attachment/with-attachment.pdf",
      "026-latex-multicolumn/multicolumn.pdf",
  };
  std::string inputs;
  for (const std::string& file : files) {
    if (!fs::exists(corpus + "/" + file)) continue;
    const std::string copy = temp_ / ("in/" + fs::path(file).filename().string());
    fs::create_directories(temp_ / "in");
    fs::copy_file(corpus + "/" + file, copy);
    inputs += " " + Quote(copy);
  }
  int status = -1;
  const std::string marked = Batch(
      "--command 'Mark Up Text Patterns'" + PatternSwitches() + " --output-folder marked" + inputs,
      status);
  const std::string out = Batch("--command 'Mark Up Text Patterns' --command 'Redact Document'" +
                                    PatternSwitches() + " --output-folder out" + inputs,
                                status);
  EXPECT_EQ(status, 1) << out;
  for (const char* reason : {"libreoffice-writer-password.pdf: FAILED: cannot open",
                             "unreadablemetadata.pdf: FAILED: cannot open"})
    EXPECT_NE(out.find(reason), std::string::npos) << reason << "\n" << out;
  EXPECT_NE(out.find("give it with --password"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(temp_ / "out/libreoffice-writer-password.pdf"));
  EXPECT_FALSE(fs::exists(temp_ / "out/unreadablemetadata.pdf"));
  // No exceptions: where pdftotext reads a text otherwise than the word finder (brackets
  // around a formula whose subscript is drawn after the superscript stacked over it; a
  // population figure with a raised footnote mark that pdftotext joins into what the phone
  // pattern takes for a number), the second reader finds what pdftotext reads.
  int written = 0;
  int found = 0;
  for (const auto& entry : fs::directory_iterator(temp_ / "out")) {
    ++written;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    bool passed = false;
    const std::string report = Check(temp_ / ("in/" + name), entry.path().string(),
                                     "--marks " + Quote(temp_ / ("marked/" + name)), passed);
    EXPECT_TRUE(passed) << report;
    for (size_t at = report.find("found: "); at != std::string::npos;
         at = report.find("found: ", at + 1))
      ++found;
  }
  EXPECT_GE(written, 10) << out;
  // Enough was found (GeoTopo alone has dozens of dates and brackets) for the checks to mean
  // something.
  EXPECT_GE(found, 20) << out;
}

// Text that is easy to miss (qshost/tests/data/job/make_job_fixtures.py): marked up, then
// redacted in a second run; every planted value is gone for pdftotext, MuPDF and the decoded
// file, and the words around it stay.
TEST_F(QshostJob, TextEasyToMissIsGoneAndItsNeighboursStay) {
  struct Case {
    const char* file;
    std::vector<std::string> found;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"letter-spaced.pdf",
       {"Jordan Whitcombe", "219-09-9999", "jordan.whitcombe@example.org", "(415) 555-0142",
        "March 14, 1971"},
       {"CLAIMANT", "on file", "Mail", "today", "evenings", "Born", "Springfield"}},
      {"raised-marks.pdf",
       {"Jordan Whitcombe", "Priya Raman", "219-09-9999", "lena.vasquez@example.org"},
       {"runs the MySQL", "databases for the claims team", "keeps", "tested H", "samples"}},
      {"oblique.pdf",
       {"Jordan Whitcombe", "219-09-9999", "lena.vasquez@example.org", "(415) 555-0142"},
       {"Text Companion Roman", "SSN", "and", "end", "Call", "Wednesday", "upright line"}},
      {"vertical.pdf",
       {"219-09-9999", "(415) 555-0142", "jordan.whitcombe@example.org"},
       {"Upright heading", "SSN", "and", "up", "Mail", "down", "Turned page", "second line"}},
      {"actual-text.pdf",
       {"219-09-9999", "jordan.whitcombe@example.org"},
       {"SSN", "on file", "Mail", "today", "Values kept"}},
      // Text of size 0 stands at one point: the whole of such a line goes with its value.
      {"size-zero.pdf",
       {"219-09-9999", "jordan.whitcombe@example.org"},
       {"Visible heading above", "footer", "below"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string input = temp_ / c.file;
    fs::copy_file(kSource + "/qshost/tests/data/job/" + c.file, input,
                  fs::copy_options::overwrite_existing);
    int status = -1;
    std::string out = Batch(
        "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
        "--set 'DictionaryToUse=Sample names'" +
            PatternSwitches() + " --output-folder marked " + Quote(input),
        status);
    ASSERT_EQ(status, 0) << out;
    const std::string marked = temp_ / ("marked/" + std::string(c.file));
    out = Batch("--command 'Redact Document' --output-folder out " + Quote(marked), status);
    ASSERT_EQ(status, 0) << out;
    std::string extra = "--marks " + Quote(marked) + Names();
    for (const std::string& word : c.kept) extra += " --keep " + Quote(word);
    bool passed = false;
    const std::string report = Check(input, temp_ / ("out/" + std::string(c.file)), extra, passed);
    EXPECT_TRUE(passed) << report;
    // The checker saw the planted values on the input, so its silence means something.
    for (const std::string& value : c.found)
      EXPECT_NE(report.find("found: " + value), std::string::npos) << value << "\n" << report;
  }
}

// Text as LibreOffice Calc and pdfTeX with microtype draw it (made by
// qshost/tests/data/job/make_cells_and_spacing_fixtures.sh): cells whose text fills them,
// each touching the next cell's text, which pdftotext and MuPDF read as one word (so the
// values are given to the checker as words), and names letter-spaced by \textls in running
// text, which they read a letter at a time (the checker compares without blanks). Marked up
// with every built-in pattern and the dictionary "Spaced names", then redacted in a second
// run: each value is gone for pdftotext, MuPDF and the decoded file, and the words around it
// (single letters, initials and spaced digits among them) stay.
TEST_F(QshostJob, TouchingCellsAndLetterSpacedNamesAreGone) {
  fs::copy_file(kSource + "/qshost/tests/data/job/spaced-names-dictionary.cfs",
                temp_ / "data/Korvane/Quillshade/QuillshadeDictLocal.cfs",
                fs::copy_options::overwrite_existing);
  struct Case {
    const char* file;
    std::vector<std::string> values;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"touching-cells.pdf",
       {"Hasselbach", "u.hasselbach@example.de", "4 Kestrel Way", "(718) 555-0153",
        "hq@example.org", "(212) 555-0187"},
       {"Name", "E-mail", "Street", "Phone", "City", "Bremen", "Quennell", "9 Elm Row", "Hull",
        "Kept rows", "Values kept", "Ledger", "Notes", "Archive"}},
      {"letterspaced-name.pdf",
       {"E f f i e G a f f n e y", "H o r a t i o Q u e n n e l l"},
       {"Dear Sir or Madam", "we write on behalf of", "about the claim of May. Our client",
        "keeps his policy.", "The options are a b c and d, as set out by J. R. R. Tolkien",
        "We solve for x y z and x y z", "Grades this term: A B C D and F",
        "Account 1 2 3 4 5 6 filed today.", "Digits 7 2 9 1 spaced apart", "Yours faithfully"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string input = temp_ / c.file;
    fs::copy_file(kSource + "/qshost/tests/data/job/" + c.file, input,
                  fs::copy_options::overwrite_existing);
    int status = -1;
    std::string out = Batch(
        "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
        "--set 'DictionaryToUse=Spaced names'" +
            PatternSwitches() + " --output-folder marked " + Quote(input),
        status);
    ASSERT_EQ(status, 0) << out;
    const std::string marked = temp_ / ("marked/" + std::string(c.file));
    out = Batch("--command 'Redact Document' --output-folder out " + Quote(marked), status);
    ASSERT_EQ(status, 0) << out;
    std::string extra = "--marks " + Quote(marked);
    for (const std::string& value : c.values) extra += " " + Quote(value);
    for (const std::string& word : c.kept) extra += " --keep " + Quote(word);
    bool passed = false;
    const std::string report = Check(input, temp_ / ("out/" + std::string(c.file)), extra, passed);
    EXPECT_TRUE(passed) << report;
    for (const std::string& value : c.values)
      EXPECT_NE(report.find("found: " + value), std::string::npos) << value << "\n" << report;
  }
}

// Running text and leaders as the producers people use draw them
// (qshost/tests/data/job/make_running_text_fixtures.py): values wrapped at a blank inside a
// Writer letter's justified paragraphs, a groff man page and WeasyPrint's CSS columns, and
// values after leaders of dots, dashes and underscores (Writer's tab leaders, a form printed
// to PostScript whose leaders Ghostscript's pdfwrite writes in one string with their values).
// Marked up with every built-in pattern and the dictionary "Running text names", in the
// sorted order the settings give by default (2) and in reading order (4), then redacted in a
// second run. The checker reads each value's pieces on their lines of the input (a word on
// either side of a piece stays, so that the piece itself is what must be gone) and checks
// the output with pdftotext, MuPDF, every decoded stream and string, qpdf --check and
// pdftoppm; the lines of an address block, a table's rows, numbers after a single dot or
// dash and the leaders themselves stay.
class QshostRunningText : public qs::test::QshostJobRun {
 protected:
  void SetUp() override {
    const std::string folder = temp_ / "data/Korvane/Quillshade";
    fs::create_directories(folder);
    fs::copy_file(kSource + "/qshost/tests/data/job/running-dictionary.cfs",
                  folder + "/QuillshadeDictLocal.cfs");
  }
};

TEST_F(QshostRunningText, WrappedValuesAndValuesAfterLeadersAreGone) {
  struct Case {
    const char* file;
    std::vector<std::string> gone;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"running-letter.pdf",
       {"client Affleck & Offerman", "LLP, which", "lobby at (718)", "555-0153 on weekdays",
        "office in Duluth, MN", "55802, which will", "court for 1 March", "2025 will go ahead",
        "week to PO", "Box 2291 at", "room at Suite", "410 of the annex", "529-38-1047",
        "84-3051927", "Horatio Quennell"},
       {"Marguerite Osei", "Dear Mr Tillingham", "which has asked us", "on weekdays before noon",
        "which will send certified copies", "will go ahead unless", "at the county office",
        "of the annex is booked", "Schedule of dilapidations", "37",
        "Park Lane entrance, photographs", "41", "Social Security No.", "Employer ID",
        "Received by", "Signed for____", "Yours sincerely"}},
      {"running-lease.pdf",
       {"hours at (612)", "555-0188 on any weekday", "room of Quennell Holdings",
        "Inc. in the old harbour"},
       {"during office hours at", "on any weekday morning", "post room of",
        "in the old harbour building", "LEASE(7)"}},
      {"running-columns.pdf",
       {"stalls at (503)", "555-0162 after six", "by Harbridge Roofing", "Ltd. under the terms"},
       {"who keeps the rota of stalls at", "after six in the evening", "without delay by",
        "under the terms agreed", "Reviewed on 1 March", "2025 budget lines", "12 chairs", "Room"}},
      {"leaders.pdf",
       {"claimant....................Horatio Quennell", "No.......529-38-1047", "ID-----84-3051927",
        "birth . . . . . . .03/14/1971", "Telephone.........312-555-0147",
        "E-mail........h.quennell@example.com", "no.__________4821 7730 1956",
        "for____Horatio Quennell"},
       {"Name of the claimant....................", "Social Security No.......",
        // pdftotext takes a dash that ends a line for a hyphen and joins the next line.
        "Employer ID----", "Date of birth . . . . . . .", "Telephone.........", "E-mail........",
        "Account no.__________", "Signed for____",
        "Batch 7.529-38-1047 of the series stays, and so does lot 12-84-3051927.",
        "Chapter 3 .......... 17", "Values kept on this page"}},
  };
  for (const Case& c : cases) {
    const std::string input = temp_ / c.file;
    fs::copy_file(kSource + "/qshost/tests/data/job/" + c.file, input,
                  fs::copy_options::overwrite_existing);
    for (const int order : {2, 4}) {
      SCOPED_TRACE(std::string(c.file) + ", order " + std::to_string(order));
      const std::string run = "order" + std::to_string(order);
      int status = -1;
      std::string out = Batch(
          "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
          "--set 'DictionaryToUse=Running text names' --set SortOrder=" +
              std::to_string(order) + PatternSwitches() + " --output-folder " + run + "/marked " +
              Quote(input),
          status);
      ASSERT_EQ(status, 0) << out;
      const std::string marked = temp_ / (run + "/marked/" + c.file);
      out = Batch("--command 'Redact Document' --output-folder " + run + "/out " + Quote(marked),
                  status);
      ASSERT_EQ(status, 0) << out;
      std::string extra = "--marks " + Quote(marked);
      for (const std::string& text : c.gone) extra += " " + Quote(text);
      for (const std::string& text : c.kept) extra += " --keep " + Quote(text);
      bool passed = false;
      const std::string report =
          CheckJob(input, temp_ / (run + "/out/" + std::string(c.file)), extra, passed);
      EXPECT_TRUE(passed) << report;
      // The checker read every piece on the input, so its silence means something.
      for (const std::string& text : c.gone)
        EXPECT_NE(report.find("found: " + text), std::string::npos) << text << "\n" << report;
    }
  }
}

}  // namespace qshost_job_test
